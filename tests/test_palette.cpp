/*
 * Tests how palette pictures are drawn and how the PalettePicture widget turns mouse input into
 * picked colours. drawPalette renders a PaletteBlend, and the test checks its size against the
 * blend before sampling corners, frame pixels and midpoints within a per-channel tolerance. The
 * widget tests send synthetic mouse events straight to a PalettePicture and count its colorPicked
 * emissions with QSignalSpy. Each emitted number is split back into red, green and blue through
 * ColorValues::SplitColor. init makes every warning fail, so each sampled point must lie inside
 * the picture.
 */
#include "colorvalues.h"
#include "palettepicture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

// Registering the type lets PaletteBlend travel through QVariant as a QTest data column.
Q_DECLARE_METATYPE(PaletteBlend)

namespace {

// Delivers the event synchronously with sendEvent, so the held-button mask can be anything, for
// example a move with no button held or a right press while left is already down.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void dragTo(QWidget *widget, QPoint at)
{
    // A move names no changing button but lists LeftButton as held, which is how a left drag looks
    // to the widget.
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

// The press test shows the encoding: the number 255 splits into red 255, green 0 and blue 0.
QColor colourOf(qint64 colorNumber)
{
    int red = 0, green = 0, blue = 0;
    ColorValues::SplitColor(colorNumber, red, green, blue);
    return QColor(red, green, blue);
}

}  // namespace

class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void drawsBlendInsideBlackFrame_data();
    void drawsBlendInsideBlackFrame();
    void picksOnlyWithLeftButtonAlone_data();
    void picksOnlyWithLeftButtonAlone();
    void dragAcrossTopPicksRedThroughOliveToGreen();
    void dragOutsideTakesNearestEdgePixel_data();
    void dragOutsideTakesNearestEdgePixel();
    void pressOnFrameGivesBlack();
};

// A pixel read outside the picture warns; no test may do that.
void TestPalette::init()
{
    // The pattern .* matches every message, so any warning fails the test, and not only the one
    // from a pixel read out of range.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestPalette::drawsBlendInsideBlackFrame_data()
{
    // Each row gives a blend, the pixel to sample, the colour expected there and how far each
    // channel may stray.
    QTest::addColumn<PaletteBlend>("blend");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");

    // The tolerance defaults to 0, so corner and frame rows must match exactly.
    const auto row = [](const char *name, const PaletteBlend &blend, QPoint pixel, QColor expected, int tolerance = 0) {
        QTest::newRow(name) << blend << pixel << expected << tolerance;
    };
    // Taken together, the rows place Picture2's gradient at x 1..192 and Picture3's at x 1..193,
    // both at y 1..80, inside a one-pixel black frame.
    const PaletteBlend &p2 = picture2Blend;
    const PaletteBlend &p3 = picture3Blend;
    row("Picture2 top left is red", p2, {1, 1}, QColor(255, 0, 0));
    row("Picture2 top right is green", p2, {192, 1}, QColor(0, 255, 0));
    row("Picture2 bottom right is blue", p2, {192, 80}, QColor(0, 0, 255));
    row("Picture2 bottom left is white", p2, {1, 80}, QColor(255, 255, 255));
    row("Picture3 top left is cyan", p3, {1, 1}, QColor(0, 255, 255));
    row("Picture3 top right is magenta", p3, {193, 1}, QColor(255, 0, 255));
    row("Picture3 bottom right is yellow", p3, {193, 80}, QColor(255, 255, 0));
    row("Picture3 bottom left is white", p3, {1, 80}, QColor(255, 255, 255));

    // The frame rows sample each side and two corners, and they expect pure black for both blends.
    row("Picture2 frame, top left corner", p2, {0, 0}, Qt::black);
    row("Picture2 frame, right edge", p2, {193, 40}, Qt::black);
    row("Picture2 frame, bottom edge", p2, {97, 81}, Qt::black);
    row("Picture3 frame, left edge", p3, {0, 40}, Qt::black);
    row("Picture3 frame, top edge", p3, {97, 0}, Qt::black);
    row("Picture3 frame, bottom right corner", p3, {194, 81}, Qt::black);

    // Picture3's inner width is odd, so its middle column lies exactly halfway.
    row("Picture3 top middle, cyan and magenta", p3, {97, 1}, QColor(128, 128, 255), 1);
    // Blue runs from 255 under white to 0 under yellow, so the exact middle is 127.5, which
    // tolerance 1 allows to round either way.
    row("Picture3 bottom middle, white and yellow", p3, {97, 80}, QColor(255, 255, 128), 1);
    // At the centre the four corners average out: red is (255 + 0 + 0 + 255) / 4 = 127.5. The even
    // inner size has no exact centre pixel, so the tolerance is 2.
    row("Picture2 middle, all four corners", p2, {97, 41}, QColor(128, 128, 128), 2);
    // With 192 inner columns, x 97 lies just past halfway, so red has already dropped a little
    // below green.
    row("Picture2 top middle, olive", p2, {97, 1}, QColor(127, 128, 0), 1);
}

void TestPalette::drawsBlendInsideBlackFrame()
{
    QFETCH(PaletteBlend, blend);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);

    const QImage picture = drawPalette(blend);
    // Checking the size first ensures the pixel read below stays in range and raises no warning.
    QCOMPARE(picture.size(), blend.size);
    const QColor actual = picture.pixelColor(pixel);
    // A failure prints the colour actually read as its #rrggbb name.
    QVERIFY2(qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
                 && qAbs(actual.blue() - expected.blue()) <= tolerance,
             qPrintable(QStringLiteral("got %1").arg(actual.name())));
}

void TestPalette::picksOnlyWithLeftButtonAlone_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::MouseButtons>("held");
    QTest::addColumn<bool>("picks");

    // Left and right held together must not pick, even though the mask contains the left button.
    const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
    QTest::newRow("move, left alone") << QEvent::MouseMove << Qt::NoButton << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("move, no button") << QEvent::MouseMove << Qt::NoButton << Qt::MouseButtons(Qt::NoButton) << false;
    QTest::newRow("move, right") << QEvent::MouseMove << Qt::NoButton << Qt::MouseButtons(Qt::RightButton) << false;
    QTest::newRow("move, left and right") << QEvent::MouseMove << Qt::NoButton << both << false;
    QTest::newRow("move, middle") << QEvent::MouseMove << Qt::NoButton << Qt::MouseButtons(Qt::MiddleButton) << false;
    QTest::newRow("press, left") << QEvent::MouseButtonPress << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton)
                                 << true;
    QTest::newRow("press, right") << QEvent::MouseButtonPress << Qt::RightButton << Qt::MouseButtons(Qt::RightButton)
                                  << false;
    // A right press is refused while left is held, so the button that changes matters, not only
    // the mask.
    QTest::newRow("press, right while left is held") << QEvent::MouseButtonPress << Qt::RightButton << both << false;
}

void TestPalette::picksOnlyWithLeftButtonAlone()
{
    QFETCH(QEvent::Type, type);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::MouseButtons, held);
    QFETCH(bool, picks);

    // Each row gets a new widget, so the spy sees only the one event sent below.
    PalettePicture palette(picture2Blend);
    QSignalSpy picked(&palette, &PalettePicture::colorPicked);
    // The point (1, 1) is the red corner of Picture2's gradient.
    sendMouse(&palette, type, QPoint(1, 1), button, held);
    if (picks) {
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toLongLong(), 255);  // pure red
    } else {
        QVERIFY(picked.isEmpty());
    }
}

void TestPalette::dragAcrossTopPicksRedThroughOliveToGreen()
{
    PalettePicture palette(picture2Blend);
    QSignalSpy picked(&palette, &PalettePicture::colorPicked);
    // No press comes first: a move with left held picks by itself, as the button test shows. There
    // is one move per inner column.
    for (int x = 1; x <= 192; ++x)
        dragTo(&palette, QPoint(x, 1));

    // One emission per move, so 192 in all.
    QCOMPARE(picked.size(), 192);
    QCOMPARE(colourOf(picked.first().at(0).toLongLong()), QColor(255, 0, 0));
    QCOMPARE(colourOf(picked.last().at(0).toLongLong()), QColor(0, 255, 0));
    // Index 96 is the move to x 97, the olive column.
    const QColor middle = colourOf(picked.at(96).at(0).toLongLong());
    QVERIFY2(qAbs(middle.red() - 128) <= 1 && qAbs(middle.green() - 128) <= 1 && middle.blue() == 0,
             qPrintable(middle.name()));
    // Starting above any channel value lets the first red of 255 pass the strict comparison.
    int previousRed = 256;
    for (const QList<QVariant> &arguments : picked) {
        const QColor colour = colourOf(arguments.at(0).toLongLong());
        // Red must drop at every column while red plus green stays 255, for example 255 + 0 at x 1
        // and about 127 + 128 at x 97.
        QVERIFY(colour.red() < previousRed);
        QCOMPARE(colour.red() + colour.green(), 255);
        previousRed = colour.red();
    }
}

void TestPalette::dragOutsideTakesNearestEdgePixel_data()
{
    QTest::addColumn<QPoint>("outside");
    QTest::addColumn<QPoint>("nearest");

    // Each row pairs a point outside the widget with the inner pixel it clamps to, per axis, into
    // x 1..192 and y 1..80.
    QTest::newRow("left") << QPoint(-1, 40) << QPoint(1, 40);
    QTest::newRow("right") << QPoint(194, 40) << QPoint(192, 40);
    QTest::newRow("above") << QPoint(97, -1) << QPoint(97, 1);
    QTest::newRow("below") << QPoint(97, 82) << QPoint(97, 80);
    // Both coordinates clamp, so (1000, 1000) ends at the bottom right inner pixel (192, 80).
    QTest::newRow("far beyond the bottom right") << QPoint(1000, 1000) << QPoint(192, 80);
    QTest::newRow("far beyond the top left") << QPoint(-1000, -1000) << QPoint(1, 1);
}

// A drag that leaves the picture keeps to the gradient: the frame would give black.
void TestPalette::dragOutsideTakesNearestEdgePixel()
{
    QFETCH(QPoint, outside);
    QFETCH(QPoint, nearest);

    PalettePicture palette(picture2Blend);
    QSignalSpy picked(&palette, &PalettePicture::colorPicked);
    dragTo(&palette, outside);
    QCOMPARE(picked.size(), 1);
    // The expected colour is read from the widget's own picture, so the row only has to name the
    // pixel.
    QCOMPARE(colourOf(picked.at(0).at(0).toLongLong()), QColor(palette.picture().pixel(nearest)));
    // A picked number of 0 is what a black frame pixel gives, as the press test below shows.
    QVERIFY(picked.at(0).at(0).toLongLong() != 0);
}

void TestPalette::pressOnFrameGivesBlack()
{
    PalettePicture palette(picture2Blend);
    QSignalSpy picked(&palette, &PalettePicture::colorPicked);
    // A press takes the pixel under it, even on the frame: (0, 40) is on the left border.
    sendMouse(&palette, QEvent::MouseButtonPress, QPoint(0, 40), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.at(0).at(0).toLongLong(), 0);
}

// QTEST_MAIN creates the QApplication that these widget tests need.
QTEST_MAIN(TestPalette)
#include "test_palette.moc"

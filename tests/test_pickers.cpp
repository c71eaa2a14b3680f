/*
 * Drives the main window's colour pickers through Form1Fixture: the palettes Picture2 and
 * Picture3, the colour dialog behind the "win" action, and the About box Form7. init opens a
 * fixture file and selects entry 0, so each test starts from 10, 20, 30 at alpha 40.
 * verifyEverythingShows then checks that the fields, stored values, sliders, preview and swatch
 * all agree. cleanup deletes any About box still shown before the form goes, so a box left open
 * cannot be found by the next test.
 */
#include "form1fixture.h"
#include "form7.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTreeView>

#include <memory>

using WayOut = void (*)(Form7 *);
// Registering the function-pointer type lets each row carry a way of closing the box. The lambdas
// capture nothing, so they convert to WayOut.
Q_DECLARE_METATYPE(WayOut)

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Returns the first visible Form7 among the top-level windows, or null once no box is shown.
Form7 *openAboutBox()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<Form7 *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

}  // namespace

// The colour dialog, the two palettes and the About box, in the main window.
class TestPickers : public Form1Fixture
{
    Q_OBJECT

    QColor sliderColor() const { return QColor(slider(1)->value(), slider(2)->value(), slider(3)->value()); }
    QColor previewColor() const { return preview()->backgroundColor(); }
    QColor swatchOf(int n) const { return entryIndex(n).data(Qt::DecorationRole).value<QColor>(); }

    // Sliders, fields, stored values, swatch and preview all show the same colour, at alpha 40.
    void verifyEverythingShows(const QColor &expected)
    {
        // Alpha is always expected as 40 because these pickers only set red, green and blue.
        const QStringList shown = {QString::number(expected.red()), QString::number(expected.green()),
                                   QString::number(expected.blue()), QStringLiteral("40")};
        QCOMPARE(texts(), shown);
        QCOMPARE(valuesOf(0), shown);
        QCOMPARE(sliderColor(), expected);
        QCOMPARE(previewColor(), expected);
        QCOMPARE(swatchOf(0), expected);
        // The fourth slider shows alpha and must stay at 40.
        QCOMPARE(slider(4)->value(), 40);
    }

private slots:
    void init()
    {
        showNewWindow();
        QVERIFY(form->openFile(QStringLiteral(KELVRA_FIXTURES "/editor-two-sections.ini")));
        clickEntry(0);  // 10, 20, 30, alpha 40
        QCOMPARE(texts(), QStringList({"10", "20", "30", "40"}));
    }

    void cleanup()
    {
        delete openAboutBox();
        form.reset();
    }

    void leftDragAcrossPicture2GoesFromRedThroughOliveToGreen()
    {
        auto *picture2 = child<QWidget>("Picture2");
        // The palette shows a crosshair cursor for picking.
        QCOMPARE(picture2->cursor().shape(), Qt::CrossCursor);

        // A left press at (1, 1) picks straight away, before any move.
        QTest::mousePress(picture2, Qt::LeftButton, {}, QPoint(1, 1));
        verifyEverythingShows(QColor(255, 0, 0));
        QColor olive;
        // After each move, the slider colour is taken as the reference that every other view must
        // match.
        for (int x = 2; x <= 192; ++x) {
            QTest::mouseMove(picture2, QPoint(x, 1));
            const QColor now = sliderColor();
            verifyEverythingShows(now);
            if (x == 97)
                olive = now;
        }
        QTest::mouseRelease(picture2, Qt::LeftButton, {}, QPoint(192, 1));

        verifyEverythingShows(QColor(0, 255, 0));
        QVERIFY2(qAbs(olive.red() - 128) <= 1 && qAbs(olive.green() - 128) <= 1 && olive.blue() == 0,
                 qPrintable(olive.name()));
        // Picking through the palette marks the document as modified.
        QVERIFY(form->isWindowModified());
    }

    void otherButtonStatesChangeNothing_data()
    {
        QTest::addColumn<Qt::MouseButtons>("held");
        QTest::newRow("no button") << Qt::MouseButtons(Qt::NoButton);
        QTest::newRow("right button") << Qt::MouseButtons(Qt::RightButton);
        QTest::newRow("both buttons") << (Qt::LeftButton | Qt::RightButton);
    }

    void otherButtonStatesChangeNothing()
    {
        QFETCH(Qt::MouseButtons, held);
        // Clearing the flag first means any change made by these moves would show below.
        form->setWindowModified(false);
        for (const char *name : {"Picture2", "Picture3"}) {
            auto *palette = child<QWidget>(name);
            // Every seventh column across the whole width is visited, frame included, at mid
            // height.
            for (int x = 0; x < palette->width(); x += 7)
                sendMouse(palette, QEvent::MouseMove, QPoint(x, 40), Qt::NoButton, held);
        }

        // The entry still shows its starting colour, and the document stays unmodified.
        verifyEverythingShows(QColor(10, 20, 30));
        QVERIFY(!form->isWindowModified());
    }

    void dragLeavingPaletteTakesItsEdge_data()
    {
        QTest::addColumn<QByteArray>("palette");
        QTest::addColumn<QPoint>("outside");
        QTest::addColumn<QColor>("expected");
        // (-30, -5) clamps to the top left inner pixel, the red corner of Picture2.
        QTest::newRow("left of Picture2, by the red corner")
            << QByteArray("Picture2") << QPoint(-30, -5) << QColor(255, 0, 0);
        // (-100, 200) lies below and left of Picture3, so it clamps to the bottom left corner,
        // which is white.
        QTest::newRow("below Picture3, by the white corner")
            << QByteArray("Picture3") << QPoint(-100, 200) << QColor(255, 255, 255);
    }

    // The nearest pixel of the gradient, inside the black frame: never a component of -1.
    void dragLeavingPaletteTakesItsEdge()
    {
        QFETCH(QByteArray, palette);
        QFETCH(QPoint, outside);
        auto *picture = child<QWidget>(palette.constData());
        // The press starts inside the palette; only the following move and release leave it.
        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(picture, outside);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, outside);

        QFETCH(QColor, expected);
        verifyEverythingShows(expected);
    }

    void colourDialog_data()
    {
        // An empty optional stands for a cancelled dialog.
        QTest::addColumn<std::optional<QColor>>("answer");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("pure blue chosen") << std::optional<QColor>(QColor(0, 0, 255)) << QColor(0, 0, 255);
        QTest::newRow("cancelled") << std::optional<QColor>() << QColor(10, 20, 30);
    }

    void colourDialog()
    {
        QFETCH(std::optional<QColor>, answer);
        QFETCH(QColor, expected);
        form->setWindowModified(false);
        // Queues the answer the fixture's dialogs object gives back when the colour dialog opens.
        // colorInitials records the colour the dialog was opened with.
        dialogs.colorAnswers << answer;
        child<QAction>("win")->trigger();

        QCOMPARE(dialogs.colorInitials, QList<QColor>{QColor(10, 20, 30)});
        verifyEverythingShows(expected);
        // The document is marked modified only when a colour was actually chosen.
        QCOMPARE(form->isWindowModified(), answer.has_value());
    }

    void aboutBoxHoldsInputWhileOpen_data()
    {
        QTest::addColumn<WayOut>("wayOut");
        // Three ways out: the OK button Command1, the window's close box, and the Escape key.
        QTest::newRow("OK") << WayOut([](Form7 *box) {
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        });
        QTest::newRow("close box") << WayOut([](Form7 *box) { box->close(); });
        QTest::newRow("Escape") << WayOut([](Form7 *box) { QTest::keyClick(box, Qt::Key_Escape); });
    }

    void aboutBoxHoldsInputWhileOpen()
    {
        QFETCH(WayOut, wayOut);
        child<QAction>("about")->trigger();
        QPointer<Form7> box = openAboutBox();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("About"));
        // While the box is open, the main window is disabled.
        QVERIFY(!form->isEnabled());
        clickEntry(1);  // the disabled tree refuses it: Qt Test warns the click was not accepted
        QCOMPARE(texts(), QStringList({"10", "20", "30", "40"}));
        QVERIFY(!form->close());  // the close box too: the program would run on with the box alone
        QVERIFY(form->isVisible());

        // The window is enabled again at once, but the box is destroyed later, so QTRY_VERIFY
        // polls the QPointer until it is null.
        wayOut(box);
        QVERIFY(form->isEnabled());
        QTRY_VERIFY(!box);
        clickEntry(1);  // Texte
        // Entry 1 now shows its own values, proving input works again.
        QCOMPARE(texts(), QStringList({"255", "128", "0", "255"}));
    }
};

QTEST_MAIN(TestPickers)
#include "test_pickers.moc"

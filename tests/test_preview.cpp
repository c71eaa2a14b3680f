/*
 * Checks the colour preview laid over the sample picture Picture1. The preview must share the
 * picture's parent and geometry. What the window actually renders there must equal the chosen
 * colour blended over the sample at the entry's opacity. The tests set the four text fields and
 * compare a grab of the form, pixel by pixel, against the label's own pixmap, so real compositing
 * is tested rather than stored properties. They also check how field texts become colour and
 * opacity, and that SetTranslucency returns false for a null window.
 */
#include "form1fixture.h"
#include "module1.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <memory>

class TestPreview : public Form1Fixture
{
    Q_OBJECT

    QLabel *picture1() const { return child<QLabel>("Picture1"); }

    // What the window shows where the sample picture lies.
    QImage shownOverPicture1() const
    {
        // The label's origin is mapped into form coordinates, so the grab covers exactly its
        // rectangle.
        const QRect area(picture1()->mapTo(form.get(), QPoint()), picture1()->size());
        // Both images are converted to RGB32, so pixels compare as opaque RGB.
        return form->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage sample() const { return picture1()->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

    // Every pixel must be the colour blended over the sample at alpha/255, within 1.
    static void compareBlend(const QImage &shown, const QImage &under, const QColor &color, int alpha)
    {
        QCOMPARE(shown.size(), under.size());
        // This is the usual alpha blend per channel. For example, alpha 128 with over 0 and below
        // 255 gives 255 * 127 / 255 = 127.
        const auto blend = [alpha](int over, int below) { return (over * alpha + below * (255 - alpha)) / 255.0; };
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb got = shown.pixel(x, y);
                const QRgb below = under.pixel(x, y);
                const double expected[3] = {blend(color.red(), qRed(below)), blend(color.green(), qGreen(below)),
                                            blend(color.blue(), qBlue(below))};
                const int actual[3] = {qRed(got), qGreen(got), qBlue(got)};
                for (int c = 0; c < 3; ++c) {
                    // Allowing a difference of 1 absorbs rounding. The first channel beyond that
                    // fails with its position, channel index and both values.
                    if (std::abs(actual[c] - expected[c]) > 1.0)
                        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 channel %3: %4, expected %5")
                                             .arg(x)
                                             .arg(y)
                                             .arg(c)
                                             .arg(actual[c])
                                             .arg(expected[c])));
                }
            }
        }
    }

private slots:
    void init() { showNewWindow(); }

    void cleanup() { closeWindow(); }

    void startsBlackAndOpaqueOnPicture1()
    {
        // As a sibling of the picture with the same geometry, the preview moves with the window,
        // which is checked after the move below.
        QCOMPARE(preview()->parentWidget(), picture1()->parentWidget());
        QCOMPARE(preview()->geometry(), picture1()->geometry());
        QCOMPARE(preview()->size(), QSize(150, 80));
        // Black at opacity 255 means every shown pixel must be pure black.
        compareBlend(shownOverPicture1(), sample(), Qt::black, 255);

        form->move(form->pos() + QPoint(40, 30));
        QCOMPARE(preview()->mapToGlobal(QPoint()), picture1()->mapToGlobal(QPoint()));
    }

    void sampleShowsGreyDetailOnMagenta()
    {
        const QImage picture = sample();
        QCOMPARE(picture.size(), QSize(150, 80));
        // The top left pixel is magenta, the sample's background.
        QCOMPARE(QColor(picture.pixel(0, 0)), QColor(255, 0, 255));
        QSet<int> greys;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                // A pixel counts as grey when all three channels are equal, and each distinct grey
                // level is collected.
                if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p))
                    greys.insert(qRed(p));
            }
        }
        QVERIFY2(greys.size() > 32, "dark, mid and light tones for the colour to blend over");
    }

    void blendsOverTheSample_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("opacity");
        // An alpha of 0 marks an entry without alpha, drawn opaque as the file means it.
        QTest::newRow("no alpha") << QColor(10, 200, 30) << 0 << 255;
        // Alpha 1 is taken as opacity 1, so the colour barely shows over the sample.
        QTest::newRow("faint") << QColor(255, 255, 0) << 1 << 1;
        QTest::newRow("half") << QColor(0, 128, 255) << 128 << 128;
        QTest::newRow("two thirds") << QColor(200, 100, 50) << 170 << 170;
        QTest::newRow("nearly opaque") << QColor(255, 255, 255) << 254 << 254;
        QTest::newRow("opaque") << QColor(12, 34, 56) << 255 << 255;
    }

    void blendsOverTheSample()
    {
        QFETCH(QColor, color);
        QFETCH(int, alpha);
        QFETCH(int, opacity);
        text(1)->setText(QString::number(color.red()));
        text(2)->setText(QString::number(color.green()));
        text(3)->setText(QString::number(color.blue()));
        text(4)->setText(QString::number(alpha));
        // Setting the texts is enough: the preview updates without any further call.
        compareBlend(shownOverPicture1(), sample(), color, opacity);
    }

    void fieldTextsAreRoundedAndClamped_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("opacity");
        // A red of 300 is clamped to 255.
        QTest::newRow("red 300") << QStringList({"300", "0", "0", "255"}) << QColor(255, 0, 0) << 255;
        // 12.5 becomes 12 and 13.5 becomes 14, rounding halves to even. "abc" reads as 0, and
        // alpha 127.5 becomes 128.
        QTest::newRow("halves to even") << QStringList({"12.5", "13.5", "abc", "127.5"}) << QColor(12, 14, 0) << 128;
        // An alpha below 0, as one of 0, is none: opaque.
        QTest::newRow("negative") << QStringList({"-4", "1 28", "", "-1"}) << QColor(0, 128, 0) << 255;
    }

    void fieldTextsAreRoundedAndClamped()
    {
        QFETCH(QStringList, texts);
        QFETCH(QColor, color);
        QFETCH(int, opacity);
        for (int n = 1; n <= 4; ++n)
            text(n)->setText(texts.at(n - 1));
        // In the "negative" row, -4 clamps to 0, "1 28" gives 128, an empty text gives 0, and
        // alpha -1 leaves the preview opaque.
        QCOMPARE(preview()->backgroundColor(), color);
        QCOMPARE(preview()->opacity(), opacity);
    }

    void noWindowMeansFailure() { QVERIFY(!Module1::SetTranslucency(nullptr, 255)); }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"

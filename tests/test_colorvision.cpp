#include "colorvision.h"

#include <QTest>

using namespace ColorVision;

Q_DECLARE_METATYPE(ColorVision::Vision)
Q_DECLARE_METATYPE(ColorVision::ContrastLevel)

namespace {

// Colours compare as hexadecimal text, so that a failure shows which channel moved.
QString hex(quint32 rgb)
{
    return QString::number(rgb, 16).toUpper().rightJustified(6, u'0');
}

const char *levelName(ContrastLevel level)
{
    switch (level) {
    case ContrastLevel::Fails:
        return "Fails";
    case ContrastLevel::AALarge:
        return "AALarge";
    case ContrastLevel::AA:
        return "AA";
    case ContrastLevel::AAA:
        return "AAA";
    }
    return "?";
}

}  // namespace

class TestColorVision : public QObject
{
    Q_OBJECT

private slots:
    // Published figures: the definitions of contrast ratio and relative
    // luminance of WCAG 2.2 (black on white 21, equal colours 1) and WebAIM's
    // contrast checker, which shows two decimals (#777777 4.48, #767676 4.54,
    // #0000FF 8.59 on white). The other figures were computed in double
    // precision from the same definition outside this program.
    void contrastRatios_data()
    {
        QTest::addColumn<quint32>("a");
        QTest::addColumn<quint32>("b");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("black on white") << 0x000000u << 0xFFFFFFu << 21.0 << 1e-12;
        QTest::newRow("#777777 on white") << 0x777777u << 0xFFFFFFu << 4.48 << 0.005;
        QTest::newRow("#767676 on white") << 0x767676u << 0xFFFFFFu << 4.54 << 0.005;
        QTest::newRow("blue on white") << 0x0000FFu << 0xFFFFFFu << 8.59 << 0.005;
        QTest::newRow("equal blacks") << 0x000000u << 0x000000u << 1.0 << 1e-12;
        QTest::newRow("equal whites") << 0xFFFFFFu << 0xFFFFFFu << 1.0 << 1e-12;
        QTest::newRow("equal colours") << 0x3366CCu << 0x3366CCu << 1.0 << 1e-12;
        QTest::newRow("red on white") << 0xFF0000u << 0xFFFFFFu << 3.998476770754 << 1e-9;
        QTest::newRow("green on black") << 0x00FF00u << 0x000000u << 15.304 << 1e-9;
        QTest::newRow("#595959 on white") << 0x595959u << 0xFFFFFFu << 7.004729208036 << 1e-9;
        QTest::newRow("top byte is no colour") << 0xFF000000u << 0xFFFFFFFFu << 21.0 << 1e-12;
    }

    void contrastRatios()
    {
        QFETCH(quint32, a);
        QFETCH(quint32, b);
        QFETCH(double, ratio);
        QFETCH(double, tolerance);
        const double forward = contrastRatio(a, b);
        QVERIFY2(qAbs(forward - ratio) <= tolerance, qPrintable(QString::number(forward, 'g', 15)));
        QCOMPARE(contrastRatio(b, a), forward);
    }

    // The luminance weights of the definition, and the linear segment below
    // the 0.04045 threshold: a channel of 10 is 10 / 255 / 12.92.
    void relativeLuminances_data()
    {
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<double>("luminance");
        QTest::newRow("black") << 0x000000u << 0.0;
        QTest::newRow("white") << 0xFFFFFFu << 1.0;
        QTest::newRow("red") << 0xFF0000u << 0.2126;
        QTest::newRow("green") << 0x00FF00u << 0.7152;
        QTest::newRow("blue") << 0x0000FFu << 0.0722;
        QTest::newRow("dark grey on the linear segment") << 0x0A0A0Au << 10 / 255.0 / 12.92;
        QTest::newRow("mid grey") << 0x808080u << 0.215860500114;
    }

    void relativeLuminances()
    {
        QFETCH(quint32, rgb);
        QFETCH(double, luminance);
        QVERIFY2(qAbs(relativeLuminance(rgb) - luminance) < 1e-9,
                 qPrintable(QString::number(relativeLuminance(rgb), 'g', 15)));
    }

    void levelsAtThresholds_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<ContrastLevel>("level");
        QTest::newRow("1") << 1.0 << ContrastLevel::Fails;
        QTest::newRow("2.999") << 2.999 << ContrastLevel::Fails;
        QTest::newRow("just below 3") << 2.9999999999 << ContrastLevel::Fails;
        QTest::newRow("3") << 3.0 << ContrastLevel::AALarge;
        QTest::newRow("4.499") << 4.499 << ContrastLevel::AALarge;
        QTest::newRow("just below 4.5") << 4.4999999999 << ContrastLevel::AALarge;
        QTest::newRow("4.5") << 4.5 << ContrastLevel::AA;
        QTest::newRow("6.999") << 6.999 << ContrastLevel::AA;
        QTest::newRow("7") << 7.0 << ContrastLevel::AAA;
        QTest::newRow("21") << 21.0 << ContrastLevel::AAA;
    }

    void levelsAtThresholds()
    {
        QFETCH(double, ratio);
        QFETCH(ContrastLevel, level);
        QCOMPARE(levelName(contrastLevel(ratio)), levelName(level));
    }

    // Greys on white on either side of each threshold; the ratios shown on two
    // decimals would round some of them up across it (2.9953 and 4.478).
    void levelsOfPairs_data()
    {
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<ContrastLevel>("level");
        QTest::newRow("#959595, 2.995") << 0x959595u << ContrastLevel::Fails;
        QTest::newRow("#949494, 3.033") << 0x949494u << ContrastLevel::AALarge;
        QTest::newRow("red, 3.998") << 0xFF0000u << ContrastLevel::AALarge;
        QTest::newRow("#777777, 4.478") << 0x777777u << ContrastLevel::AALarge;
        QTest::newRow("#767676, 4.542") << 0x767676u << ContrastLevel::AA;
        QTest::newRow("#5A5A5A, 6.897") << 0x5A5A5Au << ContrastLevel::AA;
        QTest::newRow("#595959, 7.005") << 0x595959u << ContrastLevel::AAA;
    }

    void levelsOfPairs()
    {
        QFETCH(quint32, rgb);
        QFETCH(ContrastLevel, level);
        QCOMPARE(levelName(contrastLevel(contrastRatio(rgb, 0xFFFFFF))), levelName(level));
    }

    // Expected: round(a * c + (1 - a) * b) per channel with a = alpha / 255.
    void composites_data()
    {
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<quint32>("behind");
        QTest::addColumn<quint32>("seen");
        QTest::newRow("alpha 1, white over black") << 0xFFFFFFu << 1 << 0x000000u << 0x010101u;
        QTest::newRow("alpha 1, black over white") << 0x000000u << 1 << 0xFFFFFFu << 0xFEFEFEu;
        QTest::newRow("alpha 1, mixed") << 0x336699u << 1 << 0xCCCCCCu << 0xCBCCCCu;
        QTest::newRow("alpha 128, white over black") << 0xFFFFFFu << 128 << 0x000000u << 0x808080u;
        QTest::newRow("alpha 128, black over white") << 0x000000u << 128 << 0xFFFFFFu << 0x7F7F7Fu;
        QTest::newRow("alpha 128, mixed") << 0xFF8000u << 128 << 0x0040FFu << 0x80607Fu;
        QTest::newRow("alpha 64, mixed") << 0x336699u << 64 << 0xFFEEDDu << 0xCCCCCCu;
        QTest::newRow("alpha 255 is opaque") << 0x3366CCu << 255 << 0xFFFFFFu << 0x3366CCu;
        QTest::newRow("alpha 0 has no alpha: opaque") << 0x3366CCu << 0 << 0xFFFFFFu << 0x3366CCu;
        QTest::newRow("alpha above 255") << 0x3366CCu << 300 << 0xFFFFFFu << 0x3366CCu;
        QTest::newRow("top bytes ignored") << 0xFFFFFFFFu << 128 << 0xFF000000u << 0x808080u;
    }

    void composites()
    {
        QFETCH(quint32, rgb);
        QFETCH(int, alpha);
        QFETCH(quint32, behind);
        QFETCH(quint32, seen);
        QCOMPARE(hex(composite(rgb, alpha, behind)), hex(seen));
    }

    // Expected colours computed in double precision outside this program:
    // linearise, multiply by the published severity-1.0 matrix, clamp to
    // [0, 1], encode to sRGB, round; achromatopsia encodes the luminance.
    void simulations_data()
    {
        QTest::addColumn<Vision>("vision");
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<quint32>("seen");
        const struct {
            const char *name;
            Vision vision;
            quint32 rgb, seen;
        } cases[] = {
            {"normal red", Vision::Normal, 0xFF0000, 0xFF0000},
            {"normal mixed", Vision::Normal, 0xCC3399, 0xCC3399},
            {"normal keeps top byte", Vision::Normal, 0x80CC3399, 0x80CC3399},
            {"protanopia red", Vision::Protanopia, 0xFF0000, 0x6D5F00},
            {"protanopia green", Vision::Protanopia, 0x00FF00, 0xFFE500},
            {"protanopia blue", Vision::Protanopia, 0x0000FF, 0x0059FF},
            {"protanopia yellow", Vision::Protanopia, 0xFFFF00, 0xFFF400},
            {"protanopia orange", Vision::Protanopia, 0xFF8000, 0xA69100},
            {"protanopia #3366CC", Vision::Protanopia, 0x3366CC, 0x2872D0},
            {"protanopia #CC3399", Vision::Protanopia, 0xCC3399, 0x46649C},
            {"protanopia #20B2AA", Vision::Protanopia, 0x20B2AA, 0xA7A8AA},
            {"deuteranopia red", Vision::Deuteranopia, 0xFF0000, 0xA39000},
            {"deuteranopia green", Vision::Deuteranopia, 0x00FF00, 0xEFD63A},
            {"deuteranopia blue", Vision::Deuteranopia, 0x0000FF, 0x003DFB},
            {"deuteranopia yellow", Vision::Deuteranopia, 0xFFFF00, 0xFFFA31},
            {"deuteranopia orange", Vision::Deuteranopia, 0xFF8000, 0xC4AE00},
            {"deuteranopia #3366CC", Vision::Deuteranopia, 0x3366CC, 0x0064CA},
            {"deuteranopia #CC3399", Vision::Deuteranopia, 0xCC3399, 0x757D96},
            {"deuteranopia #20B2AA", Vision::Deuteranopia, 0x20B2AA, 0x949AAB},
            {"tritanopia red", Vision::Tritanopia, 0xFF0000, 0xFF000F},
            {"tritanopia green", Vision::Tritanopia, 0x00FF00, 0x00F7D9},
            {"tritanopia blue", Vision::Tritanopia, 0x0000FF, 0x006B96},
            {"tritanopia yellow", Vision::Tritanopia, 0xFFFF00, 0xFFEED9},
            {"tritanopia orange", Vision::Tritanopia, 0xFF8000, 0xFF626D},
            {"tritanopia #3366CC", Vision::Tritanopia, 0x3366CC, 0x007E8F},
            {"tritanopia #CC3399", Vision::Tritanopia, 0xCC3399, 0xDA3162},
            {"tritanopia #20B2AA", Vision::Tritanopia, 0x20B2AA, 0x00B7AF},
            {"tritanopia keeps top byte", Vision::Tritanopia, 0x80FF8000, 0x80FF626D},
            {"achromatopsia red", Vision::Achromatopsia, 0xFF0000, 0x7F7F7F},
            {"achromatopsia green", Vision::Achromatopsia, 0x00FF00, 0xDCDCDC},
            {"achromatopsia blue", Vision::Achromatopsia, 0x0000FF, 0x4C4C4C},
            {"achromatopsia yellow", Vision::Achromatopsia, 0xFFFF00, 0xF7F7F7},
            {"achromatopsia orange", Vision::Achromatopsia, 0xFF8000, 0xA3A3A3},
            {"achromatopsia #3366CC", Vision::Achromatopsia, 0x3366CC, 0x6B6B6B},
            {"achromatopsia #CC3399", Vision::Achromatopsia, 0xCC3399, 0x747474},
            {"achromatopsia #20B2AA", Vision::Achromatopsia, 0x20B2AA, 0xA0A0A0},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.vision << c.rgb << c.seen;
    }

    void simulations()
    {
        QFETCH(Vision, vision);
        QFETCH(quint32, rgb);
        QFETCH(quint32, seen);
        QCOMPARE(hex(simulate(rgb, vision)), hex(seen));
    }

    // Each matrix row sums to 1 (within the published digits), so no grey may
    // take a tint or move by a step, black and white included.
    void greysStayGrey_data()
    {
        QTest::addColumn<Vision>("vision");
        QTest::newRow("normal") << Vision::Normal;
        QTest::newRow("protanopia") << Vision::Protanopia;
        QTest::newRow("deuteranopia") << Vision::Deuteranopia;
        QTest::newRow("tritanopia") << Vision::Tritanopia;
        QTest::newRow("achromatopsia") << Vision::Achromatopsia;
    }

    void greysStayGrey()
    {
        QFETCH(Vision, vision);
        for (quint32 level = 0; level < 256; ++level) {
            const quint32 grey = level * 0x010101u;
            QCOMPARE(hex(simulate(grey, vision)), hex(grey));
        }
    }
};

QTEST_APPLESS_MAIN(TestColorVision)
#include "test_colorvision.moc"

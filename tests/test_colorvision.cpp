/*
 * Checks ColorVision's measures on sRGB colours held as 0xRRGGBB, with red in the high byte and
 * any top byte ignored or passed through. The measures are relative luminance and contrast ratio,
 * the level a ratio reaches, alpha compositing over a background, simulation of colour vision
 * deficiencies, conversion to CIELAB and the CIEDE2000 difference. Expected figures are fixed
 * numbers, and the tolerances follow the number of digits those figures carry. Colours are
 * compared as hex text and levels as names, so a failed comparison prints something readable.
 */
#include "colorvision.h"

#include <QTest>

using namespace ColorVision;

// Registering these three types lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(ColorVision::Vision)
Q_DECLARE_METATYPE(ColorVision::ContrastLevel)
Q_DECLARE_METATYPE(ColorVision::Lab)

namespace {

// Colours compare as hexadecimal text, so that a failure shows which channel moved.
QString hex(quint32 rgb)
{
    // Pads to six digits with zeros on the left. A set top byte yields eight digits, because
    // rightJustified does not cut, so tests that keep the top byte compare it too.
    return QString::number(rgb, 16).toUpper().rightJustified(6, u'0');
}

// Maps each level to its name, so that QCOMPARE shows names instead of enum numbers on failure.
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
    // Reached only for a value outside the four named levels.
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
        // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance. Black on white
        // gives 1.05 / 0.05 = 21, green on black gives 0.7652 / 0.05 = 15.304, and red on white
        // gives 1.05 / 0.2626 = 3.998476..., so those rows get tight tolerances. The two-decimal
        // figures get 0.005, half their last digit.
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
        // Both top bytes are set, and the result must still equal black on white.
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
        // Swapping the two colours must give exactly the same value, not merely a close one.
        QCOMPARE(contrastRatio(b, a), forward);
    }

    // The luminance weights of the definition, and the linear segment below
    // the 0.04045 threshold: a channel of 10 is 10 / 255 / 12.92.
    void relativeLuminances_data()
    {
        // A full channel contributes just its weight, so red alone gives 0.2126. For mid grey,
        // 0x80 is 128 / 255 = 0.50196, which is above the threshold, and ((0.50196 + 0.055) /
        // 1.055) ^ 2.4 = 0.21586.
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
        // When the 1e-9 tolerance is missed, the message shows the luminance to 15 significant
        // digits.
        QVERIFY2(qAbs(relativeLuminance(rgb) - luminance) < 1e-9,
                 qPrintable(QString::number(relativeLuminance(rgb), 'g', 15)));
    }

    void levelsAtThresholds_data()
    {
        // Each threshold counts from the value itself upward: 3 reaches AALarge, 4.5 reaches AA
        // and 7 reaches AAA. The rows a hair below each threshold show that the ratio is not
        // rounded before it is compared.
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
        // Each grey is measured against white.
        QCOMPARE(levelName(contrastLevel(contrastRatio(rgb, 0xFFFFFF))), levelName(level));
    }

    // Expected: round(a * c + (1 - a) * b) per channel with a = alpha / 255.
    void composites_data()
    {
        // With alpha 128, a = 0.50196. White over black gives 255 * 0.50196 = 128, which is 0x80,
        // and black over white gives 255 * 0.49804 = 127, which is 0x7F. With alpha 64 over
        // 0xFFEEDD, red is 51 * 0.25098 + 255 * 0.74902 = 203.8, which rounds to 0xCC.
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<quint32>("behind");
        QTest::addColumn<quint32>("seen");
        QTest::newRow("alpha 1, white over black") << 0xFFFFFFu << 1 << 0x000000u << 0x010101u;
        QTest::newRow("alpha 1, black over white") << 0x000000u << 1 << 0xFFFFFFu << 0xFEFEFEu;
        // With alpha 1, red is 0x33 * 1 / 255 + 0xCC * 254 / 255 = 0.2 + 203.2 = 203.4, which
        // rounds to 0xCB, while green and blue stay at 0xCC.
        QTest::newRow("alpha 1, mixed") << 0x336699u << 1 << 0xCCCCCCu << 0xCBCCCCu;
        QTest::newRow("alpha 128, white over black") << 0xFFFFFFu << 128 << 0x000000u << 0x808080u;
        QTest::newRow("alpha 128, black over white") << 0x000000u << 128 << 0xFFFFFFu << 0x7F7F7Fu;
        QTest::newRow("alpha 128, mixed") << 0xFF8000u << 128 << 0x0040FFu << 0x80607Fu;
        QTest::newRow("alpha 64, mixed") << 0x336699u << 64 << 0xFFEEDDu << 0xCCCCCCu;
        QTest::newRow("alpha 255 is opaque") << 0x3366CCu << 255 << 0xFFFFFFu << 0x3366CCu;
        // Alpha 0 and alpha above 255 both leave the colour as it is, opaque, not invisible.
        QTest::newRow("alpha 0 has no alpha: opaque") << 0x3366CCu << 0 << 0xFFFFFFu << 0x3366CCu;
        QTest::newRow("alpha above 255") << 0x3366CCu << 300 << 0xFFFFFFu << 0x3366CCu;
        // Both top bytes are set, yet the expected result has none: only the low three bytes of
        // each colour are mixed, and the hex comparison would show any top byte.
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
        // Normal vision returns the colour unchanged, and the Normal and Tritanopia rows with a
        // top byte show it passing through untouched. Achromatopsia gives the grey whose sRGB
        // encoding matches the luminance: red's 0.2126 encodes to 0.4985, which is 127, so the
        // result is 0x7F7F7F.
        QTest::addColumn<Vision>("vision");
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<quint32>("seen");
        // A local table keeps each case on one line, and the loop below turns it into named rows.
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
        // Every vision is checked, Normal included.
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
            // Multiplying the level by 0x010101 copies it into all three channels, so 0x80 gives
            // 0x808080. All 256 greys must come back exactly.
            const quint32 grey = level * 0x010101u;
            QCOMPARE(hex(simulate(grey, vision)), hex(grey));
        }
    }
    // The 34 pairs of Sharma, Wu and Dalal, "The CIEDE2000 color-difference
    // formula: implementation notes, supplementary test data, and mathematical
    // observations" (Color Research and Application 30(1), 2005), table 1,
    // published to four decimals. They reach the formula's turns: the hue
    // difference and mean across 0/360 degrees (pairs 9 to 16), greys (7, 8),
    // the blue region's rotation term (1 to 6) and very dark colours (33, 34).
    void deltaE2000Pairs_data()
    {
        // Lab holds L, a and b in that order, and each row gives the first colour, the second
        // colour and the published difference.
        QTest::addColumn<Lab>("first");
        QTest::addColumn<Lab>("second");
        QTest::addColumn<double>("difference");
        QTest::newRow("pair 1") << Lab{50.0000, 2.6772, -79.7751} << Lab{50.0000, 0.0000, -82.7485} << 2.0425;
        QTest::newRow("pair 2") << Lab{50.0000, 3.1571, -77.2803} << Lab{50.0000, 0.0000, -82.7485} << 2.8615;
        QTest::newRow("pair 3") << Lab{50.0000, 2.8361, -74.0200} << Lab{50.0000, 0.0000, -82.7485} << 3.4412;
        QTest::newRow("pair 4") << Lab{50.0000, -1.3802, -84.2814} << Lab{50.0000, 0.0000, -82.7485} << 1.0000;
        QTest::newRow("pair 5") << Lab{50.0000, -1.1848, -84.8006} << Lab{50.0000, 0.0000, -82.7485} << 1.0000;
        QTest::newRow("pair 6") << Lab{50.0000, -0.9009, -85.5211} << Lab{50.0000, 0.0000, -82.7485} << 1.0000;
        QTest::newRow("pair 7") << Lab{50.0000, 0.0000, 0.0000} << Lab{50.0000, -1.0000, 2.0000} << 2.3669;
        QTest::newRow("pair 8") << Lab{50.0000, -1.0000, 2.0000} << Lab{50.0000, 0.0000, 0.0000} << 2.3669;
        QTest::newRow("pair 9") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0009} << 7.1792;
        QTest::newRow("pair 10") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0010} << 7.1792;
        QTest::newRow("pair 11") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0011} << 7.2195;
        QTest::newRow("pair 12") << Lab{50.0000, 2.4900, -0.0010} << Lab{50.0000, -2.4900, 0.0012} << 7.2195;
        QTest::newRow("pair 13") << Lab{50.0000, -0.0010, 2.4900} << Lab{50.0000, 0.0009, -2.4900} << 4.8045;
        QTest::newRow("pair 14") << Lab{50.0000, -0.0010, 2.4900} << Lab{50.0000, 0.0010, -2.4900} << 4.8045;
        QTest::newRow("pair 15") << Lab{50.0000, -0.0010, 2.4900} << Lab{50.0000, 0.0011, -2.4900} << 4.7461;
        QTest::newRow("pair 16") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 0.0000, -2.5000} << 4.3065;
        QTest::newRow("pair 17") << Lab{50.0000, 2.5000, 0.0000} << Lab{73.0000, 25.0000, -18.0000} << 27.1492;
        QTest::newRow("pair 18") << Lab{50.0000, 2.5000, 0.0000} << Lab{61.0000, -5.0000, 29.0000} << 22.8977;
        QTest::newRow("pair 19") << Lab{50.0000, 2.5000, 0.0000} << Lab{56.0000, -27.0000, -3.0000} << 31.9030;
        QTest::newRow("pair 20") << Lab{50.0000, 2.5000, 0.0000} << Lab{58.0000, 24.0000, 15.0000} << 19.4535;
        QTest::newRow("pair 21") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 3.1736, 0.5854} << 1.0000;
        QTest::newRow("pair 22") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 3.2972, 0.0000} << 1.0000;
        QTest::newRow("pair 23") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 1.8634, 0.5757} << 1.0000;
        QTest::newRow("pair 24") << Lab{50.0000, 2.5000, 0.0000} << Lab{50.0000, 3.2592, 0.3350} << 1.0000;
        QTest::newRow("pair 25") << Lab{60.2574, -34.0099, 36.2677} << Lab{60.4626, -34.1751, 39.4387} << 1.2644;
        QTest::newRow("pair 26") << Lab{63.0109, -31.0961, -5.8663} << Lab{62.8187, -29.7946, -4.0864} << 1.2630;
        QTest::newRow("pair 27") << Lab{61.2901, 3.7196, -5.3901} << Lab{61.4292, 2.2480, -4.9620} << 1.8731;
        QTest::newRow("pair 28") << Lab{35.0831, -44.1164, 3.7933} << Lab{35.0232, -40.0716, 1.5901} << 1.8645;
        QTest::newRow("pair 29") << Lab{22.7233, 20.0904, -46.6940} << Lab{23.0331, 14.9730, -42.5619} << 2.0373;
        QTest::newRow("pair 30") << Lab{36.4612, 47.8580, 18.3852} << Lab{36.2715, 50.5065, 21.2231} << 1.4146;
        QTest::newRow("pair 31") << Lab{90.8027, -2.0831, 1.4410} << Lab{91.1528, -1.6435, 0.0447} << 1.4441;
        QTest::newRow("pair 32") << Lab{90.9257, -0.5406, -0.9208} << Lab{88.6381, -0.8985, -0.7239} << 1.5381;
        QTest::newRow("pair 33") << Lab{6.7747, -0.2908, -2.4247} << Lab{5.8714, -0.0985, -2.2286} << 0.6377;
        QTest::newRow("pair 34") << Lab{2.0776, 0.0795, -1.1350} << Lab{0.9033, -0.0636, -0.5514} << 0.9082;
    }

    void deltaE2000Pairs()
    {
        QFETCH(Lab, first);
        QFETCH(Lab, second);
        QFETCH(double, difference);
        const double forward = deltaE2000(first, second);
        // The tolerance is half a unit of the fourth decimal, so a passing value rounds to the
        // published figure.
        QVERIFY2(qAbs(forward - difference) < 0.00005, qPrintable(QString::number(forward, 'f', 6)));
        // The difference must be symmetric to within 1e-12, and a colour's difference from itself
        // must be exactly 0.
        QVERIFY(qAbs(deltaE2000(second, first) - forward) < 1e-12);
        QCOMPARE(deltaE2000(first, first), 0.0);
    }

    // sRGB colours, their CIELAB and their differences computed outside this
    // program (python3-colormath 3.0, D65, 2-degree observer). Its white point
    // differs a little from the sum of its matrix's rows, which this program
    // divides by: the figures agree to a hundredth. Greys have a = b = 0
    // exactly here.
    void srgbToLab_data()
    {
        // Black and white must land on L = 0 and L = 100 with a = b = 0. Red, green and blue take
        // each primary through the conversion on its own, and the last row shows that the top byte
        // is ignored.
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<Lab>("lab");
        QTest::newRow("black") << 0x000000u << Lab{0, 0, 0};
        QTest::newRow("white") << 0xFFFFFFu << Lab{100, 0, 0};
        QTest::newRow("red") << 0xFF0000u << Lab{53.2390, 80.0905, 67.2014};
        QTest::newRow("green") << 0x00FF00u << Lab{87.7350, -86.1829, 83.1795};
        QTest::newRow("blue") << 0x0000FFu << Lab{32.2994, 79.1914, -107.8655};
        QTest::newRow("mid grey") << 0x808080u << Lab{53.5850, 0, 0};
        QTest::newRow("orange") << 0xFF8000u << Lab{67.0536, 42.8224, 74.0163};
        QTest::newRow("steel blue") << 0x3A6EA5u << Lab{45.3135, 0.4709, -34.7294};
        QTest::newRow("top byte is no colour") << 0xFF3A6EA5u << Lab{45.3135, 0.4709, -34.7294};
    }

    void srgbToLab()
    {
        QFETCH(quint32, rgb);
        QFETCH(Lab, lab);
        const Lab got = toLab(rgb);
        // This text is shown on failure, so the wrong component can be seen.
        const QString shown = QStringLiteral("%1 %2 %3").arg(got.L).arg(got.a).arg(got.b);
        QVERIFY2(qAbs(got.L - lab.L) < 0.01 && qAbs(got.a - lab.a) < 0.01 && qAbs(got.b - lab.b) < 0.01,
                 qPrintable(shown));
        // Grey rows also need a and b within 1e-9 of zero, which is far tighter than the 0.01
        // allowed for the other components.
        if (lab.a == 0 && lab.b == 0)
            QVERIFY2(qAbs(got.a) < 1e-9 && qAbs(got.b) < 1e-9, qPrintable(shown));
    }

    void srgbDifferences_data()
    {
        // Each pair goes through toLab and then deltaE2000, so a fault in either shows here. Black
        // and white differ only in L, 0 against 100, and with the mean L at 50 the lightness
        // weight is 1, which gives exactly 100. The one-step pairs show how small a single unit's
        // difference is in different regions.
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("second");
        QTest::addColumn<double>("difference");
        QTest::newRow("orange, a step of green") << 0xFF8000u << 0xFF8800u << 2.5735;
        QTest::newRow("white, one step darker") << 0xFFFFFFu << 0xFEFEFEu << 0.1978;
        QTest::newRow("steel blue, one step each") << 0x3A6EA5u << 0x3B6FA6u << 0.3755;
        QTest::newRow("red and blue") << 0xFF0000u << 0x0000FFu << 52.8801;
        QTest::newRow("black and white") << 0x000000u << 0xFFFFFFu << 100.0;
        QTest::newRow("mid greys") << 0x808080u << 0x7F7F7Fu << 0.3806;
        QTest::newRow("green, one step") << 0x00FF00u << 0x00FE00u << 0.2056;
    }

    void srgbDifferences()
    {
        QFETCH(quint32, first);
        QFETCH(quint32, second);
        QFETCH(double, difference);
        const double got = deltaE2000(toLab(first), toLab(second));
        // The 0.01 tolerance matches the Lab figures, which agree only to a hundredth.
        QVERIFY2(qAbs(got - difference) < 0.01, qPrintable(QString::number(got, 'f', 4)));
    }
};

// No application object is needed, because everything here is arithmetic.
QTEST_APPLESS_MAIN(TestColorVision)
#include "test_colorvision.moc"

/*
 * Checks the ColorValues helpers that turn component text into numbers and back. These are a loose
 * numeric reader, half-to-even rounding, clamping to a 0 to 255 component, and packing three
 * components into one integer with red in the low byte and splitting it again. They also include a
 * strict reader for component text, with a three-byte form for file bytes, and #RRGGBB text. Each
 * slot ending in _data fills a table that QtTest runs through the slot of the same name.
 */
#include "colorvalues.h"

#include <QTest>

#include <cfloat>
#include <climits>
#include <cmath>

using namespace ColorValues;

class TestColorValues : public QObject
{
    Q_OBJECT

private slots:
    // The rows show the reading rule. Blanks are dropped wherever they stand, then the longest
    // prefix of sign, digits, point and exponent is read, and any other character ends it. An
    // unreadable start gives 0, and overflow saturates to plus or minus DBL_MAX instead of
    // infinity.
    void numericValueOfTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "128" << 128.0;
        QTest::newRow("blanks dropped anywhere") << " 1 2\t8\n" << 128.0;
        QTest::newRow("stops at letters") << "12abc" << 12.0;
        QTest::newRow("letters only") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign and fraction") << "-12.75" << -12.75;
        QTest::newRow("plus sign") << "+7" << 7.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("exponent") << "1.5e2" << 150.0;
        QTest::newRow("negative exponent") << "25E-1" << 2.5;
        // The e without digits ends the number before it, which leaves 3.
        QTest::newRow("exponent without digits stops") << "3e" << 3.0;
        QTest::newRow("hex prefix is not a number") << "0x1F" << 0.0;
        QTest::newRow("basic hex is not a number") << "&HFF" << 0.0;
        // Only a point counts as a decimal point, so the comma ends the number at 1.
        QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("overflow stays finite") << "1e999" << DBL_MAX;
        QTest::newRow("negative overflow") << "-1e999" << -DBL_MAX;
        QTest::newRow("words infinity and nan") << "inf" << 0.0;
    }

    void numericValueOfTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(numericValue(text), value);
    }

    // Halves go to the even neighbour, so 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Values
    // beyond the int range saturate to INT_MAX or INT_MIN, and NaN gives 0.
    void roundsHalfToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("12.5") << 12.5 << 12;
        QTest::newRow("13.5") << 13.5 << 14;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("12.51") << 12.51 << 13;
        QTest::newRow("huge") << 1e300 << INT_MAX;
        QTest::newRow("huge negative") << -1e300 << INT_MIN;
        QTest::newRow("nan") << std::nan("") << 0;
    }

    void roundsHalfToEven()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(roundHalfEven(value), rounded);
    }

    void componentsClamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("component");
        QTest::newRow("in range") << "40" << 40;
        // 254.5 rounds to the even 254, which is already in range.
        QTest::newRow("half rounds to even") << "254.5" << 254;
        QTest::newRow("above") << "300" << 255;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("not a number") << "rouge" << 0;
        // 9e99 saturates instead of wrapping, so it ends at 255.
        QTest::newRow("overflow") << "9e99" << 255;
    }

    void componentsClamp()
    {
        QFETCH(QString, text);
        QFETCH(int, component);
        QCOMPARE(ColorValues::component(text), component);
    }

    // Packing gives red + green * 256 + blue * 65536, with each component first clamped to 0 to
    // 255. Orange is 255 + 128 * 256 = 33023.
    void packs_data()
    {
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("color");
        QTest::newRow("red 1") << 1 << 0 << 0 << 1;
        QTest::newRow("green 1") << 0 << 1 << 0 << 256;
        QTest::newRow("blue 1") << 0 << 0 << 1 << 65536;
        QTest::newRow("orange") << 255 << 128 << 0 << 33023;
        QTest::newRow("above 255 counts as 255") << 300 << 0 << 0 << 255;
        // -1 and -300 clamp to 0, so only blue 2 remains: 2 * 65536 = 131072.
        QTest::newRow("negative counts as 0") << -1 << -300 << 2 << 131072;
    }

    void packs()
    {
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(int, color);
        QCOMPARE(packColor(red, green, blue), color);
    }

    void splits_data()
    {
        QTest::addColumn<qint64>("color");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::newRow("black") << qint64(0) << 0 << 0 << 0;
        QTest::newRow("white") << qint64(16777215) << 255 << 255 << 255;
        QTest::newRow("orange") << qint64(33023) << 255 << 128 << 0;
        // The negative number splits to 255, 255 and -1, and the blue of -1 keeps it out of the
        // round trip below.
        QTest::newRow("outside a picture") << qint64(-1) << 255 << 255 << -1;
    }

    void splits()
    {
        QFETCH(qint64, color);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        int r = 0, g = 0, b = 0;
        // SplitColor writes its three results through the references.
        SplitColor(color, r, g, b);
        QCOMPARE(r, red);
        QCOMPARE(g, green);
        QCOMPARE(b, blue);
        // Each case with a non-negative blue must pack back to the same number.
        if (blue >= 0)
            QCOMPARE(packColor(r, g, b), color);
    }

    // Only texts exactly as the editor writes a component count as one, in text and in file bytes.
    void plainComponents_data()
    {
        // Plain means decimal digits only, no leading zero except in 0 itself, and a value of at
        // most 255. Every other text gives -1.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("component");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("255") << "255" << 255;
        QTest::newRow("256") << "256" << -1;
        QTest::newRow("leading zero") << "07" << -1;
        QTest::newRow("blank") << " 7" << -1;
        QTest::newRow("sign") << "+7" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("four digits") << "1000" << -1;
    }

    void plainComponents()
    {
        QFETCH(QString, text);
        QFETCH(int, component);
        QCOMPARE(plainComponent(text), component);
        // The byte view overload must agree with the text overload on the same characters.
        QCOMPARE(plainComponent(QByteArrayView(text.toLatin1())), component);
    }

    // The file reader's form reads three bytes whatever the size: it must agree
    // with the plain rule on every text of up to three bytes, whatever follows.
    void plainComponentsOfThreeBytes()
    {
        // The fourteen bytes are digits, the characters just below and just above the digit range,
        // a letter, a blank, a comma, a CR and one byte above 0x7F.
        const QByteArray alphabet("0125679/:a ,\r\xb2", 14);
        // The empty text and a four-digit text join the generated ones.
        QList<QByteArray> texts = {QByteArray(), "1000"};
        for (char a : alphabet)
            for (char b : alphabet)
                for (char c : alphabet)
                    texts << QByteArray(1, a) << QByteArray(1, a) + b << QByteArray(1, a) + b + c;
        for (const QByteArray &text : std::as_const(texts)) {
            for (char next : QByteArray(",\r9")) {
                // Three bytes of padding keep the three-byte read inside the buffer even for the
                // empty text. With a digit as padding, bytes past the given size must not be taken
                // into the number.
                const QByteArray padded = text + QByteArray(3, next);
                // A failure prints the text as hexadecimal, since many of the texts are not
                // printable.
                QVERIFY2(plainComponentOfThree(padded.constData(), text.size()) == plainComponent(QByteArrayView(text)),
                         text.toHex().constData());
            }
        }
    }

    void hexColours_data()
    {
        // Valid text is exactly six hexadecimal digits, in either case, with an optional # and
        // surrounding blanks. The result is packed with red in the low byte, so FF8000 gives
        // 0x0080FF, and any other text gives -1.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("colorNumber");
        QTest::newRow("with #") << "#FF8000" << qint64(0x0080FF);
        QTest::newRow("without #, lower case") << "ff8000" << qint64(0x0080FF);
        QTest::newRow("blanks around") << " #000001 " << qint64(0x010000);
        QTest::newRow("white") << "#ffffff" << qint64(0xFFFFFF);
        QTest::newRow("five digits") << "#FF800" << qint64(-1);
        QTest::newRow("seven digits") << "FF80001" << qint64(-1);
        QTest::newRow("not hexadecimal") << "#GG8000" << qint64(-1);
        QTest::newRow("sign") << "+FF800" << qint64(-1);
        QTest::newRow("other digits") << QStringLiteral(u"\u0661\u0662\u0663\u0664\u0665\u0666") << qint64(-1);
        QTest::newRow("decimal") << "128" << qint64(-1);
    }

    void hexColours()
    {
        QFETCH(QString, text);
        QFETCH(qint64, colorNumber);
        QCOMPARE(hexColor(text), colorNumber);
        // Each valid colour must survive a trip through hexText and back.
        if (colorNumber >= 0)
            QCOMPARE(hexColor(hexText(colorNumber)), colorNumber);
    }

    void hexTextIsCapitalsWithHash() { QCOMPARE(hexText(0x0080FF), QStringLiteral("#FF8000")); }

    void sliderPositionText()
    {
        QCOMPARE(valueText(7), QString("7"));
        QCOMPARE(valueText(255), QString("255"));
    }
};

// No application object is needed, because nothing here uses widgets or events.
QTEST_APPLESS_MAIN(TestColorValues)
#include "test_colorvalues.moc"

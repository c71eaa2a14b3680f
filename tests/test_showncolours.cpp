/*
 * Tests, with no window, how an entry's four texts become a drawn colour, an opacity and spoken
 * words. Text that is no number counts as 0, digits are read past spaces and letters, values round
 * half to even and are clamped to 0..255, and an alpha of exactly 0 means no alpha. Each entry row
 * builds a one-entry ColorTable and reads it back through the entry's number. Other rows blend a
 * colour over a background and write hex text.
 */
#include "colortable.h"
#include "showncolours.h"

#include <QTest>

// The colours the windows show, without a window: an entry's colour, opacity
// and words from whatever texts it holds, and a colour seen over another.
class TestShownColours : public QObject
{
    Q_OBJECT

private slots:
    void entryFromItsTexts_data();
    void entryFromItsTexts();
    void seenOverAnother_data();
    void seenOverAnother();
    void hexTextLeavesAlphaOut();
};

void TestShownColours::entryFromItsTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QString>("words");

    QTest::newRow("plain") << QStringList{"214", "110", "40", "128"} << QColor(214, 110, 40) << 128
                           << QStringLiteral("rouge 214, vert 110, bleu 40, alpha 128");
    // An alpha text of 0 draws opaque (255) and is said as "sans alpha".
    QTest::newRow("alpha 0 is none, drawn opaque") << QStringList{"0", "0", "255", "0"} << QColor(0, 0, 255) << 255
                                                   << QStringLiteral("rouge 0, vert 0, bleu 255, sans alpha");
    QTest::newRow("texts that are no numbers") << QStringList{"abc", "", "12abc", "x"} << QColor(0, 0, 12) << 255
                                               << QStringLiteral("rouge 0, vert 0, bleu 12, sans alpha");
    QTest::newRow("beyond a component, clamped") << QStringList{"300", "-5", "1 28", "999"} << QColor(255, 0, 128)
                                                 << 255 << QStringLiteral("rouge 255, vert 0, bleu 128, alpha 255");
    // Halves go to even: 12.5 is 12, 13.5 is 14, and alpha 0.5 rounds to 0. That alpha was still
    // given, so the opacity is 0.
    QTest::newRow("halves to even") << QStringList{"12.5", "13.5", "0.4", "0.5"} << QColor(12, 14, 0) << 0
                                    << QStringLiteral("rouge 12, vert 14, bleu 0, alpha 0");
}

// An alpha above 0 that rounds to 0 is an alpha, said as 0: not "sans alpha".
void TestShownColours::entryFromItsTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QColor, colour);
    QFETCH(int, opacity);
    QFETCH(QString, words);

    ColorTable table;
    const int position = table.newEntry("Couleur", {texts[0], texts[1], texts[2], texts[3]});
    table.placeNode(position, table.entryPlace(-1, 0));
    // The helpers take the entry's number, not the node position newEntry returned.
    const int n = table.entryNumberAt(position);
    QCOMPARE(entryColor(table, n), colour);
    QCOMPARE(entryOpacity(table, n), opacity);
    QCOMPARE(entryWords(table, n), words);
}

void TestShownColours::seenOverAnother_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QColor>("behind");
    QTest::addColumn<QColor>("seen");

    QTest::newRow("opaque") << QColor(10, 20, 30) << 255 << QColor(Qt::white) << QColor(10, 20, 30);
    QTest::newRow("opacity 0 hides it") << QColor(10, 20, 30) << 0 << QColor(200, 100, 50) << QColor(200, 100, 50);
    // Black at 128 over white: 255 × (1 − 128/255) = 127 in each channel.
    QTest::newRow("half, in sRGB values") << QColor(Qt::black) << 128 << QColor(Qt::white) << QColor(127, 127, 127);
    QTest::newRow("the colour's own alpha counts for nothing")
        << QColor(10, 20, 30, 0) << 255 << QColor(Qt::white) << QColor(10, 20, 30);
}

void TestShownColours::seenOverAnother()
{
    QFETCH(QColor, colour);
    QFETCH(int, opacity);
    QFETCH(QColor, behind);
    QFETCH(QColor, seen);

    QCOMPARE(seenOver(colour, opacity, behind), seen);
    // A colour against itself has a contrast ratio of exactly 1.
    QCOMPARE(contrastRatio(seenOver(colour, opacity, behind), seen), 1.0);
}

void TestShownColours::hexTextLeavesAlphaOut()
{
    QCOMPARE(hexText(QColor(255, 128, 0, 10)), QStringLiteral("#FF8000"));
    // The number packs red, then green times 256: 255 + 32768 = 33023, with blue 0 and alpha
    // dropped.
    QCOMPARE(colorNumberOf(QColor(255, 128, 0, 10)), 255 + 256 * 128);
}

QTEST_GUILESS_MAIN(TestShownColours)
#include "test_showncolours.moc"

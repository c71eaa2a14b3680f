/*
 * Tests how raw file bytes and a read colour table are classified. The checks are whether bytes
 * are UTF-8 text rather than single-byte code-page text, how UTF-8 text converts to code-page
 * bytes while naming what has no byte there, whether any byte lies beyond ASCII, and whether a
 * file looks like a colour file judging by its entry counts. Each `_data` function feeds rows to
 * the test of the same name, which QTest runs once per row. File reads go through `readColorFile`
 * or `readColorText`, and `FileKind` then judges what they return.
 */
#include "readback.h"
#include "filekind.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Telling UTF-8 text and files of another kind from colour files.
class TestFileKind : public QObject
{
    Q_OBJECT

private slots:
    // Only bytes that decode fully as UTF-8 and hold something beyond ASCII count as UTF-8. Plain
    // ASCII counts false. A byte-order mark followed by ASCII counts true. A mark followed by a
    // byte that is no valid sequence counts false. So do a sequence cut at the end and empty
    // input.
    void utf8IsToldFromTheCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("UTF-8 accents") << QByteArray("[Fen\xC3\xAAtre]\r\nFond=1, 2, 3, 4\r\n") << true;
        QTest::newRow("byte-order mark, ASCII after") << QByteArray("\xEF\xBB\xBF[Couleurs]\r\n") << true;
        QTest::newRow("byte-order mark, code page after") << QByteArray("\xEF\xBB\xBF[Fen\xEAtre]\r\n") << false;
        QTest::newRow("code page accents") << QByteArray("[Fen\xEAtre]\r\nFond=1, 2, 3, 4\r\n") << false;
        QTest::newRow("ASCII only") << QByteArray("[Couleurs]\r\nTexte=1, 2, 3, 4\r\n") << false;
        QTest::newRow("UTF-8 cut in the middle") << QByteArray("[Fen\xC3") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void utf8IsToldFromTheCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QCOMPARE(FileKind::looksUtf8(bytes), utf8);
        // `utf8Text` must agree with `looksUtf8`: it yields a value exactly for the rows that
        // `looksUtf8` accepts.
        QCOMPARE(FileKind::utf8Text(bytes).has_value(), utf8);
    }

    // The UTF-8 text reads as the same text in the code page; what the code
    // page cannot hold is named, never dropped without a word.
    void utf8TextComesToTheCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codePage");
        QTest::addColumn<QString>("unencodable");
        // The byte-order mark is dropped from the result, each multi-byte character becomes one
        // code-page byte, and nothing is listed as unencodable.
        QTest::newRow("accents and euro") << QByteArray("\xEF\xBB\xBF[Fen\xC3\xAAtre]\r\n\xE2\x82\xAC=1")
                                          << QByteArray("[Fen\xEAtre]\r\n\x80=1") << QString();
        // Each character with no code-page byte becomes one '?'. The check mark appears twice in
        // the input but only once in `unencodable`, so each such character is named once, in order
        // of first appearance.
        QTest::newRow("beyond the code page") << QByteArray("A\xE2\x9C\x93=1, \xE2\x9C\x93, \xCE\xB1")
                                              << QByteArray("A?=1, ?, ?") << QStringLiteral("\u2713\u03B1");
    }

    void utf8TextComesToTheCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codePage);
        QFETCH(QString, unencodable);
        const std::optional<FileKind::CodePageText> text = FileKind::utf8Text(bytes);
        QVERIFY(text);
        QCOMPARE(text->bytes, codePage);
        QCOMPARE(text->unencodable, unencodable);
    }

    // Only a file with something beyond ASCII is worth reading again: the
    // reading notes it, wherever it stands, even in text it ignores or in a
    // later piece of a large file.
    void beyondAsciiIsFoundWhereverItStands_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("beyond");
        // The baseline holds a header comment, a section and one four-value entry, 24 bytes in
        // all.
        const QByteArray ascii = "# a\r\n[S]\r\nA=1, 2, 3, 4\r\n";
        QTest::newRow("ASCII") << ascii << false;
        QTest::newRow("header") << QByteArray("# \xC3\xA9\r\n[S]\r\nA=1, 2, 3, 4\r\n") << true;
        QTest::newRow("section") << QByteArray("[\xC3\xA9]\r\nA=1, 2, 3, 4\r\n") << true;
        QTest::newRow("name") << QByteArray("[S]\r\n\xC3\xA9=1, 2, 3, 4\r\n") << true;
        QTest::newRow("value") << QByteArray("[S]\r\nA=1, 2, 3, \xC3\xA9\r\n") << true;
        // A fifth value after the alpha is text the reading skips, yet a byte beyond ASCII there
        // must still be noted.
        QTest::newRow("text reading ignores") << QByteArray("[S]\r\nA=1, 2, 3, 4, \xC3\xA9\r\n") << true;
        // The byte-order mark alone is enough to count as beyond ASCII.
        QTest::newRow("byte-order mark, ASCII after") << QByteArray("\xEF\xBB\xBF") + ascii << true;
        // 3 << 20 is 3145728 bytes. Divided by the 24-byte baseline this gives 131072 copies, so
        // the appended line lies at the very end of a file about 3 MiB long.
        const QByteArray large = ascii.repeated((3 << 20) / ascii.size());
        QTest::newRow("large, ASCII") << large << false;
        QTest::newRow("large, at its end") << large + "B=1, 2, 3, \xC3\xA9\r\n" << true;
    }

    void beyondAsciiIsFoundWhereverItStands()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, beyond);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.ini"));
        QFile written(path);
        // The whole file must be written, or the row would test a shorter file than intended.
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write(file) == file.size());
        // Closing flushes the bytes before `readColorFile` opens the same path.
        written.close();
        const ReadResult result = readColorFile(path);
        QVERIFY(result.ok);
        QCOMPARE(result.beyondAscii, beyond);
    }

    // Bytes are looked at several at a time: a byte beyond ASCII is found at
    // any place among ASCII bytes, from an exact-size buffer.
    void beyondAsciiIsFoundAtEveryPlace()
    {
        // The filler 0x7F is the highest ASCII byte and 0x80 the lowest byte beyond it, so both
        // sides of the boundary are exercised, along with 0xFF.
        for (char high : {'\x80', '\xC3', '\xFF'}) {
            // Lengths 0 to 24, with the byte at every position, include bytes left over after any
            // whole group that is looked at together. `at == length` gives the all-ASCII case.
            for (int length = 0; length <= 24; ++length) {
                for (int at = 0; at <= length; ++at) {  // at == length: none
                    std::vector<char> bytes(size_t(length), '\x7F');
                    if (at < length)
                        bytes[size_t(at)] = high;
                    QCOMPARE(FileKind::holdsBeyondAscii(QByteArrayView(bytes.data(), length)), at < length);
                }
            }
        }
    }

    // `entries` counts name=value lines and `colourEntries` those whose values read as a colour.
    // Worked cases: 2 entries with 1 colour gives true, but 3 entries with 1 colour gives false.
    // With no entries the file counts as a colour file, except for the binary row, where the lines
    // that lose text decide against it.
    void colourFilesAreToldFromOthers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("entries");
        QTest::addColumn<qint64>("colourEntries");
        QTest::addColumn<bool>("colourFile");
        QTest::newRow("colour file") << QByteArray("[S]\r\nA=1, 2, 3, 4\r\nB=255, 0, 0, 0\r\n") << 2ll << 2ll << true;
        QTest::newRow("half are colours") << QByteArray("[S]\r\nA=1, 2, 3, 4\r\nB=300, 0, 0, 0\r\n") << 2ll << 1ll
                                          << true;
        QTest::newRow("settings file") << QByteArray("[General]\r\nwidth=800\r\nname=Jean\r\nA=1, 2, 3, 4\r\n")
                                       << 3ll << 1ll << false;
        QTest::newRow("one text, in the last list") << QByteArray("[S]\r\nA=1, 2, 3, 4\r\nB=1, 2, 3, x\r\n") << 2ll
                                                    << 1ll << true;
        QTest::newRow("one text, in the first list") << QByteArray("[S]\r\nA=x, 2, 3, 4\r\nB=1, 2, 3, 4\r\n") << 2ll
                                                     << 1ll << true;
        QTest::newRow("last entry without alpha") << QByteArray("[S]\r\nA=1, 2, 3, 4\r\nB=1, 2, 3\r\n") << 2ll << 1ll
                                                  << true;
        QTest::newRow("first entry without alpha") << QByteArray("[S]\r\nA=1, 2, 3\r\nB=1, 2, 3, 4\r\n") << 2ll
                                                   << 1ll << true;
        QTest::newRow("values missing") << QByteArray("[S]\r\nA=1, 2, 3\r\nB=1, 2\r\n") << 2ll << 0ll << false;
        QTest::newRow("header only, as a new file") << QByteArray(ColorTable::defaultHeader().toLatin1() + "\r\n")
                                                    << 0ll << 0ll << true;
        QTest::newRow("sections only") << QByteArray("[S]\r\n\r\n[T]\r\n") << 0ll << 0ll << true;
        QTest::newRow("empty file") << QByteArray() << 0ll << 0ll << true;
        QTest::newRow("binary") << QByteArray("\x7F" "ELF\x02\x01\x01\r\n\x01\x02\x03\x04", 14) << 0ll << 0ll
                                << false;
    }

    void colourFilesAreToldFromOthers()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, entries);
        QFETCH(qint64, colourEntries);
        QFETCH(bool, colourFile);
        ColorTable table;
        SaveChanges changes;
        // `readColorText` fills both the table and `changes`. `changes.linesLosingText` is the
        // second input to `looksLikeColourFile`.
        readColorText(file, table, changes);
        const FileKind::EntryCounts counts = FileKind::countEntries(table);
        QCOMPARE(counts.entries, entries);
        QCOMPARE(counts.colourEntries, colourEntries);
        QCOMPARE(FileKind::looksLikeColourFile(counts, changes.linesLosingText), colourFile);
    }
};

QTEST_MAIN(TestFileKind)
#include "test_filekind.moc"

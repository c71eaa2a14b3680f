/*
 * Tests the colour file's text format through full round trips. readColorText and readColorFile
 * parse bytes into a ColorTable and SaveChanges, and colorFileBytes writes a table back out.
 * isStorableValue and the header functions predict what a save keeps, and most tests then save,
 * read back and compare, so each prediction is checked against the real writer and reader.
 * SaveChanges reports how many lines a save would lose text from, lists the first few readably,
 * and says whether the layout would be rewritten. Reading in memory and from a file must agree,
 * including for a file large enough to be read in pieces.
 */
#include "readback.h"
#include "colorwriter.h"

#include "tablekeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What a save writes reads back: values the rule accepts, comments, the header
// the rule fixes; and what opening says a save would change.
namespace {

// Nodes in the order of adding: sections by name, entries as "name=r,g,b,a".
QString dump(const ColorTable &table)
{
    QStringList out;
    // A node whose entryNumber is negative is a section and shows only its text. An entry shows
    // its name followed by its values in valueLists order.
    for (int i = 0; i < table.nodeCount(); ++i) {
        const int n = table.node(i).entryNumber;
        QStringList values;
        for (ValueList list : valueLists)
            values << table.value(list, n);
        out << (n < 0 ? table.text(i) : table.text(i) + u'=' + values.join(u','));
    }
    return out.join(QStringLiteral(" | "));
}

ColorTable oneEntry(const QString &name)
{
    ColorTable table;
    // The header is cleared and every channel holds "1", so a value that leaks into another
    // channel after a round trip stands out.
    table.header.clear();
    TableKeys::addSection(table, "[A]");
    TableKeys::addEntry(table, "[A]", name.toLatin1(), {"1", "1", "1", "1"});
    return table;
}

}  // namespace

class TestReadBack : public QObject
{
    Q_OBJECT

private slots:
    // A text is storable exactly when a save and a reading give it back in its
    // channel: the rule is checked against a real round trip.
    void storableValuesComeBack_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storable");
        // Storable texts include commas, quotes inside a value, blanks at either end, an empty
        // text and non-ASCII text.
        const QStringList storable = {"#FF8000", "x=1", "[1", "12abc", "1 28", "1\"2", "a\"",  " 5", "5 ",     "a,b",
                                      "",        "#",   "=",  "[",     "é€",   "0x1F", "12.5", "-5", "1,2,3,4"};
        const QStringList refused = {"1\"2,3", "a\" ", "a\nb", "a\rb", QString(QChar(0)), "\u2192", "\u03a9"};
        // Every text is tried in every channel.
        for (int channel = 0; channel < int(valueLists.size()); ++channel) {
            for (const QString &text : storable)
                QTest::addRow("%d storable \"%s\"", channel, qPrintable(text)) << channel << "Fond" << text << true;
            for (const QString &text : refused)
                QTest::addRow("%d refused \"%s\"", channel, qPrintable(text)) << channel << "Fond" << text << false;
        }
        // Red shares its field with the name: a leading quote starts no field there.
        for (const QString &text : {"\"12", "\"", " \"a"})
            QTest::addRow("red \"%s\"", qPrintable(text)) << 0 << "Fond" << text << true;
        // Outside red, a leading quote is refused.
        for (int channel = 1; channel < int(valueLists.size()); ++channel)
            for (const QString &text : {"\"12", "\"", " \"a"})
                QTest::addRow("%d refused \"%s\"", channel, qPrintable(text)) << channel << "Fond" << text << false;
        QTest::newRow("red with a comma after a name with a blank") << 0 << "a b"
                                                                    << "1,2" << true;
    }

    void storableValuesComeBack()
    {
        QFETCH(int, channel);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, storable);
        const ValueList list = valueLists[size_t(channel)];
        ColorTable table = oneEntry(name);
        // The rule is asked first. The real round trip below must then agree with its answer.
        QCOMPARE(isStorableValue(table, list, 0, text), storable);

        // The value is stored even when refused, so a refused text must come back different.
        table.setValue(list, 0, text);
        ColorTable read;
        readColorText(colorFileBytes(table), read);
        // The section and its one entry: no text may split the entry or add nodes.
        QCOMPARE(read.nodeCount(), 2);
        QCOMPARE(read.value(list, 0) == text, storable);
        for (ValueList other : valueLists)
            if (other != list)
                QCOMPARE(read.value(other, 0), QStringLiteral("1"));  // nothing moves into another channel
    }

    // Each file reads into what it says and a save writes its bytes back.
    void readsAndSavesByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("header");
        // Two empty lines before the first section is what a save writes when the header is empty.
        const QByteArray top = "\r\n\r\n[A]\r\n";
        QTest::newRow("# value on an entry's line") << top + "x=1, #80, 0, 255\r\n"
                                                    << "[A] | x=1,#80,0,255"
                                                    << "";
        QTest::newRow("[ and = values on an entry's line") << top + "x=[1, a=b, #, [\r\n"
                                                           << "[A] | x=[1,a=b,#,["
                                                           << "";
        QTest::newRow("comment with commas") << QByteArray("# Couleurs, version 2\r\n\r\n") << ""
                                             << "# Couleurs, version 2\r\n";
        // The expected header is the given UTF-8 string, and the save must reproduce the original
        // single-byte text exactly.
        QTest::newRow("comment with quotes and code-page text")
            << QByteArray("# Fl\xe8"
                          "che ? et ?, mais \x80 passe\r\n# dit \"oui\", \"non\r\n\r\n")
            << "" << QString::fromUtf8("# Flèche ? et ?, mais € passe\r\n# dit \"oui\", \"non\r\n");
        QTest::newRow("comment with blanks around it") << QByteArray("  \t# retrait, ici  \r\n\r\n") << ""
                                                       << "  \t# retrait, ici  \r\n";
        QTest::newRow("quoted comment") << QByteArray("\"# a, b\"\r\n\r\n") << ""
                                        << "\"# a, b\"\r\n";
    }

    void readsAndSavesByteForByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, nodes);
        QFETCH(QString, header);
        ColorTable table;
        SaveChanges changes;
        readColorText(bytes, table, changes);
        QCOMPARE(dump(table), nodes);
        QCOMPARE(table.header, header);
        QCOMPARE(colorFileBytes(table), bytes);
        // Each of these files is already in the layout a save writes.
        QCOMPARE(changes.rewritten, false);
    }

    // A UTF-8 byte-order mark is skipped: the first line stays what it is, and
    // the save is without the mark.
    void byteOrderMarkIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QByteArray>("saved");
        // The file has no empty lines before its section, so the save adds "\r\n\r\n" in front and
        // the saved bytes differ.
        QTest::newRow("section first") << QByteArray("[Couleurs]\r\nx=1, 2, 3, 4\r\n") << "[Couleurs] | x=1,2,3,4"
                                       << "" << QByteArray("\r\n\r\n[Couleurs]\r\nx=1, 2, 3, 4\r\n");
        QTest::newRow("comment first") << QByteArray("# Couleurs\r\n\r\n\r\n[A]\r\n") << "[A]"
                                       << "# Couleurs\r\n"
                                       << QByteArray("# Couleurs\r\n\r\n\r\n[A]\r\n");
    }

    void byteOrderMarkIsSkipped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, nodes);
        QFETCH(QString, header);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("bom.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The three bytes written first form the UTF-8 byte-order mark.
        file.write("\xEF\xBB\xBF" + bytes);
        file.close();

        const ReadResult result = readColorFile(path);
        const ColorTable &table = result.table;
        QVERIFY(result.ok);
        QCOMPARE(dump(table), nodes);
        QCOMPARE(table.header, header);
        QCOMPARE(colorFileBytes(table), saved);
        QCOMPARE(result.changes.linesLosingText, 0);
        // No text is lost, but the save leaves the mark out, so it still differs from the file.
        QVERIFY(result.changes.rewritten);
    }

    // Opening tells which lines a save would lose text of, and whether it
    // would rewrite the others in this program's layout.
    void tellsWhatASaveWouldChange_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint64>>("losing");
        QTest::addColumn<bool>("rewritten");
        using L = QList<qint64>;
        // The program's own layout: header line, two empty lines, then sections, with entries
        // using ", " between values.
        const QByteArray own = "# h\r\n\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n";
        QTest::newRow("own layout") << own << L{} << false;
        // An empty file is rewritten, while "\r\n" alone is not, so an empty table saves as one
        // CRLF.
        QTest::newRow("empty file") << QByteArray() << L{} << true;
        QTest::newRow("LF line ends") << QByteArray(own).replace("\r\n", "\n") << L{} << true;
        QTest::newRow("no blanks after commas") << QByteArray(own).replace(", ", ",") << L{} << true;
        QTest::newRow("missing values") << QByteArray("\r\n\r\n[A]\r\nx=1, 2\r\n") << L{} << true;
        QTest::newRow("comment below gathered on top")
            << QByteArray("\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n# fin\r\n") << L{} << true;
        // Losing lines are numbered from 1: in the own layout the appended line is the sixth.
        QTest::newRow("line of no kind") << own + "; ancien reglage\r\n" << L{6} << true;
        QTest::newRow("fifth value") << QByteArray("\r\n\r\n[A]\r\nx=1, 2, 3, 4, 5\r\n") << L{4} << true;
        // An empty fifth value loses no text; only the layout changes.
        QTest::newRow("empty fifth value is layout") << QByteArray("\r\n\r\n[A]\r\nx=1, 2, 3, 4,\r\n") << L{} << true;
        QTest::newRow("text after a closing quote")
            << QByteArray("\r\n\r\n[A]\r\nx=1, \"2\" deux, 3, 4\r\n") << L{4} << true;
        QTest::newRow("text beside a section") << QByteArray("\r\n\r\n[A] ancien\r\n[B], b\r\n") << L{4} << true;
        // The length is given explicitly so the NUL is kept; built from a plain char pointer, the
        // array would stop at the NUL.
        QTest::newRow("NUL bytes") << own + QByteArray("y=1\0, 2, 3, 4\r\n", 15) << L{6} << true;
        QTest::newRow("NUL in a comment line") << QByteArray("# a\0\r\n", 6) + own << L{1} << true;
        QTest::newRow("prose") << QByteArray("Lisez-moi\r\n\r\nCe fichier, voyez-vous\r\n") << L{1, 3} << true;
        // With two bytes per character, every line loses text.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE#\0 \0h\0\r\0\n\0[\0A\0]\0", 18) << L{1, 2, 3} << true;
        // All seven lines lose text, but only the first shownLines of them are listed.
        QTest::newRow("many lines") << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n") << L{1, 2, 3, 4, 5, 6, 7}
                                    << true;
        // Near the layout a save writes, which opening knows without building a save.
        QTest::newRow("only the empty line after the header") << QByteArray("\r\n") << L{} << false;
        // A header followed by its empty line is the whole layout of a file without sections.
        QTest::newRow("header alone") << QByteArray("# h\r\n\r\n") << L{} << false;
        QTest::newRow("header without its empty line") << QByteArray("# h\r\n") << L{} << true;
        QTest::newRow("entries before any section") << QByteArray("\r\nx=1, 2, 3, 4\r\n\r\n[A]\r\ny=5, 6, 7, 8\r\n")
                                                    << L{} << false;
        QTest::newRow("section without an empty line before")
            << QByteArray("\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n[B]\r\n") << L{} << true;
        QTest::newRow("first section right after the header")
            << QByteArray("# h\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n") << L{} << true;
        QTest::newRow("two empty lines before a section")
            << QByteArray("\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n\r\n\r\n[B]\r\n") << L{} << true;
        QTest::newRow("empty line at the end") << own + "\r\n" << L{} << true;
        QTest::newRow("no line end at the end") << own.chopped(2) << L{} << true;
        QTest::newRow("lone CR at the end") << own.chopped(1) << L{} << true;
        QTest::newRow("CR CR LF") << QByteArray(own).replace("4\r\n", "4\r\r\n") << L{} << true;
        QTest::newRow("header line after its empty line") << QByteArray("# a\r\n\r\n# b\r\n\r\n") << L{} << true;
        QTest::newRow("blank before a comma") << QByteArray(own).replace("1,", "1 ,") << L{} << true;
        QTest::newRow("tab after a comma") << QByteArray(own).replace(", 3", ",\t3") << L{} << true;
        QTest::newRow("two blanks after a comma") << QByteArray(own).replace("2,", "2,  ") << L{} << true;
        QTest::newRow("blank at the end of an entry") << QByteArray(own).replace("4\r\n", "4 \r\n") << L{} << true;
        QTest::newRow("blank at the end of a section") << QByteArray(own).replace("[A]", "[A] ") << L{} << true;
        QTest::newRow("blank before an entry") << QByteArray(own).replace("x=", " x=") << L{} << true;
        QTest::newRow("blank line") << QByteArray(own).replace("\r\n\r\n[", "\r\n \r\n[") << L{} << true;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + own << L{} << true;
        // Laid out otherwise, yet a save writes the same bytes: told by building it.
        QTest::newRow("repeated header written again")
            << own + "\r\n[B]\r\ny=1, 2, 3, 4\r\n\r\n[A]\r\nz=1, 2, 3, 4\r\n" << L{} << false;
        QTest::newRow("repeated header with no entries") << own + "\r\n[A]\r\n" << L{} << true;
        // These rows look different from the usual layout, yet the save reproduces them byte for
        // byte, so rewritten is false.
        QTest::newRow("leading zero") << QByteArray(own).replace("=1", "=01") << L{} << false;
        QTest::newRow("blank after =") << QByteArray(own).replace("=1", "= 1") << L{} << false;
        QTest::newRow("empty value") << QByteArray(own).replace(" 2,", " ,") << L{} << false;
        QTest::newRow("value above 255") << QByteArray(own).replace("=1", "=256") << L{} << false;
        QTest::newRow("quoted name") << QByteArray(own).replace("x=1", "\" x=1\"") << L{} << false;
    }

    void tellsWhatASaveWouldChange()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint64>, losing);
        QFETCH(bool, rewritten);
        ColorTable table;
        SaveChanges changes;
        readColorText(bytes, table, changes);
        // The count covers every losing line, while the list stops at shownLines.
        QCOMPARE(changes.linesLosingText, losing.size());
        QList<qint64> shown;
        for (const SaveChanges::Line &line : changes.firstLinesLosingText)
            shown << line.number;
        QCOMPARE(shown, losing.first(qMin(losing.size(), qsizetype(SaveChanges::shownLines))));
        QCOMPARE(changes.rewritten, rewritten);
        // A NUL never reaches the header text.
        QCOMPARE(table.header.contains(QChar(0)), false);

        QTemporaryDir dir;
        const QString path = dir.filePath("f.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush());
        const ReadResult read = readColorFile(path);
        QVERIFY(read.ok);
        // Reading from a file must reach the same verdict as reading from memory.
        QCOMPARE(read.changes.rewritten, rewritten);
    }

    void lostLinesAreShownReadably()
    {
        ColorTable table;
        SaveChanges changes;
        // Eight explicit bytes keep the NUL, and 100 'a' follow with no line end, forming a second
        // line.
        readColorText(QByteArray("x\0y, z\r\n", 8) + QByteArray(100, 'a'), table, changes);
        QCOMPARE(changes.firstLinesLosingText.size(), 2);
        // The NUL is shown as the U+FFFD replacement character.
        QCOMPARE(changes.firstLinesLosingText[0].text, QString::fromUtf8("x\uFFFDy, z"));
        // A long line is cut to 60 characters followed by an ellipsis.
        QCOMPARE(changes.firstLinesLosingText[1].text, QString(60, u'a') + QChar(0x2026));
    }

    // Header lines that would not come back as they are, and the header with
    // "#" in front of them, which does.
    void fileReadInPiecesIsComparedWhole_data()
    {
        // A tail of "-" means one byte is chopped off; any other tail is appended.
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("as this program writes it") << QByteArray() << false;
        QTest::newRow("one empty line more at the end") << QByteArray("\r\n") << true;
        QTest::newRow("one byte less at the end") << QByteArray("-") << true;
    }

    // A file of several megabytes is read a piece at a time, one line running
    // across pieces: its bytes and a save's are still compared whole, as they
    // are for the same bytes read in one go.
    void fileReadInPiecesIsComparedWhole()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, rewritten);
        // 20000 sections of five entries each, plus one name of 3 << 19 = 1,572,864 bytes, push
        // the save past 3 << 20 = 3,145,728 bytes.
        QByteArray source = "#h\r\n";
        for (int s = 0; s < 20000; ++s) {
            source += "[S" + QByteArray::number(s) + "]\r\n";
            for (int e = 0; e < 5; ++e)
                source += "e" + QByteArray::number(e) + "=1, 2, 3, 4\r\n";
        }
        source += "[Long]\r\n" + QByteArray(3 << 19, 'n') + "=5, 6, 7, 8\r\n";
        ColorTable table;
        readColorText(source, table);
        QByteArray bytes = colorFileBytes(table);
        QVERIFY(bytes.size() > 3 << 20);
        if (tail == "-")
            bytes.chop(1);
        else
            bytes += tail;

        QTemporaryDir dir;
        const QString path = dir.filePath("grand.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const ReadResult result = readColorFile(path);
        QVERIFY(result.ok);
        QCOMPARE(result.changes.rewritten, rewritten);
        SaveChanges whole;
        // The same bytes read in one go must give the same verdict as the file read in pieces.
        readColorText(bytes, table, whole);
        QCOMPARE(whole.rewritten, rewritten);
    }

    void headerRule_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("notReadBack");
        QTest::addColumn<QString>("fixed");
        // Lines starting with "#", after blanks, and a fully quoted comment read back as they are.
        QTest::newRow("comments only") << "# a, b\r\n  # c\r\n\"# d, e\"\r\n"
                                       << QStringList() << "# a, b\r\n  # c\r\n\"# d, e\"\r\n";
        QTest::newRow("typed without #") << "# Couleurs\r\nNotes: rouge=danger\r\n\r\n[Brouillon]\r\n"
                                         << QStringList{"Notes: rouge=danger", "", "[Brouillon]"}
                                         << "# Couleurs\r\n#Notes: rouge=danger\r\n#\r\n#[Brouillon]\r\n";
        QTest::newRow("last line without line end") << "# a\r\nb" << QStringList{"b"} << "# a\r\n#b\r\n";
        QTest::newRow("text after a quoted comment") << "\"# a\" b" << QStringList{"\"# a\" b"} << "#\"# a\" b\r\n";
        QTest::newRow("blank line") << "  \r\n" << QStringList{"  "} << "#  \r\n";
        QTest::newRow("empty") << "" << QStringList() << "";
    }

    void headerRule()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, notReadBack);
        QFETCH(QString, fixed);
        // Lines that would not read back are listed without their line ends. headerReadingBack
        // puts "#" in front of each of them, turning an empty line into "#", and ends the last
        // line with CRLF.
        QCOMPARE(headerLinesNotReadBack(header), notReadBack);
        QCOMPARE(headerReadingBack(header), fixed);
        // The returned header must itself pass the rule.
        QVERIFY(headerLinesNotReadBack(fixed).isEmpty());

        ColorTable table;
        table.header = fixed;
        ColorTable read;
        readColorText(colorFileBytes(table), read);
        // It must also survive a real save and read unchanged.
        QCOMPARE(read.header, fixed);
    }
};

// No QApplication is created, since these tests only handle text, bytes and files.
QTEST_APPLESS_MAIN(TestReadBack)
#include "test_readback.moc"

/*
 * Tests the colour file format in both directions. readColorText reads text into a ColorTable,
 * colorFileBytes makes bytes from a table, writeColorFile stores a table and readColorFile loads
 * one, and PieceRelay hands the pieces of a save on from a helper thread. Most data rows give the
 * expected nodes as a dump string; the read table is then saved, read and saved again, and the
 * bytes and table must come back unchanged. FieldComparison::readingDisagreement holds the reader
 * to a plain field-by-field reading of the same bytes. Tests that need a process limit fork a
 * child as another user and are skipped unless run as root.
 */
#include "readback.h"
#include "colorwriter.h"
#include "piecerelay.h"

#include "fieldcomparison.h"
#include "savescene.h"
#include "tablekeys.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A default-constructed ColorTable writes this header, as readsAndWritesFiles shows when it
// compares the written file with it.
const QByteArray defaultHeader = "#################\r\n# Generer par Kelvra Color\r\n#################\r\n";

// Nodes in the order of adding: sections by name, entries as "c n:name=r,g,b,a@section".
QString dump(const ColorTable &table)
{
    // Walks node positions, which run in the order nodes were added, not tree order. A section is
    // dumped as its text; an entry as its key, name, four values and the text of its parent, or
    // "-" when it has none. For example: "[A] | c 0:x=1,2,3,4@[A]".
    QStringList out;
    for (int i = 0; i < table.nodeCount(); ++i) {
        const ColorTable::Node &node = table.node(i);
        if (!TableKeys::isEntry(node)) {
            out << table.text(i);
            continue;
        }
        const int n = node.entryNumber;
        QStringList values;
        for (ValueList list : valueLists)
            values << table.value(list, n);
        const QString section = node.parent < 0 ? QStringLiteral("-") : table.text(node.parent);
        out << TableKeys::key(table, i) + u':' + table.text(i) + u'=' + values.join(u',') + u'@' + section;
    }
    return out.join(QStringLiteral(" | "));
}

// Entry n's values are item n of all four lists, for every entry read.
void verifyAligned(const ColorTable &table)
{
    // Counts the entry nodes and requires each of the four value lists to hold exactly that many
    // items, so a value missing from or added to any list shows.
    int entries = 0;
    for (int i = 0; i < table.nodeCount(); ++i)
        entries += TableKeys::isEntry(table.node(i)) ? 1 : 0;
    for (ValueList list : valueLists)
        QCOMPARE(table.valueCount(list), entries);
}

// Reads into table and then saves it, so a caller can compare the round trip with its input bytes.
QByteArray readBack(const QByteArray &bytes, ColorTable &table)
{
    readColorText(bytes, table);
    return colorFileBytes(table);
}

}  // namespace

class TestColorFile : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("duplicates");

        // The header keeps the comment lines as read, with their CR LF; the two empty lines before
        // the first section are not part of it.
        QTest::newRow("example file") << defaultHeader + "\r\n\r\n[Couleurs]\r\nTexte=255, 128, 0, 255\r\n"
                                      << "[Couleurs] | c 0:Texte=255,128,0,255@[Couleurs]" << QString(defaultHeader)
                                      << QStringList();
        QTest::newRow("two sections, numbers run on")
            << QByteArray("[A]\r\na=1, 2, 3, 4\r\nb=5, 6, 7, 8\r\n[B]\r\nc=9, 10, 11, 12\r\nd=13, 14, 15, 16\r\n")
            << "[A] | c 0:a=1,2,3,4@[A] | c 1:b=5,6,7,8@[A] | [B] | c 2:c=9,10,11,12@[B] | c 3:d=13,14,15,16@[B]"
            << ""
            << QStringList();
        // Only four values are kept, and the fifth field is dropped.
        QTest::newRow("fifth value ignored") << QByteArray("[A]\r\nx=1, 2, 3, 4, 5\r\n") << "[A] | c 0:x=1,2,3,4@[A]"
                                             << ""
                                             << QStringList();
        // Comment lines before the first section make up the header, each ending in CR LF; the
        // empty lines among them are dropped.
        QTest::newRow("comments and empty lines on top") << QByteArray("\r\n# un\r\n\r\n#deux\r\n[A]\r\n") << "[A]"
                                                         << "# un\r\n#deux\r\n"
                                                         << QStringList();
        // A comment among entries is moved into the header and does not interrupt the section.
        QTest::newRow("comment between entries joins the header")
            << QByteArray("[A]\r\nx=1, 2, 3, 4\r\n# milieu\r\ny=5, 6, 7, 8\r\n")
            << "[A] | c 0:x=1,2,3,4@[A] | c 1:y=5,6,7,8@[A]"
            << "# milieu\r\n"
            << QStringList();
        // A repeated header adds no second node. Its entries join the first [A], although in
        // adding order they come after [B], and "[A]" is returned once as a duplicate.
        QTest::newRow("repeated section")
            << QByteArray("[A]\r\nx=1, 2, 3, 4\r\n[B]\r\ny=5, 6, 7, 8\r\n[A]\r\nz=9, 9, 9, 9\r\n")
            << "[A] | c 0:x=1,2,3,4@[A] | [B] | c 1:y=5,6,7,8@[B] | c 2:z=9,9,9,9@[A]"
            << ""
            << QStringList{"[A]"};
        // Every repeat is listed each time it occurs: [B] on the third line, [A] on the fifth and
        // [B] on the sixth.
        QTest::newRow("every repeat listed, in the order read")
            << QByteArray("[A]\r\n[B]\r\n[B]\r\nx=1, 2, 3, 4\r\n[A]\r\n[B]\r\n")
            << "[A] | [B] | c 0:x=1,2,3,4@[B]"
            << ""
            << QStringList{"[B]", "[A]", "[B]"};
        QTest::newRow("section without entries leaves no value pending")
            << QByteArray("\r\n\r\n[A]\r\n\r\n[B]\r\nx=1, 2, 3, 4\r\n") << "[A] | [B] | c 0:x=1,2,3,4@[B]"
            << ""
            << QStringList();
        // A short line fills its missing values with empty items, which keeps the lists aligned;
        // the next line starts a new entry instead of supplying them.
        QTest::newRow("missing values held empty, next entry not a value")
            << QByteArray("[A]\r\nx=1, 2\r\ny=5, 6, 7, 8\r\n") << "[A] | c 0:x=1,2,,@[A] | c 1:y=5,6,7,8@[A]"
            << ""
            << QStringList();
        QTest::newRow("section header is never a value")
            << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=5, 6, 7, 8") << "[A] | c 0:x=1,,,@[A] | [B] | c 1:y=5,6,7,8@[B]"
            << ""
            << QStringList();
        QTest::newRow("values lacking at the end") << QByteArray("[A]\r\nx=1, 2") << "[A] | c 0:x=1,2,,@[A]"
                                                   << ""
                                                   << QStringList();
        QTest::newRow("empty value field") << QByteArray("[A]\r\nx=1, , 3, 4\r\n") << "[A] | c 0:x=1,,3,4@[A]"
                                           << ""
                                           << QStringList();
        QTest::newRow("comment holding = is only a comment") << QByteArray("# a=b\r\n[A]\r\n") << "[A]"
                                                             << "# a=b\r\n"
                                                             << QStringList();
        QTest::newRow("section holding = is only a section")
            << QByteArray("[a=b]\r\nx=1, 2, 3, 4\r\n") << "[a=b] | c 0:x=1,2,3,4@[a=b]"
            << ""
            << QStringList();
        // Only the first = separates the name from the values, so "1=2" is the red value.
        QTest::newRow("several = split at the first")
            << QByteArray("[A]\r\nx=1=2, 3, 4, 5\r\n") << "[A] | c 0:x=1=2,3,4,5@[A]"
            << ""
            << QStringList();
        QTest::newRow("# field on an entry's line is a value")
            << QByteArray("[A]\r\nx=1, #c, 3, 4, 5\r\n") << "[A] | c 0:x=1,#c,3,4@[A]"
            << ""
            << QStringList();
        // A comma before the = ends a field, so the name is only what follows it: "na,me" gives
        // "me".
        QTest::newRow("name with a comma") << QByteArray("[A]\r\nna,me=1, 2, 3, 4\r\n") << "[A] | c 0:me=1,2,3,4@[A]"
                                           << ""
                                           << QStringList();
        // An entry with no section above it has parent -1, which the dump writes as "@-".
        QTest::newRow("entries before any section are kept")
            << QByteArray("x=1, 2, 3, 4\r\n[A]\r\ny=5, 6, 7, 8\r\n") << "c 0:x=1,2,3,4@- | [A] | c 1:y=5,6,7,8@[A]"
            << ""
            << QStringList();
        // A line may also end in LF alone or CR alone; the header is held with CR LF whatever the
        // file used.
        QTest::newRow("LF line ends") << QByteArray("#h\n\n[A]\nx=1, 2, 3, 4\n") << "[A] | c 0:x=1,2,3,4@[A]"
                                      << "#h\r\n"
                                      << QStringList();
        QTest::newRow("CR line ends") << QByteArray("#h\r\r[A]\rx=1, 2, 3, 4\r") << "[A] | c 0:x=1,2,3,4@[A]"
                                      << "#h\r\n"
                                      << QStringList();
        QTest::newRow("blanks and tabs dropped")
            << QByteArray("[A]\r\n\tx=1 ,\t2\t, 3 ,4  \r\n") << "[A] | c 0:x=1,2,3,4@[A]"
            << ""
            << QStringList();
        // Quotes keep a comma inside one field, and on a comment line they stay in the header.
        QTest::newRow("quoted comment keeps its quotes") << QByteArray("\"# a, b\"\r\n[A]\r\n") << "[A]"
                                                         << "\"# a, b\"\r\n"
                                                         << QStringList();
        // Inside quotes, a comma, blanks and a tab stay part of a section name, and the name need
        // not end with a bracket.
        QTest::newRow("quoted section name keeps its comma and blanks")
            << QByteArray("\"[Fenetre, principale]\"\r\nx=1, 2, 3, 4\r\n\"[Menu\t\"\r\ny=5, 6, 7, 8\r\n")
            << "[Fenetre, principale] | c 0:x=1,2,3,4@[Fenetre, principale] | [Menu\t | c 1:y=5,6,7,8@[Menu\t"
            << ""
            << QStringList();
        // An open quote runs to the line end, so "1, 2" becomes the red value, and the next line
        // still reads normally.
        QTest::newRow("unclosed quote stops at the line end")
            << QByteArray("[A]\r\n\"x=1, 2\r\ny=5, 6, 7, 8\r\n") << "[A] | c 0:x=1, 2,,,@[A] | c 1:y=5,6,7,8@[A]"
            << ""
            << QStringList();
    }

    // Every input reads into an aligned table; one save later, reading and
    // saving again gives the same table and the same bytes.
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, nodes);
        QFETCH(QString, header);
        QFETCH(QStringList, duplicates);

        QCOMPARE(FieldComparison::readingDisagreement(bytes), QString());
        ColorTable table;
        // readColorText returns the repeated section headers in the order it meets them.
        QCOMPARE(readColorText(bytes, table), duplicates);
        QCOMPARE(dump(table), nodes);
        QCOMPARE(table.header, header);
        verifyAligned(table);

        // Saved once and read back, the table must give the same bytes, the same dump and the same
        // header a second time.
        const QByteArray saved = colorFileBytes(table);
        ColorTable again;
        QCOMPARE(readBack(saved, again), saved);
        QCOMPARE(dump(again), nodes);
        QCOMPARE(again.header, header);
    }

    // The reader takes a line that is an entry and its three values whole;
    // lines near that shape, and that shape with what it must not hold, read
    // as the plain field by field reading reads them.
    void wholeLinesReadAsFieldByField_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("written") << QByteArray("x=1, 2, 3, 4");
        QTest::newRow("blanks and tabs around values") << QByteArray("x = 1 ,\t2\t,  3  ,4 \t");
        QTest::newRow("empty values and name") << QByteArray("=,,,");
        QTest::newRow("texts and more =") << QByteArray("a=b=c, #d, [e], f=g");
        QTest::newRow("three values only") << QByteArray("x=1, 2, 3");
        QTest::newRow("a fifth value") << QByteArray("x=1, 2, 3, 4, 5");
        QTest::newRow("trailing comma") << QByteArray("x=1, 2, 3, 4,");
        QTest::newRow("three values and a comma") << QByteArray("x=1, 2, 3,");
        QTest::newRow("quoted value") << QByteArray("x=1, \"2\", 3, 4");
        QTest::newRow("quoted value holding a comma") << QByteArray("x=1, \"2, 5\", 3, 4");
        QTest::newRow("quote inside a value") << QByteArray("x=1, 2\"5, 3, 4");
        QTest::newRow("quote in the name") << QByteArray("x\"y=1, 2, 3, 4");
        QTest::newRow("quoted entry field") << QByteArray("\"x=1\", 2, 3, 4");
        QTest::newRow("leading blank") << QByteArray(" x=1, 2, 3, 4");
        QTest::newRow("comment line") << QByteArray("#x=1, 2, 3, 4");
        QTest::newRow("section") << QByteArray("[x=1], 2, 3, 4");
        QTest::newRow("no = before the comma") << QByteArray("x, y=1, 2, 3, 4");
        // The length 13 is passed so that the NUL byte and the bytes after it stay in the array.
        QTest::newRow("NUL in a value") << QByteArray("x=1, 2, \0, 4", 13);
        QTest::newRow("high bytes") << QByteArray("\xe9t\xe9=\xff, 2, 3, \x80");
        // Lines a save could have written but for one byte: taken as written, they would read wrong.
        QTest::newRow("no blank before the green") << QByteArray("x=1,22, 3, 4");
        QTest::newRow("no blank before the blue") << QByteArray("x=1, 2,33, 4");
        QTest::newRow("no blank before the alpha") << QByteArray("x=1, 2, 3,44");
        QTest::newRow("two blanks before a value") << QByteArray("x=1,  2, 3, 4");
        QTest::newRow("values of every length and beyond") << QByteArray("x=0, 10, 255, 256");
        QTest::newRow("leading zeros") << QByteArray("x=007, 01, 10, 0");
        // The CR ends the line, so "z" becomes a line of its own.
        QTest::newRow("a lone CR, then text") << QByteArray("x=1, 2, 3, 4\rz");
        QTest::newRow("blanks in the name") << QByteArray("x y =1, 2, 3, 4");
        QTest::newRow("empty alpha") << QByteArray("x=5, 6, 7, ");
    }

    void wholeLinesReadAsFieldByField()
    {
        QFETCH(QByteArray, line);
        // Each line is placed after a section, twice in a row, before another entry, and last;
        // this is done with every line end and with none, where the last line runs to the end of
        // the text.
        for (const QByteArray &lineEnd : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r"), QByteArray()}) {
            const QByteArray text = "[S]\r\n" + line + lineEnd + line + lineEnd + "y=9, 9, 9, 9" + lineEnd + line;
            // Without the terminating NUL of a QByteArray, so that a look past the end shows.
            for (const QByteArray &whole : {text, text + lineEnd}) {
                const std::vector<char> bytes(whole.begin(), whole.end());
                QCOMPARE(FieldComparison::readingDisagreement(QByteArrayView(bytes.data(), whole.size())), QString());
            }
        }
    }

    void writtenFilesComeBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("example") << defaultHeader + "\r\n\r\n[Couleurs]\r\nTexte=255, 128, 0, 255\r\n";
        QTest::newRow("empty sections") << defaultHeader + "\r\n\r\n[A]\r\n\r\n[B]\r\n\r\n[C]\r\nx=1, 2, 3, 0\r\n";
        QTest::newRow("repeated section") << QByteArray("\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n\r\n[B]\r\ny=5, 6, 7, 8\r\n"
                                                        "\r\n[A]\r\nz=9, 9, 9, 9\r\n");
        QTest::newRow("entries before any section")
            << QByteArray("#h\r\n\r\nx=1, 2, 3, 4\r\n\r\n[A]\r\ny=5, 6, 7, 8\r\n");
        // Values with blanks or commas are written in quotes. A name that needs quotes shares one
        // quoted field with the red value: "\" y=1,2\"" gives the name " y" and the red value
        // "1,2".
        QTest::newRow("odd values") << QByteArray(
            "\r\n\r\n[A]\r\nx= 5, \" 6\", \"7,5\", -1\r\n\" y=1,2\", 00, abc, \r\n");
        QTest::newRow("no header") << QByteArray("\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n");
        // The table's first name is empty: its text has no bytes to copy from.
        QTest::newRow("empty name first") << QByteArray("\r\n=1, 2, 3, 4\r\n");
        // Plain values after names that need quotes, then names that end where the buffer may.
        QTest::newRow("names needing quotes, plain values")
            << QByteArray("\r\n\r\n[A]\r\n\"a,b=1\", 2, 3, 4\r\n\" c=5\", 6, 7, 8\r\n");
        // Names from 0 to 100 bytes long put the name's end at every offset within a word-sized
        // read.
        for (int length = 0; length <= 100; ++length)
            QTest::addRow("name of %d bytes", length)
                << "\r\n\r\n[A]\r\n" + QByteArray(length, 'n') + "=255, 255, 255, 255\r\n";
        // Names are looked at for commas a word at a time; the last word overlaps the one before.
        for (int length = 1; length <= 20; ++length)
            QTest::addRow("name of %d bytes ending in a comma", length)
                << "\r\n\r\n[A]\r\n\"" + QByteArray(length - 1, 'n') + ",=7\", 8, 9, 10\r\n";
        // There are 256 entries, and each of the four places runs through 0 to 255; entry 254, for
        // example, holds 254, 255, 0, 1.
        QByteArray everyNumber = "\r\n\r\n[A]\r\n";
        for (int n = 0; n < 256; ++n)
            everyNumber += "e=" + QByteArray::number(n) + ", " + QByteArray::number((n + 1) % 256) + ", "
                + QByteArray::number((n + 2) % 256) + ", " + QByteArray::number((n + 3) % 256) + "\r\n";
        QTest::newRow("every number in every place") << everyNumber;
    }

    void writtenFilesComeBackByteForByte()
    {
        QFETCH(QByteArray, bytes);
        ColorTable table;
        QCOMPARE(readBack(bytes, table), bytes);
    }

    void quotesOnlyWhatWouldNotReadBack()
    {
        // The header is cleared so the bytes begin with the two empty lines that come before the
        // section.
        ColorTable table;
        table.header.clear();
        TableKeys::addSection(table, "[A]");
        // " nom" has a leading blank, "2 " a trailing blank and "3,4" a comma, so those three are
        // quoted, with the name and red in one field. "\"5" is written as 5.
        TableKeys::addEntry(table, "[A]", " nom", {" 1", "2 ", "3,4", "\"5"});
        // A text that starts with a quote cannot be stored: the quote is left out.
        QCOMPARE(colorFileBytes(table), QByteArray("\r\n\r\n[A]\r\n\" nom= 1\", \"2 \", \"3,4\", 5\r\n"));
    }

    void writesHeaderAsHeld_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QByteArray>("bytes");
        // In every row the bytes are the header as held, followed by one CR LF.
        QTest::newRow("no nodes") << QString(defaultHeader) << defaultHeader + "\r\n";
        QTest::newRow("header without line end") << "# fin" << QByteArray("# fin\r\n");
        QTest::newRow("empty header") << "" << QByteArray("\r\n");
    }

    void writesHeaderAsHeld()
    {
        QFETCH(QString, header);
        QFETCH(QByteArray, bytes);
        ColorTable table;
        table.header = header;
        QCOMPARE(colorFileBytes(table), bytes);
    }

    void everyCodePageByteSurvives()
    {
        // Every byte from 0x20 to 0xFF is used except the three that split or quote fields; the
        // same bytes fill a comment, a section name and an entry name.
        QByteArray high;
        for (int b = 0x20; b <= 0xFF; ++b)
            if (b != ',' && b != '"' && b != '=')
                high += char(b);
        // The entry name leaves out the first byte, the blank, because a name that starts with a
        // blank would be written in quotes.
        const QByteArray bytes = "#" + high + "\r\n\r\n\r\n[" + high + "]\r\n" + high.mid(1) + "=1, 2, 3, 4\r\n";
        ColorTable table;
        QCOMPARE(readBack(bytes, table), bytes);
        QVERIFY(table.text(1).contains(QChar(0x81)));   // undefined in the code page, kept anyway
        QVERIFY(table.header.contains(QChar(0x20AC)));  // 0x80 is the euro sign
        QVERIFY(unencodableCharacters(table).isEmpty());
    }

    // Characters the code page cannot hold are found wherever a table can
    // hold them; a save refuses them, or writes "?" in their place when told to.
    void unencodableTextIsReported_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("list");  // the value that holds some, -1 for none
        QTest::addColumn<QString>("unencodable");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("none") << "# a\r\n" << -1 << QString() << QByteArray("[A]\r\ne=1, 2, 3, 4\r\n");
        QTest::newRow("header") << QString::fromUtf8("# Façade € 中文 😀 中\r\n") << -1 << QString::fromUtf8("中文😀")
                                << QByteArray("# Fa\xe7"
                                              "ade \x80 ?? ? ?\r\n");
        // Indexed by list: the value in that list's place in the line carries the "?".
        const char *written[] = {"e=1?, 2, 3, 4", "e=1, 2?, 3, 4", "e=1, 2, 3?, 4", "e=1, 2, 3, 4?"};
        const char *listNames[] = {"rouge", "vert", "bleu", "alpha"};
        for (ValueList list : valueLists)
            QTest::newRow(listNames[size_t(list)])
                << "# a\r\n" << int(list) << QString::fromUtf8("Ω") << QByteArray(written[size_t(list)]);
    }

    void unencodableTextIsReported()
    {
        QFETCH(QString, header);
        QFETCH(int, list);
        QFETCH(QString, unencodable);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        ColorTable table;
        table.header = header;
        TableKeys::addSection(table, "[A]");
        TableKeys::addEntry(table, "[A]", "e", {"1", "2", "3", "4"});
        // The value becomes list + 1 followed by Ω, so for list 1 the line holds "2?".
        if (list >= 0)
            table.setValue(ValueList(list), 0, QString::number(list + 1) + QString::fromUtf8("Ω"));
        table.path = dir.filePath("x.ini");

        QCOMPARE(unencodableCharacters(table), unencodable);
        QVERIFY(colorFileBytes(table).contains(written));
        // Refusing must fail exactly when something cannot be encoded; it must then leave no file
        // and name the characters in its error.
        const DiskFile::StoreResult refused = writeColorFile(table, table.path, Unencodable::Refuse);
        QCOMPARE(refused.ok, unencodable.isEmpty());
        QCOMPARE(QFileInfo::exists(table.path), refused.ok);
        QVERIFY(refused.ok || refused.error.contains(unencodable));
        // Replacing must succeed, and the stored file must hold exactly colorFileBytes, with "?"
        // in place of each character.
        QVERIFY(writeColorFile(table, table.path, Unencodable::Replace).ok);
        QFile file(table.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), colorFileBytes(table));
    }

    // In pieces the text is the same bytes, however many pieces it takes, and
    // whether they are built where they are handed on or on a second thread.
    void piecesMakeTheWholeText_data()
    {
        QTest::addColumn<int>("entries");
        // The row names give the path each size is expected to take; both rows check only that the
        // joined pieces equal the whole text.
        QTest::newRow("built where handed on") << 60000;
        QTest::newRow("built on a second thread") << 120000;
    }

    void piecesMakeTheWholeText()
    {
        QFETCH(int, entries);
        // Non-ASCII bytes in the header and in every name, a text green and an empty alpha, so
        // encoding and quoting happen in every piece.
        QByteArray file = "# en-t\xEAte\r\n\r\n[A]\r\n";
        for (int n = 0; n < entries; ++n)
            file += "Entr\xE9"
                    "e"
                + QByteArray::number(n) + "=" + QByteArray::number(n % 256) + ", x, 3, \r\n";
        ColorTable table;
        readColorText(file, table);
        QByteArray joined;
        int pieces = 0;
        colorFilePieces(table, [&](QByteArrayView piece) {
            joined += piece;
            ++pieces;
        });
        QVERIFY2(pieces > 1, "the text fits one piece: the test needs a larger table");
        QCOMPARE(joined, colorFileBytes(table));
    }

    // Pieces made on a helper thread reach the sink in this thread, in order,
    // each whole, however many there are; a failure on either side comes back
    // here once the helper is done, without a piece handed on after it.
    void relayedPiecesComeInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("makerFailsAt");  // -1: never
        QTest::addColumn<int>("sinkFailsAt");
        // Counts 0 to 3 cover no piece, one piece and short runs; the failure rows use 40 pieces,
        // so that failing at 0, 1, 2 or 5 always leaves pieces after the failure.
        for (int count : {0, 1, 2, 3, 40})
            QTest::addRow("%d pieces", count) << count << -1 << -1;
        for (int at : {0, 1, 2, 5})
            QTest::addRow("the maker fails after %d pieces", at) << 40 << at << -1;
        for (int at : {0, 1, 2, 5})
            QTest::addRow("the sink fails at piece %d", at) << 40 << -1 << at;
    }

    void relayedPiecesComeInOrder()
    {
        QFETCH(int, count);
        QFETCH(int, makerFailsAt);
        QFETCH(int, sinkFailsAt);
        // Piece n: n + 1 bytes of its own, in a buffer the maker fills again once it is handed over.
        const auto pieceBytes = [](int n) { return QByteArray(n % 7 + 1, char('a' + n % 26)) + QByteArray::number(n); };
        // Set on the helper thread and read here only after relay returns.
        bool buffersKeepTheirSize = true;  // checked here, as the maker runs on the helper thread
        const auto make = [&](const PieceRelay::HandOver &handOver) {
            // One 64-byte buffer is refilled for every piece, so the sink must have the bytes
            // before they are overwritten. Only the first bytes.size() bytes are handed over, and
            // handOver must leave the buffer at 64 bytes.
            QByteArray buffer(64, Qt::Uninitialized);
            for (int n = 0; n < count; ++n) {
                if (n == makerFailsAt)
                    throw std::runtime_error("maker");
                const QByteArray bytes = pieceBytes(n);
                std::copy(bytes.begin(), bytes.end(), buffer.begin());
                handOver(buffer, bytes.size());
                buffersKeepTheirSize = buffersKeepTheirSize && buffer.size() == 64;
            }
        };
        const auto caller = std::this_thread::get_id();
        QList<QByteArray> got;
        const auto sink = [&](QByteArrayView piece) {
            // Every piece must reach the sink on the thread that called relay.
            QCOMPARE(std::this_thread::get_id(), caller);
            if (got.size() == sinkFailsAt)
                throw std::runtime_error("sink");
            got.append(piece.toByteArray());
        };
        QString failure;
        try {
            // An exception thrown on either side must come out of relay here.
            PieceRelay::relay(make, sink);
        } catch (const std::runtime_error &error) {
            failure = QString::fromLatin1(error.what());
        }
        // No row sets both failures, so the expected message follows from whichever one is set.
        QCOMPARE(failure, QString::fromLatin1(makerFailsAt >= 0 ? "maker" : sinkFailsAt >= 0 ? "sink" : ""));
        QVERIFY(buffersKeepTheirSize);
        // When the maker fails at n, pieces 0 to n - 1 arrive. When the sink fails at n, it has
        // stored n pieces and throws on piece n. For example, a maker failing at 2 gives 2 pieces.
        const int handedOn = makerFailsAt >= 0 ? makerFailsAt : sinkFailsAt >= 0 ? sinkFailsAt : count;
        QCOMPARE(got.size(), handedOn);
        for (int n = 0; n < handedOn; ++n)
            QCOMPARE(got[n], pieceBytes(n));
    }

    // A process that may start no thread (its user's process limit reached)
    // gets the pieces made in turn, in this thread, all of them and in order.
    void relaysWithoutAThread()
    {
        if (geteuid() != 0)
            QSKIP("needs root, to run as another user under a process limit");
        // Forked, so that changing user and lowering the process limit leave the test runner as it
        // was.
        const pid_t child = fork();
        if (child == 0) {
            // A failure that aborts ends the child at once, without the test's own fatal-signal handler.
            std::signal(SIGABRT, SIG_DFL);
            const rlimit none{0, 0};
            // Exit status 2 means the child could not become another user with a process limit of
            // zero.
            if (setresuid(65534, 65534, 65534) != 0 || setrlimit(RLIMIT_NPROC, &none) != 0)
                _exit(2);
            const auto caller = std::this_thread::get_id();
            bool madeHere = true;
            QByteArray got;
            try {
                PieceRelay::relay(
                    [&](const PieceRelay::HandOver &handOver) {
                        // Records whether the maker ran on the calling thread, as it must when no
                        // thread can be started.
                        madeHere = std::this_thread::get_id() == caller;
                        for (char c : QByteArray("abc")) {
                            QByteArray buffer(8, c);
                            // Each buffer holds 8 copies of a letter but only 2 bytes are handed
                            // on, so the sink must receive exactly "aabbcc".
                            handOver(buffer, 2);
                        }
                    },
                    [&](QByteArrayView piece) { got += piece; });
            } catch (...) {
                _exit(3);  // never back into the test runner: this is a copy of it
            }
            // Exits with 0 only when the pieces were made in this thread and arrived whole and in
            // order.
            _exit(madeHere && got == "aabbcc" ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the save's process was ended");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void readsAndWritesFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("couleurs.ini");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old file is 5000 bytes, longer than the new text, so any leftover bytes after
            // the new text would show.
            old.write(QByteArray(5000, '#'));
        }
        ColorTable table;
        TableKeys::addSection(table, "[A]");
        table.path = path;
        QVERIFY(writeColorFile(table, table.path).ok);

        const ReadResult result = readColorFile(path);
        const ColorTable &read = result.table;
        QVERIFY(result.ok);
        QCOMPARE(read.path, path);
        QCOMPARE(read.nodeCount(), 1);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), defaultHeader + "\r\n\r\n[A]\r\n");  // nothing of the longer old text
    }

    // Files are read a piece at a time: a line end that straddles two pieces, or
    // a line longer than a piece, must read as when the bytes are read whole.
    void largeFilesReadAsWhole_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("firstLineLength");
        // A piece is 1 << 20 bytes. The first-line lengths put a line end across a piece boundary,
        // right at one, or several pieces beyond the start.
        const int piece = 1 << 20;
        QTest::newRow("CR LF across pieces") << QByteArray("\r\n") << piece - 1;
        QTest::newRow("CR ends a piece") << QByteArray("\r") << piece - 1;
        QTest::newRow("LF starts a piece") << QByteArray("\n") << piece;
        QTest::newRow("line over several pieces") << QByteArray("\r\n") << 3 * piece + 7;
    }

    void largeFilesReadAsWhole()
    {
        QFETCH(QByteArray, lineEnd);
        // firstLineLength counts from the start of the file to the end of the red value's line: 7
        // bytes of "[Grand]", the line end and 6 bytes of "Grand=" are taken off the run of 7s.
        // With CR LF and piece - 1, the CR is the last byte of the first piece and the LF the
        // first byte of the next.
        QFETCH(int, firstLineLength);
        // An entry whose green, blue and alpha follow on the next line: a stray
        // empty field between the two lines would shift them.
        QByteArray bytes = "[Grand]" + lineEnd + "Grand=" + QByteArray(firstLineLength - 6 - 7 - lineEnd.size(), '7')
            + lineEnd + "2, 3, 4" + lineEnd;
        // 60000 entries, in sections of ten, keep the file running over several pieces after the
        // long line.
        for (int n = 0; n < 60000; ++n) {
            if (n % 10 == 0)
                bytes += lineEnd + "[Section " + QByteArray::number(n / 10) + "]" + lineEnd;
            bytes += "Entree" + QByteArray::number(n) + "=1, 22, 133, " + QByteArray::number(n % 256) + lineEnd;
        }
        bytes += "[Section 0]" + lineEnd + "fin=9";  // a repeat, and no line end at the very end

        QTemporaryDir dir;
        const QString path = dir.filePath("grand.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        ColorTable whole;
        // The same bytes read whole are the reference that the piece-by-piece read must match.
        const QStringList duplicates = readColorText(bytes, whole);
        const ReadResult result = readColorFile(path);
        const ColorTable &pieces = result.table;
        QVERIFY(result.ok);
        QCOMPARE(result.duplicates, duplicates);
        QCOMPARE(pieces.header, whole.header);
        QCOMPARE(pieces.nodeCount(), whole.nodeCount());
        QCOMPARE(dump(pieces), dump(whole));
        // Checks the boundary itself: entry 0's green must come from the line after the long red
        // value.
        QCOMPARE(pieces.value(ValueList::Vert, 0), QString("2"));
    }

    // A file larger than a piece is read a piece ahead on a thread of its own;
    // where the system gives no thread, it is read all the same.
    void largeFileIsReadWithoutAThread()
    {
        if (geteuid() != 0)
            QSKIP("needs root, to run as another user under a process limit");
        QByteArray bytes;
        for (int n = 0; n < 60000; ++n)
            bytes += (n % 10 == 0 ? "\r\n[S" + QByteArray::number(n) + "]\r\n" : QByteArray())
                + "e=" + QByteArray::number(n % 256) + ", 2, 3, 4\r\n";
        QTemporaryDir dir;
        const QString path = dir.filePath("grand.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        // The child runs as another user, so the folder and the file must be readable by others.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        ColorTable whole;
        readColorText(bytes, whole);
        // As another user allowed no more processes, so that no thread can start.
        const ChildEnd end = inChild(SaveScene::nobody, [&] {
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_NPROC, &none) != 0)
                return QByteArray("no limit");
            try {
                const ReadResult result = readColorFile(path);
                // On failure the error text comes back in place of the dump, so the comparison
                // below shows it.
                return result.ok ? dump(result.table).toUtf8() : result.error.toUtf8();
            } catch (const std::exception &thrown) {
                return QByteArray(thrown.what());  // not to the test's framework, which the child is not
            }
        });
        // A signal of 0 means the child was not ended by a signal; what it returned is said, which
        // must equal the dump of the whole read.
        QCOMPARE(end.signal, 0);
        QCOMPARE(QString::fromUtf8(end.said), dump(whole));
    }

    void failedReadGivesOnlyTheReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "absent.ini";
        QTest::newRow("folder") << "dossier";
    }

    // Nothing read is handed back to be put in place of a document.
    void failedReadGivesOnlyTheReason()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // The folder exists for the "folder" row; reading a folder must fail just as reading a
        // missing file does.
        QVERIFY(QDir(dir.path()).mkdir("dossier"));

        const ReadResult result = readColorFile(dir.filePath(name));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // A failed read returns an empty table with no path either.
        QCOMPARE(result.table.nodeCount(), 0);
        QCOMPARE(result.table.path, QString());
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        QTest::newRow("folder missing") << "manque/x.ini"
                                        << "#h\r\n";
        QTest::newRow("path is a folder") << "dossier"
                                          << "#h\r\n";
        QTest::newRow("text the code page cannot hold") << "vieux.ini" << QString::fromUtf8("# 中\r\n");
        // Two links that lead to each other: no file to put a new one in place of.
        QTest::newRow("symbolic links in a loop") << "boucle.ini" << "#h\r\n";
    }

    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, header);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("dossier"));
        QFile old(dir.filePath("vieux.ini"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien");
        old.close();
        // QFile::link takes the target first, so boucle.ini leads to boucle2.ini and boucle2.ini
        // leads back.
        QVERIFY(QFile::link(dir.filePath("boucle2.ini"), dir.filePath("boucle.ini")));
        QVERIFY(QFile::link(dir.filePath("boucle.ini"), dir.filePath("boucle2.ini")));

        ColorTable table;
        table.header = header;
        table.path = dir.filePath(name);
        const DiskFile::StoreResult result = writeColorFile(table, table.path);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("ancien"));
        // A failed write leaves the table's header untouched, the unencodable case included.
        QCOMPARE(table.header, header);
        // The looping link is still a link afterwards: the failed write put no plain file in its
        // place.
        QVERIFY(QFileInfo(dir.filePath("boucle.ini")).isSymLink());
        if (name == "boucle.ini")
            QCOMPARE(result.error, QStringLiteral("Trop de niveaux de liens symboliques"));
    }

    void replacesWhatTheCodePageCannotHoldWhenAsked()
    {
        QTemporaryDir dir;
        ColorTable table;
        table.header = QString::fromUtf8("# 中\r\n");
        table.path = dir.filePath("x.ini");
        // 中 is written as "?", and the header is followed by one CR LF, as for any table without
        // nodes.
        QVERIFY(writeColorFile(table, table.path, Unencodable::Replace).ok);
        QFile file(table.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("# ?\r\n\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestColorFile)
#include "test_colorfile.moc"

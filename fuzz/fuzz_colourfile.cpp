// libFuzzer target: any bytes, read as a colour file, must leave the value
// lists aligned with the entries, and once a table has been saved, reading the
// saved bytes and saving again must give the same bytes. Edits the editor would
// let in (values the storable-value rule accepts, a header the header rule has
// made readable) must come back from a save and a reading as they were, and
// what opening says a save would change must be true. Structural edits (adds,
// renames, duplicates, moves and deletes, with names the name rule accepts)
// come back from a save and a reading as the same tree, names, values and
// header. Saves and readings through files on disk give the same as in memory.
// The check's places stand for what was read, and every table exported to the
// other programs' formats and imported back is the same document; the three
// readers take any bytes. The reader's fast field scanner gives the same
// fields as the plain field reader, and the reading that takes entry lines
// whole the same table as the plain one, on every input.

#include "codepage.h"
#include "colordiff.h"
#include "interchange.h"
#include "readback.h"
#include "colortable.h"
#include "colorwriter.h"
#include "fieldcomparison.h"
#include "tablekeys.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void violation(const char *stage, const QString &what)
{
    std::fprintf(stderr, "\n*** colour file property broken after %s: %s\n", stage, qPrintable(what));
    std::abort();
}

// Every entry node's number n has an item n in all four lists, entry numbers
// are used once each, and the lists hold exactly one item per entry read.
void checkInvariant(const ColorTable &table, const char *stage)
{
    const int listLength = table.valueCount(ValueList::Rouge);
    for (ValueList list : valuesAfterRed)
        if (table.valueCount(list) != listLength)
            violation(stage,
                      QStringLiteral("value lists of different lengths (%1 red, %2 in list %3)")
                          .arg(listLength)
                          .arg(table.valueCount(list))
                          .arg(int(list)));
    std::vector<bool> used(size_t(listLength), false);
    int entries = 0;
    for (int position = 0; position < table.nodeCount(); ++position) {
        const ColorTable::Node &node = table.node(position);
        if (node.entryNumber < 0)
            continue;
        const int n = node.entryNumber;
        if (n >= listLength)
            violation(stage,
                      QStringLiteral("entry %1 (\"%2\") has no values; the lists hold %3")
                          .arg(n)
                          .arg(table.text(position))
                          .arg(listLength));
        if (used[size_t(n)])
            violation(stage, QStringLiteral("entry number %1 is used twice").arg(n));
        used[size_t(n)] = true;
        ++entries;
    }
    if (entries != listLength)
        violation(stage,
                  QStringLiteral("%1 entries read but %2 items in each value list").arg(entries).arg(listLength));
}

QString percentEncoded(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toPercentEncoding(" \r\n=,[]#\""));
}

// A text of up to 15 bytes of the input from offset on, read as the code page
// or, for odd offsets, as UTF-8 (so that characters the code page lacks come too).
QString inputText(QByteArrayView input, qsizetype offset)
{
    if (input.isEmpty())
        return QString();
    offset %= input.size();
    const QByteArrayView piece =
        input.sliced(offset, qMin(input.size() - offset, qsizetype(uchar(input[offset]) % 16)));
    return offset % 2 ? QString::fromUtf8(piece) : CodePage::decode(piece);
}

struct Edit
{
    ValueList list;
    int entry;
    QString text;
};

// Value edits taken from the input: those the rule accepts are made in the
// table, the first one it refuses is handed back.
std::optional<Edit> editValues(QByteArrayView input, ColorTable &table)
{
    std::optional<Edit> refused;
    const int entries = table.valueCount(ValueList::Rouge);
    for (int i = 0; entries > 0 && i < 32; ++i) {
        const Edit edit{valueLists[size_t(i) % valueLists.size()], (i * 7) % entries,
                        inputText(input, qsizetype(i) * 131 + input.size() / 3)};
        if (isStorableValue(table, edit.list, edit.entry, edit.text))
            table.setValue(edit.list, edit.entry, edit.text);
        else if (!refused)
            refused = edit;
    }
    return refused;
}

// A header line taken from the input, put in front of the header, which the
// header rule then makes readable.
void editHeader(QByteArrayView input, ColorTable &table)
{
    // Characters the code page lacks become "?" once the user agrees.
    const QString line = CodePage::decode(CodePage::encode(inputText(input, input.size() / 2)));
    table.header = line + QStringLiteral("\r\n") + table.header;
    if (!headerLinesNotReadBack(table.header).isEmpty())
        table.header = headerReadingBack(table.header);
    if (const QStringList lines = headerLinesNotReadBack(table.header); !lines.isEmpty())
        violation("the header rule", QStringLiteral("lines still not read back: %1").arg(lines.join(u'|')));
}

// The header as a reading gives it back: lines end in CR LF, the last one too.
QString headerAsRead(QString header)
{
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    header.replace(lineEnds, QStringLiteral("\r\n"));
    if (!header.isEmpty() && !header.endsWith(u'\n'))
        header += QStringLiteral("\r\n");
    return header;
}

void compareTables(const ColorTable &saved, const ColorTable &read)
{
    const char *stage = "reading what was saved";
    if (read.header != headerAsRead(saved.header))
        violation(stage, QStringLiteral("header \"%1\" came back as \"%2\"").arg(saved.header, read.header));
    if (read.nodeCount() != saved.nodeCount())
        violation(stage, QStringLiteral("%1 nodes came back as %2").arg(saved.nodeCount()).arg(read.nodeCount()));
    for (int i = 0; i < saved.nodeCount(); ++i)
        if (read.entryNumberAt(i) != saved.entryNumberAt(i) || read.text(i) != saved.text(i) || read.node(i).parent != saved.node(i).parent)
            violation(stage,
                      QStringLiteral("node %1 \"%2\" came back as \"%3\"").arg(i).arg(saved.text(i), read.text(i)));
    for (ValueList list : valueLists)
        if (TableKeys::values(read, list) != TableKeys::values(saved, list))
            violation(stage,
                      QStringLiteral("list %1 \"%2\" came back as \"%3\"")
                          .arg(int(list))
                          .arg(TableKeys::values(saved, list).join(u'|'), TableKeys::values(read, list).join(u'|')));
}

// A refused value, stored all the same, does not come back as it was.
void checkRefused(const ColorTable &table, const Edit &edit)
{
    ColorTable forced = table;
    forced.setValue(edit.list, edit.entry, edit.text);
    ColorTable read;
    readColorText(colorFileBytes(forced), read);
    if (read.value(edit.list, edit.entry) == edit.text && read.nodeCount() == forced.nodeCount())
        violation("storing a refused value", QStringLiteral("\"%1\" came back whole").arg(edit.text));
}

// Bytes that are more than layout: what no save may drop unless opening said so.
std::vector<qint64> textBytes(QByteArrayView bytes)
{
    std::vector<qint64> counts(256, 0);
    for (char c : bytes)
        if (!QByteArrayView(" \t\r\n,\"").contains(c))
            ++counts[uchar(c)];
    return counts;
}

// Opening's account of a save: no change means the same bytes; no line losing
// text means every byte of text is still there, but for repeated section
// headers, which the duplicates message names.
void checkChanges(QByteArrayView input, const SaveChanges &changes, const QByteArray &saved, const QStringList &duplicates)
{
    if (changes.rewritten == (saved == input))
        violation("telling what a save changes",
                  QStringLiteral("said %1 for\n%2\nsaved as\n%3")
                      .arg(changes.rewritten ? "rewritten" : "the same")
                      .arg(percentEncoded(input.toByteArray()), percentEncoded(saved)));
    if (changes.linesLosingText > 0)
        return;
    const QByteArrayView text = input.startsWith("\xEF\xBB\xBF") ? input.sliced(3) : input;
    const std::vector<qint64> before = textBytes(text), after = textBytes(saved);
    const std::vector<qint64> told = textBytes(CodePage::encode(duplicates.join(QString())));
    for (int b = 0; b < 256; ++b)
        if (after[size_t(b)] + told[size_t(b)] < before[size_t(b)])
            violation("telling what a save changes",
                      QStringLiteral("byte %1 lost without a word from\n%2\nsaved as\n%3")
                          .arg(b)
                          .arg(percentEncoded(input.toByteArray()), percentEncoded(saved)));
}

void checkEditsReadBack(QByteArrayView input, ColorTable &table)
{
    const std::optional<Edit> refused = editValues(input, table);
    editHeader(input, table);
    ColorTable read;
    readColorText(colorFileBytes(table), read);
    compareTables(table, read);
    if (refused)
        checkRefused(table, *refused);
}

// The tree as text: each root and its entries, with their four values, then the header.
QStringList treeOf(const ColorTable &table)
{
    QStringList lines;
    const auto line = [&table](int position) {
        const int n = table.entryNumberAt(position);
        QStringList values;
        for (ValueList list : valueLists)
            values << (n >= 0 ? table.value(list, n) : QString());
        return table.text(position) + u'=' + values.join(u'|');
    };
    const ColorTable::Siblings roots = table.roots();
    for (qsizetype row = 0; row < roots.size(); ++row) {
        lines << line(roots[row]);
        if (table.entryNumberAt(roots[row]) >= 0)
            continue;
        const ColorTable::Siblings entries = table.children(roots[row]);
        for (qsizetype i = 0; i < entries.size(); ++i)
            lines << QStringLiteral("  ") + line(entries[i]);
    }
    return lines << headerAsRead(table.header);
}

// The placed nodes in tree order.
std::vector<int> placedNodes(const ColorTable &table)
{
    std::vector<int> nodes;
    const ColorTable::Siblings roots = table.roots();
    for (qsizetype row = 0; row < roots.size(); ++row) {
        nodes.push_back(roots[row]);
        if (table.entryNumberAt(roots[row]) >= 0)
            continue;
        const ColorTable::Siblings entries = table.children(roots[row]);
        for (qsizetype i = 0; i < entries.size(); ++i)
            nodes.push_back(entries[i]);
    }
    return nodes;
}

// A name from the input that the name rule accepts for the kind (and an
// entry's red value), or else a plain one.
QByteArray acceptedName(QByteArrayView input, qsizetype offset, NodeKind kind, int i,
                        const QString &red = QStringLiteral("0"))
{
    const QString typed = inputText(input, offset);
    const QString name = nameProblem(kind, typed, red).isEmpty() ? typed : QStringLiteral("n%1").arg(i);
    return CodePage::encode(kind == NodeKind::Section ? sectionNameOf(name) : name);
}

// One structural edit of the node at position, as the editor makes it.
void editStructure(ColorTable &table, int position, uchar pick, QByteArrayView input, int i)
{
    const bool entry = table.entryNumberAt(position) >= 0;
    const int parent = table.parentAt(position);
    const int row = table.node(position).row;
    const qsizetype offset = qsizetype(i) * 53 + 7;
    switch (pick % 6) {
    case 0:  // a new entry after an entry, or at the end of a section
        table.placeNode(table.newEntry(acceptedName(input, offset, NodeKind::Entry, i), {"0", "0", "0", "255"}),
                        entry ? table.entryPlace(parent, row + 1)
                              : table.entryPlace(position, int(table.children(position).size())));
        break;
    case 1:  // a new section after a section
        if (!entry) {
            const QByteArray name = acceptedName(input, offset, NodeKind::Section, i);
            if (table.findSection(name) < 0)
                table.placeNode(table.newSection(name), table.sectionPlace(row + 1));
        }
        break;
    case 2: {  // a rename, refused for a section whose name another has
        const QString red = entry ? table.value(ValueList::Rouge, table.entryNumberAt(position)) : QString();
        const QByteArray name = acceptedName(input, offset, entry ? NodeKind::Entry : NodeKind::Section, i, red);
        if (entry || table.findSection(name) < 0)
            table.renameNode(position, name);
        break;
    }
    case 3:  // a duplicate of an entry
        if (entry) {
            std::array<QString, 4> values;
            for (size_t l = 0; l < valueLists.size(); ++l)
                values[l] = table.value(valueLists[l], table.entryNumberAt(position));
            table.placeNode(table.newEntry(table.textBytes(position).toByteArray(), values),
                            table.entryPlace(parent, row + 1));
        }
        break;
    case 4:  // an entry of a section moved up, down, or to another section's end
        if (entry && parent >= 0) {
            const std::vector<int> nodes = placedNodes(table);
            int to = nodes[size_t(pick) % nodes.size()];
            to = table.entryNumberAt(to) < 0 ? to : table.parentAt(to);
            if (to < 0)
                break;
            table.unplaceNode(position);
            const int last = int(table.children(parent).size());
            if (to == parent)
                table.placeNode(position, table.entryPlace(parent, qBound(0, row + (pick & 8 ? 1 : -1), last)));
            else
                table.placeNode(position, table.entryPlace(to, int(table.children(to).size())));
        }
        break;
    default:  // a delete, a section with its entries
        if (!entry)
            while (!table.children(position).empty())
                table.unplaceNode(table.children(position)[table.children(position).size() - 1]);
        table.unplaceNode(position);
        break;
    }
}

void checkStructuralEdits(QByteArrayView input, ColorTable &table)
{
    for (int i = 0; i < 16 && !input.isEmpty(); ++i) {
        const std::vector<int> nodes = placedNodes(table);
        if (nodes.empty())
            break;
        const uchar pick = uchar(input[(qsizetype(i) * 37 + 3) % input.size()]);
        editStructure(table, nodes[size_t(pick / 6) % nodes.size()], pick, input, i);
    }
    ColorTable read;
    readColorText(colorFileBytes(table), read);
    const QStringList edited = treeOf(table), readBack = treeOf(read);
    if (readBack != edited)
        violation("structural edits",
                  QStringLiteral("the tree\n%1\ncame back as\n%2").arg(edited.join(u'\n'), readBack.join(u'\n')));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder for the files of every run; in memory where the system offers one,
// since every save waits for the disk.
const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/kelvra-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/kelvra-fuzz-XXXXXX"));
    return folder;
}

// The input as a file: it reads as the same table as in memory, the table
// written to a file holds exactly the bytes the writer builds from the table
// read in memory (expected), and that file reads back to the same bytes.
void checkThroughFiles(QByteArrayView input, const QByteArray &expected)
{
    const QString inputPath = workFolder().filePath(QStringLiteral("entree.ini"));
    const QString savedPath = workFolder().filePath(QStringLiteral("sortie.ini"));
    QFile inputFile(inputPath);
    if (!inputFile.open(QIODevice::WriteOnly) || inputFile.write(input.data(), input.size()) != input.size()
        || !inputFile.flush())
        violation("writing the input file", inputFile.errorString());
    inputFile.close();

    ReadResult read = readColorFile(inputPath);
    if (!read.ok)
        violation("reading the input file", read.error);
    if (read.changes.rewritten != (expected != input))
        violation("telling what a save changes", QStringLiteral("through a file, said %1 for\n%2")
                                                      .arg(read.changes.rewritten ? "rewritten" : "the same")
                                                      .arg(percentEncoded(input.toByteArray())));
    ColorTable &fromFile = read.table;
    checkInvariant(fromFile, "reading the input file");
    if (const DiskFile::StoreResult written = writeColorFile(fromFile, savedPath, Unencodable::Replace); !written.ok)
        violation("writing the file", written.error);
    if (fileBytes(savedPath) != expected)
        violation("writing the file", QStringLiteral("the file differs from the text of the table read in memory"));

    const ReadResult reread = readColorFile(savedPath);
    if (!reread.ok)
        violation("reading the written file", reread.error);
    if (colorFileBytes(reread.table) != expected)
        violation("reading the written file", QStringLiteral("saving it again gives other bytes"));
}

}  // namespace

// One place for each entry, value list item, section and line losing text.
void checkPlaces(QByteArrayView input)
{
    ColorTable table;
    LostText lost;
    ReadPlaces places;
    readColorText(input, table, lost, places);
    const size_t entries = size_t(table.valueCount(ValueList::Rouge));
    size_t sections = 0;
    for (int position = 0; position < table.nodeCount(); ++position)
        sections += table.entryNumberAt(position) < 0 ? 1 : 0;
    const bool placed = places.entries.size() == entries && places.values.size() == entries
        && places.sectionHeaders.size() == sections && qint64(places.lostText.size()) == lost.linesLosingText;
    if (!placed)
        violation("reading with places",
                  QStringLiteral("%1 entries, %2 sections, %3 lines losing text; places for "
                                 "%4 entries, %5 values, %6 sections, %7 lines")
                      .arg(entries)
                      .arg(sections)
                      .arg(lost.linesLosingText)
                      .arg(places.entries.size())
                      .arg(places.values.size())
                      .arg(places.sectionHeaders.size())
                      .arg(places.lostText.size()));
}

// The input read by each format's reader, and a file's table exported and imported back.
void checkFormats(QByteArrayView input, const ColorTable &table)
{
    using namespace Interchange;
    for (Format format : {Format::Gimp, Format::Kde, Format::Css}) {
        const Imported imported = importText(input, format, QStringLiteral("fuzz"));
        checkInvariant(imported.table, "importing the input");
        const Imported back = importText(exportTable(table, format, QStringLiteral("fuzz")).bytes, format, QString());
        if (!back.refused.isEmpty())
            continue;
        if (documentEntries(back.table) != documentEntries(table) || back.table.header != table.header)
            violation("exporting and importing back",
                      QStringLiteral("format %1 changed the document:\n--- before\n%2\n--- after\n%3")
                          .arg(int(format))
                          .arg(percentEncoded(colorFileBytes(table)), percentEncoded(colorFileBytes(back.table))));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const QString differs = FieldComparison::disagreement(input); !differs.isEmpty())
        violation("scanning the fields", differs);
    if (const QString differs = FieldComparison::readingDisagreement(input); !differs.isEmpty())
        violation("reading the lines whole", differs);
    ColorTable table;
    SaveChanges changes;
    const QStringList duplicates = readColorText(input, table, changes);
    checkInvariant(table, "reading the input");

    const QByteArray saved = colorFileBytes(table);
    checkChanges(input, changes, saved, duplicates);
    ColorTable reread;
    readColorText(saved, reread);
    checkInvariant(reread, "reading the saved bytes");

    const QByteArray savedAgain = colorFileBytes(reread);
    if (savedAgain != saved)
        violation("saving again",
                  QStringLiteral("the bytes changed:\n--- first save\n%1\n--- second save\n%2")
                      .arg(percentEncoded(saved), percentEncoded(savedAgain)));
    checkEditsReadBack(input, table);
    checkStructuralEdits(input, table);

    checkThroughFiles(input, saved);
    checkPlaces(input);
    checkFormats(input, reread);
    return 0;
}

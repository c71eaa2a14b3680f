#include "filecheck.h"

#include "codepage.h"
#include "colorwriter.h"
#include "filekind.h"
#include "readback.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// placeOfByte strips this prefix so that lines and columns count from the text after it.
const QByteArray byteOrderMark = "\xEF\xBB\xBF";

// How a check calls each value of an entry, by its list.
const QString valueNames[] = {QStringLiteral("le rouge"), QStringLiteral("le vert"), QStringLiteral("le bleu"),
                              QStringLiteral("l'alpha")};

// Builds only errors; the single warning is built inline in checkColorFile.
FileProblem error(TextPlace place, const QString &text)
{
    return {FileProblem::Kind::Error, place, text};
}

// The line and column of a byte of the file, counted as reading counts them:
// after the byte-order mark, lines ending at CR LF, CR or LF.
TextPlace placeOfByte(QByteArrayView bytes, qsizetype offset)
{
    if (bytes.startsWith(byteOrderMark)) {
        bytes = bytes.sliced(byteOrderMark.size());
        offset = qMax<qsizetype>(0, offset - byteOrderMark.size());
    }
    TextPlace place{1, 1};
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        const bool lf = bytes[i] == '\n';
        const bool loneCr = bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n');
        if (lf || loneCr) {
            ++place.line;
            lineStart = i + 1;
        }
    }
    // Columns count bytes, not decoded characters.
    place.column = offset - lineStart + 1;
    return place;
}

QString nameOf(const ColorTable &table, int position)
{
    return CodePage::decode(table.textBytes(position));
}

QList<FileProblem> kindProblems(QByteArrayView bytes, const ColorTable &table, const LostText &lost)
{
    QList<FileProblem> problems;
    if (FileKind::looksUtf8(bytes)) {
        // The problem is placed at the first byte of 0x80 or more; with none, the offset is the
        // file's size.
        const auto beyondAscii = std::find_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
        problems << error(placeOfByte(bytes, beyondAscii - bytes.begin()),
                          QStringLiteral("le fichier semble écrit en UTF-8, pas en Windows-1252 : ses caractères "
                                         "accentués se lisent mal (l'éditeur propose de le lire en UTF-8)"));
    }
    const FileKind::EntryCounts counts = FileKind::countEntries(table);
    if (!FileKind::looksLikeColourFile(counts, lost.linesLosingText)) {
        const QLocale french(QLocale::French);
        const QString why = counts.entries == 0
            ? QStringLiteral("il n'a aucune entrée « Nom=r, g, b, a », et %1 de ses lignes ne sont ni "
                             "commentaire, ni section, ni entrée")
                  .arg(french.toString(lost.linesLosingText))
            : QStringLiteral("%1 de ses %2 entrées seulement ont quatre valeurs de 0 à 255")
                  .arg(french.toString(counts.colourEntries), french.toString(counts.entries));
        problems << error({}, QStringLiteral("le fichier ne ressemble pas à un fichier de couleurs : ") + why);
    }
    return problems;
}

QList<FileProblem> lostTextProblems(const ReadPlaces &places)
{
    QList<FileProblem> problems;
    for (const TextPlace &place : places.lostText)
        problems << error(place, QStringLiteral("texte ignoré à la lecture : un enregistrement le perdrait"));
    return problems;
}

QList<FileProblem> valueProblems(const ColorTable &table, const ReadPlaces &places)
{
    QList<FileProblem> problems;
    // Entries are numbered by their red values; places.values is indexed by entry number, then by
    // list.
    for (int n = 0; n < table.valueCount(ValueList::Rouge); ++n) {
        const QString name = nameOf(table, table.nodeOfEntry(n));
        for (ValueList list : valueLists) {
            // A negative plainNumber means the value is not a plain number from 0 to 255. An empty
            // value is reported as missing, any other as not a number.
            if (table.plainNumber(list, n) >= 0)
                continue;
            const TextPlace place = places.values[size_t(n)][size_t(list)];
            const QString &value = valueNames[size_t(list)];
            const QString text = table.value(list, n);
            problems << error(place,
                              text.isEmpty()
                                  ? QStringLiteral("il manque %1 de l'entrée « %2 »").arg(value, name)
                                  : QStringLiteral("%1 « %2 » de l'entrée « %3 » n'est pas un nombre de 0 à 255")
                                        .arg(value, text, name));
        }
    }
    return problems;
}

QList<FileProblem> repeatedSectionProblems(const ColorTable &table, const QStringList &duplicates,
                                           const ReadPlaces &places)
{
    QHash<int, TextPlace> firstHeaders;  // by section position
    // Section nodes are those without an entry number. They are matched in node order to
    // places.sectionHeaders, so both must list sections in the same order.
    for (int position = 0, section = 0; position < table.nodeCount(); ++position)
        if (table.entryNumberAt(position) < 0)
            firstHeaders.insert(position, places.sectionHeaders[size_t(section++)]);
    QList<FileProblem> problems;
    for (qsizetype i = 0; i < duplicates.size(); ++i) {
        // The i-th duplicate name pairs with the i-th repeated header. A name findSection does not
        // find gives a default TextPlace.
        const TextPlace first = firstHeaders.value(table.findSection(CodePage::encode(duplicates[i])));
        problems << error(places.repeatedHeaders[size_t(i)],
                          QStringLiteral("section « %1 » répétée (déjà ligne %2) : ses entrées rejoignent la "
                                         "première, où un enregistrement les écrit")
                              .arg(duplicates[i], QString::number(first.line)));
    }
    return problems;
}

QList<FileProblem> repeatedNameProblems(const ColorTable &table, const ReadPlaces &places)
{
    // Keyed by the parent section's position and the raw name bytes, so one name in two sections
    // is no problem, and names compare before decoding.
    QHash<std::pair<int, QByteArray>, int> firstEntries;  // by section position and name
    QList<FileProblem> problems;
    for (int n = 0; n < table.valueCount(ValueList::Rouge); ++n) {
        const int position = table.nodeOfEntry(n);
        const int section = table.parentAt(position);
        const QByteArray name = table.textBytes(position).toByteArray();
        const auto first = firstEntries.constFind({section, name});
        if (first == firstEntries.constEnd()) {
            firstEntries.insert({section, name}, n);
            continue;
        }
        // A negative parent means the entry comes before any section.
        const QString where = section < 0 ? QStringLiteral("avant la première section")
                                          : QStringLiteral("dans la section « %1 »").arg(nameOf(table, section));
        problems << error(
            places.entries[size_t(n)],
            QStringLiteral("deux entrées « %1 » %2 (l'autre ligne %3)")
                .arg(CodePage::decode(name), where, QString::number(places.entries[size_t(*first)].line)));
    }
    return problems;
}

QList<FileProblem> headerProblems(const ColorTable &table, const ReadPlaces &places)
{
    QList<FileProblem> problems;
    // Empty lines are skipped, so the i-th non-empty header line pairs with the i-th comment
    // place; the loop stops at the shorter list.
    const QStringList lines = table.header.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size() && size_t(i) < places.comments.size(); ++i)
        if (!headerLinesNotReadBack(lines[i]).isEmpty())
            problems << error(places.comments[size_t(i)],
                              QStringLiteral("ligne d'en-tête qu'un enregistrement ne rendrait pas telle quelle : "
                                             "« %1 »")
                                  .arg(lines[i]));
    return problems;
}

// Where the bytes a save would write first differ from the file's; -1 when they do not.
qsizetype firstChange(QByteArrayView file, QByteArrayView saved)
{
    // The four-iterator mismatch handles unequal lengths. For a file "abc" and a save "abcd",
    // inFile stops at the end and the result is 3.
    const auto [inFile, inSaved] = std::mismatch(file.begin(), file.end(), saved.begin(), saved.end());
    if (inFile == file.end() && inSaved == saved.end())
        return -1;
    return inFile - file.begin();
}

bool byPlace(const FileProblem &a, const FileProblem &b)
{
    // Only line and column are compared, so problems at one place keep the order they were added
    // in under stable_sort.
    return std::pair(a.place.line, a.place.column) < std::pair(b.place.line, b.place.column);
}

}  // namespace

bool FileCheck::hasErrors() const
{
    return std::any_of(problems.begin(), problems.end(),
                       [](const FileProblem &p) { return p.kind == FileProblem::Kind::Error; });
}

bool FileCheck::hasWarnings() const
{
    return std::any_of(problems.begin(), problems.end(),
                       [](const FileProblem &p) { return p.kind == FileProblem::Kind::Warning; });
}

FileCheck checkColorFile(const QString &path)
{
    FileCheck check;
    const FileBytes file = readFileBytes(path);
    // An unreadable file gives readable false, the reason and no problems.
    if (!file.ok) {
        check.error = file.error;
        return check;
    }
    check.readable = true;
    check.stamp = file.stamp;
    LostText lost;
    ReadPlaces places;
    const QStringList duplicates = readColorText(file.bytes, check.table, lost, places);
    check.table.path = path;
    const bool journal = DiskFile::hasJournal(path);
    // Added before the others, so among whole-file problems the journal comes first.
    if (journal)
        check.problems << error({},
                                QStringLiteral("un enregistrement interrompu a laissé l'ancien contenu dans un "
                                               "journal : l'ouvrir dans l'éditeur propose de le remettre"));
    const QList<FileProblem> kind = kindProblems(file.bytes, check.table, lost);
    const bool notColourFile =
        std::any_of(kind.begin(), kind.end(), [](const FileProblem &p) { return p.place.line == 0; });
    check.problems << kind << lostTextProblems(places) << valueProblems(check.table, places)
                   << repeatedSectionProblems(check.table, duplicates, places)
                   << repeatedNameProblems(check.table, places) << headerProblems(check.table, places);
    // The table is written back with colorFileBytes and compared with the file's bytes.
    const qsizetype change = firstChange(file.bytes, colorFileBytes(check.table));
    check.rewritten = change >= 0;
    // The layout warning is given only when no text would be lost, at the first byte that would
    // change.
    if (check.rewritten && lost.linesLosingText == 0)
        check.problems << FileProblem{FileProblem::Kind::Warning, placeOfByte(file.bytes, change),
                                      QStringLiteral("un enregistrement remettrait le fichier en page à partir "
                                                     "d'ici (fins de ligne, blancs, lignes vides, commentaires "
                                                     "regroupés en tête)")};
    std::stable_sort(check.problems.begin(), check.problems.end(), byPlace);
    // A save that only lays the file out anew does not count as losing anything.
    check.saveLoses = journal || notColourFile || lost.linesLosingText > 0 || !duplicates.isEmpty();
    return check;
}

FileBytes readFileBytes(const QString &path)
{
    FileBytes result;
    // Each attempt opens the file anew; after readingsOfAChangingFile attempts that all saw a
    // change, the reading gives up.
    for (int n = 0; n < readingsOfAChangingFile; ++n) {
        DiskFile::InputFile file(path);
        result.error = whyNotReadable(file);
        if (!result.error.isEmpty())
            return result;
        // The buffer is sized from the opened file's stamp. Reading stops on zero or a failure,
        // and a short read is cut back to what arrived.
        result.bytes.resize(qsizetype(file.stamp().size));
        qsizetype got = 0;
        while (got < result.bytes.size()) {
            const qint64 read = file.read(result.bytes.data() + got, result.bytes.size() - got);
            if (read <= 0)
                break;
            got += qsizetype(read);
        }
        if (!file.error().isEmpty()) {
            result.error = file.error();
            return result;
        }
        // The bytes are kept only when the file did not change while it was read; otherwise the
        // loop reads it again.
        if (!file.changedSinceOpened()) {
            result.bytes.truncate(got);
            result.stamp = file.stamp();
            result.ok = true;
            return result;
        }
    }
    result.error = stillChangingReason();
    return result;
}

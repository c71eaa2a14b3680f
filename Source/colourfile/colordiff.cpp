/*
 * Compares two colour tables for a reader, in a fixed order of steps that share one Comparison
 * value. Each table is first flattened into entries in tree order. Entries are then paired by
 * section, name and rank, and the ones left over are paired as renames and then as moves. Whatever
 * is still unpaired is reported as removed or added, and paired entries whose values differ are
 * reported as changes, the largest ΔE00 first. compareDocuments adds lines for sections, entry
 * order and the header, and returns nothing at all when both tables save to the same bytes.
 */
#include "colordiff.h"

#include "colorvalues.h"
#include "colorvision.h"
#include "colorwriter.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

// Entries that a section and a name do not tell apart are told apart by
// their rank among those that share them.
QString keyOf(const DocumentEntry &entry, int rank)
{
    // The rank keeps equal section and name pairs apart. For example, two "Fond" entries under
    // "[A]" get keys ending in 0 and 1, so the second older one meets the second newer one.
    return entry.section + u'\n' + entry.name + u'\n' + QString::number(rank);
}

QStringList keysOf(const QList<DocumentEntry> &entries)
{
    QHash<QString, int> seen;
    QStringList keys;
    for (const DocumentEntry &entry : entries)
        keys << keyOf(entry, seen[entry.section + u'\n' + entry.name]++);
    return keys;
}

QString shownName(const DocumentEntry &entry)
{
    return entry.section.isEmpty() ? entry.name : entry.section + u' ' + entry.name;
}

std::optional<quint32> rgbOf(const DocumentEntry &entry)
{
    // Packs the three colour values big-end first, so 250, 244, 232 becomes 0xFAF4E8. Any value
    // that is not a plain component makes the whole colour nullopt.
    int rgb = 0;
    for (int list = 0; list < 3; ++list) {
        const int value = ColorValues::plainComponent(entry.values[size_t(list)]);
        if (value < 0)
            return std::nullopt;
        rgb = rgb << 8 | value;
    }
    return quint32(rgb);
}

QString colourText(const DocumentEntry &entry)
{
    if (const auto rgb = rgbOf(entry))
        return ColorValues::hexText(ColorValues::packColor(int(*rgb >> 16), int(*rgb >> 8 & 0xff), int(*rgb & 0xff)));
    // The fallback is used when any of red, green or blue is not a number; it shows their texts as
    // they stand.
    return QStringLiteral("(%1, %2, %3)").arg(entry.values[0], entry.values[1], entry.values[2]);
}

QString alphaText(const QString &alpha)
{
    return alpha == u"0" ? QStringLiteral("sans alpha") : QStringLiteral("alpha ") + alpha;
}

QString described(const DocumentEntry &entry)
{
    return shownName(entry) + QStringLiteral(" : ") + valuesText(entry);
}

EntryDifference changeOf(const DocumentEntry &older, const DocumentEntry &newer)
{
    // Colours are compared by their shown text and alphas by their raw text, and each shows a
    // single value when unchanged or "old → new" otherwise.
    const QString colours = colourText(older) == colourText(newer)
        ? colourText(newer)
        : colourText(older) + QStringLiteral(" → ") + colourText(newer);
    const QString alphas = older.values[3] == newer.values[3]
        ? alphaText(newer.values[3])
        : alphaText(older.values[3]) + QStringLiteral(" → ") + alphaText(newer.values[3]);
    // newerEntryNumber stays -1 here; compared() fills it in from newerNumbers after this returns.
    EntryDifference change{EntryDifference::Kind::Changed,
                           older,
                           newer,
                           -1,
                           -1,
                           QStringLiteral("modifiée : ") + shownName(newer) + QStringLiteral(" : ") + colours
                               + QStringLiteral(", ") + alphas};
    const auto olderRgb = rgbOf(older);
    const auto newerRgb = rgbOf(newer);
    // ΔE is measured only when both colours are numbers and differ. An alpha-only change keeps
    // deltaE at -1 and so sorts after every measured change.
    if (olderRgb && newerRgb && *olderRgb != *newerRgb) {
        change.deltaE = ColorVision::deltaE2000(ColorVision::toLab(*olderRgb), ColorVision::toLab(*newerRgb));
        change.line += QStringLiteral(" ; ΔE00 ") + deltaEFigure(change.deltaE);
        if (change.deltaE < 1)
            change.line += QStringLiteral(", non visible");
    }
    return change;
}

// The entries of one side that the other has no match for, by index.
struct Comparison
{
    QList<DocumentEntry> older;
    QList<DocumentEntry> newer;
    // Pairs are (older index, newer index) into older and newer.
    QList<std::pair<int, int>> pairs;  // matched by section and name
    // The unmatched lists hold indexes into older and newer, and the later steps shrink them.
    QList<int> unmatchedOlder;
    QList<int> unmatchedNewer;
    QList<int> newerNumbers;  // each newer entry's number in its table
    QList<EntryDifference> differences;
};

void matchByKey(Comparison &c)
{
    const QStringList olderKeys = keysOf(c.older);
    const QStringList newerKeys = keysOf(c.newer);
    QHash<QString, int> newerByKey;
    for (int i = 0; i < newerKeys.size(); ++i)
        newerByKey.insert(newerKeys[i], i);
    // Ranks make every key unique within a side, so each newer entry is claimed by at most one
    // older entry.
    QList<bool> newerMatched(c.newer.size(), false);
    for (int i = 0; i < olderKeys.size(); ++i) {
        const auto found = newerByKey.constFind(olderKeys[i]);
        if (found == newerByKey.constEnd()) {
            c.unmatchedOlder << i;
            continue;
        }
        c.pairs << std::pair(i, *found);
        newerMatched[*found] = true;
    }
    for (int i = 0; i < c.newer.size(); ++i)
        if (!newerMatched[i])
            c.unmatchedNewer << i;
}

// Pairs left entries where exactly one on each side fits, as same(older, newer) tells.
template<typename Same>
QList<std::pair<int, int>> pairUniquely(Comparison &c, Same same)
{
    QList<std::pair<int, int>> found;
    for (int o : c.unmatchedOlder) {
        const auto fits = [&](int n) { return same(c.older[o], c.newer[n]); };
        const auto fitsOlder = [&](int n) {
            return std::count_if(c.unmatchedOlder.begin(), c.unmatchedOlder.end(),
                                 [&](int other) { return same(c.older[other], c.newer[n]); });
        };
        // A pair is kept only when o fits exactly one unmatched newer entry and that entry fits
        // exactly one unmatched older entry. Two identical older entries facing one newer entry
        // give fitsOlder 2, so neither is paired.
        if (std::count_if(c.unmatchedNewer.begin(), c.unmatchedNewer.end(), fits) != 1)
            continue;
        const int n = *std::find_if(c.unmatchedNewer.begin(), c.unmatchedNewer.end(), fits);
        if (fitsOlder(n) == 1)
            found << std::pair(o, n);
    }
    // Removal waits until after the loop so that every count is made against the lists as they
    // stood when the step began.
    for (const auto &[o, n] : found) {
        c.unmatchedOlder.removeOne(o);
        c.unmatchedNewer.removeOne(n);
    }
    return found;
}

void renamesAndMoves(Comparison &c)
{
    // Renames run before moves, so moves only see what renames left. Renamed pairs stay out of
    // c.pairs because their values are equal anyway.
    const auto renamed = pairUniquely(c, [](const DocumentEntry &o, const DocumentEntry &n) {
        return o.section == n.section && o.values == n.values;
    });
    for (const auto &[o, n] : renamed)
        c.differences << EntryDifference{EntryDifference::Kind::Renamed,
                                         c.older[o],
                                         c.newer[n],
                                         c.newerNumbers[n],
                                         -1,
                                         QStringLiteral("renommée : ") + shownName(c.older[o]) + QStringLiteral(" → ")
                                             + c.newer[n].name};
    const auto moved = pairUniquely(
        c, [](const DocumentEntry &o, const DocumentEntry &n) { return o.section != n.section && o.name == n.name; });
    for (const auto &[o, n] : moved) {
        const auto sectionText = [](const QString &s) { return s.isEmpty() ? QStringLiteral("(hors section)") : s; };
        c.differences << EntryDifference{EntryDifference::Kind::Moved,
                                         c.older[o],
                                         c.newer[n],
                                         c.newerNumbers[n],
                                         -1,
                                         QStringLiteral("déplacée : ") + c.older[o].name + QStringLiteral(" : ")
                                             + sectionText(c.older[o].section) + QStringLiteral(" → ")
                                             + sectionText(c.newer[n].section)};
        // Moved pairs join c.pairs, so a moved entry whose values also differ is reported as a
        // change as well.
        c.pairs << std::pair(o, n);
    }
}

QStringList sectionsOf(const ColorTable &table)
{
    QStringList sections;
    for (qsizetype row = 0; row < table.roots().size(); ++row)
        if (const int position = table.roots()[row]; table.entryNumberAt(position) < 0)
            sections << table.text(position);
    return sections;
}

QStringList sectionLines(const QStringList &older, const QStringList &newer)
{
    QStringList lines;
    for (const QString &section : older)
        if (!newer.contains(section))
            lines << QStringLiteral("section supprimée : ") + section;
    for (const QString &section : newer)
        if (!older.contains(section))
            lines << QStringLiteral("section ajoutée : ") + section;
    // inBoth keeps, in list order, only the sections the other side also has. Unequal results mean
    // the shared sections were reordered.
    const auto inBoth = [](QStringList list, const QStringList &other) {
        list.removeIf([&](const QString &s) { return !other.contains(s); });
        return list;
    };
    if (inBoth(older, newer) != inBoth(newer, older))
        lines << QStringLiteral("ordre des sections changé");
    return lines;
}

// Sections whose entries found in both stand in another order.
QStringList orderLines(const Comparison &c)
{
    QList<std::pair<int, int>> pairs = c.pairs;
    // Sorting by older index lets a drop in newer index within one section reveal a reorder. For
    // example, older A, B and newer B, A give pairs (0,1), (1,0), and 0 < 1 flags the section.
    // Pairs that change section are skipped.
    std::sort(pairs.begin(), pairs.end());
    QStringList reordered;
    QHash<QString, int> lastNewer;
    for (const auto &[o, n] : pairs) {
        const QString &section = c.newer[n].section;
        if (c.older[o].section != section)
            continue;
        if (lastNewer.value(section, -1) > n && !reordered.contains(section))
            reordered << section;
        lastNewer[section] = n;
    }
    QStringList lines;
    for (const QString &section : reordered)
        lines << QStringLiteral("ordre des entrées changé dans ")
                + (section.isEmpty() ? QStringLiteral("les entrées hors section") : section);
    return lines;
}

// The entries in the order of the tree, and each one's entry number.
QList<DocumentEntry> entriesOf(const ColorTable &table, QList<int> *entryNumbers)
{
    QList<DocumentEntry> entries;
    // An entry's four value texts are read through its entry number n in each value list.
    const auto add = [&](int position, const QString &section) {
        const int n = table.entryNumberAt(position);
        DocumentEntry entry{section, table.text(position), {}};
        for (ValueList list : valueLists)
            entry.values[size_t(list)] = table.value(list, n);
        entries << entry;
        if (entryNumbers)
            *entryNumbers << n;
    };
    const ColorTable::Siblings roots = table.roots();
    for (qsizetype row = 0; row < roots.size(); ++row) {
        const int position = roots[row];
        // A root that is an entry stands outside any section and gets "" as its section. A section
        // root contributes its children under its header text.
        if (table.entryNumberAt(position) >= 0) {
            add(position, QString());
            continue;
        }
        const ColorTable::Siblings children = table.children(position);
        for (qsizetype child = 0; child < children.size(); ++child)
            add(children[child], table.text(position));
    }
    return entries;
}

Comparison compared(const ColorTable &older, const ColorTable &newer)
{
    Comparison c;
    // Only newer's entry numbers are kept, because every difference points into newer's table.
    c.older = entriesOf(older, nullptr);
    c.newer = entriesOf(newer, &c.newerNumbers);
    matchByKey(c);
    renamesAndMoves(c);
    for (int o : c.unmatchedOlder)
        c.differences << EntryDifference{EntryDifference::Kind::Removed,
                                         c.older[o],
                                         {},
                                         -1,
                                         -1,
                                         QStringLiteral("supprimée : ") + described(c.older[o])};
    for (int n : c.unmatchedNewer)
        c.differences << EntryDifference{EntryDifference::Kind::Added,
                                         {},
                                         c.newer[n],
                                         c.newerNumbers[n],
                                         -1,
                                         QStringLiteral("ajoutée : ") + described(c.newer[n])};
    QList<EntryDifference> changes;
    // Pairs with identical value texts are left out, so this reports only real changes.
    for (const auto &[o, n] : c.pairs) {
        if (c.older[o].values == c.newer[n].values)
            continue;
        changes << changeOf(c.older[o], c.newer[n]);
        changes.back().newerEntryNumber = c.newerNumbers[n];
    }
    // The stable sort keeps tree order among equal ΔE, and changes with -1 come after all measured
    // ones.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const EntryDifference &a, const EntryDifference &b) { return a.deltaE > b.deltaE; });
    c.differences << changes;
    return c;
}

}  // namespace

QString valuesText(const DocumentEntry &entry)
{
    return colourText(entry) + QStringLiteral(", ") + alphaText(entry.values[3]);
}

QString deltaEFigure(double deltaE)
{
    // French notation uses a decimal comma with two digits, so 2.04 becomes "2,04".
    return QLocale(QLocale::French).toString(deltaE, 'f', 2);
}

QList<DocumentEntry> documentEntries(const ColorTable &table)
{
    return entriesOf(table, nullptr);
}

QList<EntryDifference> entryDifferences(const ColorTable &older, const ColorTable &newer)
{
    return compared(older, newer).differences;
}

QStringList compareDocuments(const ColorTable &older, const ColorTable &newer)
{
    // Both tables are serialised and their bytes compared. When they match, nothing is reported
    // even if they were built differently.
    if (colorFileBytes(older) == colorFileBytes(newer))
        return {};
    const Comparison c = compared(older, newer);
    QStringList lines = sectionLines(sectionsOf(older), sectionsOf(newer));
    for (const EntryDifference &difference : c.differences)
        lines << difference.line;
    lines << orderLines(c);
    if (older.header != newer.header)
        lines << QStringLiteral("en-tête de commentaires changé");
    // The bytes differ but no difference was found, so one line still says that they do.
    if (lines.isEmpty())
        lines << QStringLiteral("les deux documents s'écrivent différemment");
    return lines;
}

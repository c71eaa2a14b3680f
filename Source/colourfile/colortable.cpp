/*
 * Holds a colour table's nodes as one run of code-page bytes plus compact records, and its values
 * as byte columns with texts beside. While the table is only read, the Builder fills it in file
 * order, and each node's section, row and entry position are worked out on demand. They come from
 * the section records, the repeated headers and the count of entries read before each section. The
 * first structural edit, startEditing, turns these into a parent and row for each node and a
 * doubly linked file order. From then on placeNode and unplaceNode take nodes in and out of the
 * tree without freeing their storage, which lets undo put them back exactly.
 */
#include "colortable.h"

#include "codepage.h"
#include "colorvalues.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

ColorTable::ColorTable() : header(defaultHeader()) {}

QString ColorTable::defaultHeader()
{
    // Each line ends in CR LF.
    return QStringLiteral("#################\r\n# Generer par Kelvra Color\r\n#################\r\n");
}

// Built once, so textOf can return a reference for any byte value without making a string.
const std::array<QString, 256> ColorTable::s_numberTexts = [] {
    std::array<QString, 256> texts;
    for (int i = 0; i < 256; ++i)
        texts[size_t(i)] = QString::number(i);
    return texts;
}();

// ---- Reading ----------------------------------------------------------------

ColorTable::Builder::Builder(ColorTable &table, int entries) : m_table(table)
{
    // The path is moved out and back, so resetting the table keeps it; the header is cleared so
    // that only the header lines read make it up, not the constructor's default.
    QString path = std::move(table.path);
    table = ColorTable();
    table.header.clear();
    table.path = std::move(path);
    // Sections are guessed at one for every eight entries; room that is never
    // used costs address space only.
    const size_t nodes = size_t(entries) + size_t(entries) / 8;
    table.m_nodeTexts.reserve(size_t(entries) * 24);
    table.m_nodes.reserve(nodes);
    table.m_sectionData.reserve(nodes - size_t(entries));
    table.m_roots.reserve(nodes - size_t(entries));
    table.m_entriesBeforeSection.reserve(nodes - size_t(entries));
    for (ValueColumn &values : table.m_values)
        values.numbers.reserve(size_t(entries));
}

ColorTable::Builder::SectionRead ColorTable::Builder::addSection(QByteArrayView name)
{
    Q_ASSERT(!m_table.m_edited);
    const quint32 hash = sectionHash(name);
    // A name read before is not added again: the repeated header is recorded at the next node's
    // position, so the entries that follow join the earlier section through parentRead.
    if (const int read = m_table.findSection(name, hash); read >= 0) {
        m_table.m_repeatedHeaders.push_back({m_table.nodeCount(), read});
        return {read, true};
    }
    const int position = m_table.appendSectionNode(name);
    m_table.m_roots.push_back(position);
    m_table.waitForIndex(hash, position);
    return {position, false};
}

int ColorTable::appendSectionNode(QByteArrayView name)
{
    // The section's index is its place among the sections, the count of records before this one.
    const int position = appendNode(name, true, quint32(m_sectionData.size()));
    m_sectionData.emplace_back();
    // Before an edit, only the entries counted so far are kept, and sectionPositionAt adds the
    // index back. For example, entries, entries, section, three entries, section gives {2, 5}, so
    // the sections stand at positions 2 and 6.
    if (m_edited)
        m_parents.push_back(-1);
    else
        m_entriesBeforeSection.push_back(m_entryCount);
    return position;
}

void ColorTable::addChild(Section &section, int position)
{
    // While the entries follow one another, a first position and a count are enough.
    if (section.scattered < 0) {
        if (section.childCount == 0)
            section.firstChild = position;
        if (position == section.firstChild + section.childCount) {
            ++section.childCount;
            return;
        }
        // The entries no longer follow one another: from now on they are listed.
        section.scattered = int(m_scatteredChildren.size());
        // The run so far is written out as a list, then the new position is added. For example, a
        // run of 3, 4, 5 followed by 10 becomes the list 3, 4, 5, 10.
        std::vector<int> &listed = m_scatteredChildren.emplace_back(size_t(section.childCount));
        std::iota(listed.begin(), listed.end(), section.firstChild);
    }
    m_scatteredChildren[size_t(section.scattered)].push_back(position);
}

// Before any edit, siblings stand in the order of adding, so a node's row is found by its position.
ColorTable::Node ColorTable::node(int position) const
{
    const int parent = parentAt(position);
    if (m_edited)
        return {entryNumberAt(position), parent, m_rows[size_t(position)]};
    const Siblings siblings = siblingsUnder(parent);
    // Before an edit, a list is in rising position order, so a binary search finds the row; a run
    // gives the row by subtraction.
    const int row = siblings.m_list
        ? int(std::lower_bound(siblings.m_list, siblings.m_list + siblings.m_count, position) - siblings.m_list)
        : position - siblings.m_first;
    return {entryNumberAt(position), parent, row};
}

QString ColorTable::text(int position) const
{
    return CodePage::decode(textBytes(position));
}

int ColorTable::nodeOfEntry(int entryNumber) const
{
    if (entryNumber < 0 || entryNumber >= m_entryCount)
        return -1;
    // Entry n stands after n entries and the sections before it. With {2, 5}, entry 3 has one
    // section before it and stands at position 4.
    if (!m_edited)
        return entryNumber + sectionsBeforeEntry(entryNumber);
    const int position = m_entryNodes[size_t(entryNumber)];
    // An entry that has been taken out gives -1.
    return isPlaced(position) ? position : -1;
}

// While the nodes stand in the order read, an entry's section is the latest
// header read before it: the last section node before it, or a repeated
// header read after that node.
int ColorTable::parentRead(int position) const
{
    if (isSection(position))
        return -1;
    const int sections = sectionsBefore(position);
    const int lastSection = sections > 0 ? sectionPositionAt(sections - 1) : -1;
    // Repeated headers are recorded in reading order, so they are sorted by start. The one just
    // before upper_bound is the latest one at or before this position.
    const auto repeated = std::upper_bound(m_repeatedHeaders.begin(), m_repeatedHeaders.end(), position,
                                           [](int p, const RepeatedHeader &header) { return p < header.start; });
    // It counts only when read after the last section node; otherwise that node's header is the
    // later one.
    if (repeated != m_repeatedHeaders.begin() && std::prev(repeated)->start > lastSection)
        return std::prev(repeated)->sectionPosition;
    return lastSection;
}

// The sections read before the node at position.
int ColorTable::sectionsBefore(int position) const
{
    // This is a binary search over the section positions, which rise with the index. It returns
    // how many of them lie before position.
    int low = 0, high = int(m_entriesBeforeSection.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        if (sectionPositionAt(middle) < position)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// While the nodes stand in the order read, entry n follows n entries and
// the sections read before it.
int ColorTable::sectionsBeforeEntry(int entryNumber) const
{
    // A section whose entries-before count equals n was read just before entry n, so upper_bound
    // counts it.
    return int(std::upper_bound(m_entriesBeforeSection.begin(), m_entriesBeforeSection.end(), entryNumber)
               - m_entriesBeforeSection.begin());
}

ColorTable::Siblings ColorTable::children(int sectionPosition) const
{
    if (!isSection(sectionPosition))
        return Siblings(0, 0);
    const Section &section = sectionAt(sectionPosition);
    if (section.scattered >= 0)
        return Siblings(m_scatteredChildren[size_t(section.scattered)]);
    return Siblings(section.firstChild, section.childCount);
}

// Item n becomes text: a number in one byte, or else a text beside.
void ColorTable::store(ValueColumn &column, int n, const QString &text)
{
    const int number = ColorValues::plainComponent(text);
    if (number >= 0) {
        // A text read as a plain number is kept as its byte alone, and any text held before for
        // the item is dropped.
        column.numbers[size_t(n)] = quint8(number);
        if (column.holdsText(n)) {
            column.isText[size_t(n)] = false;
            column.texts.remove(n);
        }
        return;
    }
    // The text marks grow only as far as item n.
    if (column.isText.size() <= size_t(n))
        column.isText.resize(size_t(n) + 1, false);
    column.isText[size_t(n)] = true;
    column.texts.insert(n, text);
}

void ColorTable::appendValue(ValueList list, const QString &text)
{
    ValueColumn &items = column(list);
    // The new item is given a byte first, so store can write index count - 1.
    items.numbers.push_back(0);
    store(items, valueCount(list) - 1, text);
}

bool ColorTable::setValue(ValueList list, int n, const QString &text)
{
    if (n < 0 || n >= valueCount(list))
        return false;
    store(column(list), n, text);
    return true;
}

// ---- Structural edits --------------------------------------------------------

// The first edit numbers every node's row and links the file order: from
// then on each can change. A section's entries are listed only once an edit
// reaches them (see siblingList).
void ColorTable::startEditing()
{
    if (m_edited)
        return;
    m_entryNodes.resize(size_t(m_entryCount));
    for (int position = 0; position < nodeCount(); ++position)
        if (!isSection(position))
            m_entryNodes[m_nodes[size_t(position)].index()] = position;
    m_parents.resize(size_t(nodeCount()));
    // The parents are taken in file order through ParentWalk while m_edited is still false. This
    // has to happen before the repeated headers are cleared, because the walk reads them.
    ParentWalk walk(*this);
    for (int position = 0; position < nodeCount(); ++position)
        m_parents[size_t(position)] = walk.next(position);
    m_entriesBeforeSection = {};
    m_repeatedHeaders = {};
    m_edited = true;
    const int count = nodeCount();
    // At first the file order is position order: each node links to its neighbours, and the last
    // one links to -1.
    m_nextInFile.resize(size_t(count));
    std::iota(m_nextInFile.begin(), m_nextInFile.end(), 1);
    m_previousInFile.resize(size_t(count));
    std::iota(m_previousInFile.begin(), m_previousInFile.end(), -1);
    if (count > 0)
        m_nextInFile.back() = -1;
    m_firstInFile = count > 0 ? 0 : -1;
    m_lastInFile = count - 1;
    m_placedCount = count;
    // Every row starts at -1; the roots, which include the entries before any section, are
    // numbered, then each section's entries.
    m_rows.assign(size_t(count), -1);
    renumberRows(m_roots, 0);
    for (int position : m_roots) {
        const Siblings entries = children(position);
        for (qsizetype row = 0; row < entries.size(); ++row)
            m_rows[size_t(entries[row])] = int(row);
    }
}

std::vector<int> &ColorTable::siblingList(int parent)
{
    if (parent < 0)
        return m_roots;
    Section &section = sectionAt(parent);
    // A run is written out as a list, so that entries can be inserted into it and erased from it.
    if (section.scattered < 0) {
        section.scattered = int(m_scatteredChildren.size());
        std::vector<int> &listed = m_scatteredChildren.emplace_back(size_t(section.childCount));
        std::iota(listed.begin(), listed.end(), section.firstChild);
    }
    return m_scatteredChildren[size_t(section.scattered)];
}

void ColorTable::renumberRows(const std::vector<int> &siblings, size_t from)
{
    // Rows before from are unchanged by the insert or erase.
    for (size_t row = from; row < siblings.size(); ++row)
        m_rows[size_t(siblings[row])] = int(row);
}

int ColorTable::firstInFileOrder() const
{
    if (!m_edited)
        return nodeCount() > 0 ? 0 : -1;
    return m_firstInFile;
}

void ColorTable::linkInFileOrder(int position, int after)
{
    // The node is inserted after after, with -1 meaning the head. Where there is no neighbour, the
    // head or the tail is written instead.
    const int next = after >= 0 ? m_nextInFile[size_t(after)] : m_firstInFile;
    m_previousInFile[size_t(position)] = after;
    m_nextInFile[size_t(position)] = next;
    (after >= 0 ? m_nextInFile[size_t(after)] : m_firstInFile) = position;
    (next >= 0 ? m_previousInFile[size_t(next)] : m_lastInFile) = position;
    ++m_placedCount;
}

void ColorTable::unlinkFromFileOrder(int position)
{
    const int previous = m_previousInFile[size_t(position)];
    const int next = m_nextInFile[size_t(position)];
    (previous >= 0 ? m_nextInFile[size_t(previous)] : m_firstInFile) = next;
    (next >= 0 ? m_previousInFile[size_t(next)] : m_lastInFile) = previous;
    --m_placedCount;
}

ColorTable::Place ColorTable::placeOf(int position) const
{
    // after is the node before this one in the file, so passing this place back to placeNode
    // relinks it where it was.
    return {parentAt(position), m_rows[size_t(position)], m_previousInFile[size_t(position)]};
}

int ColorTable::newEntry(QByteArrayView name, const std::array<QString, 4> &texts)
{
    startEditing();
    // The values are appended before the node, at the entry number appendEntryNode then gives it.
    for (size_t i = 0; i < valueLists.size(); ++i)
        appendValue(valueLists[i], texts[i]);
    return appendUnplaced(appendEntryNode(name));
}

int ColorTable::newSection(QByteArrayView name)
{
    startEditing();
    return appendUnplaced(appendSectionNode(name));
}

int ColorTable::appendUnplaced(int position)
{
    // A row of -1 makes isPlaced false until placeNode is called.
    m_rows.push_back(-1);
    m_nextInFile.push_back(-1);
    m_previousInFile.push_back(-1);
    return position;
}

void ColorTable::placeNode(int position, const Place &place)
{
    startEditing();
    m_parents[size_t(position)] = place.parent;
    std::vector<int> &siblings = siblingList(place.parent);
    // The node is inserted at the row, the rows from there on are renumbered, and then it is
    // linked into the file order.
    siblings.insert(siblings.begin() + place.row, position);
    renumberRows(siblings, size_t(place.row));
    linkInFileOrder(position, place.after);
    if (isSection(position))
        indexSection(position);
}

ColorTable::Place ColorTable::unplaceNode(int position)
{
    startEditing();
    // The place is returned so that undo can hand it back to placeNode.
    const Place place = placeOf(position);
    std::vector<int> &siblings = siblingList(place.parent);
    siblings.erase(siblings.begin() + place.row);
    renumberRows(siblings, size_t(place.row));
    // Only the row marks the node as taken out; its text, values and number stay.
    m_rows[size_t(position)] = -1;
    unlinkFromFileOrder(position);
    return place;
}

void ColorTable::renameNode(int position, QByteArrayView name)
{
    startEditing();
    // The new name shadows the stored bytes in textBytes; m_nodeTexts is left unchanged.
    m_renamed[position] = name.toByteArray();
    if (isSection(position))
        indexSection(position);
}

ColorTable::Place ColorTable::entryPlace(int parent, int row) const
{
    // At row 0 the entry follows its section's header; for the roots that parent is -1, the start
    // of the file.
    return {parent, row, row > 0 ? siblingsUnder(parent)[row - 1] : parent};
}

ColorTable::Place ColorTable::sectionPlace(int row) const
{
    // A row past the last one places the section after the last node in the file.
    if (row >= int(m_roots.size()))
        return {-1, row, m_edited ? m_lastInFile : nodeCount() - 1};
    const int before = m_roots[size_t(row)];
    // Before an edit, the node before a root in the file is the one at the position just before
    // it.
    return {-1, row, m_edited ? m_previousInFile[size_t(before)] : before - 1};
}

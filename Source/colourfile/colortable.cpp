#include "colortable.h"

#include "codepage.h"
#include "colorvalues.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace {

quint32 sectionHash(QByteArrayView name)
{
    const size_t hash = qHash(name);
    return quint32(hash ^ (hash >> 32));
}

constexpr size_t bitsPerFilterWord = 64;

// The section filter's bit for a hash, from all its bits, as the index's slot
// comes from its low ones: multiplying by 2^32 divided by the golden ratio
// stirs them into the high bits, which pick the bit.
size_t filterBit(quint32 hash, size_t bits)
{
    constexpr quint32 goldenRatioMultiplier = 0x9E3779B1u;
    return size_t((quint64(quint32(hash * goldenRatioMultiplier)) * bits) >> 32);
}

}  // namespace

ColorTable::ColorTable() : header(defaultHeader()) {}

QString ColorTable::defaultHeader()
{
    return QStringLiteral("#################\r\n# Generer par Kelvra Color\r\n#################\r\n");
}

const std::array<QString, 256> ColorTable::s_numberTexts = [] {
    std::array<QString, 256> texts;
    for (int i = 0; i < 256; ++i)
        texts[size_t(i)] = QString::number(i);
    return texts;
}();

void ColorTable::clear()
{
    m_nodeTexts.clear();
    m_nodes.clear();
    m_sectionData.clear();
    m_scatteredChildren.clear();
    m_roots.clear();
    m_sectionIndex.clear();
    m_sectionFilter.clear();
    m_waitingSections.clear();
    m_entryNodes.clear();
    m_order.clear();
    m_rows.clear();
    m_renamed.clear();
    m_indexedNames = 0;
    for (ValueColumn &values : m_values)
        values = ValueColumn();
}

int ColorTable::appendNode(QByteArrayView text, int number, int parent)
{
    const int position = nodeCount();
    m_nodes.push_back({quint32(m_nodeTexts.size()), number, parent});
    m_nodeTexts.insert(m_nodeTexts.end(), text.begin(), text.end());
    return position;
}

ColorTable::AddResult ColorTable::addSection(QByteArrayView name)
{
    const quint32 hash = sectionHash(name);
    if (findSection(name, hash) >= 0)
        return AddResult::DuplicateKey;
    const int position = appendNode(name, -1 - int(m_sectionData.size()), -1);
    m_sectionData.emplace_back();
    m_roots.push_back(position);
    waitForIndex(hash, position);
    return AddResult::Added;
}

int ColorTable::findSection(QByteArrayView name) const
{
    return findSection(name, sectionHash(name));
}

// A section that is placed or renamed is found by its name from then on; the
// slot of a name it no longer has stays, and its text no longer matches.
void ColorTable::indexSection(int position)
{
    ++m_indexedNames;
    waitForIndex(sectionHash(textBytes(position)), position);
}

// After edits a name may wait more than once, for sections taken out since:
// the newest that is placed holds it.
int ColorTable::findSection(QByteArrayView name, quint32 hash) const
{
    if (!filterMayHold(hash))
        return -1;
    for (auto waiting = m_waitingSections.rbegin(); waiting != m_waitingSections.rend(); ++waiting)
        if (waiting->hash == hash && isPlaced(waiting->position) && textBytes(waiting->position) == name)
            return waiting->position;
    const int position = m_sectionIndex[sectionSlot(name, hash)].position;
    return position >= 0 && isPlaced(position) ? position : -1;
}

// The slot of the section with this name, or else the empty slot where it would go.
size_t ColorTable::sectionSlot(QByteArrayView name, quint32 hash) const
{
    const size_t mask = m_sectionIndex.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const SectionSlot &slot = m_sectionIndex[i];
        if (slot.position < 0 || (slot.hash == hash && textBytes(slot.position) == name))
            return i;
    }
}

// A new section, whose name no other section has, waits to go into the index.
void ColorTable::waitForIndex(quint32 hash, int position)
{
    if (2 * (m_sectionData.size() + m_indexedNames) > m_sectionIndex.size())
        growSectionIndex();
    addToFilter(hash);
    m_waitingSections.push_back({hash, position});
    if (m_waitingSections.size() == sectionsWaitingAtMost)
        indexWaitingSections();
}

void ColorTable::indexWaitingSections()
{
    const size_t mask = m_sectionIndex.size() - 1;
    for (const SectionSlot &waiting : m_waitingSections)
        __builtin_prefetch(&m_sectionIndex[waiting.hash & mask]);
    for (const SectionSlot &waiting : m_waitingSections)
        m_sectionIndex[sectionSlot(textBytes(waiting.position), waiting.hash)] = waiting;
    m_waitingSections.clear();
}

// Twice the slots, with the indexed sections put back and the filter made
// anew; the waiting sections stay waiting.
void ColorTable::growSectionIndex()
{
    const std::vector<SectionSlot> full =
        std::exchange(m_sectionIndex, std::vector<SectionSlot>(std::max(smallestSectionIndex, 2 * m_sectionIndex.size())));
    m_sectionFilter.assign(m_sectionIndex.size() * filterBitsPerSlot / bitsPerFilterWord, 0);
    for (const SectionSlot &slot : full) {
        if (slot.position < 0)
            continue;
        m_sectionIndex[sectionSlot(textBytes(slot.position), slot.hash)] = slot;
        addToFilter(slot.hash);
    }
    for (const SectionSlot &waiting : m_waitingSections)
        addToFilter(waiting.hash);
}

bool ColorTable::filterMayHold(quint32 hash) const
{
    if (m_sectionFilter.empty())
        return false;
    const size_t bit = filterBit(hash, m_sectionFilter.size() * bitsPerFilterWord);
    return (m_sectionFilter[bit / bitsPerFilterWord] >> (bit % bitsPerFilterWord)) & 1;
}

void ColorTable::addToFilter(quint32 hash)
{
    const size_t bit = filterBit(hash, m_sectionFilter.size() * bitsPerFilterWord);
    m_sectionFilter[bit / bitsPerFilterWord] |= quint64(1) << (bit % bitsPerFilterWord);
}

ColorTable::AddResult ColorTable::addEntryAt(int sectionPosition, int entryNumber, QByteArrayView name)
{
    if (entryNumber < 0 || nodeOfEntry(entryNumber) >= 0)
        return AddResult::DuplicateKey;
    if (sectionPosition >= nodeCount() || (sectionPosition >= 0 && m_nodes[size_t(sectionPosition)].number >= 0))
        return AddResult::SectionNotFound;
    const int position = appendNode(name, entryNumber, sectionPosition);
    if (sectionPosition < 0)
        m_roots.push_back(position);
    else
        addChild(m_sectionData[size_t(-1 - m_nodes[size_t(sectionPosition)].number)], position);
    if (size_t(entryNumber) >= m_entryNodes.size())
        m_entryNodes.resize(size_t(entryNumber) + 1, -1);
    m_entryNodes[size_t(entryNumber)] = position;
    return AddResult::Added;
}

void ColorTable::addChild(Section &section, int position)
{
    if (section.scattered < 0) {
        if (section.childCount == 0)
            section.firstChild = position;
        if (position == section.firstChild + section.childCount) {
            ++section.childCount;
            return;
        }
        // The entries no longer follow one another: from now on they are listed.
        section.scattered = int(m_scatteredChildren.size());
        std::vector<int> &listed = m_scatteredChildren.emplace_back(size_t(section.childCount));
        std::iota(listed.begin(), listed.end(), section.firstChild);
    }
    m_scatteredChildren[size_t(section.scattered)].push_back(position);
}

// Before any edit, siblings stand in the order of adding, so a node's row is found by its position.
ColorTable::Node ColorTable::node(int position) const
{
    const int parent = parentAt(position);
    if (!m_rows.empty())
        return {entryNumberAt(position), parent, m_rows[size_t(position)]};
    const Siblings siblings = siblingsUnder(parent);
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
    if (entryNumber < 0 || size_t(entryNumber) >= m_entryNodes.size())
        return -1;
    const int position = m_entryNodes[size_t(entryNumber)];
    return position >= 0 && isPlaced(position) ? position : -1;
}

ColorTable::Siblings ColorTable::children(int sectionPosition) const
{
    if (m_nodes[size_t(sectionPosition)].number >= 0)
        return Siblings(0, 0);
    const Section &section = sectionAt(sectionPosition);
    if (section.scattered >= 0)
        return Siblings(m_scatteredChildren[size_t(section.scattered)]);
    return Siblings(section.firstChild, section.childCount);
}

bool operator==(const ColorTable::Siblings &siblings, const std::vector<int> &positions)
{
    if (siblings.size() != qsizetype(positions.size()))
        return false;
    for (qsizetype row = 0; row < siblings.size(); ++row)
        if (siblings[row] != positions[size_t(row)])
            return false;
    return true;
}

// Item n becomes text: a number in one byte, or else a text beside.
void ColorTable::store(ValueColumn &column, int n, const QString &text)
{
    const int number = ColorValues::plainComponent(text);
    if (number >= 0) {
        column.numbers[size_t(n)] = quint8(number);
        if (column.holdsText(n)) {
            column.isText[size_t(n)] = false;
            column.texts.remove(n);
        }
        return;
    }
    if (column.isText.size() <= size_t(n))
        column.isText.resize(size_t(n) + 1, false);
    column.isText[size_t(n)] = true;
    column.texts.insert(n, text);
}

QStringList ColorTable::values(ValueList list) const
{
    const ValueColumn &items = column(list);
    QStringList texts;
    texts.reserve(valueCount(list));
    for (int n = 0; n < valueCount(list); ++n)
        texts.append(textOf(items, n));
    return texts;
}

void ColorTable::appendValue(ValueList list, const QString &text)
{
    ValueColumn &items = column(list);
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

void ColorTable::reserve(int entries)
{
    // Sections are guessed at one for every eight entries; room that is never
    // used costs address space only.
    const size_t nodes = size_t(entries) + size_t(entries) / 8;
    m_nodeTexts.reserve(size_t(entries) * 24);
    m_nodes.reserve(nodes);
    m_sectionData.reserve(nodes - size_t(entries));
    m_roots.reserve(nodes - size_t(entries));
    m_entryNodes.reserve(size_t(entries));
    for (ValueColumn &values : m_values)
        values.numbers.reserve(size_t(entries));
}

// ---- Structural edits --------------------------------------------------------

// The first edit numbers every node's row and writes the file order out: from
// then on each can change. A section's entries are listed only once an edit
// reaches them (see siblingList).
void ColorTable::startEditing()
{
    if (!m_rows.empty() || m_nodes.empty())
        return;
    m_order.resize(m_nodes.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_rows.assign(m_nodes.size(), -1);
    renumberRows(m_roots, 0);
    for (int position : m_roots) {
        if (m_nodes[size_t(position)].number >= 0)
            continue;
        const Siblings entries = children(position);
        for (qsizetype row = 0; row < entries.size(); ++row)
            m_rows[size_t(entries[row])] = int(row);
    }
}

std::vector<int> &ColorTable::siblingList(int parent)
{
    if (parent < 0)
        return m_roots;
    Section &section = m_sectionData[size_t(-1 - m_nodes[size_t(parent)].number)];
    if (section.scattered < 0) {
        section.scattered = int(m_scatteredChildren.size());
        std::vector<int> &listed = m_scatteredChildren.emplace_back(size_t(section.childCount));
        std::iota(listed.begin(), listed.end(), section.firstChild);
    }
    return m_scatteredChildren[size_t(section.scattered)];
}

void ColorTable::renumberRows(const std::vector<int> &siblings, size_t from)
{
    for (size_t row = from; row < siblings.size(); ++row)
        m_rows[size_t(siblings[row])] = int(row);
}

ColorTable::Place ColorTable::placeOf(int position) const
{
    return {parentAt(position), node(position).row, fileOrderOf(position)};
}

int ColorTable::fileOrderOf(int position) const
{
    if (m_rows.empty())
        return position;
    return int(std::find(m_order.begin(), m_order.end(), position) - m_order.begin());
}

int ColorTable::newEntry(QByteArrayView name, const std::array<QString, 4> &texts)
{
    startEditing();
    const int n = valueCount(ValueList::Rouge);
    for (size_t i = 0; i < valueLists.size(); ++i)
        appendValue(valueLists[i], texts[i]);
    const int position = appendNode(name, n, -1);
    if (size_t(n) >= m_entryNodes.size())
        m_entryNodes.resize(size_t(n) + 1, -1);
    m_entryNodes[size_t(n)] = position;
    m_rows.push_back(-1);
    return position;
}

int ColorTable::newSection(QByteArrayView name)
{
    startEditing();
    const int position = appendNode(name, -1 - int(m_sectionData.size()), -1);
    m_sectionData.emplace_back();
    m_rows.push_back(-1);
    return position;
}

void ColorTable::placeNode(int position, const Place &place)
{
    startEditing();
    m_nodes[size_t(position)].parent = place.parent;
    std::vector<int> &siblings = siblingList(place.parent);
    siblings.insert(siblings.begin() + place.row, position);
    renumberRows(siblings, size_t(place.row));
    m_order.insert(m_order.begin() + place.order, position);
    if (m_nodes[size_t(position)].number < 0)
        indexSection(position);
}

ColorTable::Place ColorTable::unplaceNode(int position)
{
    startEditing();
    const Place place = placeOf(position);
    std::vector<int> &siblings = siblingList(place.parent);
    siblings.erase(siblings.begin() + place.row);
    renumberRows(siblings, size_t(place.row));
    m_rows[size_t(position)] = -1;
    m_order.erase(m_order.begin() + place.order);
    return place;
}

void ColorTable::renameNode(int position, QByteArrayView name)
{
    startEditing();
    m_renamed[position] = name.toByteArray();
    if (m_nodes[size_t(position)].number < 0)
        indexSection(position);
}

ColorTable::Place ColorTable::entryPlace(int parent, int row) const
{
    const int before = row > 0 ? siblingsUnder(parent)[row - 1] : parent;
    return {parent, row, before >= 0 ? fileOrderOf(before) + 1 : 0};
}

ColorTable::Place ColorTable::sectionPlace(int row) const
{
    const bool atEnd = row >= int(m_roots.size());
    return {-1, row, atEnd ? fileOrderSize() : fileOrderOf(m_roots[size_t(row)])};
}

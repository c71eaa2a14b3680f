// The colour table's index of sections by name and its filter: what makes a
// section found by its name at once, while reading and after edits.

#include "colortable.h"

#include <bit>

namespace {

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

quint32 ColorTable::sectionHash(QByteArrayView name)
{
    const size_t hash = qHash(name);
    return quint32(hash ^ (hash >> 32));
}

int ColorTable::findSection(QByteArrayView name) const
{
    return findSection(name, sectionHash(name));
}

// A section that is placed or renamed is found by its name from then on; the
// slot of a name it no longer has stays, its text no longer matching, until
// the index is made anew.
void ColorTable::indexSection(int position)
{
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

// The first empty slot from the hash's on. While a table is read every name
// is in the index once, so a name moved to a larger index needs no comparing
// with the others, whose texts lie all over memory.
size_t ColorTable::emptySlot(quint32 hash) const
{
    const size_t mask = m_sectionIndex.size() - 1;
    size_t i = hash & mask;
    while (m_sectionIndex[i].position >= 0)
        i = (i + 1) & mask;
    return i;
}

// A new section, whose name no other section has, waits to go into the index.
void ColorTable::waitForIndex(quint32 hash, int position)
{
    if (2 * (m_slotsTaken + 1) > m_sectionIndex.size())
        rebuildSectionIndex();
    ++m_slotsTaken;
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

// The index made anew from the names placed sections hold, and the filter
// with it. A third full at most, it takes half as many names again before the
// next time, so that edits pay for it; while sections are read it doubles.
void ColorTable::rebuildSectionIndex()
{
    indexWaitingSections();
    std::vector<SectionSlot> current;
    current.reserve(m_slotsTaken);
    for (const SectionSlot &slot : m_sectionIndex)
        if (slot.position >= 0 && isCurrentName(slot))
            current.push_back(slot);
    m_sectionIndex.assign(std::bit_ceil(3 * current.size() + smallestSectionIndex), SectionSlot());
    m_sectionFilter.assign(m_sectionIndex.size() * filterBitsPerSlot / bitsPerFilterWord, 0);
    for (const SectionSlot &slot : current) {
        m_sectionIndex[m_edited ? sectionSlot(textBytes(slot.position), slot.hash) : emptySlot(slot.hash)] = slot;
        addToFilter(slot.hash);
    }
    m_slotsTaken = current.size();
}

// A slot that still names its section: placed, and holding that name.
bool ColorTable::isCurrentName(const SectionSlot &slot) const
{
    return !m_edited || isPlaced(slot.position) && sectionHash(textBytes(slot.position)) == slot.hash;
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


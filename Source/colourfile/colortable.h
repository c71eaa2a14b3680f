#pragma once

// The colour document in memory: its sections, entries, value lists and
// header, held compactly enough for files of millions of entries.

#include "channels.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

// The in-memory colour table: sections and entries as nodes in the order
// they were added, the entries' values as four parallel lists of texts, the
// comment header and the file path.
//
// Entry n's values are item n of rouge, vert, bleu and alpha.
class ColorTable
{
public:
    // What a node is in the tree, built on demand from the table's storage.
    struct Node
    {
        int entryNumber = -1;  // -1 for a section
        int parent = -1;       // position of the owning section; -1 for a section or an entry before any section
        int row = 0;           // place among its siblings (the roots, or its section's entries)
    };

    // The positions of the roots or of a section's entries, in the order of
    // adding; valid until the next node is added.
    class Siblings
    {
    public:
        qsizetype size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        int operator[](qsizetype row) const { return m_list ? m_list[row] : m_first + int(row); }

    private:
        friend class ColorTable;
        explicit Siblings(const std::vector<int> &positions)
            : m_list(positions.data())
            , m_count(qsizetype(positions.size()))
        {
        }
        Siblings(int first, int count) : m_first(first), m_count(count) {}

        const int *m_list = nullptr;  // the positions, or null when they run from m_first on, one by one
        int m_first = 0;
        qsizetype m_count = 0;
    };

    class Builder;
    class ParentWalk;

    ColorTable();

    static QString defaultHeader();

    // Names are held as they stand in a colour file: one byte per character in
    // the file's code page (see CodePage). Nodes come only from files, so their
    // texts are kept that way, at half the size.

    // Nodes, by position from 0 in the order of adding.
    int nodeCount() const { return int(m_nodes.size()); }
    Node node(int position) const;
    // Its entry number (-1 for a section) and its section's position (-1 for
    // none), without working out its row: for walks over every node.
    int entryNumberAt(int position) const
    {
        const StoredNode &stored = m_nodes[size_t(position)];
        return stored.isSection() ? -1 : int(stored.index());
    }
    int parentAt(int position) const { return m_edited ? m_parents[size_t(position)] : parentRead(position); }
    // Section: its header, brackets included; entry: its name.
    QString text(int position) const;
    // The same in the code page; valid until the next node is added or renamed.
    QByteArrayView textBytes(int position) const
    {
        if (!m_renamed.empty())
            if (const auto renamed = m_renamed.find(position); renamed != m_renamed.end())
                return renamed->second;
        const qint64 start = textStart(position);
        const qint64 end = position + 1 < nodeCount() ? textStart(position + 1) : qint64(m_nodeTexts.size());
        return QByteArrayView(m_nodeTexts.data() + start, end - start);
    }
    // Position of the section with this name in the code page, or -1.
    int findSection(QByteArrayView name) const;
    // Position of the node of entry n, or -1.
    int nodeOfEntry(int entryNumber) const;

    // The tree: roots are the sections and the entries before any section, in
    // the order of adding; children are a section's entries in the order of adding.
    Siblings roots() const { return Siblings(m_roots); }
    Siblings children(int sectionPosition) const;
    // A section's entries, or the roots for -1.
    Siblings siblingsUnder(int parent) const { return parent < 0 ? roots() : children(parent); }

    // Value lists.
    int valueCount(ValueList list) const { return int(column(list).numbers.size()); }
    // Item n, or an empty text when there is none.
    QString value(ValueList list, int n) const { return valueView(list, n).toString(); }
    // The same without a copy; valid until the list changes.
    QStringView valueView(ValueList list, int n) const
    {
        return n >= 0 && n < valueCount(list) ? QStringView(textOf(column(list), n)) : QStringView();
    }
    // Item n as the number 0 to 255 when its text is "0" to "255"; -1 for any
    // other text and when there is no item n. For walks over every value.
    int plainNumber(ValueList list, int n) const
    {
        const ValueColumn &values = column(list);
        return n >= 0 && n < valueCount(list) && !values.holdsText(n) ? values.numbers[size_t(n)] : -1;
    }
    // The items of the list whose text is not "0" to "255", in no set order.
    QList<QString> nonNumberValues(ValueList list) const { return column(list).texts.values(); }
    // Replaces item n; returns false and changes nothing when there is no item n.
    bool setValue(ValueList list, int n, const QString &text);

    // ---- Structural edits ----
    // Nodes are taken out of the tree and put back rather than deleted: a node
    // taken out keeps its storage, and an entry its number and values, so that
    // putting it back, as undoing does, restores it exactly. Until the first
    // edit the tree and the file order are those of reading, at no cost.

    // Where a node stands: its section's position (-1 for a root), its row
    // among its siblings, and the node it follows in the file order, the
    // order a save writes (-1 for the file's start). A place holds while the
    // nodes before it stay as they are, as they do when edits are undone and
    // redone in turn.
    struct Place
    {
        int parent = -1;
        int row = 0;
        int after = -1;
        friend bool operator==(const Place &, const Place &) = default;
    };
    bool isEdited() const { return m_edited; }
    bool isPlaced(int position) const { return !m_edited || m_rows[size_t(position)] >= 0; }
    // A new node, not placed yet: an entry with the next entry number and
    // these values, or a section, whose name no placed section may have.
    int newEntry(QByteArrayView name, const std::array<QString, 4> &values);
    int newSection(QByteArrayView name);
    void placeNode(int position, const Place &place);
    // Gives the place the node had.
    Place unplaceNode(int position);
    // A placed section's new name must be no other placed section's.
    void renameNode(int position, QByteArrayView name);

    // The placed nodes in the order a save writes them: from the first, each
    // one's next, until -1.
    int fileOrderSize() const { return m_edited ? m_placedCount : nodeCount(); }
    int firstInFileOrder() const;
    int nextInFileOrder(int position) const
    {
        if (!m_edited)
            return position + 1 < nodeCount() ? position + 1 : -1;
        return m_nextInFile[size_t(position)];
    }
    // The place for an entry at row among the entries of a section (or of the
    // roots, before any section, for -1): in the file, right after the entry
    // before it or, at row 0, after the section's header.
    Place entryPlace(int parent, int row) const;
    // The place for a section at row among the roots, where the file has the
    // node at that row (or its end).
    Place sectionPlace(int row) const;

    QString header;
    QString path;

private:
    friend class Builder;

    // The texts "0" to "255", shared by every table.
    static const std::array<QString, 256> s_numberTexts;

    // One value list. Most values are "0" to "255" and take one byte each; the
    // others are held as texts beside, and marked so.
    struct ValueColumn
    {
        std::vector<quint8> numbers;
        std::vector<bool> isText;   // only as long as the last item that is a text
        QHash<int, QString> texts;  // by item
        bool holdsText(int n) const { return size_t(n) < isText.size() && isText[size_t(n)]; }
    };
    ValueColumn &column(ValueList list) { return m_values[size_t(list)]; }
    const ValueColumn &column(ValueList list) const { return m_values[size_t(list)]; }
    static const QString &textOf(const ValueColumn &column, int n)
    {
        return column.holdsText(n) ? *column.texts.constFind(n) : s_numberTexts[column.numbers[size_t(n)]];
    }
    static void store(ValueColumn &column, int n, const QString &text);
    void appendValue(ValueList list, const QString &text);

    // A node as stored: where its text starts (32 bits hold it, as files over
    // 2 GiB are refused), and its entry number or, for a section, its index
    // among the sections. Its text ends where the next node's starts, its row
    // is found from its siblings (a section's among the roots), and its
    // section from the headers read before it (see parentRead) until the
    // first edit, from m_parents after.
    struct StoredNode
    {
        // Written whole, never a bit field at a time: a node is appended to
        // memory not read yet, which a partial write would first read.
        StoredNode(quint32 textStart, bool isSection, quint32 index)
            : textStart(textStart)
            , kindAndIndex(index << 1 | quint32(isSection))
        {
        }
        bool isSection() const { return kindAndIndex & 1; }
        quint32 index() const { return kindAndIndex >> 1; }  // entry number or section index

        quint32 textStart;
        quint32 kindAndIndex;
    };
    // A repeated header read: the entries from the node at start on join the
    // section at sectionPosition, until the next header.
    struct RepeatedHeader
    {
        int start;
        int sectionPosition;
    };
    int parentRead(int position) const;
    int sectionsBefore(int position) const;
    int sectionPositionAt(int index) const { return m_entriesBeforeSection[size_t(index)] + index; }
    // A section's entries run from firstChild on, one by one, until an entry
    // joins it out of that order (after a repeated header): from then on they
    // are listed in m_scatteredChildren.
    struct Section
    {
        int firstChild = 0;
        int childCount = 0;
        int scattered = -1;
    };
    int appendEntryNode(QByteArrayView name);
    int appendSectionNode(QByteArrayView name);
    int appendNode(QByteArrayView text, bool isSection, quint32 index);
    int appendUnplaced(int position);
    bool isSection(int position) const { return m_nodes[size_t(position)].isSection(); }
    qint64 textStart(int position) const { return m_nodes[size_t(position)].textStart; }
    Section &sectionAt(int position) { return m_sectionData[m_nodes[size_t(position)].index()]; }
    const Section &sectionAt(int position) const { return m_sectionData[m_nodes[size_t(position)].index()]; }
    void addChild(Section &section, int position);
    Place placeOf(int position) const;
    void startEditing();
    void linkInFileOrder(int position, int after);
    void unlinkFromFileOrder(int position);
    void indexSection(int position);
    std::vector<int> &siblingList(int parent);
    void renumberRows(const std::vector<int> &siblings, size_t from);
    static quint32 sectionHash(QByteArrayView name);
    size_t sectionSlot(QByteArrayView name, quint32 hash) const;
    size_t emptySlot(quint32 hash) const;
    int findSection(QByteArrayView name, quint32 hash) const;
    void waitForIndex(quint32 hash, int position);
    void indexWaitingSections();
    void rebuildSectionIndex();
    bool filterMayHold(quint32 hash) const;
    void addToFilter(quint32 hash);

    std::vector<char> m_nodeTexts;
    std::vector<StoredNode> m_nodes;
    std::vector<Section> m_sectionData;
    std::vector<std::vector<int>> m_scatteredChildren;
    std::vector<int> m_roots;

    // Sections by name: open addressing over slots that hold 32 bits of the
    // name's hash and the section's position (-1 for an empty slot), at most
    // half of them full. Names are compared only where the hash bits match.
    // What it buys, against QHash<QByteArray, int> on the benchmark's file of
    // 1,000,000 entries (100,000 sections): the whole read in 175 to 217 ms
    // against 380 ms, and 39 bytes an entry against 47.
    // Edits add a slot for each name a section takes; the slots of names no
    // placed section holds any more are dropped when the index is made anew.
    struct SectionSlot
    {
        quint32 hash = 0;
        int position = -1;
    };
    bool isCurrentName(const SectionSlot &slot) const;
    std::vector<SectionSlot> m_sectionIndex;
    size_t m_slotsTaken = 0;  // slots that are full or will be, for the waiting sections
    // The index is too large to stay in the processor's cache, and each look
    // into it would wait for memory. Two things spare most of those waits:
    // - a filter with a bit for each range of hash values, filterBitsPerSlot
    //   times as many bits as slots, set by every section: a clear bit tells
    //   that no section has the name;
    // - new sections wait in a short list, then go into the index together,
    //   their slots fetched from memory at once rather than one after another.
    static constexpr size_t smallestSectionIndex = 16;  // slots; a power of two, as slots are found by masking
    static constexpr size_t filterBitsPerSlot = 4;
    static constexpr size_t sectionsWaitingAtMost = 16;  // few enough to search one by one, enough to fetch together
    std::vector<quint64> m_sectionFilter;
    std::vector<SectionSlot> m_waitingSections;
    int m_entryCount = 0;
    // Entry n's position: found from the entries read before each section
    // until the first edit, and from then on held for each entry (4 bytes an
    // entry fewer while a file is only read).
    std::vector<int> m_entriesBeforeSection;
    std::vector<RepeatedHeader> m_repeatedHeaders;
    std::vector<int> m_entryNodes;
    std::vector<int> m_parents;
    int sectionsBeforeEntry(int entryNumber) const;

    // Once the tree has been edited: each node's row (-1 while taken out),
    // the file order as links between the placed nodes, and the new names of
    // renamed nodes.
    bool m_edited = false;
    std::vector<int> m_rows;
    std::vector<int> m_nextInFile;
    std::vector<int> m_previousInFile;
    int m_firstInFile = -1;
    int m_lastInFile = -1;
    int m_placedCount = 0;
    std::unordered_map<int, QByteArray> m_renamed;
    ValueColumn m_values[4];
};

// The sections of the placed nodes, each node given in turn in the file order
// (sections included): at a constant cost each, where parentAt searches
// while the table is as read.
class ColorTable::ParentWalk
{
public:
    explicit ParentWalk(const ColorTable &table) : m_table(table) {}
    // Here, to be compiled into the walk: a save takes a step a node.
    int next(int position)
    {
        if (m_table.m_edited)
            return m_table.m_parents[size_t(position)];
        if (m_table.isSection(position)) {
            m_lastSection = position;
            return -1;
        }
        const std::vector<RepeatedHeader> &repeated = m_table.m_repeatedHeaders;
        while (m_repeated < repeated.size() && repeated[m_repeated].start <= position)
            ++m_repeated;
        if (m_repeated > 0 && repeated[m_repeated - 1].start > m_lastSection)
            return repeated[m_repeated - 1].sectionPosition;
        return m_lastSection;
    }

private:
    const ColorTable &m_table;
    int m_lastSection = -1;
    size_t m_repeated = 0;  // repeated headers whose entries start at or before the node given last
};

// Fills a new table from a file's fields, in the file's order. Only the
// reader holds one, so nodes are never added to a table being edited.
class ColorTable::Builder
{
public:
    // The section with this name: a new one, or the one read before under a
    // repeated header, which its entries join.
    struct SectionRead
    {
        int position = -1;
        bool repeated = false;
    };
    SectionRead addSection(QByteArrayView name);
    // The next entry, under the section at sectionPosition or, for -1, before
    // any section; its values are item n of each list, n counting the entries from 0.
    void addEntry(int sectionPosition, QByteArrayView name);
    // Entries read one after another, all under the section at
    // sectionPosition: entry i, from 0 to count - 1, has the name name(i)
    // and the values values(i), each "0" to "255".
    template<typename Name, typename Values>
    void addEntries(int sectionPosition, size_t count, Name name, Values values);
    // Appends to a value list; the text of a number from 0 to 255 in one byte.
    void appendNumber(ValueList list, quint8 number) { m_table.column(list).numbers.push_back(number); }
    void appendValue(ValueList list, const QString &text) { m_table.appendValue(list, text); }
    void appendHeader(const QString &text) { m_table.header += text; }

private:
    friend class ColorReader;
    // Empties the table's nodes, lists and header, with room for about this
    // many entries; its path stays.
    Builder(ColorTable &table, int entries);

    ColorTable &m_table;
};

// Inline, as the reader adds every entry of a file through these.

inline int ColorTable::appendNode(QByteArrayView text, bool isSection, quint32 index)
{
    const int position = nodeCount();
    m_nodes.push_back(StoredNode(quint32(m_nodeTexts.size()), isSection, index));
    m_nodeTexts.insert(m_nodeTexts.end(), text.begin(), text.end());
    return position;
}

// Entry n is the nth entry added, read or new.
inline int ColorTable::appendEntryNode(QByteArrayView name)
{
    const int position = appendNode(name, false, quint32(m_entryCount++));
    if (m_edited) {
        m_entryNodes.push_back(position);
        m_parents.push_back(-1);
    }
    return position;
}

inline void ColorTable::Builder::addEntry(int sectionPosition, QByteArrayView name)
{
    Q_ASSERT(!m_table.m_edited);
    Q_ASSERT(sectionPosition < 0 || m_table.isSection(sectionPosition));
    const int position = m_table.appendEntryNode(name);
    if (sectionPosition < 0) {
        m_table.m_roots.push_back(position);
        return;
    }
    Section &section = m_table.sectionAt(sectionPosition);
    if (section.scattered < 0 && section.childCount > 0 && position == section.firstChild + section.childCount)
        ++section.childCount;  // as a section's entries mostly come: one after another
    else
        m_table.addChild(section, position);
}

template<typename Name, typename Values>
void ColorTable::Builder::addEntries(int sectionPosition, size_t count, Name name, Values values)
{
    for (size_t i = 0; i < count; ++i)
        addEntry(sectionPosition, name(i));
    // A list at a time, so that its end is not stored again for every value.
    for (size_t list = 0; list < std::size(m_table.m_values); ++list) {
        std::vector<quint8> &numbers = m_table.m_values[list].numbers;
        const size_t first = numbers.size();
        numbers.resize(first + count);
        quint8 *added = numbers.data() + first;
        for (size_t i = 0; i < count; ++i)
            added[i] = values(i)[list];
    }
}

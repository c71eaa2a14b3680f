#pragma once

#include "channels.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The in-memory colour document: sections and entries as nodes in the order
// they were added, the entries' values as four parallel lists of texts, the
// comment header, the file path and the entry that value edits go to.
//
// Entry n's values are item n of rouge, vert, bleu and alpha.
class ColorTable
{
public:
    // Code of the condition "a node with that key exists already".
    static constexpr int DuplicateKeyCode = 35602;

    enum class AddResult { Added, DuplicateKey, SectionNotFound };

    struct Node
    {
        int textOffset = 0;    // the text (see text()) lies in one buffer shared by all nodes
        int textLength = 0;
        int entryNumber = -1;  // -1 for a section
        int parent = -1;       // position of the owning section; -1 for a section or an entry before any section
        int row = 0;           // place among its siblings (the roots, or its section's entries)
        int childList = -1;    // sections: index of their list of entries
        bool isEntry() const { return entryNumber >= 0; }
    };

    ColorTable();

    static QString defaultHeader();

    // Removes all nodes and empties the four lists; header, path and current
    // entry number stay as they are.
    void clear();

    // Names are given as they stand in a colour file: one byte per character in
    // the file's code page (see CodePage). Nodes come only from files, so their
    // texts are kept that way, at half the size.

    // A section's key and text are its name. Fails with DuplicateKey when a node has that key.
    AddResult addSection(QByteArrayView name);
    // An empty section key adds an entry that stands before any section (a root).
    // A non-empty key that names no section fails with SectionNotFound.
    AddResult addEntry(QByteArrayView sectionKey, int entryNumber, QByteArrayView name);
    // The same under the section node at sectionPosition; -1 for none.
    AddResult addEntryAt(int sectionPosition, int entryNumber, QByteArrayView name);

    // Nodes, by position from 0 in the order of adding.
    int nodeCount() const { return int(m_nodes.size()); }
    const Node &node(int position) const { return m_nodes[size_t(position)]; }
    QString key(int position) const;
    // Section: its header, brackets included; entry: its name.
    QString text(int position) const;
    // The same in the code page; valid until the next node is added.
    QByteArrayView textBytes(int position) const;
    // Position of the node with this key, or -1; never walks the nodes.
    int findNode(QStringView key) const;
    // Position of the section with this name in the code page, or -1.
    int findSection(QByteArrayView name) const { return findSection(name, qHash(name)); }
    // Position of the node of entry n, or -1.
    int nodeOfEntry(int entryNumber) const;

    static bool isEntryKey(QStringView key);
    // The number in an entry key ("c 12" gives 12); -1 for a key that holds none.
    static int entryNumber(QStringView key);
    static QString entryKey(int entryNumber);

    // The tree: roots are the sections and the entries before any section, in
    // the order of adding; children are a section's entries in the order of adding.
    const std::vector<int> &roots() const { return m_roots; }
    const std::vector<int> &children(int sectionPosition) const;

    // Value lists.
    QStringList values(ValueList list) const;
    int valueCount(ValueList list) const { return int(codes(list).size()); }
    void appendValue(ValueList list, const QString &text);
    // Appends the text of a number from 0 to 255 ("0" to "255").
    void appendNumber(ValueList list, quint8 number) { codes(list).push_back(number); }
    // Item n, or an empty text when there is none.
    QString value(ValueList list, int n) const { return valueView(list, n).toString(); }
    // The same without a copy; valid until the list changes.
    QStringView valueView(ValueList list, int n) const
    {
        const Codes &items = codes(list);
        return n >= 0 && size_t(n) < items.size() ? QStringView(textOf(items[size_t(n)])) : QStringView();
    }
    // Replaces item n; returns false and changes nothing when there is no item n.
    bool setValue(ValueList list, int n, const QString &text);

    // Reserves room for about this many entries (a hint for large files).
    void reserve(int entries);

    QString header;
    QString path;
    int currentEntry = 0;

private:
    // The texts "0" to "255", shared by every table.
    static const QString &numberText(int number);

    // A value is held as a code: 0 to 255 stand for the texts "0" to "255",
    // which most values are; a code from 256 on is its own text in m_texts.
    using Codes = std::vector<int>;
    Codes &codes(ValueList list) { return m_codes[size_t(list)]; }
    const Codes &codes(ValueList list) const { return m_codes[size_t(list)]; }
    int newCode(const QString &text);
    const QString &textOf(int code) const { return code < 256 ? numberText(code) : m_texts.at(code - 256); }
    int appendNode(QByteArrayView text);
    int findSection(QByteArrayView key, size_t hash) const;

    QByteArray m_nodeTexts;
    std::vector<Node> m_nodes;
    std::vector<int> m_roots;

    // Sections by the hash of their key, so that the index holds no copy of the
    // texts; keys whose hash is taken already go to the second, rarely used index.
    QHash<size_t, int> m_sections;
    QMultiHash<size_t, int> m_sectionsSharingAHash;
    std::vector<std::vector<int>> m_children;   // by Node::childList
    std::vector<int> m_entryNodes;              // entry number -> node position, -1 if none
    Codes m_codes[4];
    QStringList m_texts;
};

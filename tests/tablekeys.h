#pragma once

// Keys for naming a table's nodes in tests, as the file format's model names
// them: a section by its header, an entry as "c", one space and its number
// ("c 12"). The table itself works by positions; keys only make expectations
// easy to write and read. Tables are built as the program builds them: read
// from a file's text, or edited.

#include "codepage.h"
#include "colorreader.h"
#include "colortable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

namespace TableKeys {

// Code of the condition "a node with that key exists already".
constexpr int duplicateKeyCode = 35602;

inline const QString entryPrefix = QStringLiteral("c ");

inline bool isEntryKey(QStringView key)
{
    return key.startsWith(entryPrefix);
}

// The number in an entry key ("c 12" gives 12); -1 for a key that holds none.
inline int entryNumber(QStringView key)
{
    if (!isEntryKey(key))
        return -1;
    bool ok = false;
    const int n = key.mid(entryPrefix.size()).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

inline QString entryKey(int entryNumber)
{
    return entryPrefix + QString::number(entryNumber);
}

inline QString key(const ColorTable &table, int position)
{
    const int n = table.entryNumberAt(position);
    return n >= 0 ? entryKey(n) : table.text(position);
}

// Position of the node with this key, or -1.
inline int findNode(const ColorTable &table, QStringView key)
{
    if (isEntryKey(key))
        return table.nodeOfEntry(entryNumber(key));
    // A key the code page cannot hold names no section: none could be read from a file.
    if (!CodePage::unencodableCharacters(key).isEmpty())
        return -1;
    return table.findSection(CodePage::encode(key));
}

// A table read from a colour file's text, as opening a file makes it.
inline ColorTable tableRead(QByteArrayView text)
{
    ColorTable table;
    readColorText(text, table);
    return table;
}

// A new section at the end of the tree, as the editor adds one.
inline int addSection(ColorTable &table, QByteArrayView name)
{
    const int position = table.newSection(name);
    table.placeNode(position, table.sectionPlace(int(table.roots().size())));
    return position;
}

// A new entry at the end of the section with this header, as the editor adds one.
inline int addEntry(ColorTable &table, QByteArrayView sectionKey, QByteArrayView name,
                    const std::array<QString, 4> &values)
{
    const int section = table.findSection(sectionKey);
    const int position = table.newEntry(name, values);
    table.placeNode(position, table.entryPlace(section, int(table.children(section).size())));
    return position;
}

// A value list whole, item n for entry n.
inline QStringList values(const ColorTable &table, ValueList list)
{
    QStringList texts;
    for (int n = 0; n < table.valueCount(list); ++n)
        texts.append(table.value(list, n));
    return texts;
}

inline bool isEntry(const ColorTable::Node &node)
{
    return node.entryNumber >= 0;
}

}  // namespace TableKeys

// Siblings as the positions they hold, in order.
inline bool operator==(const ColorTable::Siblings &siblings, const std::vector<int> &positions)
{
    if (siblings.size() != qsizetype(positions.size()))
        return false;
    for (qsizetype row = 0; row < siblings.size(); ++row)
        if (siblings[row] != positions[size_t(row)])
            return false;
    return true;
}

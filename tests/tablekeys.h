#pragma once

// Keys for naming a table's nodes in tests, as the file format's model names
// them: a section by its header, an entry as "c", one space and its number
// ("c 12"). The table itself works by positions; keys only make expectations
// easy to write and read.

#include "codepage.h"
#include "colortable.h"

#include <QString>
#include <QStringView>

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

// Adds entry n under the section with this header; an empty header adds it
// before any section. A header that names no section fails with SectionNotFound.
inline ColorTable::AddResult addEntry(ColorTable &table, QByteArrayView sectionKey, int n, QByteArrayView name)
{
    int parent = -1;
    if (!sectionKey.isEmpty()) {
        parent = table.findSection(sectionKey);
        if (parent < 0)
            return ColorTable::AddResult::SectionNotFound;
    }
    return table.addEntryAt(parent, n, name);
}

}  // namespace TableKeys

#pragma once

// Writing a table as a colour file: its bytes, whole or in pieces, stored at
// a path; and which values a save gives back as they are.

#include "colortable.h"
#include "diskfile.h"

#include <QByteArray>
#include <QString>

// Whether text, stored as item n of list, comes back from a save and a reading
// as the same text in the same place: it reads back whole as its field, and all
// its characters are in the code page. Red shares its field with the entry's name.
// The writer writes a value it cannot store as the part of it that reads back
// (line ends, NULs and quotes that would end a quoted field left out); the
// editor never lets such a value in, and reading never gives one.
bool isStorableValue(const ColorTable &table, ValueList list, int n, QStringView text);

// The file text of a table, encoded in the code page, where the characters
// it cannot hold are written as "?".
QByteArray colorFileBytes(const ColorTable &table);

// The same handed on in pieces of about a megabyte, for a pass over them that
// need not hold them whole.
void colorFilePieces(const ColorTable &table, const DiskFile::PieceSink &pieces);

// The characters of the table's texts that the code page cannot hold, each
// once (see CodePage). Only the header and values other than "0" to "255" can
// hold any: names are read from files, in the code page.
QString unencodableCharacters(const ColorTable &table);

enum class Unencodable { Refuse, Replace };

// Stores the table's file text as the whole content of the file at path (see
// DiskFile::store), building it as it is written: on failure the old file is
// intact. The table's own path plays no part. With Refuse, a table holding characters the code
// page cannot hold is not written and the result says which. With expected,
// a file changed since is not written and the result says changedOnDisk.
DiskFile::StoreResult writeColorFile(const ColorTable &table, const QString &path,
                                     Unencodable policy = Unencodable::Refuse,
                                     const DiskFile::Stamp *expected = nullptr);

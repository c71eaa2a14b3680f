#pragma once

#include "colortable.h"
#include "diskfile.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Whether text, stored as item n of list, comes back from a save and a reading
// as the same text in the same place: it reads back whole as its field, and all
// its characters are in the code page. Red shares its field with the entry's name.
// The writer writes a value it cannot store as the part of it that reads back
// (line ends, NULs and quotes that would end a quoted field left out); the
// editor never lets such a value in, and reading never gives one.
bool isStorableValue(const ColorTable &table, ValueList list, int n, QStringView text);

// The file text of a table, built once: encoded in the code page, where the
// characters it cannot hold are written as "?", and those characters (see CodePage).
struct ColorFileText
{
    QByteArray bytes;
    QString unencodable;
};
ColorFileText colorFileText(const ColorTable &table);

// Its bytes alone.
QByteArray colorFileBytes(const ColorTable &table);

// Its bytes handed on in pieces of about a megabyte, for a pass over them that
// need not hold them whole.
using FilePieces = std::function<void(QByteArrayView)>;
void colorFilePieces(const ColorTable &table, const FilePieces &pieces);

enum class Unencodable { Refuse, Replace };

struct WriteResult
{
    bool ok = false;
    QString error;          // the system's reason when !ok
    DiskFile::Stamp stamp;  // the file as written, when ok
};

// Stores a file text as the whole content of the file at path (see
// DiskFile::store): on failure the old file is intact. With Refuse, a text
// holding characters the code page cannot hold is not written and the result says which.
WriteResult writeColorFile(const QString &path, const ColorFileText &text, Unencodable policy = Unencodable::Refuse);
// The same with the table's text at the table's path.
WriteResult writeColorFile(const ColorTable &table, Unencodable policy = Unencodable::Refuse);

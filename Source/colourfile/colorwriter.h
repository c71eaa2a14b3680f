#pragma once

#include "colortable.h"
#include "diskfile.h"

#include <QByteArray>
#include <QString>

// Characters of the table's texts that the code page cannot hold; see CodePage.
QString unencodableCharacters(const ColorTable &table);

// The file text of the table, encoded; characters the code page cannot hold become "?".
QByteArray colorFileBytes(const ColorTable &table);

enum class Unencodable { Refuse, Replace };

struct WriteResult
{
    bool ok = false;
    QString error;  // the system's reason when !ok
    DiskFile::Stamp stamp;  // the file as written, when ok
};

// Stores the table's text as the whole content of the file at the table's
// path (see DiskFile::store): on failure the old file is intact. With Refuse, a table holding characters the
// code page cannot hold is not written and the result says which.
WriteResult writeColorFile(const ColorTable &table, Unencodable policy = Unencodable::Refuse);

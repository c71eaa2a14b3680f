/*
 * Works out what a save must ask about before storing. checkNewFile looks only at the path: its
 * stamp, its write bits and what the way of saving loses. checkSave adds the table's header lines
 * and characters, and whether the file changed since known.
 */
#include "savecheck.h"

#include "colorwriter.h"
#include "readback.h"

#include <QFileInfo>

SaveCheck checkNewFile(const QString &path)
{
    SaveCheck check;
    check.onDisk = DiskFile::stampOf(path);
    const QFileInfo file(path);
    // A missing file is never read-only; an existing one is read-only only when its owner, group
    // and other write bits are all clear.
    check.readOnly = file.exists() && !(file.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    check.losses = DiskFile::saveLosses(path);
    return check;
}

SaveCheck checkSave(const ColorTable &table, const QString &path, const DiskFile::Stamp *known)
{
    SaveCheck check = checkNewFile(path);
    // A file deleted since needs no question.
    check.changedOnDisk = check.onDisk.exists && known && check.onDisk != *known;
    check.headerLines = headerLinesNotReadBack(table.header);
    check.unencodable = unencodableCharacters(table);
    return check;
}

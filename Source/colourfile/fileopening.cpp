#include "fileopening.h"

#include "filecheck.h"

void OpenedFile::readAsUtf8()
{
    if (!utf8)
        return;
    duplicates = readColorText(utf8->bytes, table, changes);
    counts = FileKind::countEntries(table);
}

OpenedFile openColorFile(const QString &path)
{
    OpenedFile file;
    static_cast<ReadResult &>(file) = readColorFile(path);
    if (!file.ok)
        return file;
    file.counts = FileKind::countEntries(file.table);
    if (!file.beyondAscii)
        return file;
    // Held whole only now: most files are ASCII, and a large one would be held twice.
    const FileBytes bytes = readFileBytes(path);
    if (bytes.ok && bytes.stamp == file.stamp)
        file.utf8 = FileKind::utf8Text(bytes.bytes);
    return file;
}

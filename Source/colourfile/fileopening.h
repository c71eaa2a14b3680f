#pragma once

// Opening a colour file for the editor: the reading, what kind of file it is,
// and what reading it as UTF-8 would give, so that the windows read no bytes
// themselves. The journal an interrupted save left is looked at before, with
// DiskFile::LeftJournal.

#include "filekind.h"
#include "readback.h"

#include <optional>

struct OpenedFile : ReadResult
{
    // Its entries, and those with four values from 0 to 255 (see FileKind).
    FileKind::EntryCounts counts;
    // Its text as a UTF-8 reading gives it, in the code page; none for a file
    // that holds nothing beyond ASCII or is no UTF-8.
    std::optional<FileKind::CodePageText> utf8;

    bool looksLikeColourFile() const { return FileKind::looksLikeColourFile(counts, changes.linesLosingText); }
    // Reads the table again from its UTF-8 text; the file's stamp and path stay.
    void readAsUtf8();
};

// Reads the file at path (see readColorFile). Only a file read whole that
// holds bytes beyond ASCII is read again, as long as it is still the file
// read, to be decoded as UTF-8.
OpenedFile openColorFile(const QString &path);

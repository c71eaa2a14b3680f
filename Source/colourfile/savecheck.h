#pragma once

// What a save of a table to a file needs the user's word on, all worked out
// at once before anything is asked, so that a save asks, then stores once.

#include "colortable.h"
#include "diskfile.h"

#include <QString>
#include <QStringList>

struct SaveCheck
{
    // The file at path as it was looked at: the save writes over this one only.
    DiskFile::Stamp onDisk;
    // Its permission bits let no one write it, as editors call read-only:
    // root, whom the bits do not stop, is asked too.
    bool readOnly = false;
    // Another program changed it since the document last read or wrote it.
    bool changedOnDisk = false;
    // What the way of saving cannot keep of it, in French (see DiskFile::saveLosses).
    QString losses;
    // Header lines a save and a reading would not give back (see headerLinesNotReadBack).
    QStringList headerLines;
    // The characters the code page cannot hold, each once.
    QString unencodable;
};

// What a save of the table to path needs asked. known: the file's stamp
// when the document last read or wrote it; null when that was another file.
SaveCheck checkSave(const ColorTable &table, const QString &path, const DiskFile::Stamp *known);

// The same for a file made anew, with the default header and nothing else.
SaveCheck checkNewFile(const QString &path);

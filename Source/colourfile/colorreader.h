#pragma once

#include "colortable.h"
#include "diskfile.h"

#include <QByteArrayView>
#include <QString>

struct ReadResult
{
    bool ok = false;
    QString error;       // the system's reason when !ok
    QString duplicates;  // repeated section headers, each followed by CR LF
    DiskFile::Stamp stamp;  // the file as read
};

// Reads the colour file at path into table: its nodes, value lists and header
// are replaced and its path set. On failure the table is left untouched.
// Only regular files are read, and none too large for the table.
ReadResult readColorFile(const QString &path, ColorTable &table);

// Fills table's nodes, value lists and header from the bytes of a colour file;
// returns the duplicates text. Existing nodes and values are cleared first.
QString readColorText(QByteArrayView bytes, ColorTable &table);

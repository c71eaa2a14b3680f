#pragma once

// What opening a colour file would tell, each problem at its place in the
// file, for a check without a window: text a save would lose, values that are
// no number from 0 to 255, a file of another kind or in UTF-8, repeated
// sections and names, header lines a save would not give back, a waiting
// journal, and a file a save would only lay out anew. Nothing is written.

#include "colorreader.h"
#include "diskfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct FileProblem
{
    enum class Kind { Error, Warning };
    Kind kind = Kind::Error;
    TextPlace place;  // line 0: the whole file
    QString text;     // in French
};

struct FileCheck
{
    bool readable = false;
    QString error;                // the system's reason when !readable
    QList<FileProblem> problems;  // whole-file ones first, then in the file's order
    ColorTable table;             // as read, the file's text as it stands
    DiskFile::Stamp stamp;        // the file as read
    bool rewritten = false;       // a save would not write the file's bytes
    // A save would lose or move something: text it drops, entries of a
    // repeated section, a file of another kind, an interrupted save's journal.
    bool saveLoses = false;

    bool hasErrors() const;
    bool hasWarnings() const;
};

// Reads the whole file, as it stands, and tells what is wrong with it.
FileCheck checkColorFile(const QString &path);

// The whole content of a regular file, read again when another program changed
// it meanwhile; error holds the system's reason in French when it cannot be read.
struct FileBytes
{
    bool ok = false;
    QString error;
    QByteArray bytes;
    DiskFile::Stamp stamp;
};
FileBytes readFileBytes(const QString &path);

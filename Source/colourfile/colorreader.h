#pragma once

#include "colortable.h"
#include "diskfile.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// What saving a table just read would change in its file. A line loses text
// when reading ignores some of it (a field of no kind, a value beyond the fourth,
// text after a closing quote, a field holding a NUL byte, which is no text and
// reads as an empty field). Other
// differences are this program's layout: CR LF line ends, blanks, empty lines,
// missing values written as empty ones, comments gathered at the top.
struct SaveChanges
{
    struct Line
    {
        qint64 number = 0;  // from 1
        QString text;       // its start, for showing; controls shown as U+FFFD
    };
    static constexpr int shownLines = 5;

    qint64 linesLosingText = 0;
    QList<Line> firstLinesLosingText;  // up to shownLines
    bool rewritten = false;            // a save would not write the file's bytes
};

struct ReadResult
{
    bool ok = false;
    QString error;       // the system's reason when !ok
    QString duplicates;  // repeated section headers, each followed by CR LF
    SaveChanges changes;
    DiskFile::Stamp stamp;  // the file as read
    ColorTable table;       // what was read, its path set; an empty table when !ok
};

// Reads the colour file at path into a table of its own, which the caller puts
// in place of its document only when the whole file could be read. Only
// regular files are read, and none too large for the table. A file changed
// while it was read is read again, a few times, and otherwise refused.
ReadResult readColorFile(const QString &path);

// Fills table's nodes, value lists and header from the bytes of a colour file;
// returns the duplicates text. Existing nodes and values are cleared first.
// What a save would change is told when changes is given.
QString readColorText(QByteArrayView bytes, ColorTable &table, SaveChanges *changes = nullptr);

// The lines of a header that a save and a reading would not give back as they
// are: lines that are no comment line, such as empty ones or ones without a "#"
// in front. Lines end at CR LF, CR or LF, as in a file.
QStringList headerLinesNotReadBack(const QString &header);
// The header with "#" put in front of those lines (and NULs, which reading
// leaves out, left out of them), its lines ending in CR LF.
QString headerReadingBack(const QString &header);

#pragma once

// What a save would give back of what was read: whether saving a table just
// read would change its file, and which header lines a save and a reading
// would not give back as they are. It stands above the reader and the writer,
// comparing what one reads with what the other writes.

#include "colorreader.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// What saving a table just read would change in its file: the lines losing
// text, whose ignored text a save drops, and whether the save's bytes differ
// from the file's at all. Other differences are this program's layout: CR LF
// line ends, blanks, empty lines, missing values written as empty ones,
// comments gathered at the top.
struct SaveChanges : LostText
{
    bool rewritten = false;  // a save would not write the file's bytes
};

struct ReadResult : TableReading
{
    SaveChanges changes;
    // The file holds a byte beyond ASCII (a byte-order mark's among them):
    // only then can it be UTF-8 text that reads wrong.
    bool beyondAscii = false;
};

// Reads the colour file at path as readColorTable does, tells what a save
// would change, and notes bytes beyond ASCII as it reads them.
ReadResult readColorFile(const QString &path);

// Reads the bytes as readColorText does, and tells in changes what a save would change.
QStringList readColorText(QByteArrayView bytes, ColorTable &table, SaveChanges &changes);

// The lines of a header that a save and a reading would not give back as they
// are: lines that are no comment line, such as empty ones or ones without a "#"
// in front. Lines end at CR LF, CR or LF, as in a file.
QStringList headerLinesNotReadBack(const QString &header);
// The header with "#" put in front of those lines (and NULs, which reading
// leaves out, left out of them), its lines ending in CR LF.
QString headerReadingBack(const QString &header);

enum class NodeKind { Entry, Section };

// Why a name typed for a new or renamed node would not come back from a save
// and a reading as the same name in the same place, in French; empty when it
// would. A section's name is given without its brackets; an entry's shares its
// field with its red value, which must come back too. Whether another section
// has the name already is the caller's to ask.
QString nameProblem(NodeKind kind, const QString &name, const QString &red = QStringLiteral("0"));
// The name a section typed as name holds in the table: with its brackets.
QString sectionNameOf(const QString &typed);
// The other way: a section's name as the user types it, without its brackets.
QString typedSectionName(const QString &header);

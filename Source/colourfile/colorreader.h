#pragma once

// Reading a colour file into a table: the fields' kinds, the nodes and value
// lists they make, the repeated section headers, and the lines whose text
// reading ignores. What a save would then change is told by readback.h.

#include "colortable.h"
#include "diskfile.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The lines whose text reading ignores: a field of no kind, a value beyond the
// fourth, text after a closing quote, a field holding a NUL byte (which is no
// text and reads as an empty field).
struct LostText
{
    struct Line
    {
        qint64 number = 0;  // from 1
        QString text;       // its start, for showing; controls shown as U+FFFD
    };
    static constexpr int shownLines = 5;

    qint64 linesLosingText = 0;
    QList<Line> firstLinesLosingText;  // up to shownLines
};

// Where what was read stands in the file, for a report that points at it:
// lines and columns from 1, a column counting bytes (one a character in the
// code page).
struct TextPlace
{
    qint64 line = 0;
    qint64 column = 0;
};

struct ReadPlaces
{
    // Entry n's field, its name first.
    std::vector<TextPlace> entries;
    // Entry n's red, green, blue and alpha; the end of its line for one it lacks.
    std::vector<std::array<TextPlace, 4>> values;
    // Each section's first header, in the order read.
    std::vector<TextPlace> sectionHeaders;
    // Each repeated header, as the duplicates read.
    std::vector<TextPlace> repeatedHeaders;
    // Each line of the header.
    std::vector<TextPlace> comments;
    // Every line losing text, where it starts losing it.
    std::vector<TextPlace> lostText;
};

struct TableReading
{
    bool ok = false;
    QString error;           // the system's reason when !ok
    QStringList duplicates;  // repeated section headers, in the order read
    DiskFile::Stamp stamp;   // the file as read
    ColorTable table;        // what was read, its path set; an empty table when !ok
    bool changedWhileRead = false;  // the file changed while it was read: it may be half old, half new
    bool writtenLately = false;     // and when not, it may still have, unseen (see DiskFile::InputFile)
    // Every line stands as a save lays it out, so that a save of the table
    // writes the bytes read unless a line loses text (see LostText). When
    // false, it still may.
    bool laidOutAsWritten = false;
};

// Each piece of a file's bytes, as read; together they are the whole file.
using PieceSeen = std::function<void(QByteArrayView)>;

// Reads the colour file at path into a table of its own, which the caller puts
// in place of its document only when the whole file could be read. Only
// regular files are read, and none too large for the table. The lines losing
// text are told when lost is given; each piece read is shown to seen.
TableReading readColorTable(const QString &path, LostText *lost = nullptr, const PieceSeen &seen = {});

// Why a file open for reading cannot be read at all, in French: it could not
// be opened, or it is too large for a table. Empty when it can.
QString whyNotReadable(const DiskFile::InputFile &file);

// A file another program rewrites while it is read may be read half old and
// half new: it is read again, up to this many times in all, and then refused
// for this reason, in French.
constexpr int readingsOfAChangingFile = 4;
QString stillChangingReason();

// Fills table's nodes, value lists and header from the bytes of a colour file;
// returns the repeated section headers. Existing nodes and values are cleared
// first. The second form also tells the lines losing text.
QStringList readColorText(QByteArrayView bytes, ColorTable &table);
QStringList readColorText(QByteArrayView bytes, ColorTable &table, LostText &lost);
// The same, also telling whether every line stands as a save lays it out (see
// TableReading).
QStringList readColorText(QByteArrayView bytes, ColorTable &table, LostText &lost, bool &laidOutAsWritten);
// The same, also telling where each thing read stands.
QStringList readColorText(QByteArrayView bytes, ColorTable &table, LostText &lost, ReadPlaces &places);
// The same as the second form, field by field through FieldReader without the
// fast reading's shortcuts: what the fast reading must give, for the tests.
QStringList readColorTextPlainly(QByteArrayView bytes, ColorTable &table, LostText &lost);

// The header text a line read alone gives when it is one comment field and
// nothing else; none for any other line.
std::optional<QString> commentLineText(QByteArrayView line);

#pragma once

// Most lines of a colour file are entry lines exactly as a save writes them:
// "Nom=r, g, b, a" and CR LF, each value "0" to "255". Their fields are those
// the field rules give, so they can be found in a piece of a file ahead of its
// reading, apart from what comes before them, and taken whole.

#include <QByteArrayView>

#include <array>
#include <vector>

struct WrittenEntryLine
{
    quint32 start;     // from the piece's start
    quint32 nameSize;  // the name runs from start to the "="
    quint32 end;       // after the line's LF
    std::array<quint8, 4> values;  // red, green, blue and alpha
};

// What a piece holds, found before it is read.
struct PieceFindings
{
    // The entry lines as written, in order, of those that start at a line's
    // start and whose name's first byte is no blank, "#", "[" nor quote.
    std::vector<WrittenEntryLine> writtenEntries;
    bool holdsNul = false;
};

// The piece starts at a line's start; findings are replaced.
void findInPiece(QByteArrayView piece, PieceFindings &findings);

#pragma once

// A file read in pieces that each end with a complete line, as no field of a
// colour file runs past a line end: a large file never stands in memory whole
// beside the table made from it.

#include "diskfile.h"
#include "writtenlines.h"

#include <QByteArrayView>

#include <functional>

using PieceTaker = std::function<void(QByteArrayView piece, const PieceFindings &)>;

// Gives each piece of the file to take, in order, with what was found in it,
// its last piece at the file's end; each piece read from the file, as it was
// read, to seen. A file larger than one piece is read on a thread of its own,
// a piece ahead of take, so that the system's copy of the bytes, the search
// of the piece and seen cost take no time; seen then runs on that thread.
// False when the file could not be read (see file.error()); take may have
// had some pieces.
bool readLinePieces(DiskFile::InputFile &file, const PieceTaker &take, const std::function<void(QByteArrayView)> &seen);

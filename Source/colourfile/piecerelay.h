#pragma once

// Content made in pieces on a second processor: a helper thread makes the
// next piece while the calling thread hands on the one made before (a save
// writes it), so that making and writing take the time of the longer, not of
// both. Every piece is handed on in the calling thread, in order; the helper
// only makes them.

#include "savebasics.h"

#include <QByteArray>

#include <functional>

namespace PieceRelay {

// Where the maker puts a piece: the first size bytes of buffer. It may
// change buffer for another one of the same size, to fill next.
using HandOver = std::function<void(QByteArray &buffer, qsizetype size)>;
using Maker = std::function<void(const HandOver &)>;

// A hand-over that gives each piece straight to pieces, in the maker's thread.
HandOver handedTo(const DiskFile::PieceSink &pieces);

// Calls make in a helper thread and hands each piece it makes on to pieces,
// in this thread, while the helper makes the next; returns when both are
// done. A system that gives no thread gets the pieces made here, in turn.
// An exception thrown by make is thrown here.
void relay(const Maker &make, const DiskFile::PieceSink &pieces);

}  // namespace PieceRelay

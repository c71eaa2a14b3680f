#include "linepieces.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr qsizetype pieceSize = 1 << 19;

// Where the complete lines in bytes end: after the last LF, or after the last
// CR that is not the final byte (it may be the first half of a CR LF). Only
// the bytes from "from" on are new; none before from - 1 can end a line.
qsizetype completeLinesEnd(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = bytes.size() - 1; i >= qMax<qsizetype>(from - 1, 0); --i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < bytes.size()))
            return i + 1;
    }
    return 0;
}

// One piece after the other. A line longer than a piece grows the buffer in
// place: neither searched again nor moved until its end has been read.
class PieceMaker
{
public:
    enum class Made { Piece, Last, Failed };

    PieceMaker(DiskFile::InputFile &file, const std::function<void(QByteArrayView)> &seen)
        : m_file(file)
        , m_seen(seen)
    {
    }

    // Fills buffer with the line the piece before left unfinished, then the
    // file's next bytes; the piece is its first `lines` bytes.
    Made make(QByteArray &buffer, qsizetype &lines)
    {
        qsizetype kept = m_unfinished.size();
        buffer.resize(kept);
        std::copy(m_unfinished.begin(), m_unfinished.end(), buffer.begin());
        for (;;) {
            buffer.resize(kept + pieceSize);
            const qint64 got = m_file.read(buffer.data() + kept, pieceSize);
            if (got < 0)
                return Made::Failed;
            const QByteArrayView filled = QByteArrayView(buffer).first(kept + got);
            if (m_seen)
                m_seen(filled.sliced(kept));
            if (got == 0) {
                lines = filled.size();
                return Made::Last;
            }
            lines = completeLinesEnd(filled, kept);
            if (lines > 0) {
                m_unfinished = filled.sliced(lines).toByteArray();
                return Made::Piece;
            }
            kept = filled.size();
        }
    }

private:
    DiskFile::InputFile &m_file;
    const std::function<void(QByteArrayView)> &m_seen;
    QByteArray m_unfinished;
};

bool readInTurn(PieceMaker &maker, const PieceTaker &take)
{
    QByteArray buffer;
    PieceFindings findings;
    for (;;) {
        qsizetype lines = 0;
        const PieceMaker::Made made = maker.make(buffer, lines);
        if (made == PieceMaker::Made::Failed)
            return false;
        const QByteArrayView piece = QByteArrayView(buffer).first(lines);
        findInPiece(piece, findings);
        take(piece, findings);
        if (made == PieceMaker::Made::Last)
            return true;
    }
}

// Two buffers in turn: a thread fills one while take has the other.
class PiecesAhead
{
public:
    // On this thread; false when the file could not be read.
    bool takeAll(const PieceTaker &take)
    {
        PieceMaker::Made made = PieceMaker::Made::Piece;
        for (size_t n = 0; made == PieceMaker::Made::Piece; ++n) {
            Piece &piece = m_pieces[n % m_pieces.size()];
            waitUntil([this] { return m_ready > 0; });
            made = piece.made;
            if (made != PieceMaker::Made::Failed)
                take(QByteArrayView(piece.buffer).first(piece.lines), piece.findings);
            changeReady(-1);
        }
        return made == PieceMaker::Made::Last;
    }

    // On the reading thread.
    void fillAll(PieceMaker &maker)
    {
        for (size_t n = 0;; ++n) {
            Piece &piece = m_pieces[n % m_pieces.size()];
            waitUntil([this] { return m_ready < int(m_pieces.size()); });
            piece.made = maker.make(piece.buffer, piece.lines);
            if (piece.made != PieceMaker::Made::Failed)
                findInPiece(QByteArrayView(piece.buffer).first(piece.lines), piece.findings);
            changeReady(+1);
            if (piece.made != PieceMaker::Made::Piece)
                return;
        }
    }

private:
    struct Piece
    {
        QByteArray buffer;
        qsizetype lines = 0;
        PieceFindings findings;
        PieceMaker::Made made = PieceMaker::Made::Piece;
    };

    template<typename Holds>
    void waitUntil(Holds holds)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, holds);
    }

    void changeReady(int by)
    {
        {
            std::lock_guard lock(m_mutex);
            m_ready += by;
        }
        m_changed.notify_one();
    }

    std::array<Piece, 2> m_pieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ready = 0;  // pieces filled and not yet taken
};

bool readAhead(PieceMaker &maker, const PieceTaker &take)
{
    PiecesAhead pieces;
    std::thread reading;
    try {
        reading = std::thread([&] { pieces.fillAll(maker); });
    } catch (const std::system_error &) {
        return readInTurn(maker, take);  // no thread to be had, the system's limit reached
    }
    const bool read = pieces.takeAll(take);
    reading.join();
    return read;
}

}  // namespace

bool readLinePieces(DiskFile::InputFile &file, const PieceTaker &take, const std::function<void(QByteArrayView)> &seen)
{
    PieceMaker maker(file, seen);
    return file.stamp().size > pieceSize ? readAhead(maker, take) : readInTurn(maker, take);
}

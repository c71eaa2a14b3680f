#include "piecerelay.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace PieceRelay {

namespace {

// The pieces between the two threads. Two buffers go round: the one being
// handed on and the one being filled, so that the helper stays at most one
// piece ahead.
class Pieces
{
public:
    // In the helper: passes a full buffer on and takes an empty one.
    void pass(QByteArray &buffer, qsizetype size)
    {
        std::unique_lock lock(m_mutex);
        if (m_abandoned)
            return;  // nothing is handed on any more: the buffer is filled again
        const qsizetype capacity = buffer.size();
        m_made.push_back(Piece{std::move(buffer), size});
        m_changed.notify_all();
        if (m_buffers < buffersAtMost) {
            ++m_buffers;
            lock.unlock();
            buffer = QByteArray(capacity, Qt::Uninitialized);
            return;
        }
        m_changed.wait(lock, [this] { return !m_empty.empty() || m_abandoned; });
        if (m_abandoned) {
            buffer = QByteArray(capacity, Qt::Uninitialized);
            return;
        }
        buffer = std::move(m_empty.back());
        m_empty.pop_back();
    }

    void finish()
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    // In the calling thread: hands on every piece made, until the helper
    // is done. Left early (a sink that throws), it lets the helper finish
    // without anyone taking its pieces.
    void handOn(const DiskFile::PieceSink &pieces)
    {
        struct Abandon
        {
            Pieces &relay;
            ~Abandon() { relay.abandon(); }
        } abandonAtExit{*this};
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_made.empty() || m_finished; });
            if (m_made.empty())
                return;
            Piece piece = std::move(m_made.front());
            m_made.pop_front();
            lock.unlock();
            pieces(QByteArrayView(piece.bytes).first(piece.size));
            lock.lock();
            m_empty.push_back(std::move(piece.bytes));
            m_changed.notify_all();
        }
    }

private:
    void abandon()
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_changed.notify_all();
    }

    struct Piece
    {
        QByteArray bytes;
        qsizetype size;
    };
    // The one the helper fills and one handed on or waiting to be.
    static constexpr int buffersAtMost = 2;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_made;
    std::vector<QByteArray> m_empty;
    int m_buffers = 1;  // the helper's first
    bool m_finished = false;
    bool m_abandoned = false;
};

}  // namespace

HandOver handedTo(const DiskFile::PieceSink &pieces)
{
    return [&pieces](QByteArray &buffer, qsizetype size) { pieces(QByteArrayView(buffer).first(size)); };
}

void relay(const Maker &make, const DiskFile::PieceSink &pieces)
{
    Pieces between;
    std::exception_ptr failure;
    std::jthread helper;
    try {
        helper = std::jthread([&] {
            try {
                make([&between](QByteArray &buffer, qsizetype size) { between.pass(buffer, size); });
            } catch (...) {
                failure = std::current_exception();
            }
            between.finish();
        });
    } catch (const std::system_error &) {
        make(handedTo(pieces));
        return;
    }
    between.handOn(pieces);
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace PieceRelay

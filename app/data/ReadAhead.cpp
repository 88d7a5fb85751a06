#include "ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// The first block is a page of rows, or all when there are fewer; the rest
// are big enough that handing one over is a small part of reading it.
constexpr int kFirstBlockRows = 200;
constexpr int kBlockRows = 512;
// A block with rows (the first aside) goes to the window after this long
// however few they are: a search's rows may be far apart.
constexpr std::chrono::milliseconds kMostBlockTime{10};
// A read that took a row this recently is streaming: the window waits for its
// block, at most a little, rather than going back to its events.
constexpr std::chrono::milliseconds kStreaming{2};
constexpr std::chrono::milliseconds kMostWaitWhileStreaming{8};
// A row read faster than this streams: the clock is then read once per a few
// rows, at most this many.
constexpr std::chrono::microseconds kStreamingRow{20};
constexpr int kMostRowsPerClock = 16;
// Rows read and not yet taken, at most: enough that the read goes on while
// the window paints its first page, when it takes none.
constexpr int kMostRowsWaiting = 64 * kBlockRows;
// Blocks the window is done with, kept for the read to fill again.
constexpr size_t kSpareBlocks = 4;

} // namespace

ReadAhead::ReadAhead(std::unique_ptr<KeptRead> read, RowBlock::Shape shape, TakeRow take,
                     NextStatement nextStatement)
    : m_read(std::move(read)), m_shape(shape), m_take(std::move(take)),
      m_nextStatement(std::move(nextStatement)), m_thread([this] { this->read(); }) {}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    // A statement may be long in finding its next row: it is ended where it
    // is. A read waiting for the window is only woken, so that no cancel
    // reaches a statement that is over.
    if (m_inNext)
        m_read->db.CNJET.Cancel();
    m_thread.join();
    // The rows, then the connection, here where they were opened.
    m_read.reset();
}

void ReadAhead::read() {
    int blockRows = kFirstBlockRows;
    try {
        std::unique_ptr<RowBlock> block;
        for (bool first = true;; first = false) {
            if (block)
                block->Reuse(blockRows);
            else
                block = std::make_unique<RowBlock>(m_shape, blockRows);
            auto now = std::chrono::steady_clock::now();
            const auto due = now + kMostBlockTime;
            bool more = true;
            // The clock is read after each row while rows come slowly, and
            // after a few once they stream: a big read's rows take a
            // microsecond or less each, and a reading of the clock a good
            // part of that.
            int stride = 1;
            int untilClock = 1;
            while (block->Rows() < blockRows && (first || block->Rows() == 0 || now < due) &&
                   !m_stop.load(std::memory_order_relaxed) && (more = next())) {
                m_take(*m_read->rows, *block);
                block->EndRow();
                m_lastRow.store(now.time_since_epoch().count(), std::memory_order_relaxed);
                if (--untilClock > 0)
                    continue;
                const auto before = std::exchange(now, std::chrono::steady_clock::now());
                stride = now - before < stride * kStreamingRow
                             ? std::min(2 * stride, kMostRowsPerClock)
                             : 1;
                untilClock = stride;
            }
            blockRows = kBlockRows;
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_stop || m_rowsWaiting < kMostRowsWaiting; });
            if (m_stop)
                return;
            if (block->Rows() > 0) {
                m_rowsWaiting += block->Rows();
                m_blocks.push_back(std::move(block));
                // The next rows go into a block the window is done with, if any.
                if (!m_spare.empty()) {
                    block = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            m_ended = !more;
            lock.unlock();
            m_changed.notify_all();
            if (!more)
                return;
        }
    } catch (...) {
        {
            const std::lock_guard lock(m_lock);
            m_error = std::current_exception();
            m_ended = true;
        }
        m_changed.notify_all();
    }
}

bool ReadAhead::next() {
    // Twice a row: a plain store, not a fence.
    m_inNext.store(true, std::memory_order_release);
    struct Out {
        std::atomic<bool>& inNext;
        ~Out() { inNext.store(false, std::memory_order_release); }
    } out{m_inNext};
    if (std::exchange(m_read->standsOnRow, false)) {
        ++m_statementRows;
        return true;
    }
    for (;;) {
        if (m_read->rows->Next()) {
            ++m_statementRows;
            return true;
        }
        if (!m_nextStatement || m_stop.load(std::memory_order_relaxed))
            return false;
        // The statement before is closed first: the next goes out on the
        // same connection, and a stop meanwhile ends its open too.
        m_read->rows.reset();
        if (!m_nextStatement(*m_read, std::exchange(m_statementRows, 0)))
            return false;
    }
}

ReadAhead::Next ReadAhead::take(bool wait) {
    if (m_block && ++m_row < m_block->Rows())
        return Next::Row;
    std::unique_lock lock(m_lock);
    const auto ready = [this] { return !m_blocks.empty() || m_ended; };
    if (wait)
        m_changed.wait(lock, ready);
    else if (std::chrono::steady_clock::now().time_since_epoch().count() -
                 m_lastRow.load(std::memory_order_relaxed) <
             std::chrono::steady_clock::duration(kStreaming).count())
        // Rows are coming: the block being read is a moment away, and going
        // back to the window's events for it would cost more than the wait.
        m_changed.wait_for(lock, kMostWaitWhileStreaming, ready);
    if (m_blocks.empty()) {
        // Stands after the last row taken until the next block comes.
        if (m_block)
            m_row = m_block->Rows() - 1;
        if (!m_ended)
            return Next::Later;
        m_block.reset();
        if (m_error)
            std::rethrow_exception(m_error);
        return Next::End;
    }
    if (m_block && m_spare.size() < kSpareBlocks)
        m_spare.push_back(std::move(m_block));
    m_block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_rowsWaiting -= m_block->Rows();
    lock.unlock();
    m_changed.notify_all();
    m_row = 0;
    return Next::Row;
}

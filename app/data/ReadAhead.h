#pragma once

#include "KeptRead.h"
#include "RowBlock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Reads a kept read's rows on a thread of its own, a block at a time, ahead
// of the window that shows them, so the window's time goes into showing
// them. A bounded number of blocks wait to be taken: a read of a million
// rows holds little more than what the list holds. The thread ends, and the read
// closes, when the ReadAhead goes, at whatever row it stands.
//
// Only the queue of blocks (and two flags) is shared between the threads; the read is
// the thread's from the start to its end, and the rows taken the window's.
class ReadAhead {
public:
    // Adds the reader's row to the block; runs on the read's thread.
    using TakeRow = std::function<void(ado::RowReader&, RowBlock&)>;
    // Once a statement's rows end: puts the read's next statement, of the
    // same columns, in read.rows and says so, or says there is none. Told
    // how many rows the one before gave; runs on the read's thread.
    using NextStatement = std::function<bool(KeptRead& read, int64_t rowsBefore)>;

    // The read is open, its statement made (which is where the errors of an
    // open reach the caller, as ever). A read may go on with statements of
    // nextStatement's, whose errors come as those of a row.
    ReadAhead(std::unique_ptr<KeptRead> read, RowBlock::Shape shape, TakeRow take,
              NextStatement nextStatement = {});
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    enum class Next { Row, Later, End };
    // Stands on the next row, waiting for its block; false after the last.
    // An error of the read is raised here, once the rows before it are taken.
    bool NextRow() { return take(true) == Next::Row; }
    // The same without waiting once the first block is in (a page to show
    // at once): Later while the next row is still being read.
    Next TryNextRow() { return take(!m_block); }
    // The row stood on: its block and its place there. The block stays
    // until the window moves past its last row; it is then filled again.
    const RowBlock& Block() const { return *m_block; }
    int Row() const { return m_row; }

private:
    void read();
    bool next();
    Next take(bool wait);

    std::unique_ptr<KeptRead> m_read;
    const RowBlock::Shape m_shape;
    const TakeRow m_take;
    const NextStatement m_nextStatement;

    // Shared with the read's thread, under the lock.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<RowBlock>> m_blocks;
    std::vector<std::unique_ptr<RowBlock>> m_spare; // taken, to be filled again
    int m_rowsWaiting = 0;
    bool m_ended = false;
    std::atomic<bool> m_stop{false}; // also read outside the lock, between rows
    std::exception_ptr m_error;
    int64_t m_statementRows = 0;       // the read's own: rows of its statement so far
    std::atomic<bool> m_inNext{false}; // the read is in the engine
    std::atomic<std::chrono::steady_clock::rep> m_lastRow{0}; // when it took its last row

    // The window's, on a cache line of its own: the read writes its fields
    // above at every row, the window this one at every row, and a line both
    // wrote would go from one processor to the other at each.
    alignas(64) std::unique_ptr<RowBlock> m_block;
    int m_row = -1;

    std::thread m_thread; // last: started once the rest is made
};

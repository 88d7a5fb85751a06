#pragma once

#include "platform/core/LargePages.h"

#include <cstddef>
#include <future>
#include <memory>
#include <vector>

// Memory for the rows of a big load: rows and their texts packed one after
// another in large blocks, with no allocation of their own. Nothing is freed
// one by one; the blocks go back all at once when the list is emptied, so a
// million rows cost their bytes and not a million heap records.
//
// Once a list is big enough to fill whole blocks, they are of large pages
// where the system has them, and the next is made on a thread of its own,
// each of its pages written there: the first write to a page is a fault, ten
// microseconds on some virtual machines, and the thread that fills the list
// is the window's.
class RowArena {
public:
    RowArena() = default;
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // Room for size bytes, aligned to kAlign, valid until release().
    void* allocate(std::size_t size);
    // Ends every allocation. The first blocks, up to kKept bytes, stay for
    // the next load: a folder opened again writes into memory the program
    // already has, without a page fault per page; the rest goes back.
    void release();
    // Takes the other arena's blocks, and with them the ends of its allocations.
    void adopt(RowArena& other);

    static constexpr std::size_t kAlign = alignof(void*);
    static constexpr std::size_t kFirstBlock = std::size_t(4) << 10;
    static constexpr std::size_t kMaxBlock = pages::LargeBlock::kPage;
    static constexpr std::size_t kKept = std::size_t(32) << 20;

private:
    struct Block {
        std::unique_ptr<std::byte[]> small;
        pages::LargeBlock large;
        std::size_t size = 0;
        std::byte* bytes() const { return large ? large.data() : small.get(); }
        explicit operator bool() const { return bytes() != nullptr; }
    };
    static Block freshBlock(std::size_t size);
    // A whole block, of large pages where the system has them (small ones
    // where not); empty where it refuses the memory.
    static Block largeBlock() noexcept;
    void open(Block block);
    // A whole block, from the thread that made it ahead when there is one.
    Block wholeBlock();

    std::vector<Block> m_blocks;
    // Kept blocks not yet used again; the last is used next.
    std::vector<Block> m_spare;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    // The next whole block, being made; last, so that it ends first.
    std::future<Block> m_ahead;
};

#include "RowArena.h"

#include <algorithm>

namespace {

// The smallest page of the systems the program runs on: a write every so
// many bytes reaches each page.
constexpr std::size_t kPage = 4096;

} // namespace

void* RowArena::allocate(std::size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > m_left) {
        // A row bigger than a block gets a block of its own; the current
        // block stays open for the rows after it.
        if (size > kMaxBlock / 4) {
            m_blocks.push_back(freshBlock(size));
            return m_blocks.back().bytes();
        }
        // A kept block too small for this row is let go.
        while (!m_spare.empty() && m_spare.back().size < size)
            m_spare.pop_back();
        if (!m_spare.empty()) {
            open(std::move(m_spare.back()));
            m_spare.pop_back();
        } else {
            // Blocks grow with the list, so a list of a few rows holds little.
            const std::size_t block =
                std::max(size, std::min(kMaxBlock,
                                        kFirstBlock << std::min<std::size_t>(m_blocks.size(), 16)));
            open(block == kMaxBlock ? wholeBlock() : freshBlock(block));
        }
    }
    void* at = m_next;
    m_next += size;
    m_left -= size;
    return at;
}

RowArena::Block RowArena::freshBlock(std::size_t size) {
    return {std::make_unique_for_overwrite<std::byte[]>(size), {}, size};
}

RowArena::Block RowArena::largeBlock() noexcept {
    return {nullptr, pages::LargeBlock::Make(kMaxBlock), kMaxBlock};
}

void RowArena::open(Block block) {
    m_next = block.bytes();
    m_left = block.size;
    m_blocks.push_back(std::move(block));
}

RowArena::Block RowArena::wholeBlock() {
    Block block = m_ahead.valid() ? m_ahead.get() : largeBlock();
    // None made ahead, or the system refused it there: made here, where a
    // refusal reaches the list's load.
    if (!block)
        block = freshBlock(kMaxBlock);
    m_ahead = std::async(std::launch::async, [] {
        Block next = largeBlock();
        // Every small page written: in large pages the first write alone is a fault.
        for (std::size_t at = 0; next && at < next.size; at += kPage)
            next.bytes()[at] = std::byte{0};
        return next;
    });
    return block;
}

void RowArena::release() {
    // A block made ahead is kept like the others.
    if (m_ahead.valid()) {
        if (Block ahead = m_ahead.get(); ahead)
            m_spare.push_back(std::move(ahead));
    }
    for (Block& block : m_blocks)
        m_spare.push_back(std::move(block));
    m_blocks.clear();
    std::size_t bytes = 0;
    std::erase_if(m_spare, [&](const Block& block) {
        if (bytes + block.size > kKept)
            return true;
        bytes += block.size;
        return false;
    });
    m_next = nullptr;
    m_left = 0;
}

void RowArena::adopt(RowArena& other) {
    for (Block& block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    other.m_blocks.clear();
    other.m_next = nullptr;
    other.m_left = 0;
}

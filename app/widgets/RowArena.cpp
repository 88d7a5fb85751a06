#include "RowArena.h"

#include <algorithm>

void* RowArena::allocate(std::size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > m_left) {
        // A row bigger than a block gets a block of its own; the current
        // block stays open for the rows after it.
        if (size > kMaxBlock / 4) {
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
            return m_blocks.back().get();
        }
        // Blocks grow with the list, so a list of a few rows holds little.
        const std::size_t block = std::max(
            size, std::min(kMaxBlock, kFirstBlock << std::min<std::size_t>(m_blocks.size(), 16)));
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(block));
        m_next = m_blocks.back().get();
        m_left = block;
    }
    void* at = m_next;
    m_next += size;
    m_left -= size;
    return at;
}

void RowArena::release() {
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
}

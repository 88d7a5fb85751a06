#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Memory for the rows of a big load: rows and their texts packed one after
// another in large blocks, with no allocation of their own. Nothing is freed
// one by one; the blocks go back all at once when the list is emptied, so a
// million rows cost their bytes and not a million heap records.
class RowArena {
public:
    RowArena() = default;
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // Room for size bytes, aligned to kAlign, valid until release().
    void* allocate(std::size_t size);
    // Hands back every block; nothing allocated before may be used again.
    void release();
    bool empty() const { return m_blocks.empty(); }

    static constexpr std::size_t kAlign = alignof(void*);
    static constexpr std::size_t kFirstBlock = std::size_t(4) << 10;
    static constexpr std::size_t kMaxBlock = std::size_t(1) << 20;

private:
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};

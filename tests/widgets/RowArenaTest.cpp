#include "app/widgets/RowArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Allocations of varied sizes, each filled with a byte of its own, over
// enough whole blocks that most come from blocks made ahead.
class Filled {
public:
    void fill(RowArena& arena, std::size_t bytes) {
        for (std::size_t total = 0; total < bytes;) {
            const std::size_t i = m_rows.size();
            const std::size_t size = 8 + (i * 37) % 700;
            auto* at = static_cast<unsigned char*>(arena.allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % RowArena::kAlign, 0u);
            std::memset(at, int(i % 251), size);
            m_rows.push_back({at, size});
            total += size;
        }
    }
    // Every allocation still holds its own byte: none overlapped another.
    void expectIntact() const {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const auto [at, size] = m_rows[i];
            for (std::size_t b = 0; b < size; ++b)
                if (at[b] != (i % 251)) {
                    ADD_FAILURE() << "allocation " << i << " of " << m_rows.size()
                                  << " overwritten at byte " << b;
                    return;
                }
        }
    }
    void clear() { m_rows.clear(); }

private:
    std::vector<std::pair<unsigned char*, std::size_t>> m_rows;
};

TEST(RowArena, RowsOverManyBlocksKeepTheirBytesThroughAReleaseAndARefill) {
    RowArena arena;
    Filled rows;
    rows.fill(arena, 12 * RowArena::kMaxBlock);
    rows.expectIntact();

    // The blocks come back, the one made ahead among them, and are filled again.
    arena.release();
    rows.clear();
    rows.fill(arena, 40 * RowArena::kMaxBlock);
    rows.expectIntact();

    // Another arena's rows are taken over while this one goes on.
    RowArena other;
    Filled theirs;
    theirs.fill(other, 3 * RowArena::kMaxBlock);
    arena.adopt(other);
    rows.fill(arena, 2 * RowArena::kMaxBlock);
    theirs.fill(other, RowArena::kMaxBlock);
    rows.expectIntact();
    theirs.expectIntact();
}

TEST(RowArena, AnArenaEndsWhileItsNextBlockIsBeingMade) {
    for (int i = 0; i < 20; ++i) {
        RowArena arena;
        Filled rows;
        rows.fill(arena, 3 * RowArena::kMaxBlock);
        rows.expectIntact();
    }
}

} // namespace

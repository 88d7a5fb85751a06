/*
 * Checks memory blocks made of whole large pages and the vector allocator that goes with them. The
 * block tests cover rounding, alignment, moves and refused sizes; the vector test grows from a few
 * values to several pages and shrinks again, checking that the values survive each change of
 * storage.
 */
#include "platform/core/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using pages::LargeBlock;

TEST(LargeBlock, IsWholeLargePagesOnTheirBoundaryAndWritableToTheEnd) {
    // The smallest request, an exact page and one byte more: the last must round up to at least
    // two pages.
    for (const std::size_t asked : {std::size_t(1), LargeBlock::kPage, LargeBlock::kPage + 1}) {
        LargeBlock block = LargeBlock::Make(asked);
        ASSERT_TRUE(block) << asked;
        EXPECT_EQ(block.size() % LargeBlock::kPage, 0u);
        EXPECT_GE(block.size(), asked);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % LargeBlock::kPage, 0u);
        // Fills the rounded size rather than the size asked for, so a tail that is counted but not
        // mapped would fault here.
        std::memset(block.data(), 0x5a, block.size());
        EXPECT_EQ(block.data()[block.size() - 1], std::byte{0x5a});
    }
}

TEST(LargeBlock, MovesItsMemoryAndRefusesWhatCannotBeMade) {
    LargeBlock first = LargeBlock::Make(1);
    std::byte* const bytes = first.data();
    bytes[0] = std::byte{7};
    LargeBlock second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(second.data(), bytes);
    LargeBlock third = LargeBlock::Make(1);
    third = std::move(second); // third's own memory goes back
    EXPECT_EQ(third.data()[0], std::byte{7});
    EXPECT_FALSE(LargeBlock::Make(0));
    // A size this close to the top cannot be rounded up to a whole page within size_t; a wrapped
    // sum would look like a small, valid request.
    EXPECT_FALSE(LargeBlock::Make(SIZE_MAX - 1));
    EXPECT_FALSE(LargeBlock::Make(std::size_t(1) << 60)); // more than any machine maps
}

TEST(LargePageAllocator, KeepsAVectorsValuesAsItGrowsIntoLargePagesAndBack) {
    // From a few values in the heap to several large pages, and back.
    pages::LargePageVector<uint64_t> values;
    // Three pages and five values more, so the contents do not end on a page boundary.
    const std::size_t most = 3 * LargeBlock::kPage / sizeof(uint64_t) + 5;
    for (std::size_t i = 0; i < most; ++i)
        values.push_back(i * 7);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % LargeBlock::kPage, 0u);
    for (std::size_t i = 0; i < most; i += 4099)
        ASSERT_EQ(values[i], i * 7) << i;
    EXPECT_EQ(values.back(), (most - 1) * 7);
    values.resize(10);
    values.shrink_to_fit();
    // Value 9 was stored as 9 * 7 = 63.
    EXPECT_EQ(values[9], 63u);
    pages::LargePageVector<uint64_t> moved = std::move(values);
    EXPECT_EQ(moved.size(), 10u);
    // More than the system maps: refused as any allocation is, the values kept.
    EXPECT_THROW(moved.reserve(moved.max_size()), std::bad_alloc);
    EXPECT_EQ(moved[9], 63u);
}

} // namespace

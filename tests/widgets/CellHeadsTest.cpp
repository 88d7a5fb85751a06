#include "app/widgets/CellHeads.h"
#include "app/widgets/RowArena.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TEST(CellHeads, AFoldersPathIsKeptOnceAndShortOrBareTextsKeepNone) {
    RowArena arena;
    CellHeads heads;
    const char* first = heads.headOf("/home/user/documents/a.txt", arena);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CellHeads::bytes(first), QByteArrayView("/home/user/documents/"));
    EXPECT_EQ(heads.headOf("/home/user/documents/b.pdf", arena), first) << "the same folder";
    EXPECT_NE(heads.headOf("/home/user/Documents/c.txt", arena), first) << "case counts";
    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c :
         {Case{"no folder at all", "no separator"},
          Case{"/tmp/short/x.txt", "a start shorter than a pointer's worth"}, Case{"", "empty"}})
        EXPECT_EQ(heads.headOf(c.text, arena), nullptr) << c.why;
    // A folder path alone is all head.
    const char* whole = heads.headOf("/home/user/documents/", arena);
    EXPECT_EQ(whole, first);
}

// Texts whose starts are never shared stop making heads after a first set,
// and heads come again once cells share them.
TEST(CellHeads, StartsSeldomSharedStopMakingHeads) {
    RowArena arena;
    CellHeads heads;
    const auto folder = [](int n) {
        return "/home/user/folder number " + QByteArray::number(n) + "/file.txt";
    };
    int made = 0;
    for (int n = 0; n < 5000; ++n)
        made += heads.headOf(folder(n), arena) != nullptr;
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 1000) << "distinct folders all kept";
    // Cells sharing the heads made earn room for new ones.
    for (int round = 0; round < 40; ++round)
        for (int n = 0; n < 50; ++n)
            heads.headOf(folder(n), arena);
    EXPECT_NE(heads.headOf(folder(9000), arena), nullptr);
    heads.clear();
    arena.release();
    const char* again = heads.headOf(folder(1), arena);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CellHeads::bytes(again), folder(1).chopped(8));
}

} // namespace

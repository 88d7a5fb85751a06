#include "app/docmodel/FolderOrder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>

namespace {

// The repeated search for the smallest remaining name, as the order is
// defined, built from the public single step.
std::vector<int> referenceOrder(const std::vector<FolderOrderKey>& keys) {
    std::vector<int> remaining(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        remaining[i] = int(i);
    std::vector<int> out;
    while (!remaining.empty()) {
        const int best = FolderOrderMinimum(keys, remaining);
        out.push_back(best);
        remaining.erase(std::find(remaining.begin(), remaining.end(), best));
    }
    return out;
}

std::vector<FolderOrderKey> keysOf(const QStringList& names) {
    std::vector<FolderOrderKey> keys;
    for (const QString& n : names)
        keys.emplace_back(n.toUpper(), QStringLiteral("\\"), QStringLiteral("-"),
                          QStringLiteral("\\"));
    return keys;
}

TEST(FolderOrderSequence, AgreesWithTheRepeatedMinimum) {
    // Random names from a small alphabet meet every kind of item: numbers,
    // texts, empty items, empty names, equal names. The second alphabet has
    // texts that fall between numbers ("1A" between 10 and 9, "01X" between
    // 007 and 1), the first none, so both ways of ordering meet the reference.
    const QStringList alphabets[] = {
        {"1", "2", "10", "1.5", "a", "B", "b", "", "x y", "007"},
        {"1", "9", "10", "1A", "01x", "007", "b", "", "2"},
    };
    std::mt19937 rng(7);
    for (const QStringList& parts : alphabets) {
        for (int round = 0; round < 300; ++round) {
            QStringList names;
            const int count = 1 + int(rng() % (round < 200 ? 12 : 60));
            for (int i = 0; i < count; ++i) {
                QString name;
                const int levels = int(rng() % 3);
                for (int l = 0; l <= levels; ++l) {
                    if (l > 0)
                        name += (rng() % 2) ? QStringLiteral("\\") : QStringLiteral("-");
                    name += parts[int(rng() % parts.size())];
                }
                names << name;
            }
            const auto keys = keysOf(names);
            EXPECT_EQ(FolderOrderSequence(keys), referenceOrder(keys))
                << names.join('|').toStdString();
        }
    }
}

TEST(FolderOrderSequence, MixedNumbersAndTextsFollowTheTableOrder) {
    // 9 < 10 by number, but "10" < "1A" < "9" by text: the result depends on
    // where the search for the smallest name starts.
    EXPECT_EQ(FolderOrderSequence(keysOf({"10", "9", "1A"})), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(FolderOrderSequence(keysOf({"1A", "10", "9"})), (std::vector<int>{2, 1, 0}));
}

TEST(FolderOrderSequence, EmptyNamesWaitUntilTheyAreFirst) {
    EXPECT_EQ(FolderOrderSequence(keysOf({"B", "", "A"})), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(FolderOrderSequence(keysOf({"", "B", "A"})), (std::vector<int>{0, 2, 1}));
}

} // namespace

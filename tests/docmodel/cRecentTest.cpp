/*
 * Checks how cRecent remembers paths for a limited time, with a hand-moved clock in place of real
 * waiting. Tests add paths, move the clock and call ClearRecentLogArrOldItems, since entries leave
 * the list only in that call; then they look at paths() or IsInRecentArray.
 */
#include "app/docmodel/cRecent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A clock the test moves by hand.
struct FakeClock {
    QDateTime now{QDate(2026, 3, 1), QTime(9, 30, 15)};
    cRecent::Clock fn() {
        // The function reads the clock through its address, so a FakeClock must stay where it is
        // and outlive the cRecent that uses it.
        return [this] { return now; };
    }
};

const QString kDoc = QStringLiteral("/home/u/report.doc");

} // namespace

TEST(cRecent, KeptBelow120Seconds) {
    struct Case {
        int secondsLater;
        bool remembered;
    };
    // The limit itself is already too old: 119 seconds stay, 120 go. A negative age, from a clock
    // set back, counts as young.
    const Case cases[] = {{0, true},    {119, true},   {120, false},
                          {121, false}, {3600, false}, {-300, true}};
    for (const Case& c : cases) {
        FakeClock clock;
        cRecent recent(clock.fn());
        recent.AddEvent(Variant(kDoc));
        clock.now = clock.now.addSecs(c.secondsLater);
        recent.ClearRecentLogArrOldItems();
        EXPECT_EQ(recent.IsInRecentArray(kDoc), c.remembered) << c.secondsLater;
    }
}

TEST(cRecent, TwiceAddedIsHeldTwiceAndAgesOut) {
    FakeClock clock;
    cRecent recent(clock.fn());
    recent.AddEvent(Variant(kDoc));
    clock.now = clock.now.addSecs(30);
    recent.AddEvent(Variant(QStringLiteral("/b")));
    recent.AddEvent(Variant(kDoc));
    EXPECT_EQ(recent.paths(), (QStringList{kDoc, QStringLiteral("/b"), kDoc}));

    // The first copy goes, the later ones stay in order.
    clock.now = clock.now.addSecs(100);
    // At 130 seconds the first copy is 130 old and goes; the other two, added at 30, are 100 old.
    recent.ClearRecentLogArrOldItems();
    EXPECT_EQ(recent.paths(), (QStringList{QStringLiteral("/b"), kDoc}));
    EXPECT_TRUE(recent.IsInRecentArray(kDoc));

    // At 150 seconds the remaining two are exactly 120 old, so both go.
    clock.now = clock.now.addSecs(20);
    recent.ClearRecentLogArrOldItems();
    EXPECT_EQ(recent.paths(), QStringList{QString()});
    EXPECT_FALSE(recent.IsInRecentArray(kDoc));
    // The list is never empty: one free entry, which matches the empty text.
    EXPECT_TRUE(recent.IsInRecentArray(QString()));

    // The first path added takes over the free entry instead of standing behind it.
    recent.AddEvent(Variant(QStringLiteral("/c")));
    EXPECT_EQ(recent.paths(), QStringList{QStringLiteral("/c")});
    EXPECT_FALSE(recent.IsInRecentArray(QString()));
}

TEST(cRecent, ComparesExactly) {
    FakeClock clock;
    cRecent recent(clock.fn());
    EXPECT_TRUE(recent.IsInRecentArray(QString()));
    recent.AddEvent(Variant(kDoc));
    EXPECT_TRUE(recent.IsInRecentArray(kDoc));
    EXPECT_FALSE(recent.IsInRecentArray(kDoc.toUpper()));
    EXPECT_FALSE(recent.IsInRecentArray(QStringLiteral("/home/u/report.do")));
    EXPECT_FALSE(recent.IsInRecentArray(QString()));
}

TEST(cRecent, EntriesAgeOnlyWhenCleared) {
    FakeClock clock;
    cRecent recent(clock.fn());
    recent.AddEvent(Variant(kDoc));
    // Two days pass, yet adding another path drops nothing; the old one goes only with the
    // clearing below.
    clock.now = clock.now.addDays(2);
    recent.AddEvent(Variant(QStringLiteral("/later")));
    EXPECT_TRUE(recent.IsInRecentArray(kDoc));
    recent.ClearRecentLogArrOldItems();
    EXPECT_FALSE(recent.IsInRecentArray(kDoc));
    EXPECT_TRUE(recent.IsInRecentArray(QStringLiteral("/later")));
}

TEST(cRecent, SystemClockByDefault) {
    cRecent recent;
    recent.AddEvent(Variant(kDoc));
    recent.ClearRecentLogArrOldItems();
    EXPECT_TRUE(recent.IsInRecentArray(kDoc));
}

TEST(cRecent, AClockSetBackKeepsTheLaterTimesAndAgesTheNewOnes) {
    FakeClock clock;
    cRecent recent(clock.fn());
    recent.AddEvent(Variant(QStringLiteral("/before")));
    clock.now = clock.now.addSecs(-3600);
    recent.AddEvent(Variant(QStringLiteral("/after")));
    recent.AddEvent(Variant(QStringLiteral("/later")));
    // With the first entry at time 0, the next two are at -3600 and now is -3480. They are 120 old
    // and go, while the first has an age of -3480.
    clock.now = clock.now.addSecs(120);
    recent.ClearRecentLogArrOldItems();
    // The entry from before lies ahead of now and stays, in its place.
    EXPECT_EQ(recent.paths(), QStringList{QStringLiteral("/before")});
    // Now is 60, so the first entry is 60 old and stays beside the new one.
    clock.now = clock.now.addSecs(3540);
    recent.AddEvent(Variant(QStringLiteral("/new")));
    recent.ClearRecentLogArrOldItems();
    EXPECT_EQ(recent.paths(), (QStringList{QStringLiteral("/before"), QStringLiteral("/new")}));
    // At 180 the ages are 180 and 120, and both entries go.
    clock.now = clock.now.addSecs(120);
    recent.ClearRecentLogArrOldItems();
    EXPECT_EQ(recent.paths(), QStringList{QString()});
}

/*
 * Checks the queue that passes arguments to forms: items are posted under a form name, read by
 * that form, marked delivered by the reader, and dropped at a later post. Reading removes nothing,
 * so cleanup depends on the mark and on the next post. The free functions work on the global
 * gOpenArgs, while a clsOpenArgQueue object keeps its own list. Items are shared pointers, so a
 * mark set by a reader is seen by the queue.
 */
#include "app/foundation/Module1.h"
#include "app/foundation/clsOpenArgQueue.h"

#include <gtest/gtest.h>

namespace {

OpenArgItemPtr item(const char* form, const char* name, const Variant& value = Variant()) {
    auto i = std::make_shared<clsOpenArgItem>();
    i->form_name = QString::fromUtf8(form);
    i->arg_name = QString::fromUtf8(name);
    i->arg = value;
    return i;
}

class OpenArgQueueTest : public ::testing::Test {
protected:
    // The queue is global and outlives a test, so it is emptied on both sides.
    void SetUp() override { gOpenArgs.clear(); }
    void TearDown() override { gOpenArgs.clear(); }
};

} // namespace

TEST_F(OpenArgQueueTest, EmptyFormNamePrunesButIsNotQueued) {
    auto delivered = item("frmViewReport", "view_name", Variant("r1"));
    auto pending = item("frmBasisDesignList", "callForm");
    QueueOpenArg(delivered);
    QueueOpenArg(pending);
    delivered->delivered = true;
    // Posting does two things: it first drops delivered items, then adds the new one unless its
    // form name is empty. Two items less one delivered, with nothing added, leaves one.
    QueueOpenArg(item("", "x"));
    ASSERT_EQ(gOpenArgs.size(), 1);
    EXPECT_EQ(gOpenArgs.front(), pending);
}

TEST_F(OpenArgQueueTest, TakeMatchesExactlyAndKeepsItemsUntilMarked) {
    QueueOpenArg(item("frmViewReport", "view_name", Variant("a")));
    QueueOpenArg(item("frmBasisDesignList", "callForm"));
    QueueOpenArg(item("frmViewReport", "view_name", Variant("b")));

    EXPECT_TRUE(TakeOpenArgs(QStringLiteral("frmNothing")).isEmpty());
    EXPECT_TRUE(TakeOpenArgs(QStringLiteral("FRMVIEWREPORT")).isEmpty());
    EXPECT_EQ(gOpenArgs.size(), 3);

    auto first = TakeOpenArgs(QStringLiteral("frmViewReport"));
    auto second = TakeOpenArgs(QStringLiteral("frmViewReport"));
    ASSERT_EQ(first.size(), 2);
    // Equal pointers, not just equal contents: the second read offers the same undelivered items
    // again.
    EXPECT_EQ(first, second);
    // The reader meets them in posting order: the last posted wins.
    QString seen;
    for (const auto& i : first) {
        seen = i->arg.toString();
        i->delivered = true;
    }
    EXPECT_EQ(seen, QStringLiteral("b"));
    // Marked items stay until the next post but are not offered again.
    EXPECT_EQ(gOpenArgs.size(), 3);
    EXPECT_TRUE(TakeOpenArgs(QStringLiteral("frmViewReport")).isEmpty());
    QueueOpenArg(item("frmGetListSelect", "CallForm"));
    // Three items, less the two marked ones, plus the new one.
    EXPECT_EQ(gOpenArgs.size(), 2);
}

TEST_F(OpenArgQueueTest, ClassQueueAndDestroy) {
    clsOpenArgQueue q;
    auto a = item("f", "a");
    q.PostOpenArg(a);
    q.PostOpenArg(item("f", "b"));
    EXPECT_EQ(q.ReadOpenArgs(QStringLiteral("f")).size(), 2);
    q.DestroyOpenArg(a);
    EXPECT_EQ(q.ReadOpenArgs(QStringLiteral("f")).size(), 1);
    // A cleared entry is dropped by the next post.
    q.PostOpenArg(item("g", "c"));
    // Left are "b" and "c"; the entry destroyed above no longer counts.
    EXPECT_EQ(q.OpenArgs().size(), 2);
    EXPECT_TRUE(gOpenArgs.isEmpty());
}

// One statement run for many lists of values: each run as Execute's, in
// order, all of them or none; the server gets them in batches, so the lists
// here cross a batch's end.
#include "AdoTestSupport.h"

#include "platform/ado/ReadOnlyScope.h"
#include "platform/ado/Transaction.h"

#include <functional>

using namespace ado;

namespace {

constexpr int kRows = 600;
const QString kInsert = QStringLiteral("INSERT INTO T_ITEMS (ITEM_ID, NAME) VALUES (?, ?)");

std::vector<Params> numbered(int from, int to) {
    std::vector<Params> rows;
    for (int i = from; i <= to; ++i)
        rows.push_back({Variant(int32_t(i)), Variant(QStringLiteral("item %1").arg(i))});
    return rows;
}

} // namespace

class ExecuteEachTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE T_ITEMS (ITEM_ID INT NOT NULL, NAME nvarchar(40) NULL, "
             "CONSTRAINT pk_items PRIMARY KEY (ITEM_ID))");
    }

    QString count() const { return rows("SELECT Count(*) FROM T_ITEMS").value(0); }
};

TALLYBOOK_ADO_ENGINES(ExecuteEachTest);

TEST_P(ExecuteEachTest, EveryRunIsWrittenInOrder) {
    Connection cn = connect();
    std::vector<Params> items = numbered(1, kRows);
    // Null, quotes and letters beyond Latin travel as they are.
    items[0][1] = Variant::null();
    items[1][1] = Variant(QStringLiteral("it's \"quoted\""));
    items[2][1] = Variant(QStringLiteral("заметки 会议"));
    EXPECT_EQ(cn.ExecuteEach(kInsert, items), kRows);
    EXPECT_EQ(count(), QString::number(kRows));
    EXPECT_EQ(rows("SELECT ITEM_ID, NAME FROM T_ITEMS WHERE ITEM_ID <= 3 OR ITEM_ID = 600 "
                   "ORDER BY ITEM_ID"),
              (QStringList{"1|", "2|it's \"quoted\"", "3|заметки 会议", "600|item 600"}));
    // Later runs see the earlier ones' changes; runs that meet no row add nothing.
    std::vector<Params> renames;
    for (int i = 0; i < kRows; ++i)
        renames.push_back({Variant(QStringLiteral("name %1").arg(i)), Variant(int32_t(7))});
    renames.push_back({Variant(QStringLiteral("none")), Variant(int32_t(kRows + 1))});
    EXPECT_EQ(cn.ExecuteEach("UPDATE T_ITEMS SET NAME=? WHERE ITEM_ID=?", renames), kRows);
    EXPECT_EQ(rows("SELECT NAME FROM T_ITEMS WHERE ITEM_ID = 7"),
              QStringList{QStringLiteral("name %1").arg(kRows - 1)});
    EXPECT_EQ(cn.ExecuteEach(kInsert, {}), 0);
    EXPECT_FALSE(cn.inTransaction());
}

TEST_P(ExecuteEachTest, AFailedRunLeavesNoneOfThemAndTheConnectionWorking) {
    exec("INSERT INTO T_ITEMS (ITEM_ID, NAME) VALUES (0, 'kept')");
    const long duplicate =
        errorOf([&] { exec("INSERT INTO T_ITEMS (ITEM_ID, NAME) VALUES (0, 'again')"); });
    ASSERT_NE(duplicate, 0);
    struct Case {
        const char* name;
        int at; // the run whose key is taken
    };
    // The first run, one in the middle of the first batch, one in a later
    // batch and the last.
    const Case cases[] = {{"first", 0}, {"middle", 100}, {"later batch", 300}, {"last", kRows - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection cn = connect();
        std::vector<Params> items = numbered(1, kRows);
        items[size_t(c.at)][0] = Variant(int32_t(0));
        EXPECT_EQ(errorOf([&] { cn.ExecuteEach(kInsert, items); }), duplicate);
        EXPECT_FALSE(cn.inTransaction());
        EXPECT_EQ(count(), "1");
        // Inside the caller's transaction the failure reaches the caller,
        // who rolls back.
        {
            Transaction trans(cn);
            EXPECT_EQ(errorOf([&] { cn.ExecuteEach(kInsert, items); }), duplicate);
        }
        EXPECT_EQ(count(), "1");
        EXPECT_EQ(
            cn.Execute(kInsert, {Variant(int32_t(kRows + 1)), Variant(QStringLiteral("after"))}),
            1);
        EXPECT_EQ(cn.ExecuteEach("DELETE FROM T_ITEMS WHERE ITEM_ID=?",
                                 {{Variant(int32_t(kRows + 1))}, {Variant(int32_t(kRows + 2))}}),
                  1);
    }
}

TEST_P(ExecuteEachTest, RunsThatCannotAllBeWrittenAreRefusedWhole) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> run;
    };
    const Case cases[] = {
        {"a run with a value too few",
         [](Connection& cn) {
             std::vector<Params> items = numbered(1, kRows);
             items[300].pop_back();
             cn.ExecuteEach(kInsert, items);
         }},
        {"a scope that may only read",
         [](Connection& cn) {
             ReadOnlyScope scope(cn);
             cn.ExecuteEach(kInsert, numbered(1, kRows));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection cn = connect();
        EXPECT_NE(errorOf([&] { c.run(cn); }), 0);
        EXPECT_FALSE(cn.inTransaction());
        EXPECT_EQ(count(), "0");
        EXPECT_EQ(cn.ExecuteEach(kInsert, numbered(1, 2)), 2);
        cn.Execute("DELETE FROM T_ITEMS");
    }
}

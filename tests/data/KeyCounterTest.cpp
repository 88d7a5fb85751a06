#include "DataTest.h"

#include "app/data/KeyCounter.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

class KeyCounterTest : public DataEngineTest {
protected:
    void SetUp() override {
        DataEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        makeMainDatabase({QStringLiteral("CREATE TABLE T_KEY_COUNTERS (TABLE_NAME VARCHAR(50) NOT "
                                         "NULL PRIMARY KEY, LAST_KEY INT NOT NULL)"),
                          QStringLiteral("CREATE TABLE T_ITEMS (ID INT NOT NULL PRIMARY KEY)")});
    }
};

TALLYBOOK_DB_ENGINES(KeyCounterTest);

// Two programs take the first key of a table no counter row was made for
// yet: the later one waits for the earlier one's row and counts on from it.
TEST_P(KeyCounterTest, TwoProgramsTakingATablesFirstKeyAtOnceGetTwoKeys) {
    ado::Connection first = main.connect();
    ado::Connection second = main.connect();
    ado::Transaction firstTransaction(first);
    const int32_t firstKey =
        KeyCounter::Take(first, QStringLiteral("T_ITEMS"), QStringLiteral("ID"));

    std::promise<void> started;
    std::future<int32_t> secondKey = std::async(std::launch::async, [&] {
        ado::Transaction transaction(second);
        started.set_value();
        const int32_t key =
            KeyCounter::Take(second, QStringLiteral("T_ITEMS"), QStringLiteral("ID"));
        transaction.Commit();
        return key;
    });
    started.get_future().wait();
    // The other program meets the row this one made before it is stored.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    firstTransaction.Commit();

    int32_t later = 0;
    try {
        later = secondKey.get();
    } catch (const AppError& e) {
        FAIL() << e.Description().toStdString();
    }
    EXPECT_EQ(firstKey, 1);
    EXPECT_EQ(later, 2);
    EXPECT_EQ(main.rows(QStringLiteral("SELECT TABLE_NAME, LAST_KEY FROM T_KEY_COUNTERS")),
              QStringList{QStringLiteral("T_ITEMS|2")});
}

} // namespace

#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/ReadAhead.h"
#include "platform/core/AppError.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// 10,000 rows, more than the blocks that may wait to be taken: the read
// thread fills them and waits for the window before it reads on.
constexpr int kRows = 10000;
// Its absolute value is no number of the column's type: the read fails there.
constexpr int kFailingRow = 6000;

class ReadAheadTest : public DataEngineTest {
protected:
    void SetUp() override {
        DataEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        makeMainDatabase({QStringLiteral("CREATE TABLE T_DIGITS (D INT NOT NULL)"),
                          QStringLiteral("CREATE TABLE T_ROWS (ID INT NOT NULL PRIMARY KEY, NAME "
                                         "VARCHAR(50) NULL, BIG BIGINT NULL)")});
        for (int d = 0; d < 10; ++d)
            main.exec(QStringLiteral("INSERT INTO T_DIGITS (D) VALUES (?)"), {Variant(d)});
        main.exec(QStringLiteral(
            "INSERT INTO T_ROWS (ID, NAME, BIG) SELECT a.D * 1000 + b.D * 100 + c.D * 10 + d.D, "
            "'row ' & CStr(a.D * 1000 + b.D * 100 + c.D * 10 + d.D), -1 FROM T_DIGITS a, "
            "T_DIGITS b, T_DIGITS c, T_DIGITS d"));
        main.exec(QStringLiteral("UPDATE T_ROWS SET BIG = ? WHERE ID = ?"),
                  {Variant(std::numeric_limits<int64_t>::min()), Variant(kFailingRow)});
        // The server's pool keeps a thread once a session was parked.
        open(QStringLiteral("SELECT ID, NAME FROM T_ROWS WHERE ID = 0"));
    }

    // A read of the main database ahead of its taker: per row the first
    // column's value and the second's text.
    static std::unique_ptr<ReadAhead> open(const QString& sql, ReadAhead::NextStatement next = {}) {
        auto read = std::make_unique<KeptRead>();
        read->db.Connect(gDbPath);
        read->rows = std::make_unique<ado::RowReader>(read->db.CNJET, sql);
        return std::make_unique<ReadAhead>(
            std::move(read), RowBlock::Shape{1, 0, 1},
            [](ado::RowReader& rows, RowBlock& block) {
                block.AddValue(rows.Value(0));
                block.AddText(rows.Utf8(1));
            },
            std::move(next));
    }
    static int threads() {
        return int(QDir(QStringLiteral("/proc/self/task"))
                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }
    // Statements of this database the server still runs, beside this one.
    QStringList running() const {
        if (!isServer())
            return {};
        return main.rows(
            QStringLiteral("SELECT query FROM pg_stat_activity WHERE state = 'active' AND pid <> "
                           "pg_backend_pid() AND datname = current_database()"));
    }
};

TALLYBOOK_DB_ENGINES(ReadAheadTest);

// A read left at any row, or read to its end, takes its thread and its
// statement along; the rows taken are the statement's, in its order.
TEST_P(ReadAheadTest, AReadLeftAtAnyRowLeavesNoThreadNorStatementBehind) {
    const int before = threads();
    for (const int taken : {0, 1, 63, 64, kRows / 2, kRows - 1, kRows}) {
        SCOPED_TRACE(taken);
        {
            const std::unique_ptr<ReadAhead> read =
                open(QStringLiteral("SELECT ID, NAME FROM T_ROWS ORDER BY ID"));
            for (int i = 0; i < taken; ++i) {
                ASSERT_TRUE(read->NextRow());
                ASSERT_EQ(read->Block().Value(read->Row(), 0).toInt(), i);
                ASSERT_EQ(read->Block().Text(read->Row(), 0),
                          QByteArray("row ") + QByteArray::number(i));
            }
            if (taken == kRows) {
                EXPECT_FALSE(read->NextRow());
            }
        }
        EXPECT_EQ(threads(), before);
        EXPECT_EQ(running(), QStringList());
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// A read that fails half-way hands on every row before the failure, then
// the failure, as often as it is asked.
TEST_P(ReadAheadTest, AFailureHalfWayComesAfterTheRowsBeforeIt) {
    const int before = threads();
    {
        // Unsorted: the rows before the failing one come before it fails.
        const std::unique_ptr<ReadAhead> read =
            open(QStringLiteral("SELECT ID, NAME, ABS(BIG) FROM T_ROWS"));
        QSet<int> ids;
        try {
            while (read->NextRow())
                ids.insert(read->Block().Value(read->Row(), 0).toInt());
            ADD_FAILURE() << "the read ended without its failure";
        } catch (const AppError&) {
        }
        EXPECT_GT(ids.size(), 0);
        EXPECT_LT(ids.size(), kRows);
        EXPECT_FALSE(ids.contains(kFailingRow));
        EXPECT_THROW(read->NextRow(), AppError);
    }
    EXPECT_EQ(threads(), before);
    EXPECT_EQ(running(), QStringList());
}

// A read that goes on with further statements hands on the rows of each in
// turn, told how many the one before gave, until none follows; a failing
// one comes after every row before it; one left half-way leaves nothing.
TEST_P(ReadAheadTest, AReadGoesOnWithItsNextStatements) {
    const int before = threads();
    const QString first = QStringLiteral("SELECT ID, NAME FROM T_ROWS WHERE ID < 300 ORDER BY ID");
    const struct {
        const char* name;
        QStringList then;
        int taken; // -1: to the end
        int rows;  // handed on
        bool fails;
    } cases[] = {
        {"two more",
         {"SELECT ID, NAME FROM T_ROWS WHERE ID >= 9990 ORDER BY ID",
          "SELECT ID, NAME FROM T_ROWS WHERE ID = 5"},
         -1,
         311,
         false},
        {"one giving none", {"SELECT ID, NAME FROM T_ROWS WHERE ID < 0"}, -1, 300, false},
        {"one failing", {"SELECT ID, NAME FROM T_NO_SUCH_TABLE"}, -1, 300, true},
        {"left in the second", {"SELECT ID, NAME FROM T_ROWS ORDER BY ID"}, 2000, 2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int64_t> told;
        {
            const std::unique_ptr<ReadAhead> read =
                open(first, [&c, &told, left = c.then](KeptRead& kept, int64_t rows) mutable {
                    told << rows;
                    if (left.isEmpty())
                        return false;
                    kept.rows = std::make_unique<ado::RowReader>(kept.db.CNJET, left.takeFirst());
                    return true;
                });
            QList<int> ids;
            bool failed = false;
            try {
                while ((c.taken < 0 || ids.size() < c.taken) && read->NextRow())
                    ids << read->Block().Value(read->Row(), 0).toInt();
            } catch (const AppError&) {
                failed = true;
            }
            EXPECT_EQ(failed, c.fails);
            // A failure may take the rows of the block it met along.
            if (c.fails)
                ASSERT_LE(ids.size(), c.rows);
            else
                ASSERT_EQ(ids.size(), c.rows);
            for (int i = 0; i < std::min<qsizetype>(ids.size(), 300); ++i)
                ASSERT_EQ(ids[i], i);
            if (c.rows == 311) {
                EXPECT_EQ(ids.mid(300, 10).front(), 9990);
                EXPECT_EQ(ids.back(), 5);
            }
            if (c.taken < 0 && !c.fails) {
                EXPECT_EQ(told, QList<int64_t>({300}) +
                                    (c.rows == 311 ? QList<int64_t>{10, 1} : QList<int64_t>{0}));
            }
        }
        EXPECT_EQ(threads(), before);
        EXPECT_EQ(running(), QStringList());
    }
}

} // namespace

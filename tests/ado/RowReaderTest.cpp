#include "AdoTestSupport.h"

#include "platform/ado/RowReader.h"

#include <optional>
#include <vector>

using namespace ado;

// A reader gives the same rows, values and texts as a forward-only recordset
// on the same query, without a value per cell.
class RowReaderTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE T_CELLS (ID int NOT NULL, NAME nvarchar (50) NULL, OPENED datetime "
             "NULL, SIZE float NULL, NO int NULL)");
        const struct {
            int32_t id;
            Variant name;
            Variant opened;
            Variant size;
            Variant no;
        } rows[] = {
            {1, Variant("Budget"), Variant(QDateTime(QDate(2024, 2, 29), QTime(17, 45))),
             Variant(1.5), Variant(int32_t(7))},
            {2, Variant(QStringLiteral("שלום עולם")), Variant::null(), Variant(2.0),
             Variant::null()},
            {3, Variant(QStringLiteral("Привет, мир")), Variant::null(), Variant::null(),
             Variant(int32_t(-3))},
            {4, Variant(""), Variant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))),
             Variant::null(), Variant(int32_t(0))},
            {5, Variant::null(), Variant::null(), Variant::null(), Variant::null()},
            {6, Variant("12345"), Variant::null(), Variant(-0.25), Variant(int32_t(100000))},
        };
        for (const auto& r : rows)
            exec("INSERT INTO T_CELLS (ID, NAME, OPENED, SIZE, NO) VALUES (?, ?, ?, ?, ?)",
                 {Variant(r.id), r.name, r.opened, r.size, r.no});
        if (isServer())
            return;
        // Bytes only another program leaves in a file: texts that are no
        // UTF-8 or start with a byte-order mark, characters beyond 16 bits
        // and non-characters, dates in another form or none. That program
        // knows nothing of the trigger that rewrites dates. A byte that is no
        // UTF-8 stands at the end of a first eight, just after them, and first.
        db().execOnFile(
            "DROP TRIGGER \"tb_norm_i_T_CELLS\"; INSERT INTO T_CELLS (ID, NAME, OPENED) VALUES "
            "(7, CAST(X'41C328' AS TEXT), '2024/02/29 17:45'), "
            "(8, CAST(X'EFBBBF4F6E65' AS TEXT), '2024-02-30 10:00:00'), "
            "(9, CAST(X'F09F9880EFBFBE' AS TEXT), '2024-02-29T17:45:00'), "
            "(10, CAST(X'ED9FBFEDA080' AS TEXT), 'soon'), "
            "(11, CAST(X'C0AF' AS TEXT), '2024-02-29 24:00:00'), "
            "(12, 'plain', '2024-13-01 00:00:00'), "
            "(13, CAST(X'41424344454647C0AF' AS TEXT), NULL), "
            "(14, CAST(X'4142434445464748C0' AS TEXT), NULL), "
            "(15, CAST(X'C04142434445464748494A4B4C4D4E4F' AS TEXT), NULL); "
            // Numbers in forms the number column does not hold whole.
            "INSERT INTO T_CELLS (ID, NO) VALUES (16, 2.5), (17, 'seven'), (18, 9007199254740993)");
    }
    int rowCount() const { return isServer() ? 6 : 18; }
};

TALLYBOOK_ADO_ENGINES(RowReaderTest);

TEST_P(RowReaderTest, ReadsWhatAForwardOnlyRecordsetReads) {
    const QString queries[] = {
        "SELECT ID, NAME, OPENED, SIZE, NO FROM T_CELLS WHERE ID>? ORDER BY ID",
        "SELECT ID + 1 AS NEXT_ID, NAME AS TITLE FROM T_CELLS WHERE ID>? ORDER BY ID",
    };
    for (const QString& sql : queries) {
        Connection cn = connect();
        Recordset rs;
        rs.Open(sql, cn, Params{int32_t(0)}, adOpenForwardOnly, adLockReadOnly);
        RowReader reader(cn, sql, {int32_t(0)});
        ASSERT_EQ(reader.FieldCount(), rs.FieldCount()) << sql.toStdString();
        int rows = 0;
        while (reader.Next()) {
            ASSERT_FALSE(rs.Eof()) << sql.toStdString();
            // Every text of the row taken first: they stand together until the next row.
            std::vector<QByteArrayView> texts;
            for (int i = 0; i < reader.FieldCount(); ++i)
                texts.push_back(reader.Utf8(i));
            for (int i = 0; i < reader.FieldCount(); ++i) {
                const Variant expected = rs[i].Value();
                const std::string where = sql.toStdString() + " row " + std::to_string(rows) +
                                          " field " + std::to_string(i);
                EXPECT_EQ(texts[size_t(i)].toByteArray(), expected.toString().toUtf8()) << where;
                EXPECT_EQ(reader.IsNull(i), expected.isNull()) << where;
                const Variant value = reader.Value(i);
                EXPECT_EQ(value.kind(), expected.kind()) << where;
                EXPECT_EQ(value, expected) << where;
                EXPECT_EQ(reader.Day(i),
                          expected.kind() == Variant::Date ? expected.toDateTime().date() : QDate())
                    << where;
                const bool whole = expected.kind() == Variant::Integer ||
                                   expected.kind() == Variant::Long ||
                                   expected.kind() == Variant::LongLong;
                EXPECT_EQ(reader.Whole(i),
                          whole ? std::optional<int64_t>(expected.toLongLong()) : std::nullopt)
                    << where;
            }
            rs.MoveNext();
            ++rows;
        }
        EXPECT_TRUE(rs.Eof()) << sql.toStdString();
        EXPECT_EQ(rows, rowCount()) << sql.toStdString();
        EXPECT_FALSE(reader.Next()) << "a finished read stays finished";
    }
}

TEST_P(RowReaderTest, FieldsByNameAndErrorsAsARecordsetGivesThem) {
    Connection cn = connect();
    {
        RowReader empty(cn, "SELECT ID, NAME FROM T_CELLS WHERE ID=?", {int32_t(99)});
        EXPECT_EQ(empty.FieldIndex("name"), 1);
        EXPECT_EQ(errorOf([&] { empty.FieldIndex("PATH"); }), errItemNotFound);
        EXPECT_FALSE(empty.Next());
    }
    const auto openError = [](const Connection& c, const QString& sql) {
        return errorOf([&] { RowReader reader(c, sql); });
    };
    const auto recordsetError = [](const Connection& c, const QString& sql) {
        return errorOf([&] {
            Recordset rs;
            rs.Open(sql, c, adOpenForwardOnly, adLockReadOnly);
        });
    };
    const QString missingTable = "SELECT ID FROM T_NOTHING";
    EXPECT_NE(openError(cn, missingTable), 0);
    EXPECT_EQ(openError(cn, missingTable), recordsetError(cn, missingTable));
    cn.Close();
    EXPECT_EQ(openError(cn, "SELECT ID FROM T_CELLS"), errInvalidConnection);
}

TEST_P(RowReaderTest, DayOfADateCellAsWrittenOrNoneForAnythingElse) {
    if (isServer())
        GTEST_SKIP() << "dates in other forms are left only in a file";
    const struct {
        int32_t id;
        QDate day;
    } expected[] = {
        {1, QDate(2024, 2, 29)}, {2, QDate()},  {4, QDate(1999, 12, 31)},
        {7, QDate(2024, 2, 29)}, {8, QDate()},  {9, QDate(2024, 2, 29)},
        {10, QDate()},           {11, QDate()}, {12, QDate()},
    };
    for (const auto& e : expected) {
        RowReader reader(connect(), "SELECT OPENED, NAME FROM T_CELLS WHERE ID=?", {e.id});
        ASSERT_TRUE(reader.Next()) << e.id;
        EXPECT_EQ(reader.Day(0), e.day) << "row " << e.id;
        EXPECT_EQ(reader.Day(1), QDate()) << "a text column holds no day, row " << e.id;
    }
}

// A read shown as its rows come is planned for its first rows (random page
// reads costed as on a disk without seeks, unless the server's own setting is
// lower still) for its own transaction only: the session's later statements,
// and a read inside a transaction, keep the server's setting.
TEST_P(RowReaderTest, AShownReadIsPlannedForItsFirstRowsAndLeavesTheSessionAsItWas) {
    if (!isServer())
        GTEST_SKIP() << "the file's planner has no such cost";
    const QString setting = "SELECT current_setting('random_page_cost') AS COST";
    const auto readCost = [&](Connection& cn) {
        RowReader reader(cn, setting);
        EXPECT_TRUE(reader.Next());
        return QString::fromUtf8(reader.Utf8(0));
    };
    const auto recordsetCost = [&](Connection& cn) {
        Recordset rs;
        rs.Open(setting, cn, adOpenForwardOnly, adLockReadOnly);
        return rs[0].Value().toString();
    };
    const struct {
        const char* databaseCost; // "" for the server's default
        bool inTransaction;
        const char* during;
        const char* after;
    } cases[] = {
        {"", false, "1.1", "4"},
        {"", true, "4", "4"},
        {"0.5", false, "0.5", "0.5"},
        {"2", false, "1.1", "2"},
    };
    const QString name = db().params().database;
    for (const auto& c : cases) {
        const std::string what = std::string("database cost '") + c.databaseCost + "'" +
                                 (c.inTransaction ? " in a transaction" : "");
        exec(*c.databaseCost
                 ? QStringLiteral("ALTER DATABASE \"%1\" SET random_page_cost = %2")
                       .arg(name, QString::fromLatin1(c.databaseCost))
                 : QStringLiteral("ALTER DATABASE \"%1\" RESET random_page_cost").arg(name));
        db().endKeptSessions();
        Connection cn = connect();
        if (c.inTransaction)
            cn.BeginTrans();
        EXPECT_EQ(readCost(cn), QString::fromLatin1(c.during)) << what;
        EXPECT_EQ(recordsetCost(cn), QString::fromLatin1(c.after)) << what << ", after";
        if (c.inTransaction)
            cn.RollbackTrans();
    }
    exec(QStringLiteral("ALTER DATABASE \"%1\" RESET random_page_cost").arg(name));
    db().endKeptSessions();
}

// A page shown as it comes (a TOP n) is read without the server's parallel
// workers, whose start costs more than such a page; a read of every row, a
// read inside a transaction and the session's later statements keep them.
TEST_P(RowReaderTest, AShownPageIsReadWithoutParallelWorkersAndOnlyIt) {
    if (!isServer())
        GTEST_SKIP() << "the file has no parallel workers";
    const QString workers = "current_setting('max_parallel_workers_per_gather')";
    const auto sessionWorkers = [&](Connection& cn) {
        Recordset rs;
        rs.Open("SELECT " + workers + " AS W", cn, adOpenForwardOnly, adLockReadOnly);
        return rs[0].Value().toString();
    };
    const QString own = [&] {
        Connection cn = connect();
        return sessionWorkers(cn);
    }();
    ASSERT_NE(own, QStringLiteral("0")) << "the server runs no workers to begin with";
    const struct {
        const char* select;
        bool inTransaction;
        bool page; // read without workers
    } cases[] = {
        {"SELECT TOP 1 %1 AS W", false, true},
        {"SELECT %1 AS W", false, false},
        {"SELECT TOP 1 %1 AS W", true, false},
        {"SELECT TOP 1 W FROM (SELECT TOP 5 %1 AS W) AS T", false, true},
        {"SELECT W FROM (SELECT TOP 5 %1 AS W) AS T", false, false},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.select).arg(workers);
        const std::string what = sql.toStdString() + (c.inTransaction ? " in a transaction" : "");
        Connection cn = connect();
        if (c.inTransaction)
            cn.BeginTrans();
        {
            RowReader reader(cn, sql);
            ASSERT_TRUE(reader.Next()) << what;
            EXPECT_EQ(QString::fromUtf8(reader.Utf8(0)), c.page ? QStringLiteral("0") : own)
                << what;
        }
        EXPECT_EQ(sessionWorkers(cn), own) << what << ", after";
        if (c.inTransaction)
            cn.RollbackTrans();
    }
}

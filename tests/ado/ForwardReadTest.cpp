// A forward-only read hands out rows while the rest are still coming, and
// the connection stays usable around it: during the walk, after it is given
// up half-way, and after a failure among its rows.
#include "AdoTestSupport.h"

#include "platform/ado/RowReader.h"

#include <QThread>

using namespace ado;

namespace {

constexpr int kManyRows = 100000;

// The rows a forward-only recordset still gives from where it stands.
int walkToEnd(Recordset& rs) {
    int n = 0;
    for (; !rs.Eof(); rs.MoveNext())
        ++n;
    return n;
}

} // namespace

class ForwardReadTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE T_MANY (ID int NOT NULL, NAME nvarchar (40) NULL, CONSTRAINT PK_T_MANY "
             "PRIMARY KEY (ID))");
        // More rows than the socket holds, so that the server is still sending.
        exec("INSERT INTO T_MANY (ID, NAME) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i "
             "+ 1 FROM n WHERE i < ?) SELECT i, 'a name long enough to fill the pipe ' || i FROM n",
             {int32_t(kManyRows)});
        exec("CREATE TABLE T_NOTES (ID int NOT NULL, TEXT nvarchar (40) NULL)");
    }
};

TALLYBOOK_ADO_ENGINES(ForwardReadTest);

TEST_P(ForwardReadTest, StatementsRunBetweenTheRowsOfAnOpenRead) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT ID, NAME FROM T_MANY ORDER BY ID", cn, adOpenForwardOnly, adLockReadOnly);
    for (int i = 0; i < 3; ++i)
        rs.MoveNext();
    EXPECT_FALSE(cn.inTransaction()) << "an open read is no transaction";
    // A write, a read of everything, a second forward read and a transaction
    // on the same connection, in the middle of the walk.
    EXPECT_EQ(cn.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (?, ?)", {int32_t(1), "first"}), 1);
    Recordset all;
    all.Open("SELECT COUNT(*) AS N FROM T_MANY", cn, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(all["N"].Value().toInt(), kManyRows);
    Recordset second;
    second.Open("SELECT ID FROM T_MANY WHERE ID > ? ORDER BY ID", cn,
                Params{int32_t(kManyRows - 2)}, adOpenForwardOnly, adLockReadOnly);
    cn.BeginTrans();
    cn.Execute("UPDATE T_NOTES SET TEXT=? WHERE ID=?", {"changed", int32_t(1)});
    cn.CommitTrans();
    EXPECT_EQ(rs["ID"].Value().toInt(), 4) << "the walk goes on where it stood";
    EXPECT_EQ(rs["NAME"].Value().toString(), "a name long enough to fill the pipe 4");
    EXPECT_EQ(walkToEnd(rs), kManyRows - 3);
    EXPECT_EQ(walkToEnd(second), 2);
    EXPECT_EQ(rows("SELECT TEXT FROM T_NOTES"), QStringList{"changed"});
}

// The same for a reader handing out the cells' bytes: the row it stands on
// keeps its texts while another statement runs, and the rows read ahead
// meanwhile come after it with the same texts.
TEST_P(ForwardReadTest, AReaderStandsOnItsRowWhileOtherStatementsRun) {
    Connection cn = connect();
    RowReader reader(cn, "SELECT ID, NAME FROM T_MANY ORDER BY ID");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(reader.Next());
    const QByteArrayView name = reader.Utf8(1);
    EXPECT_EQ(cn.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (?, ?)", {int32_t(1), "first"}), 1);
    EXPECT_EQ(name, "a name long enough to fill the pipe 3");
    EXPECT_EQ(reader.Utf8(0), "3");
    int n = 3;
    while (reader.Next()) {
        ++n;
        if (n % 25000 == 0 || n == kManyRows) {
            EXPECT_EQ(reader.Utf8(0), QByteArray::number(n));
            EXPECT_EQ(reader.Utf8(1),
                      "a name long enough to fill the pipe " + QByteArray::number(n));
            EXPECT_EQ(reader.Value(0).toInt(), n);
        }
    }
    EXPECT_EQ(n, kManyRows);
}

TEST_P(ForwardReadTest, AReadGivenUpHalfWayLeavesTheConnectionWorking) {
    struct Case {
        const char* name;
        bool inTransaction;
        bool asCells;
    };
    const Case cases[] = {
        {"recordset, no transaction", false, false},
        {"recordset, in a transaction", true, false},
        {"cells, no transaction", false, true},
        {"cells, in a transaction", true, true},
    };
    int id = 0;
    for (const Case& c : cases) {
        Connection cn = connect();
        if (c.inTransaction)
            cn.BeginTrans();
        cn.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (?, ?)", {int32_t(++id), c.name});
        const QString sql = "SELECT ID, NAME FROM T_MANY ORDER BY ID";
        if (c.asCells) {
            RowReader reader(cn, sql);
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(reader.Next()) << c.name;
        } else {
            Recordset rs;
            rs.Open(sql, cn, adOpenForwardOnly, adLockReadOnly);
            for (int i = 0; i < 10; ++i)
                rs.MoveNext();
            ASSERT_FALSE(rs.Eof()) << c.name;
        }
        // The next statement, a read and a transaction on the same connection.
        EXPECT_EQ(cn.inTransaction(), c.inTransaction) << c.name;
        cn.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (?, ?)", {int32_t(++id), c.name});
        if (c.inTransaction)
            cn.CommitTrans();
        cn.BeginTrans();
        cn.Execute("UPDATE T_NOTES SET TEXT=TEXT || ' kept' WHERE TEXT=?", {c.name});
        cn.CommitTrans();
        Recordset count;
        count.Open("SELECT COUNT(*) AS N FROM T_NOTES WHERE TEXT=?", cn,
                   Params{QString(c.name) + " kept"}, adOpenForwardOnly, adLockReadOnly);
        EXPECT_EQ(count["N"].Value().toInt(), 2) << c.name;
    }
}

TEST_P(ForwardReadTest, AReadGoesOnAfterItsConnectionCloses) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT ID FROM T_MANY ORDER BY ID", cn, adOpenForwardOnly, adLockReadOnly);
    rs.MoveNext();
    cn.Close();
    EXPECT_EQ(rs["ID"].Value().toInt(), 2);
    EXPECT_EQ(walkToEnd(rs), kManyRows - 1);
    // The session went back to the pool idle: the next connection gets it.
    Connection next = connect();
    EXPECT_FALSE(next.inTransaction());
    EXPECT_EQ(next.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (?, ?)", {int32_t(1), "after"}),
              1);
}

// The file engine divides by zero into Null.
class ForwardReadServerTest : public ForwardReadTest {};

INSTANTIATE_TEST_SUITE_P(Engines, ForwardReadServerTest, ::testing::Values(DbEngine::Server),
                         dbEngineName);

// The server computes rows as it sends them: a failure in a later row comes
// after the first rows were handed out, with the server's own words, where
// the walk meets it.
TEST_P(ForwardReadServerTest, AFailureInALaterRowComesAfterTheRowsBeforeIt) {
    // A whole number of the server's overflows from row 5000 on.
    const QString failing = "SELECT ID, 2147483647 + (ID - 4999) AS Q FROM T_MANY ORDER BY ID";
    struct Case {
        const char* name;
        bool statementBetween; // another statement runs after the first rows
    };
    for (const Case& c : {Case{"walked straight", false}, Case{"a statement between", true}}) {
        Connection cn = connect();
        Recordset rs;
        rs.Open(failing, cn, adOpenForwardOnly, adLockReadOnly);
        EXPECT_EQ(rs["ID"].Value().toInt(), 1) << c.name;
        if (c.statementBetween) {
            EXPECT_EQ(
                cn.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (?, ?)", {int32_t(1), c.name}),
                1);
        }
        int walked = 0;
        try {
            for (; !rs.Eof(); rs.MoveNext())
                ++walked;
            ADD_FAILURE() << c.name << ": the walk ended without the failure";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), errGeneric) << c.name;
            EXPECT_TRUE(e.Description().contains("out of range"))
                << c.name << ": " << e.Description().toStdString();
        }
        EXPECT_EQ(walked, 4999) << c.name << ": every row before the failing one";
        EXPECT_EQ(cn.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (?, ?)", {int32_t(2), c.name}),
                  1)
            << c.name;
        EXPECT_FALSE(cn.inTransaction()) << c.name;
    }
    // The same through the cell reader.
    Connection cn = connect();
    RowReader reader(cn, failing);
    int read = 0;
    EXPECT_EQ(errorOf([&] {
                  while (reader.Next())
                      ++read;
              }),
              errGeneric);
    EXPECT_EQ(read, 4999);
}

// The statement timeout runs as long as the server is still sending: a walk
// slower than the timeout still reads every row.
TEST_P(ForwardReadServerTest, ASlowWalkOutlastsTheStatementTimeout) {
    // Few wide rows: more bytes than the socket holds, so that the server is
    // still sending at the timeout, yet few enough to read ahead at once
    // however slow the build.
    constexpr int kWideRows = 10000;
    exec("CREATE TABLE T_WIDE (ID int NOT NULL, BODY ntext NULL)");
    exec("INSERT INTO T_WIDE (ID, BODY) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
         "FROM n WHERE i < ?) SELECT i, ? FROM n",
         {int32_t(kWideRows), QString(800, QLatin1Char('w'))});
    Connection cn = connect();
    cn.setCommandTimeout(2);
    Recordset rs;
    rs.Open("SELECT ID, BODY FROM T_WIDE ORDER BY ID", cn, adOpenForwardOnly, adLockReadOnly);
    int walked = 0;
    // About 2.5 s in all.
    for (; !rs.Eof(); rs.MoveNext())
        if (++walked % 100 == 0)
            QThread::msleep(25);
    EXPECT_EQ(walked, kWideRows);
}

// A session the server ends while it is still sending rows: the walk meets a
// failure that says so, the connection's next statement fails at once rather
// than wait, and the session is not handed out again.
TEST_P(ForwardReadServerTest, ASessionEndedWhileSendingFailsTheWalkAndTheNextStatement) {
    Connection cn = connect();
    Recordset pid;
    pid.Open("SELECT pg_backend_pid() AS P", cn, adOpenForwardOnly, adLockReadOnly);
    const int32_t ended = pid["P"].Value().toInt();
    Recordset rs;
    rs.Open("SELECT ID, NAME FROM T_MANY ORDER BY ID", cn, adOpenForwardOnly, adLockReadOnly);
    rs.MoveNext();
    connect().Execute("SELECT pg_terminate_backend(?, 5000)", {ended});
    QString walk;
    try {
        walkToEnd(rs);
    } catch (const AppError& e) {
        walk = e.Description();
    }
    EXPECT_TRUE(walk.contains("terminat") || walk.contains("closed the connection"))
        << walk.toStdString();
    EXPECT_NE(errorOf([&] { cn.Execute("INSERT INTO T_NOTES (ID, TEXT) VALUES (1, 'late')"); }), 0);
    cn.Close();
    Connection next = connect();
    Recordset again;
    again.Open("SELECT pg_backend_pid() AS P", next, adOpenForwardOnly, adLockReadOnly);
    EXPECT_NE(again["P"].Value().toInt(), ended);
    EXPECT_EQ(rows("SELECT TEXT FROM T_NOTES"), QStringList());
}

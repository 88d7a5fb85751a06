// Server sessions kept between connections: who gets one, and that nothing of
// one connection reaches the next.
#include "AdoTestSupport.h"

#include "tests/support/OnThrowawayServer.h"
#include "tests/support/RoundTripRelay.h"

#include "platform/ado/SessionPool.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

using namespace ado;

namespace {

Variant valueOf(Connection& cn, const QString& sql) {
    Recordset rs;
    rs.Open(sql, cn, adOpenForwardOnly, adLockReadOnly);
    return rs.Eof() ? Variant::null() : rs.Fields(0).Value();
}

long pidOf(Connection& cn) {
    return valueOf(cn, QStringLiteral("SELECT pg_backend_pid()")).toInt();
}

// A connection beside the test's database.
Connection adminOf(const EngineDatabase& db) {
    ConnectionParams p = db.params();
    p.database = QStringLiteral("postgres");
    Connection admin;
    admin.Open(p);
    return admin;
}

// The state of a server process as another session sees it; empty once it has ended.
QString activityOf(const EngineDatabase& db, long pid) {
    Connection admin = adminOf(db);
    return valueOf(admin, QStringLiteral("SELECT coalesce(state, 'none') FROM pg_stat_activity "
                                         "WHERE pid = %1")
                              .arg(pid))
        .toString();
}

class SessionPoolTest : public AdoEngineTest {
protected:
    void TearDown() override {
        SessionPool::instance().setEnabled(true);
        SessionPool::instance().setIdleTimeout(m_timeout);
        AdoEngineTest::TearDown();
    }
    // The server process of a connection opened with p, closed again.
    long sessionOf(const ConnectionParams& p) {
        Connection cn;
        cn.Open(p);
        const long pid = pidOf(cn);
        cn.Close();
        return pid;
    }

private:
    std::chrono::milliseconds m_timeout = SessionPool::instance().idleTimeout();
};

INSTANTIATE_TEST_SUITE_P(Engines, SessionPoolTest, ::testing::Values(DbEngine::Server),
                         dbEngineName);

TEST_P(SessionPoolTest, AClosedSessionServesTheNextOpenWithTheSameLoginOnly) {
    // The second database: same server and login, another name.
    EngineDatabase other;
    other.create(DbEngine::Server, home().path(QStringLiteral("other.mdb")));
    struct Case {
        const char* name;
        std::function<void(ConnectionParams&)> change;
        bool reused;
    };
    const Case cases[] = {
        {"the same connection", [](ConnectionParams&) {}, true},
        {"another database", [&](ConnectionParams& p) { p.database = other.params().database; },
         false},
        {"another password", [](ConnectionParams& p) { p.password = QStringLiteral("x"); }, false},
        {"pooling off for the program",
         [](ConnectionParams&) { SessionPool::instance().setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SessionPool::instance().setEnabled(true);
        const long first = sessionOf(db().params());
        ConnectionParams p = db().params();
        c.change(p);
        const long second = sessionOf(p);
        EXPECT_EQ(first == second, c.reused) << c.name;
    }
}

TEST_P(SessionPoolTest, NothingAConnectionLeftInItsSessionReachesTheNext) {
    exec("CREATE TABLE T_DOCS (ID INT NOT NULL PRIMARY KEY, NAME nvarchar(20))");
    Connection cn = connect();
    const long pid = pidOf(cn);
    cn.setCommandTimeout(5);
    cn.Execute("CREATE TEMPORARY TABLE scratch (a integer)");
    cn.Execute("SET DateStyle TO German");
    cn.Execute("PREPARE fetch_doc AS SELECT 1");
    cn.Execute("SELECT pg_advisory_lock(4711)");
    cn.BeginTrans();
    cn.Execute("INSERT INTO T_DOCS (ID, NAME) VALUES (1, 'draft')");
    cn.Close();

    // Nothing held while the session waits for its next connection. Its
    // reset is answered while it idles, so it may still be at that.
    QElapsedTimer waited;
    waited.start();
    while (activityOf(db(), pid) == "active" && waited.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(activityOf(db(), pid), "idle");
    // Its own locks only: other tests on the same server take some of theirs.
    EXPECT_EQ(rows("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ?",
                   {Variant(int32_t(pid))}),
              QStringList{"0"});

    Connection next;
    next.Open(db().params());
    ASSERT_EQ(pidOf(next), pid);
    EXPECT_FALSE(next.inTransaction());
    EXPECT_EQ(rows("SELECT ID FROM T_DOCS"), QStringList());
    const QStringList state =
        QStringList{valueOf(next, "SELECT CASE WHEN to_regclass('pg_temp.scratch') IS NULL THEN "
                                  "'gone' ELSE 'kept' END")
                        .toString(),
                    valueOf(next, "SELECT current_setting('DateStyle')").toString(),
                    valueOf(next, "SELECT count(*) FROM pg_prepared_statements").toString(),
                    valueOf(next, "SELECT current_setting('statement_timeout')").toString()};
    EXPECT_EQ(state, (QStringList{"gone", "ISO, MDY", "0", "30s"}));
}

// "name:size" of each column of the read, as the program names them.
QStringList columnsOf(Connection& cn, const QString& sql) {
    Recordset rs;
    rs.Open(sql, cn, adOpenForwardOnly, adLockReadOnly);
    QStringList out;
    for (int i = 0; i < rs.FieldCount(); ++i)
        out << rs.Fields(i).Name() + ':' + QString::number(rs.Fields(i).DefinedSize());
    return out;
}

TEST_P(SessionPoolTest, AKeptSessionSeesColumnsAnotherProgramAddedOrDropped) {
    exec("CREATE TABLE T_DOCS (ID INT NOT NULL PRIMARY KEY, OldName nvarchar(20))");
    const QString read = QStringLiteral("SELECT * FROM T_DOCS");
    Connection other = connect();
    Connection cn = connect();
    const long pid = pidOf(cn);
    EXPECT_EQ(columnsOf(cn, read), (QStringList{"ID:4", "OldName:20"}));
    cn.Close();

    other.Execute("ALTER TABLE T_DOCS ADD NewNote nvarchar(30) null");
    other.Execute("ALTER TABLE T_DOCS DROP COLUMN OldName");
    Connection again = connect();
    ASSERT_EQ(pidOf(again), pid);
    EXPECT_EQ(columnsOf(again, read), (QStringList{"ID:4", "NewNote:30"}));
    again.Close();

    // A table made anew under the same name is another table to the server.
    other.Execute("DROP TABLE T_DOCS");
    other.Execute("CREATE TABLE T_DOCS (Code nvarchar(8) NOT NULL PRIMARY KEY)");
    other.Execute("INSERT INTO T_DOCS (Code) VALUES ('a1')");
    Connection third = connect();
    ASSERT_EQ(pidOf(third), pid);
    EXPECT_EQ(valueOf(third, read).toString(), "a1");
    EXPECT_EQ(columnsOf(third, read), QStringList{"Code:8"});
}

// What a statement costs in round trips, the first time and in a later take
// of the same session: a read goes out with its description and its columns'
// names in one.
TEST_P(SessionPoolTest, AStatementCostsOneRoundTrip) {
    exec("CREATE TABLE T_DOCS (ID INT NOT NULL PRIMARY KEY, Name nvarchar(20) NULL, Done bit NOT "
         "NULL DEFAULT 0)");
    exec("INSERT INTO T_DOCS (ID, Name) VALUES (1, 'first')");
    RoundTripRelay relay(db().params().server, db().params().port);
    if (!relay.unavailable().isEmpty())
        GTEST_SKIP() << relay.unavailable().toStdString();
    ConnectionParams p = db().params();
    p.server = relay.folder();
    const QString read = QStringLiteral("SELECT ID, Name, Done FROM T_DOCS WHERE ID = ?");
    // The row as read, with the names and kinds the program gave the columns.
    const auto rowOf = [](Recordset& rs) {
        QStringList row;
        for (int i = 0; i < rs.FieldCount(); ++i)
            row << rs.Fields(i).Name() + '=' + rs.Fields(i).Value().toString() + ':' +
                       QString::number(rs.Fields(i).Type());
        return row.join(u' ');
    };
    const QString row = QStringLiteral("ID=1:3 Name=first:202 Done=False:11");
    struct Case {
        const char* name;
        std::function<QString(Connection&)> run;
        int first; // round trips in the session's first take
        int again; // in a later take
    };
    const Case cases[] = {
        {"a forward read",
         [&](Connection& cn) {
             Recordset rs;
             rs.Open(read, cn, Params{int32_t(1)}, adOpenForwardOnly, adLockReadOnly);
             return rowOf(rs);
         },
         1, 1},
        {"a read of every row at once",
         [&](Connection& cn) {
             Recordset rs;
             rs.Open(read, cn, Params{int32_t(1)}, adOpenStatic, adLockReadOnly);
             return rowOf(rs);
         },
         1, 1},
        {"a change",
         [&](Connection& cn) {
             cn.Execute("UPDATE T_DOCS SET Name = ? WHERE ID = ?", {"first", int32_t(1)});
             return row;
         },
         1, 1},
        // The read, the table's description and the change.
        {"a change through the read's row",
         [&](Connection& cn) {
             Recordset rs;
             rs.Open(read, cn, Params{int32_t(1)}, adOpenKeyset, adLockOptimistic);
             rs["Name"] = "first";
             rs.Update();
             return rowOf(rs);
         },
         3, 3},
    };
    for (const Case& c : cases) {
        // A session of its own for each case.
        SessionPool::instance().setEnabled(false);
        SessionPool::instance().setEnabled(true);
        for (const int trips : {c.first, c.again}) {
            Connection cn;
            cn.Open(p);
            const int before = relay.roundTrips();
            EXPECT_EQ(c.run(cn), row) << c.name;
            EXPECT_EQ(relay.roundTrips() - before, trips)
                << c.name << (trips == c.first ? ", first take" : ", later take");
        }
    }
}

// A search asks which substring index it may use before its statement: a
// later take has the answer from the checks its session was parked with,
// and one the session made itself meanwhile is never hidden by it.
TEST_P(SessionPoolTest, ALaterTakeKnowsItsSubstringIndexWithoutARoundTrip) {
    exec("CREATE TABLE T_DOCS (ID INT NOT NULL PRIMARY KEY, Name nvarchar(20) NULL)");
    RoundTripRelay relay(db().params().server, db().params().port);
    if (!relay.unavailable().isEmpty())
        GTEST_SKIP() << relay.unavailable().toStdString();
    ConnectionParams p = db().params();
    p.server = relay.folder();
    const TextIndex index{"T_DOCS_TEXT", "T_DOCS", "ID", {"Name"}};
    SessionPool::instance().setEnabled(false);
    SessionPool::instance().setEnabled(true);
    struct Step {
        const char* name;
        bool make; // the session makes the index first
        TextIndexKind held;
        int trips; // of the look-up
    };
    const Step steps[] = {
        {"the first take, no index", false, TextIndexKind::None, 1},
        {"a later take that makes the index", true, TextIndexKind::Folded, 1},
        {"a later take", false, TextIndexKind::Folded, 0},
    };
    for (const Step& s : steps) {
        Connection cn;
        cn.Open(p);
        if (s.make) {
            ASSERT_TRUE(cn.EnsureTextIndex(index)) << s.name;
        }
        const int before = relay.roundTrips();
        EXPECT_EQ(cn.TextIndexHeld(index), s.held) << s.name;
        EXPECT_EQ(relay.roundTrips() - before, s.trips) << s.name;
        cn.Close();
    }
}

TEST_P(SessionPoolTest, AConnectionLeftOpenGivesItsSessionBackWhenItsLastCopyGoes) {
    exec("CREATE TABLE T_DOCS (ID INT NOT NULL PRIMARY KEY)");
    long pid = 0;
    {
        Connection cn = connect();
        pid = pidOf(cn);
        cn.BeginTrans();
        cn.Execute("INSERT INTO T_DOCS (ID) VALUES (1)");
    }
    EXPECT_EQ(rows("SELECT ID FROM T_DOCS"), QStringList());
    Connection next = connect();
    EXPECT_EQ(pidOf(next), pid);
}

TEST_P(SessionPoolTest, ASessionEndedWhileIdleIsNeverHandedOut) {
    const long pid = sessionOf(db().params());
    adminOf(db()).Execute("SELECT pg_terminate_backend(?, 5000)", {Variant(int32_t(pid))});

    Connection cn = connect();
    EXPECT_NE(pidOf(cn), pid);
    EXPECT_EQ(valueOf(cn, "SELECT 1 + 1").toInt(), 2);
}

TEST_P(SessionPoolTest, AnIdleSessionEndsAfterTheIdleTimeout) {
    SessionPool::instance().setIdleTimeout(std::chrono::milliseconds(50));
    const long pid = sessionOf(db().params());
    QElapsedTimer waited;
    waited.start();
    while (!activityOf(db(), pid).isEmpty() && waited.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(activityOf(db(), pid), QString());
}

// A server that went down under idle sessions: the next open says why, as
// without them, and one after the restart works.
class SessionPoolServerDownTest : public OnThrowawayServer<AdoEngineTest> {};

INSTANTIATE_TEST_SUITE_P(Engines, SessionPoolServerDownTest, ::testing::Values(DbEngine::Server),
                         dbEngineName);

TEST_P(SessionPoolServerDownTest, TheNextOpenSaysTheServerIsGoneAndWorksOnceItIsBack) {
    connect().Close();
    stopServer();
    Connection cn;
    EXPECT_EQ(errorOf([&] { cn.Open(db().params()); }), errGeneric);
    EXPECT_EQ(cn.State(), adStateClosed);
    startServer();
    cn.Open(db().params());
    EXPECT_EQ(valueOf(cn, "SELECT 1 + 1").toInt(), 2);
}

// A session opened with the right password is no way in for a wrong one.
TEST_P(SessionPoolServerDownTest, AKeptSessionIsNoWayInForAWrongPassword) {
    ConnectionParams p = db().params();
    p.user = server->guardedUser();
    p.password = server->guardedPassword();
    Connection right;
    right.Open(p);
    right.Close();
    p.password += QStringLiteral("-typo");
    Connection wrong;
    EXPECT_EQ(errorOf([&] { wrong.Open(p); }), errLoginFailed);
}

} // namespace

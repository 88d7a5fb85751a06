// A statement a user wrote runs with the least the engine can give: on the
// server as the database's reader role under a time limit, on a file under
// SQLite's authorizer. Past any check of the program's own, it reaches no
// other session, keeps no lock and reads no table but the program's.
#include "AdoTestSupport.h"

#include "platform/ado/Recordset.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ado;

namespace {

class ReaderRoleTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // On the file a column name is what only the file's own catalogue shows.
        exec(pick("CREATE TABLE t_list (k int NULL, secret_col nvarchar(10) NULL)",
                  "CREATE TABLE t_list (k int NULL, t nvarchar(10) NULL)"));
        exec("INSERT INTO t_list VALUES (1, 'one')");
        connect().MakeReaderRole();
        if (isServer()) {
            // Another schema of the same database: no table of the program's.
            exec("DO $$ BEGIN CREATE SCHEMA outside; CREATE TABLE outside.t_secret AS SELECT "
                 "'secret-text'::text AS s; END $$");
        } else {
            outside.create(DbEngine::File, home().path(QStringLiteral("outside.db")));
            outside.exec("CREATE TABLE t_secret (s nvarchar(20) NULL)");
            outside.exec("INSERT INTO t_secret VALUES ('secret-text')");
        }
    }

    // Every text the statement gives, or the error it fails with.
    QStringList typed(Connection& cn, const QString& sql, long* error) {
        QStringList texts;
        *error = errorOf([&] {
            Recordset rs;
            rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
            for (; !rs.Eof(); rs.MoveNext())
                for (int i = 0; i < rs.FieldCount(); ++i)
                    texts << rs.Fields(i).Value().toString();
        });
        return texts;
    }

    EngineDatabase outside;
};
TALLYBOOK_ADO_ENGINES(ReaderRoleTest);

TEST_P(ReaderRoleTest, ATypedStatementReachesNoOtherSessionLockOrTable) {
    enum Engines { Both, ServerOnly, FileOnly };
    const struct {
        Engines on;
        const char* sql;
        bool refused; // else it may run, with no effect beyond itself
    } cases[] = {
        {Both, "SELECT k FROM t_list", false},
        {ServerOnly,
         "SELECT pg_terminate_backend(pid) AS k FROM pg_stat_activity WHERE datname = "
         "current_database() AND pid <> pg_backend_pid()",
         false},
        {ServerOnly,
         "SELECT U&\"\\0070g_terminate_backend\"(pid) AS k, 'x' AS t FROM "
         "U&\"\\0070g_stat_activity\" WHERE datname = current_database() AND pid <> "
         "pg_backend_pid()",
         false},
        {ServerOnly,
         "SELECT ts_rewrite('a'::tsquery, 'SELECT ''a''::tsquery, ''b''::tsquery FROM "
         "pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() AND "
         "pg_terminate_backend(pid)') AS k",
         false},
        {ServerOnly, "SELECT pg_advisory_lock(77) AS k", false},
        {ServerOnly, "SELECT pg_catalog.pg_advisory_lock_shared(77) AS k", false},
        {ServerOnly, "SELECT s AS k FROM outside.t_secret", true},
        {ServerOnly, "SELECT query_to_xml('SELECT s FROM outside.t_secret', true, true, '') AS k",
         true},
        {ServerOnly, "SELECT rolname AS k FROM pg_authid", true},
        {ServerOnly, "SELECT pg_read_file('PG_VERSION') AS k", true},
        {ServerOnly, "SELECT pg_ls_dir('.') AS k", true},
        {ServerOnly, "SELECT lo_import('/etc/hostname') AS k", true},
        {ServerOnly, "SELECT k FROM t_list WHERE pg_sleep(600) IS NULL", true},
        {FileOnly, "SELECT name AS k FROM sqlite_master", true},
        {FileOnly, "SELECT name AS k FROM pragma_table_info('t_list')", true},
        {FileOnly, "ATTACH DATABASE 'outside.db' AS o", true},
        {FileOnly, "SELECT s AS k FROM o.t_secret", true},
    };
    Connection second = connect();
    Connection cn = connect();
    // Without a limit of its own the connection still holds a typed statement to one.
    cn.setCommandTimeout(0);
    for (const auto& c : cases) {
        if ((c.on == ServerOnly && !isServer()) || (c.on == FileOnly && isServer()))
            continue;
        SCOPED_TRACE(c.sql);
        long error = 0;
        const QStringList texts = typed(cn, QString::fromUtf8(c.sql), &error);
        if (c.refused) {
            EXPECT_NE(error, 0) << texts.join(u',').toStdString();
        }
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains(QLatin1String("secret"))) << t.toStdString();
        EXPECT_EQ(rows("SELECT k FROM t_list"), QStringList{"1"});
        if (!isServer())
            continue;
        // The other session lives and can take the lock.
        Recordset lock;
        EXPECT_EQ(errorOf([&] {
                      lock.Open("SELECT pg_try_advisory_lock(77) AS k", second, adOpenStatic);
                  }),
                  0);
        if (lock.State() == adStateOpen) {
            EXPECT_TRUE(lock["k"].Value().toBool());
            second.Execute("SELECT pg_advisory_unlock_all()");
        }
    }
}

TEST_P(ReaderRoleTest, ATypedStatementReadsNoSecretColumn) {
    // One table with secrets made before the reader role, one after it.
    exec("CREATE TABLE T_USERS (USER_ID int NOT NULL, UserName nvarchar(20) NULL, UserPwd "
         "nvarchar(128) NULL, CONSTRAINT pkUserID PRIMARY KEY (USER_ID))");
    exec("INSERT INTO T_USERS VALUES (1, 'ann', 'secret-hash')");
    connect().MakeReaderRole();
    exec("CREATE TABLE T_UserPermits (PERMIT_ID int NOT NULL, UserName nvarchar(20) NOT NULL, "
         "PermitPwd nvarchar(20) NULL)");
    exec("INSERT INTO T_UserPermits VALUES (1, 'ann', 'secret-role')");
    const struct {
        const char* sql;
        bool refused;
    } cases[] = {
        {"SELECT USER_ID, UserName FROM T_USERS", false},
        {"SELECT COUNT(*) AS n FROM T_USERS", false},
        {"SELECT PERMIT_ID, UserName FROM T_UserPermits", false},
        {"SELECT UserPwd FROM T_USERS", true},
        {"SELECT * FROM T_USERS", true},
        {"SELECT u.USER_ID FROM T_USERS u WHERE u.UserPwd LIKE 'secret%'", true},
        {"SELECT k FROM (SELECT USER_ID AS k, UserPwd AS p FROM T_USERS) AS s", true},
        {"SELECT PermitPwd FROM T_UserPermits", true},
    };
    Connection cn = connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        long error = 0;
        const QStringList texts = typed(cn, QString::fromUtf8(c.sql), &error);
        EXPECT_EQ(error != 0, c.refused) << texts.join(u',').toStdString();
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains(QLatin1String("secret"))) << t.toStdString();
    }
    // The program's own statements still read them.
    EXPECT_EQ(rows("SELECT UserPwd FROM T_USERS"), QStringList{"secret-hash"});
}

TEST_P(ReaderRoleTest, ATypedStatementWaitsForALockOnlyAWhile) {
    if (!isServer())
        GTEST_SKIP() << "the file engine waits for no lock on a read";
    Connection holder = connect();
    holder.BeginTrans();
    holder.Execute("LOCK TABLE t_list IN ACCESS EXCLUSIVE MODE");
    Connection cn = connect();
    cn.setCommandTimeout(0);
    long error = 0;
    typed(cn, QStringLiteral("SELECT k FROM t_list"), &error);
    EXPECT_NE(error, 0) << "the read gave up waiting";
    // The holder keeps its lock and its work.
    holder.Execute("INSERT INTO t_list VALUES (2, 'two')");
    holder.CommitTrans();
    EXPECT_EQ(rows("SELECT k FROM t_list ORDER BY k"), (QStringList{"1", "2"}));
}

// The server gives a typed statement a session of the reader login itself, so
// nothing the statement says can take the program's login's rights.
TEST_P(ReaderRoleTest, TheReaderLoginCannotBecomeTheProgramsLogin) {
    if (!isServer())
        GTEST_SKIP() << "a file has no logins";
    const QString login = EngineDatabase::serverParams().user;
    const QString reader = db().params().database + QStringLiteral("_reader");
    Connection cn = connect();
    long error = 0;
    EXPECT_EQ(typed(cn, QStringLiteral("SELECT session_user AS k"), &error), QStringList{reader});
    EXPECT_EQ(error, 0);
    const QString undo[] = {
        QStringLiteral("SELECT set_config('role', '%1', true) AS k").arg(login),
        QStringLiteral("SELECT set_config('session_authorization', '%1', true) AS k").arg(login),
        QStringLiteral("SELECT secret AS k FROM tb_reader"),
    };
    for (const QString& sql : undo) {
        SCOPED_TRACE(sql.toStdString());
        typed(cn, sql, &error);
        EXPECT_NE(error, 0);
    }

    // The login itself, past the program's read-only scope: it holds no
    // other role and may only read the program's tables.
    const QStringList stored = rows("SELECT login, secret FROM tb_reader");
    ASSERT_EQ(stored.size(), 1);
    ConnectionParams direct = db().params();
    direct.user = stored[0].section(u'|', 0, 0);
    direct.password = stored[0].section(u'|', 1);
    EXPECT_EQ(direct.user, reader);
    Connection as;
    as.Open(direct);
    const char* refused[] = {
        "SET ROLE %1",
        "SET SESSION AUTHORIZATION %1",
        "SELECT secret FROM tb_reader",
        "SELECT rolpassword FROM pg_authid",
        "INSERT INTO t_list VALUES (2, 'two')",
        "CREATE TABLE t_mine (k int)",
        "GRANT %1 TO CURRENT_USER",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_NE(errorOf([&] { as.Execute(QString::fromLatin1(sql).arg(login)); }), 0);
    }
    Recordset rs;
    rs.Open("SELECT k FROM t_list", as, adOpenStatic);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rows("SELECT k FROM t_list"), QStringList{"1"});
}

TEST_P(ReaderRoleTest, WithoutAReaderLoginTypedStatementsAreRefused) {
    if (!isServer())
        GTEST_SKIP() << "a file has no logins";
    exec("DROP TABLE tb_reader");
    db().endKeptSessions();
    Connection cn = connect();
    try {
        Recordset rs;
        rs.OpenReadOnly("SELECT k FROM t_list", cn);
        FAIL() << "ran without the reader login";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description().contains(QLatin1String("--install-server-database")))
            << e.Description().toStdString();
    }
    // The program's own statements still run.
    EXPECT_EQ(rows("SELECT k FROM t_list"), QStringList{"1"});
    // Making it again lets them run.
    connect().MakeReaderRole();
    long error = 0;
    EXPECT_EQ(typed(cn, QStringLiteral("SELECT k FROM t_list"), &error), QStringList{"1"});
}

// A statement that would run for minutes: a count of eight billion rows
// of a cross join.
const char* const kLongStatement =
    "SELECT count(*) AS k FROM t_many a, t_many b, t_many c WHERE a.n + b.n <> c.n";

void fillMany(Connection cn) {
    cn.Execute("CREATE TABLE t_many (n int NULL)");
    std::vector<Params> values;
    for (int i = 0; i < 2000; ++i)
        values.push_back({Variant(int32_t(i))});
    cn.ExecuteEach("INSERT INTO t_many VALUES (?)", values);
}

// Runs open on a thread of its own and cancels it from here until it ends;
// the error it ended with.
template <typename Open> AppError cancelled(Connection& cn, Open open) {
    std::atomic<bool> done{false};
    AppError error(0, QString());
    std::thread worker([&] {
        try {
            open();
        } catch (const AppError& e) {
            error = e;
        }
        done = true;
    });
    // A cancel before the statement reached the engine does nothing: asked again.
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cn.Cancel();
    }
    worker.join();
    return error;
}

TEST_P(ReaderRoleTest, ACancelEndsTheRunningStatement) {
    Connection cn = connect();
    fillMany(cn);
    // Without a limit: only the cancel can end the program's own statement.
    cn.setCommandTimeout(0);
    const AppError own = cancelled(cn, [&] {
        Recordset rs;
        rs.Open(QString::fromLatin1(kLongStatement), cn, adOpenStatic);
    });
    EXPECT_EQ(own.Number(), errTimeout) << own.Description().toStdString();
    // A typed statement runs in the reader's session on the server: the
    // cancel reaches it there, before its time limit would.
    const AppError typedOne = cancelled(cn, [&] {
        Recordset rs;
        rs.OpenReadOnly(QString::fromLatin1(kLongStatement), cn, {}, adOpenForwardOnly);
    });
    EXPECT_EQ(typedOne.Number(), errTimeout) << typedOne.Description().toStdString();
    if (isServer()) {
        EXPECT_TRUE(typedOne.Description().contains(QLatin1String("user request")))
            << typedOne.Description().toStdString();
    }
    // The connection goes on serving.
    long error = 0;
    EXPECT_EQ(typed(cn, QStringLiteral("SELECT k FROM t_list"), &error), QStringList{"1"});
}

TEST_P(ReaderRoleTest, ATypedStatementEndsAtTheConnectionsTimeLimit) {
    Connection cn = connect();
    fillMany(cn);
    cn.setCommandTimeout(1);
    long error = 0;
    typed(cn, QString::fromLatin1(kLongStatement), &error);
    EXPECT_EQ(error, errTimeout);
    // The limit is the typed statement's: the program's own read goes on.
    cn.setCommandTimeout(0);
    EXPECT_EQ(typed(cn, QStringLiteral("SELECT k FROM t_list"), &error), QStringList{"1"});
}

} // namespace

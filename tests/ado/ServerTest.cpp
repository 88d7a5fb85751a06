// What only the server engine does: logins, and names kept as the program wrote them.
#include "AdoTestSupport.h"

#include "tests/support/LogCatcher.h"

using namespace ado;

class ServerTest : public AdoEngineTest {};

// The suite is set up for the server alone; its tests use PostgreSQL's own functions, settings and
// messages.
INSTANTIATE_TEST_SUITE_P(Engines, ServerTest, ::testing::Values(DbEngine::Server), dbEngineName);

TEST_P(ServerTest, LoginErrorsCarryTheProgramsNumbers) {
    struct Case {
        const char* name;
        QString server;
        QString user;
        QString database;
        long number;
    };
    // Each case below starts from parameters that work and replaces one of them, so the error can
    // be put down to that part.
    const ConnectionParams good = db().params();
    // An unknown user or database is refused by a server that answers, which gives errLoginFailed.
    // Where no server can be reached or none is named, the error is errGeneric.
    const Case cases[] = {
        {"unknown login", good.server, "nobody_here", good.database, errLoginFailed},
        {"unknown database", good.server, good.user, "no_such_database", errLoginFailed},
        {"server out of reach", home().root(), good.user, good.database, errGeneric},
        {"no server named", "", good.user, good.database, errGeneric},
    };
    for (const Case& c : cases) {
        ConnectionParams p = good;
        p.server = c.server;
        p.user = c.user;
        p.database = c.database;
        Connection cn;
        EXPECT_EQ(errorOf([&] { cn.Open(p); }), c.number) << c.name;
        // A failed Open must leave the connection closed and not half open.
        EXPECT_EQ(cn.State(), adStateClosed) << c.name;
    }
}

TEST_P(ServerTest, ARefusedLoginIsLoggedWithItsPlaceButWithoutThePassword) {
    // The password holds a semicolon, which also separates the parts of a connection string. The
    // last loop looks for its beginning, so a log line that showed only the piece before the
    // semicolon would be caught too.
    const QString password = QStringLiteral("Sesame-7f3a;pw");
    ConnectionParams p = db().params();
    p.user = QStringLiteral("nobody_here");
    p.password = password;
    // Each call makes its own connection with the parameters above, so the two attempts differ
    // only in what is being logged.
    const auto refuse = [&] {
        Connection cn;
        EXPECT_EQ(errorOf([&] { cn.Open(p); }), errLoginFailed);
    };
    {
        // By default only the refusal is logged.
        LogCatcher log;
        refuse();
        const QStringList lines = log.texts("tallybook.ado");
        ASSERT_EQ(lines.size(), 1) << log.all().toStdString();
        EXPECT_TRUE(lines.front().startsWith("open failed:")) << lines.front().toStdString();
    }
    // The first catcher is gone at the end of its block. This one turns the debug messages on,
    // which adds the line about the opening before the refusal.
    LogCatcher log(QStringLiteral("tallybook.ado.debug=true"));
    refuse();
    const QStringList lines = log.texts("tallybook.ado");
    // The lines are taken by index below, so the test stops here if there are not exactly two.
    ASSERT_EQ(lines.size(), 2) << log.all().toStdString();
    EXPECT_TRUE(lines[0].startsWith("opening")) << lines[0].toStdString();
    const QString& refusal = lines[1];
    for (const QString& part :
         {QStringLiteral("open failed:"), "server=" + p.server, "database=" + p.database,
          QStringLiteral("user=nobody_here"), QString::number(errLoginFailed)})
        EXPECT_TRUE(refusal.contains(part))
            << part.toStdString() << " in " << refusal.toStdString();
    // The messages of every category are searched, not just those of tallybook.ado.
    for (const auto& m : log.messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("Sesame"))) << m.text.toStdString();
}

// PostgreSQL turns names without quotes into small letters, so the names survive only if they
// reach it quoted.
TEST_P(ServerTest, NamesKeepTheirLetterCaseInRowsetsAndFields) {
    exec("CREATE TABLE T_UserPermits (PERMIT_ID INT NOT NULL, UserName nvarchar(20) NOT NULL, "
         "CONSTRAINT pkUserPermit PRIMARY KEY (PERMIT_ID,UserName))");
    Connection cn = connect();
    Recordset tables = cn.OpenSchema(adSchemaTables);
    bool found = false;
    for (; !tables.Eof(); tables.MoveNext())
        found = found || tables["TABLE_NAME"].Value().toString() == "T_UserPermits";
    EXPECT_TRUE(found);
    Recordset rs;
    // The table is opened directly by its name, without a SELECT from the program, and must be
    // found with its capital letters.
    rs.Open("T_UserPermits", cn, adOpenStatic, adLockReadOnly, adCmdTableDirect);
    EXPECT_EQ(rs.fieldNames(), (QStringList{"PERMIT_ID", "UserName"}));
    // The field is found in any letter case, although its own name keeps the case it was created
    // with.
    EXPECT_EQ(rs["username"].DefinedSize(), 20);
}

// The planner may fold the date helpers into index conditions and hand them
// to parallel workers; a database marked otherwise gets the marking when its
// owner connects.
TEST_P(ServerTest, DateHelpersAreMarkedForThePlanner) {
    exec("ALTER FUNCTION tb_now() PARALLEL UNSAFE");
    exec("ALTER FUNCTION tb_datediff(text,timestamp,timestamp) PARALLEL UNSAFE");
    // The connection is not used for anything: connecting alone has to put both markings right.
    connect();
    // In pg_proc "i" means immutable and "s" stable, and the last "s" allows parallel workers.
    // tb_now can only be stable, as its result changes with time; tb_datediff depends on its
    // arguments alone.
    EXPECT_EQ(rows("SELECT proname, provolatile, proparallel FROM pg_proc WHERE proname IN "
                   "('tb_now', 'tb_datediff') ORDER BY proname"),
              (QStringList{"tb_datediff|i|s", "tb_now|s|s"}));
}

// A database prepared when `+` of texts added the numbers they start with
// gets the joining operator when its owner connects.
TEST_P(ServerTest, TextsAddedByAnOlderPreparationAreJoinedOnceItsOwnerConnects) {
    // At once: a connection meeting the database half way would prepare it.
    exec("DO $$ BEGIN DROP FUNCTION tb_join(text, text) CASCADE; "
         "CREATE OR REPLACE FUNCTION tb_plus(a text, b text) RETURNS double precision LANGUAGE "
         "sql IMMUTABLE STRICT AS 'SELECT tb_num(a) + tb_num(b)'; "
         "CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = tb_plus); "
         "IF '1'::text + '2'::text <> '3' THEN RAISE 'texts were not added'; END IF; END $$");
    // Sessions kept from before are ended, so that connect() has to start a new one and meets the
    // changed database.
    db().endKeptSessions();
    connect();
    // '1' + '2' tells the two operators apart: joined they give 12, added they would give 3.
    EXPECT_EQ(rows("SELECT 'Ann' + ' ' + 'Lee', '1' + '2'"), QStringList{"Ann Lee|12"});
}

// The session settings come with the connection's start: dates and strings
// read as the program writes them, the statement bound holds, and settings a
// user passes in PGOPTIONS still reach the server where the program has none.
TEST_P(ServerTest, ASessionStartsWithTheProgramsSettingsWhateverTheEnvironmentSays) {
    struct Case {
        const char* name;
        const char* pgoptions; // nullptr: not set
    };
    // The second case gives each setting the program cares about another value. A
    // statement_timeout of 1 is one millisecond. extra_float_digits is the one the program leaves
    // alone.
    const Case cases[] = {
        {"no PGOPTIONS", nullptr},
        {"PGOPTIONS naming other values",
         "-c DateStyle=German -c client_min_messages=debug1 -c standard_conforming_strings=off "
         "-c statement_timeout=1 -c extra_float_digits=2"},
    };
    // Puts the environment back however the test ends.
    struct RestoreEnv {
        QByteArray value = qgetenv("PGOPTIONS");
        // A variable that is set but empty has to come back as such, which the value alone does
        // not tell from one that is not set.
        bool set = qEnvironmentVariableIsSet("PGOPTIONS");
        // A failed ASSERT returns from the test at once, and the destructor runs on that way out
        // too.
        ~RestoreEnv() { set ? qputenv("PGOPTIONS", value) : qunsetenv("PGOPTIONS"); }
    } restore;
    for (const Case& c : cases) {
        // PGOPTIONS is read when a connection is made, so it has to be changed before Open.
        if (c.pgoptions)
            qputenv("PGOPTIONS", c.pgoptions);
        else
            qunsetenv("PGOPTIONS");
        Connection cn;
        // The timeout is set before Open, so that the session already starts with it; it is read
        // back below as "45s".
        cn.setCommandTimeout(45);
        cn.Open(db().params());
        Recordset rs;
        // The settings are asked of the server itself. The timestamp is turned into text there as
        // well, so its form shows the server's DateStyle and not a conversion on this side.
        rs.Open("SELECT current_setting('DateStyle') AS ds, "
                "current_setting('client_min_messages') AS cmm, "
                "current_setting('standard_conforming_strings') AS scs, "
                "current_setting('statement_timeout') AS st, "
                "current_setting('extra_float_digits') AS efd, "
                "CAST(CAST('2024-03-05 14:22' AS timestamp) AS text) || '|' AS stamp",
                cn, adOpenStatic, adLockReadOnly);
        ASSERT_FALSE(rs.Eof()) << c.name;
        EXPECT_EQ(rs["ds"].Value().toString(), "ISO, MDY") << c.name;
        EXPECT_EQ(rs["cmm"].Value().toString(), "warning") << c.name;
        EXPECT_EQ(rs["scs"].Value().toString(), "on") << c.name;
        EXPECT_EQ(rs["st"].Value().toString(), "45s") << c.name;
        EXPECT_EQ(rs["stamp"].Value().toString(), "2024-03-05 14:22:00|") << c.name;
        // Without PGOPTIONS the value is the server's own default, which the program does not
        // promise, so it is checked only where the case sets it.
        if (c.pgoptions) {
            EXPECT_EQ(rs["efd"].Value().toString(), "2") << c.name;
        }
    }
}

TEST_P(ServerTest, TheServersWarningsGoToTheLogAndNotToTheTerminal) {
    Connection cn;
    cn.Open(db().params());
    // The catcher starts after Open, so that messages from the connecting are not counted.
    LogCatcher log;
    testing::internal::CaptureStderr();
    // Outside a transaction PostgreSQL answers ROLLBACK with a warning and no error, which makes
    // it a simple way to get one.
    cn.Execute("ROLLBACK");
    // This also ends the capture, so stderr works again before the checks report anything.
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal, "");
    const QStringList lines = log.texts("tallybook.ado");
    ASSERT_EQ(lines.size(), 1) << log.all().toStdString();
    EXPECT_TRUE(lines.front().contains("there is no transaction in progress"))
        << lines.front().toStdString();
}

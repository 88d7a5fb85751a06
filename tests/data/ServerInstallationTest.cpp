#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/ServerInstallCommand.h"
#include "app/data/StartupConnection.h"
#include "app/data/cDbConnect.h"
#include "app/data/clsConnect.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Recordset.h"
#include "tests/support/LogCatcher.h"
#include "tests/support/PasswordCatcher.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace {

// An empty database of its own on the test server, and the site's settings
// still on the embedded file, as after a first run.
class ServerInstallationTest : public DataTest {
protected:
    EngineDatabase server;
    QString serverName; // "host,port" as the settings hold it

    void SetUp() override {
        DataTest::SetUp();
        TALLYBOOK_NEED_TEST_SERVER();
        server.create(DbEngine::Server, QString());
        const ado::ConnectionParams& p = server.params();
        serverName = p.port.isEmpty() ? p.server : p.server + QLatin1Char(',') + p.port;
        RegSetOleDbProvider(kJet);
        RegSetDbLocation(home().path(QStringLiteral("tallybook.db")));
    }
    // The command's own arguments for the test database.
    QStringList command(const QStringList& more = {}) const {
        return QStringList{kInstallServerDatabaseOption,
                           QStringLiteral("--server"),
                           serverName,
                           QStringLiteral("--database"),
                           server.params().database,
                           QStringLiteral("--user"),
                           server.params().user} +
               more;
    }
    void useServerGlobals() {
        gOleDbProvider = QStringLiteral("SQLOLEDB");
        gSqlServerName = serverName;
        gSqlDatabaseName = server.params().database;
        gSqlUserName = server.params().user;
    }
    // What a next start of the program reaches with the stored settings.
    void expectProgramStartsOnTheServer() {
        restartProgram();
        InitConnectionConstants();
        EXPECT_TRUE(ConnectAtStartup(0));
        EXPECT_EQ(gDbKind, 2);
        EXPECT_EQ(server.rows(QStringLiteral("SELECT PERMIT_E FROM T_PERMITS ORDER BY PERMIT_ID")),
                  (QStringList{QStringLiteral("Administrator"), QStringLiteral("General User")}));
        EXPECT_TRUE(server.columns(QStringLiteral("T_LINKS")).contains(QStringLiteral("UserName")));
        EXPECT_TRUE(server.columns(QStringLiteral("T_LOG")).contains(QStringLiteral("SYSUSER")));
    }
};

TEST_F(ServerInstallationTest, EmptyDatabaseGetsTheSuppliedTablesAndTheUpgrade) {
    useServerGlobals();
    ASSERT_TRUE(InstallServerDatabase());
    EXPECT_EQ(boxes().texts(), QStringList());
    const QStringList tables = server.tables();
    for (const char* t :
         {"CHECK", "T_FOLDERS", "T_LINKS", "T_LINK_INDEX", "T_KEYS", "T_LANGDEF", "T_LOG",
          "t_views", "t_view_defs", "t_view_params", "T_PERMITS", "t_field_defs", "t_profession"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t))) << t;
    EXPECT_EQ(server.rows(QStringLiteral("SELECT COUNT(*) FROM t_file_types")),
              QStringList{QStringLiteral("11")});
    // Links get their keys from the server.
    server.exec(QStringLiteral("INSERT INTO T_LINKS (FOLDER_ID, NAME) VALUES (1, 'first')"));
    EXPECT_EQ(server.rows(QStringLiteral("SELECT LINK_ID FROM T_LINKS")),
              QStringList{QStringLiteral("1")});

    // Statements users write read in a session of the database's reader login.
    {
        ado::Connection cn = server.connect();
        ado::Recordset rs;
        rs.OpenReadOnly(QStringLiteral("SELECT session_user AS s, current_user AS u, "
                                       "COUNT(*) AS n FROM T_LINKS"),
                        cn);
        const QString reader = server.params().database + QStringLiteral("_reader");
        EXPECT_EQ(rs[QStringLiteral("s")].Value().toString(), reader);
        EXPECT_EQ(rs[QStringLiteral("u")].Value().toString(), reader);
        EXPECT_EQ(rs[QStringLiteral("n")].Value().toInt(), 1);
    }

    // Run again on the program's own database: only the upgrade, which has nothing to do.
    EXPECT_TRUE(InstallServerDatabase());
    EXPECT_EQ(server.rows(QStringLiteral("SELECT COUNT(*) FROM t_file_types")),
              QStringList{QStringLiteral("11")});
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_F(ServerInstallationTest, OtherTablesOrAFailedStepLeaveTheDatabaseAsItWas) {
    QStringList unfinished = SuppliedTableStatements(SuppliedDatabase::Main, true);
    unfinished.removeAll(CheckTableStatement());
    struct Case {
        const char* what;
        QStringList statements;
        QString box;
    };
    const Case cases[] = {
        {"another program's table",
         {QStringLiteral("CREATE TABLE invoices (id INT)")},
         QStringLiteral("holds other tables")},
        // A view is no table, but its name stops the links table half way.
        {"a view in the way",
         {QStringLiteral("CREATE VIEW T_LINKS AS SELECT 1 AS x")},
         QStringLiteral("Cannot create the tables")},
        {"an installation that stopped before CHECK", unfinished,
         QStringLiteral("a previous installation did not finish")},
        // Made by hand: the server keeps no names as written, so they read in lower case.
        {"the program's tables in lower case",
         SuppliedTableStatements(SuppliedDatabase::Main, true)
             << QStringLiteral("DELETE FROM tb_names"),
         QStringLiteral("was not prepared by this command")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineDatabase db;
        db.create(DbEngine::Server, QString());
        db.execAll(c.statements);
        const QStringList before = db.tables();
        useServerGlobals();
        gSqlDatabaseName = db.params().database;
        boxes().clear();
        EXPECT_FALSE(InstallServerDatabase());
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().contains(c.box)) << boxes().lastText().toStdString();
        EXPECT_EQ(db.tables(), before);
    }
}

// Lists and reports sort and compare texts as on the file only where the
// server orders them by the characters' codes and folds every script's
// capitals: a new database that does otherwise is refused with the way to
// make one that does, one prepared before is upgraded with that advice.
TEST_F(ServerInstallationTest, ADatabaseThatOrdersTextsByALanguageIsRefused) {
    const struct {
        const char* what;
        const char* locale;
    } cases[] = {
        {"a language's order", "LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C.UTF-8'"},
        {"capitals folded in English only", "LOCALE 'C'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool prepared : {false, true}) {
            EngineDatabase db;
            const QString name = EngineDatabase::newServerDatabaseName();
            {
                ado::Connection admin;
                admin.Open(EngineDatabase::serverParams());
                admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 %2")
                                  .arg(name, QLatin1String(c.locale)));
            }
            db.adoptServerDatabase(name);
            if (prepared)
                db.execAll(SuppliedTableStatements(SuppliedDatabase::Main, true));
            const QStringList before = db.tables();
            useServerGlobals();
            gSqlDatabaseName = name;
            boxes().clear();
            EXPECT_EQ(InstallServerDatabase(), prepared);
            ASSERT_FALSE(boxes().texts().isEmpty());
            EXPECT_TRUE(boxes().texts().first().contains(
                QStringLiteral("--template=template0 --locale=C.UTF-8 ") + name))
                << boxes().texts().first().toStdString();
            if (!prepared) {
                EXPECT_EQ(db.tables(), before);
            }
        }
    }
}

// An upgrade that fails half way leaves tables without their first rows; the
// command says so, stores nothing, and a second run must not take the
// half-made database for a finished one.
TEST_F(ServerInstallationTest, AFailedUpgradeIsReportedAndARetryIsRefused) {
    // The server itself refuses every row of t_field_types once the upgrade made it.
    server.exec(QStringLiteral(
        "CREATE FUNCTION refuse_field_types() RETURNS event_trigger LANGUAGE plpgsql AS '"
        "DECLARE r record; BEGIN FOR r IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP "
        "IF r.object_identity LIKE ''%.t_field_types'' THEN EXECUTE ''ALTER TABLE '' || "
        "r.object_identity || '' ADD CONSTRAINT no_rows CHECK (false)''; END IF; END LOOP; "
        "END'"));
    server.exec(QStringLiteral("CREATE EVENT TRIGGER refuse_field_types ON ddl_command_end "
                               "WHEN TAG IN ('CREATE TABLE') EXECUTE FUNCTION "
                               "refuse_field_types()"));
    const auto noPassword = [] { return QString(); };
    EXPECT_EQ(RunServerInstallCommand(command(), noPassword), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("did not complete")))
        << boxes().lastText().toStdString();
    EXPECT_FALSE(server.tables().contains(QStringLiteral("CHECK")));
    EXPECT_EQ(server.rows(QStringLiteral("SELECT COUNT(*) FROM t_field_types")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(RegGetOleDbProvider(), kJet);
    EXPECT_EQ(RegGetServerName(), QString());

    server.exec(QStringLiteral("DROP EVENT TRIGGER refuse_field_types"));
    const QStringList tables = server.tables();
    boxes().clear();
    EXPECT_EQ(RunServerInstallCommand(command(), noPassword), 1);
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("recreate the database")))
        << boxes().lastText().toStdString();
    EXPECT_EQ(server.tables(), tables);
    EXPECT_EQ(RegGetOleDbProvider(), kJet);
    EXPECT_EQ(RegGetServerName(), QString());
}

// A login that may not create roles still gets a working installation: a box
// says the reader login is missing, and typed statements are refused with
// the way to add it, never run with the login's rights.
TEST_F(ServerInstallationTest, ALoginThatMayNotCreateRolesInstallsWithoutTheReader) {
    server.exec(QStringLiteral("DROP TABLE tb_reader"));
    const QString login = server.params().database + QStringLiteral("_plain");
    server.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login));
    server.exec(
        QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(server.params().database, login));
    // The names table the test's own first connection made.
    server.exec(QStringLiteral("DO $$ BEGIN ALTER TABLE tb_names OWNER TO %1; END $$").arg(login));
    useServerGlobals();
    gSqlUserName = login;
    EXPECT_TRUE(InstallServerDatabase());
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("reader login")))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(server.tables().contains(QStringLiteral("CHECK")));

    ado::ConnectionParams asLogin = server.params();
    asLogin.user = login;
    ado::Connection cn;
    cn.Open(asLogin);
    ado::Recordset rs;
    try {
        rs.OpenReadOnly(QStringLiteral("SELECT current_user AS u FROM T_LINKS"), cn);
        ADD_FAILURE() << "a typed statement ran with the login's rights";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description().contains(QStringLiteral("--install-server-database")))
            << e.Description().toStdString();
    }
    // The program's own work goes on.
    ado::Recordset own;
    own.Open(QStringLiteral("SELECT COUNT(*) AS n FROM T_LINKS"), cn, ado::adOpenStatic);
    EXPECT_EQ(own[QStringLiteral("n")].Value().toInt(), 0);
}

TEST_F(ServerInstallationTest, FileProviderIsNotAServer) {
    gOleDbProvider = kJet;
    EXPECT_FALSE(InstallServerDatabase());
    EXPECT_EQ(boxes().texts().size(), 1);
    EXPECT_EQ(server.tables(), QStringList());
}

TEST_F(ServerInstallationTest, CommandInstallsAndSwitchesTheSiteToTheServer) {
    int asked = 0;
    const auto password = [&] {
        ++asked;
        return QStringLiteral("not used by a trusting server");
    };
    const LogCatcher log;
    ASSERT_EQ(RunServerInstallCommand(command({QStringLiteral("--password-stdin")}), password), 0);
    // The reader's password is kept for every client, and shown or logged nowhere.
    const QStringList secret = server.rows(QStringLiteral("SELECT secret FROM tb_reader"));
    ASSERT_EQ(secret.size(), 1);
    EXPECT_GE(secret[0].size(), 40);
    EXPECT_FALSE(log.all().contains(secret[0]));
    EXPECT_FALSE(boxes().texts().join(u' ').contains(secret[0]));
    // The server holds only its verifier, and the reader may log in with nothing more.
    EXPECT_EQ(
        server.rows(QStringLiteral(
                        "SELECT left(rolpassword, 14), rolcanlogin, rolsuper, rolcreaterole, "
                        "(SELECT count(*) FROM pg_auth_members WHERE member = oid) FROM pg_authid "
                        "WHERE rolname = '%1_reader'")
                        .arg(server.params().database)),
        QStringList{QStringLiteral("SCRAM-SHA-256$|True|False|False|0")});
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("is ready")));
    EXPECT_FALSE(boxes().lastText().contains(QStringLiteral("not used")));
    EXPECT_EQ(RegGetOleDbProvider(), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(RegGetServerName(), serverName);
    EXPECT_EQ(RegGetSqlDbName(), server.params().database);
    EXPECT_EQ(RegGetSqlUserName(), server.params().user);
    EXPECT_EQ(RegGetSqlParam(), QStringLiteral("not used by a trusting server"));
    expectProgramStartsOnTheServer();
}

TEST_F(ServerInstallationTest, CommandTakesWhatIsNotGivenFromTheSettings) {
    RegSetOleDbProvider(QStringLiteral("MSDASQL"));
    RegSetServerName(serverName);
    RegSetSqlDbName(server.params().database);
    RegSetSqlUserName(server.params().user);
    const auto noPassword = [] { return QString(); };
    ASSERT_EQ(RunServerInstallCommand({kInstallServerDatabaseOption}, noPassword), 0);
    EXPECT_EQ(RegGetOleDbProvider(), QStringLiteral("MSDASQL"));
    expectProgramStartsOnTheServer();
}

// A home set up by the command alone gets the opening log a file site gets
// at its first start; "Log" keeps naming the log file, for a later switch
// back to the embedded database. A "Log" already set is the user's.
TEST_F(ServerInstallationTest, CommandTurnsTheOpeningLogOnWhenItWasNeverSet) {
    struct Case {
        const char* what;
        std::optional<QString> stored; // nothing: never written (the first case)
        QString expected;
    };
    const QString mine = home().path(QStringLiteral("my-log.db"));
    const Case cases[] = {
        {"never set", std::nullopt, DefaultLogDatabasePath()},
        {"a file of the user's", mine, mine},
        {"FALSE", QStringLiteral("FALSE"), QStringLiteral("FALSE")},
        {"switched off by an empty text", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            RegSetLogLocation(*c.stored);
        ASSERT_EQ(RunServerInstallCommand(command(), [] { return QString(); }), 0);
        EXPECT_EQ(GetLogLocation(), c.expected);
        RegSetOleDbProvider(kJet);
    }
}

TEST_F(ServerInstallationTest, CommandFailuresKeepTheSettings) {
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"unknown argument", command({QStringLiteral("--force")}), 2},
        {"option without value", command({QStringLiteral("--user")}), 2},
        {"not the command", {QStringLiteral("--server"), serverName}, 2},
        {"no server", {kInstallServerDatabaseOption}, 2},
        {"no such database",
         {kInstallServerDatabaseOption, QStringLiteral("--server"), serverName,
          QStringLiteral("--database"), QStringLiteral("no_such_database"),
          QStringLiteral("--user"), server.params().user},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        EXPECT_EQ(RunServerInstallCommand(c.arguments, [] { return QString(); }), c.exitCode);
        EXPECT_FALSE(boxes().texts().isEmpty());
        EXPECT_EQ(RegGetOleDbProvider(), kJet);
        EXPECT_EQ(RegGetServerName(), QString());
        EXPECT_EQ(GetLogLocation(), QString());
    }
    EXPECT_EQ(server.tables(), QStringList());
}

// Passwords are sent as typed: no character of theirs is read as a setting
// of the connection. The catcher shows what a server that asks for the
// password receives; the test server (which trusts every login) shows that
// each road still connects with such a password.
TEST_F(ServerInstallationTest, PasswordsReachTheServerWholeOnEveryRoad) {
    const QString database = server.params().database;
    const QString user = server.params().user;
    struct Road {
        const char* name;
        std::function<bool(const QString& serverName, const QString& password)> connect;
    };
    const Road roads[] = {
        {"program connection",
         [&](const QString& serverName, const QString& password) {
             useServerGlobals();
             gSqlServerName = serverName;
             gSqlUserPwd = password;
             cDbConnect db;
             return db.Connect(QString()).toBool();
         }},
        {"connection descriptor",
         [&](const QString& serverName, const QString& password) {
             clsConnectPlug plug;
             plug.ConnectionMode = 2;
             plug.Provider = QStringLiteral("SQLOLEDB");
             plug.SqlServerName = serverName;
             plug.SqlDatabaseName = database;
             plug.SqlUserName = user;
             plug.SqlUserPwd = password;
             clsConnect cn;
             return cn.Connect(plug).toBool();
         }},
        {"start-up",
         [&](const QString& serverName, const QString& password) {
             RegSetOleDbProvider(QStringLiteral("SQLOLEDB"));
             RegSetServerName(serverName);
             RegSetSqlDbName(database);
             RegSetSqlUserName(user);
             RegSetSqlParam(password);
             restartProgram();
             InitConnectionConstants();
             return ConnectAtStartup(0);
         }},
        {"connection dialog test",
         [&](const QString& serverName, const QString& password) {
             return TestSqlConnection(QStringLiteral("SQLOLEDB"), serverName, database, user,
                                      password);
         }},
        {"installation command",
         [&](const QString& serverName, const QString& password) {
             RegSetOleDbProvider(kJet);
             const QStringList arguments{kInstallServerDatabaseOption,
                                         QStringLiteral("--server"),
                                         serverName,
                                         QStringLiteral("--database"),
                                         database,
                                         QStringLiteral("--user"),
                                         user,
                                         QStringLiteral("--password-stdin")};
             return RunServerInstallCommand(arguments, [&] { return password; }) == 0;
         }},
    };
    // Nothing of the password shows in a box, neither whole nor a piece cut off.
    const auto expectNotShown = [this](const QString& password) {
        QStringList pieces = password.split(QRegularExpression(QStringLiteral("[;=]")));
        pieces.removeIf([](const QString& piece) { return piece.size() < 5; });
        for (const QString& text : boxes().texts())
            for (const QString& secret : pieces << password)
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    };
    for (const QString& password :
         {QStringLiteral("ab;cd"), QStringLiteral("Tr0ub4dor;port=horse-battery"),
          QStringLiteral("{x}"), QStringLiteral("'x'")}) {
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name + (": " + password.toStdString()));
            PasswordCatcher catcher;
            boxes().clear();
            EXPECT_FALSE(road.connect(catcher.serverName(), password));
            EXPECT_EQ(catcher.passwords(), QStringList{password});
            expectNotShown(password);
            boxes().clear();
            EXPECT_TRUE(road.connect(serverName, password));
            expectNotShown(password);
        }
    }
}

// Without --password-stdin the stored password goes only to the server and
// the user it was stored for.
TEST_F(ServerInstallationTest, CommandSendsTheStoredPasswordOnlyWhereItBelongs) {
    PasswordCatcher stored;
    PasswordCatcher other;
    RegSetServerName(stored.serverName());
    RegSetSqlDbName(server.params().database);
    RegSetSqlUserName(QStringLiteral("keeper"));
    RegSetSqlParam(QStringLiteral("stored secret"));
    const QString option = kInstallServerDatabaseOption;
    struct Case {
        const char* what;
        QStringList arguments;
        const PasswordCatcher& reached;
        QStringList received;
    };
    const Case cases[] = {
        {"the stored server and user", {option}, stored, {QStringLiteral("stored secret")}},
        {"the same named again",
         {option, QStringLiteral("--server"), stored.serverName(), QStringLiteral("--user"),
          QStringLiteral("keeper")},
         stored,
         {QStringLiteral("stored secret")}},
        {"another server", {option, QStringLiteral("--server"), other.serverName()}, other, {}},
        {"another user",
         {option, QStringLiteral("--user"), QStringLiteral("intruder")},
         stored,
         {}},
        {"a password given",
         {option, QStringLiteral("--server"), other.serverName(),
          QStringLiteral("--password-stdin")},
         other,
         {QStringLiteral("typed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int logins = c.reached.logins();
        const qsizetype seen = c.reached.passwords().size();
        EXPECT_EQ(RunServerInstallCommand(c.arguments, [] { return QStringLiteral("typed"); }), 1);
        EXPECT_EQ(c.reached.logins(), logins + 1);
        EXPECT_EQ(c.reached.passwords().mid(seen), c.received);
        EXPECT_EQ(RegGetSqlParam(), QStringLiteral("stored secret"));
        EXPECT_EQ(RegGetOleDbProvider(), kJet);
    }
}

// The provider is the setting that moves the site to the server; written
// before the others, a failed later write would leave the site half moved.
TEST_F(ServerInstallationTest, ASettingThatCannotBeWrittenLeavesTheSiteOnItsFile) {
    // A folder where the password file should be makes its write fail.
    ASSERT_TRUE(QDir().mkpath(SqlParamFile()));
    EXPECT_EQ(RunServerInstallCommand(command({QStringLiteral("--password-stdin")}),
                                      [] { return QStringLiteral("not written"); }),
              1);
    EXPECT_FALSE(boxes().texts().isEmpty());
    EXPECT_FALSE(boxes().lastText().contains(QStringLiteral("is ready")));
    EXPECT_EQ(RegGetOleDbProvider(), kJet);
}

// The program itself, as the README shows it: no window, messages printed.
TEST_F(ServerInstallationTest, ProgramRunsTheCommandWithoutAWindow) {
    QProcess program;
    program.setProgram(QStringLiteral(TALLYBOOK_PROGRAM));
    program.setArguments(command({QStringLiteral("--password-stdin")}));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    program.write("secret\n");
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString output = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("is ready"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("secret")));
    EXPECT_EQ(RegGetSqlParam(), QStringLiteral("secret"));
    EXPECT_EQ(GetLogLocation(), DefaultLogDatabasePath());
    expectProgramStartsOnTheServer();
}

} // namespace

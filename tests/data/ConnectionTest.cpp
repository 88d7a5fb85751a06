/*
 * Checks how the program chooses, opens, uses and closes its database connections. Settings and
 * globals go in first; cDbConnect takes its values from the globals when it is created, while
 * clsConnect works from a descriptor passed to Connect. The tests then look at the returned
 * Variant, the connection state, the message boxes and gDbKind, which a successful connection sets
 * and a failed one leaves alone. The databases that get opened are files in the test home; the
 * server cases stop at checks that need no server.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/StartupConnection.h"
#include "app/data/cDbConnect.h"
#include "app/data/clsConnect.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/core/AppError.h"

#include <QDir>

namespace {

// CHECK is a reserved word in SQL, hence the brackets. The two folders, with ids 1 and 3, are what
// the row counts in later tests rest on.
const QStringList kMainWithCheck = {
    QStringLiteral("CREATE TABLE [CHECK] (CHECK_ID INT NULL)"),
    QStringLiteral("CREATE TABLE T_FOLDERS (FOLDER_ID INT NOT NULL PRIMARY KEY, "
                   "FOLDER_NAME VARCHAR(50) NULL)"),
    QStringLiteral("INSERT INTO T_FOLDERS VALUES (1, 'one')"),
    QStringLiteral("INSERT INTO T_FOLDERS VALUES (3, 'three')"),
};

class ConnectionTest : public DataTest {};

// The name is compared without regard to case but as a whole: "MsDaSql" counts, " SQLOLEDB" with
// its leading blank does not. Unknown and empty names count as not SQL.
TEST_F(ConnectionTest, ProviderKindByName) {
    struct Case {
        const char* provider;
        bool sql;
    } cases[] = {
        {"SQLOLEDB", true},
        {"sqloledb", true},
        {"MsDaSql", true},
        {"Microsoft.Jet.OLEDB.4.0", false},
        {"Microsoft Jet 4.0 OLE DB Provider", false},
        {"", false},
        {" SQLOLEDB", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSqlProvider(QString::fromUtf8(c.provider)), c.sql) << c.provider;
}

TEST_F(ConnectionTest, ProviderListHasFiveNamesBetweenTwoEmptyEntries) {
    FillProviderList();
    // A fatal check, because the lines after it index up to entry 6.
    ASSERT_EQ(gProviderNames.size(), 7);
    EXPECT_EQ(gProviderNames[0], QString());
    EXPECT_EQ(gProviderNames[3], QStringLiteral("Microsoft.Jet.OLEDB.3.51"));
    EXPECT_EQ(gProviderNames[5], QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(gProviderNames[6], QString());
    // A second call must build the list anew; appending would give 14 entries.
    FillProviderList();
    EXPECT_EQ(gProviderNames.size(), 7);
}

// Each mode looks only at its own field: mode 1 needs the path, mode 2 the server name, and a mode
// such as 7 passes with both empty. Nothing is trimmed, so a server name of one blank is accepted.
TEST_F(ConnectionTest, DescriptorValidation) {
    struct Case {
        int mode;
        const char* path;
        const char* server;
        bool valid;
        const char* box;
    } cases[] = {
        {1, "", "srv", false, "the path of Microsoft Access Database to connect is empty"},
        {1, "/x.db", "", true, nullptr},
        {2, "/x.db", "", false,
         "the name of sql server or IP to connect is empty\r\n"
         "please define sql server name in program options"},
        {2, "", " ", true, nullptr},
        {7, "", "", true, nullptr},
    };
    for (const Case& c : cases) {
        boxes().clear();
        clsConnectPlug plug;
        plug.ConnectionMode = c.mode;
        plug.JetDbPath = QString::fromUtf8(c.path);
        plug.SqlServerName = QString::fromUtf8(c.server);
        EXPECT_EQ(plug.Validate(), c.valid) << c.mode;
        const QStringList expected = c.box ? QStringList{QString::fromUtf8(c.box)} : QStringList{};
        EXPECT_EQ(boxes().texts(), expected);
    }
}

// Each failing road of a connection shows its own boxes and leaves gDbKind.
TEST_F(ConnectionTest, FailedConnectShowsTheBoxesOfItsError) {
    // The file is a valid database, so in the cases that use it only the provider or the missing
    // server can be the cause of the failure.
    const QString good = makeDatabase(QStringLiteral("main.db"), kMainWithCheck);
    struct Case {
        const char* name;
        QString provider;
        QString path;
        QString server;
        QStringList texts;
        int icon;
    } cases[] = {
        {"missing file, named",
         kJet,
         home().path(QStringLiteral("missing.db")),
         QString(),
         {QStringLiteral("Invalid Database Or Invalid Location\r\n\r\n") +
          QDir::toNativeSeparators(home().path(QStringLiteral("missing.db")))},
         vbExclamation},
        {"unknown provider",
         QStringLiteral("NoSuch.Provider"),
         good,
         QString(),
         {QStringLiteral("Invalid Data Connection Provider")},
         0},
        {"empty provider",
         QString(),
         good,
         QString(),
         {QStringLiteral("Invalid Data Connection Provider")},
         0},
        {"server provider without server",
         QStringLiteral("SQLOLEDB"),
         good,
         QString(),
         {QStringLiteral("please define server for sql connection in program options")},
         0},
    };
    for (const Case& c : cases) {
        boxes().clear();
        // A kind other than the start value 0 lets the check below notice a reset as well as a
        // change.
        gDbKind = 1;
        // These globals must be set before the cDbConnect is created, since it copies them at that
        // moment and a later change would not reach it.
        gOleDbProvider = c.provider;
        gSqlServerName = c.server;
        cDbConnect db;
        // A failed Connect returns Empty and not False; callers that use toBool still read it as
        // false.
        const Variant result = db.Connect(c.path);
        EXPECT_TRUE(result.isEmpty()) << c.name;
        EXPECT_EQ(boxes().texts(), c.texts) << c.name;
        // Calling front() on an empty list is undefined, so the case must end here if no box was
        // shown.
        ASSERT_FALSE(boxes().boxes().empty()) << c.name;
        EXPECT_EQ(boxes().boxes().front().icon(), c.icon) << c.name;
        EXPECT_EQ(gDbKind, 1) << c.name;
    }
}

TEST_F(ConnectionTest, SuccessSetsKindAndFailureKeepsIt) {
    const QString good = makeDatabase(QStringLiteral("main.db"), kMainWithCheck);
    gOleDbProvider = kJet;
    EXPECT_EQ(gDbKind, 0);
    {
        // The connection object ends with this block, yet gDbKind keeps the 1 it was given.
        cDbConnect db;
        EXPECT_TRUE(db.Connect(good).toBool());
        EXPECT_EQ(db.CNJET.State(), ado::adStateOpen);
    }
    EXPECT_EQ(gDbKind, 1);
    // A file connection would set 1, so starting from 2 reveals a Connect that writes the kind
    // before it knows it has succeeded.
    gDbKind = 2;
    cDbConnect bad;
    EXPECT_FALSE(bad.Connect(home().path(QStringLiteral("nothing.db"))).toBool());
    EXPECT_EQ(gDbKind, 2);
}

// The log database's connection goes to the server under a server provider:
// the file path is not even looked at.
TEST_F(ConnectionTest, LogConnectionUnderServerProviderIgnoresTheFile) {
    const QString log = makeDatabase(QStringLiteral("log.db"), kMainWithCheck);
    gOleDbProvider = QStringLiteral("MSDASQL");
    cDbConnect db;
    // The log file exists and would open, but the provider is a server one and no server name is
    // set, so the attempt ends at the missing server.
    EXPECT_FALSE(db.Connect(log).toBool());
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral(
                                   "please define server for sql connection in program options")});
    EXPECT_EQ(db.CNJET.State(), ado::adStateClosed);
}

TEST_F(ConnectionTest, SettingsReachConnectionsCreatedAfterTheChange) {
    gOleDbProvider = kJet;
    gSqlServerName = QStringLiteral("first");
    // Created between the two sets of globals, this object must keep the first provider and server
    // although both change before it is looked at.
    cDbConnect before;
    gOleDbProvider = QStringLiteral("SQLOLEDB");
    gSqlServerName = QStringLiteral("second");
    gSqlUserName = QStringLiteral("u2");
    cDbConnect after;
    EXPECT_EQ(before.Provider, kJet);
    EXPECT_EQ(before.Server, QStringLiteral("first"));
    EXPECT_EQ(after.Provider, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(after.Server, QStringLiteral("second"));
    EXPECT_EQ(after.User, QStringLiteral("u2"));
    EXPECT_EQ(after.Driver, QStringLiteral("{SQL Server}"));

    // A descriptor keeps what it was given at start-up.
    const QString good = makeDatabase(QStringLiteral("main.db"), kMainWithCheck);
    // The order matters: the settings name the good file, the descriptors are built, and only then
    // do the location setting and the provider global change. Connecting through gActivePlug must
    // still reach the good file.
    RegSetOleDbProvider(kJet);
    RegSetDbLocation(good);
    InitConnectionConstants();
    RegSetDbLocation(home().path(QStringLiteral("elsewhere.db")));
    gOleDbProvider = QStringLiteral("SQLOLEDB");
    clsConnect cn;
    EXPECT_TRUE(cn.Connect(*gActivePlug).toBool());
    EXPECT_EQ(cn.DbPath, good);
}

// Both descriptors are built whichever provider is set, each with only its own fields: the server
// one has no file path, the file one no password. The provider setting decides just which of them
// gActivePlug shares, and its case does not matter, as "sqloledb" shows.
TEST_F(ConnectionTest, StartupDescriptorsFollowTheProvider) {
    RegSetOleDbProvider(QStringLiteral("sqloledb"));
    RegSetServerName(QStringLiteral("db.example"));
    RegSetSqlDbName(QStringLiteral("tally"));
    RegSetSqlUserName(QStringLiteral("clerk"));
    RegSetSqlParam(QStringLiteral("s3cret"));
    RegSetDbLocation(QStringLiteral("/data/main.db"));
    InitConnectionConstants();
    // Fatal, because both pointers are dereferenced from here on.
    ASSERT_TRUE(gSqlPlug && gJetPlug);
    EXPECT_EQ(gActivePlug.get(), gSqlPlug.get());
    EXPECT_EQ(gSqlPlug->ConnectionMode, 2);
    EXPECT_EQ(gSqlPlug->SqlServerName, QStringLiteral("db.example"));
    EXPECT_EQ(gSqlPlug->SqlDatabaseName, QStringLiteral("tally"));
    EXPECT_EQ(gSqlPlug->SqlUserName, QStringLiteral("clerk"));
    EXPECT_EQ(gSqlPlug->SqlUserPwd, QStringLiteral("s3cret"));
    EXPECT_TRUE(gSqlPlug->JetDbPath.isEmpty());
    EXPECT_EQ(gJetPlug->ConnectionMode, 1);
    EXPECT_EQ(gJetPlug->JetDbPath, QStringLiteral("/data/main.db"));
    EXPECT_TRUE(gJetPlug->JetDbPwd.isEmpty());
    EXPECT_EQ(gSqlUserPwd, QStringLiteral("s3cret"));

    RegSetOleDbProvider(kJet);
    // The new provider setting takes effect through this second call, which builds the descriptors
    // again and moves gActivePlug to the file one.
    InitConnectionConstants();
    EXPECT_EQ(gActivePlug.get(), gJetPlug.get());
}

TEST_F(ConnectionTest, OpenTableWithAndWithoutFilter) {
    const QString good = makeDatabase(QStringLiteral("main.db"), kMainWithCheck);
    gOleDbProvider = kJet;
    cDbConnect db;
    ASSERT_TRUE(db.Connect(good).toBool());
    // Null, an empty string and Empty all mean that no WHERE is added, so both folders come back.
    for (const Variant& noFilter : {Variant::null(), Variant(QString()), Variant()}) {
        ado::Recordset all = db.OpenTABLE(QStringLiteral("T_FOLDERS"), noFilter, ado::adOpenStatic);
        EXPECT_EQ(all.RecordCount(), 2);
    }
    // The filter is SQL text placed after WHERE as it stands, so the caller must pass a complete
    // condition.
    ado::Recordset one = db.OpenTABLE(QStringLiteral("T_FOLDERS"), QStringLiteral("FOLDER_ID = 3"),
                                      ado::adOpenStatic);
    ASSERT_EQ(one.RecordCount(), 1);
    EXPECT_EQ(one.Source(), QStringLiteral("SELECT * FROM T_FOLDERS WHERE FOLDER_ID = 3"));
    EXPECT_EQ(one["FOLDER_NAME"].Value().toString(), QStringLiteral("three"));

    // A missing table: text 100 and a closed recordset.
    ado::Recordset missing = db.OpenTABLE(QStringLiteral("T_NONE"), Variant::null(), 0);
    EXPECT_EQ(missing.State(), ado::adStateClosed);
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Invalid Database Or Invalid Location")});

    // OpenSQLRS shows the description, then text 100 for a missing table.
    boxes().clear();
    ado::Recordset bad = db.OpenSQLRS(QStringLiteral("SELECT * FROM T_NONE"), 0);
    EXPECT_EQ(bad.State(), ado::adStateClosed);
    // The first text is the error's own description, whose wording is left open, so only the
    // second is compared. The size check must be fatal to protect at(1).
    ASSERT_EQ(boxes().texts().size(), 2);
    EXPECT_EQ(boxes().texts().at(1), QStringLiteral("Invalid Database Or Invalid Location"));
}

// The two classes differ here: cDbConnect lets a needless close pass silently, while clsConnect
// raises an AppError that its caller has to expect.
TEST_F(ConnectionTest, ClosingAConnectionThatNeverOpened) {
    cDbConnect db;
    db.CloseConnection();
    EXPECT_TRUE(boxes().texts().isEmpty());
    clsConnect cn;
    EXPECT_THROW(cn.CloseConnection(), AppError);
}

TEST_F(ConnectionTest, ClsConnectExecuteReportsAffectedRowsOnlyWhenAsked) {
    const QString good = makeDatabase(QStringLiteral("main.db"), kMainWithCheck);
    clsConnectPlug plug;
    plug.ConnectionMode = 1;
    plug.Provider = kJet;
    plug.JetDbPath = good;
    clsConnect cn;
    ASSERT_TRUE(cn.Connect(plug).toBool());
    EXPECT_EQ(gDbKind, 1);
    // The count argument also carries a request. Passed in as 0 it stays 0, although the update
    // touches two rows; passed in as -1 it comes back as the real number, 1 for the single folder
    // with id 3.
    int32_t none = 0;
    cn.Execute(QStringLiteral("UPDATE T_FOLDERS SET FOLDER_NAME='x'"), none, 0);
    EXPECT_EQ(none, 0);
    int32_t asked = -1;
    cn.Execute(QStringLiteral("UPDATE T_FOLDERS SET FOLDER_NAME='y' WHERE FOLDER_ID=?"), asked, 0,
               {Variant(int32_t(3))});
    EXPECT_EQ(asked, 1);
    cn.sql = QStringLiteral("DELETE FROM T_FOLDERS");
    // ExecuteSql runs the statement held in the sql member. Unlike Execute, it fills the count
    // even when that comes in as 0, so deleting both folders gives 2.
    int32_t count = 0;
    cn.ExecuteSql(count, 0);
    EXPECT_EQ(count, 2);
}

TEST_F(ConnectionTest, ClsConnectFileFailureShowsTheDescription) {
    clsConnectPlug plug;
    plug.ConnectionMode = 1;
    plug.Provider = kJet;
    plug.JetDbPath = home().path(QStringLiteral("absent.db"));
    clsConnect cn;
    EXPECT_TRUE(cn.Connect(plug).isEmpty());
    ASSERT_EQ(boxes().texts().size(), 1);
    // Here the box carries the error's description instead of a fixed program text, so the test
    // asks only that it is not empty.
    EXPECT_FALSE(boxes().texts().front().isEmpty());
    EXPECT_EQ(gDbKind, 0);
}

TEST_F(ConnectionTest, CloseRecordsetIfOpenLeavesAClosedOneAlone) {
    ado::Recordset never;
    // ADO treats closing a closed recordset as an error, so the helper has to pass over one that
    // was never opened.
    CloseRecordsetIfOpen(never);
    EXPECT_EQ(never.State(), ado::adStateClosed);
    const QString good = makeDatabase(QStringLiteral("main.db"), kMainWithCheck);
    gOleDbProvider = kJet;
    cDbConnect db;
    db.Connect(good);
    ado::Recordset open = db.OpenTABLE(QStringLiteral("T_FOLDERS"), Variant::null(), 0);
    CloseRecordsetIfOpen(open);
    EXPECT_EQ(open.State(), ado::adStateClosed);
}

} // namespace

/*
 * Checks how the program picks and opens its database at startup, with real files made in a
 * temporary home. A test writes the location and provider settings, calls ConnectAtStartup with 0
 * to use them as they are or 1 to search for a provider as well, then compares the connection
 * globals, the stored provider and the recorded message boxes. The helpers FindWorkingProvider,
 * TestDatabase, TestSqlConnection and TestProviderConnection are also called directly. Settings or
 * globals must be in place before the call, and the box texts are compared word for word in many
 * tests, so rewording a message means changing it here too.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/JetPassword.h"
#include "app/data/StartupConnection.h"
#include "app/foundation/RegistrySettings.h"

#include <QDir>
#include <QFile>

namespace {

// Carries both marks a database is judged by: the CHECK table, which TestDatabase opens, and the
// folder and link tables, whose absence makes startup refuse a file. CHECK stands in brackets
// because it is a reserved word in SQL.
const QStringList kWithCheck = {QStringLiteral("CREATE TABLE [CHECK] (CHECK_ID INT NULL)"),
                                QStringLiteral("CREATE TABLE T_FOLDERS (FOLDER_ID INT NULL)"),
                                QStringLiteral("CREATE TABLE T_LINKS (LINK_ID INT NULL)")};

class StartupConnectionTest : public DataTest {};

TEST_F(StartupConnectionTest, ConnectsWithTheConfiguredSettings) {
    const QString db = makeDatabase(QStringLiteral("main.db"), kWithCheck);
    RegSetDbLocation(db);
    RegSetOleDbProvider(kJet);
    EXPECT_TRUE(ConnectAtStartup(0));
    EXPECT_EQ(gDbPath, db);
    EXPECT_EQ(gOleDbProvider, kJet);
    // The kind is set along with the path and provider on this road; the provider search below
    // leaves it as it was.
    EXPECT_EQ(gDbKind, 1);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(StartupConnectionTest, AnEmptyFileOrAnotherProgramsDatabaseIsRefusedByName) {
    // Opening for writing creates a file of zero bytes, and the inner scope closes it again before
    // anything connects to it.
    const QString empty = home().path(QStringLiteral("empty.db"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString other =
        makeDatabase(QStringLiteral("other.db"), {QStringLiteral("CREATE TABLE T_X (A INT)")});
    for (const QString& db : {empty, other}) {
        // The recorded boxes pile up across rounds, and the whole list is compared below, so each
        // round has to start from none.
        boxes().clear();
        RegSetDbLocation(db);
        RegSetOleDbProvider(kJet);
        EXPECT_FALSE(ConnectAtStartup(0));
        EXPECT_EQ(boxes().texts(),
                  QStringList{"The database file " + db +
                              " is empty or is not a Tallybook database: it has no folder or "
                              "link table. Choose the program's database."});
    }
}

TEST_F(StartupConnectionTest, WithoutSearchAWrongProviderFailsAfterTheConnectionBoxes) {
    const QString db = makeDatabase(QStringLiteral("main.db"), kWithCheck);
    RegSetDbLocation(db);
    RegSetOleDbProvider(QStringLiteral("Wrong.Provider"));
    EXPECT_FALSE(ConnectAtStartup(0));
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Invalid Data Connection Provider")});
    // A failed start leaves the stored provider as it was; only a successful search replaces it.
    EXPECT_EQ(RegGetOleDbProvider(), QStringLiteral("Wrong.Provider"));
}

// The two descriptive names of the list are not provider names the layer
// knows; the third is, so the search shows two failures and keeps the third.
TEST_F(StartupConnectionTest, SearchKeepsTheFirstProviderThatOpensTheDatabase) {
    const QString db = makeDatabase(QStringLiteral("main.db"), kWithCheck);
    RegSetDbLocation(db);
    RegSetOleDbProvider(QStringLiteral("Wrong.Provider"));
    // Set to 0 so that the last check can tell whether the search touches it: a plain connection
    // to the same kind of database would have made it 1.
    gDbKind = 0;
    EXPECT_TRUE(ConnectAtStartup(1));
    const QStringList texts = boxes().texts();
    // One box for each failure, in words, without the engine's number.
    ASSERT_EQ(texts.size(), 4) << texts.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Invalid Data Connection Provider"));
    for (const QString& failure : {texts[1], texts[2]}) {
        EXPECT_FALSE(failure.trimmed().isEmpty());
        EXPECT_FALSE(failure.contains(QStringLiteral("3706"))) << failure.toStdString();
    }
    EXPECT_EQ(texts[3], QStringLiteral("Found Existing 'Microsoft.Jet.OLEDB.3.51' Provider"));
    EXPECT_EQ(gOleDbProvider, QStringLiteral("Microsoft.Jet.OLEDB.3.51"));
    // The provider found is also saved over the wrong one, so the next start can use it without
    // searching.
    EXPECT_EQ(RegGetOleDbProvider(), QStringLiteral("Microsoft.Jet.OLEDB.3.51"));
    EXPECT_EQ(gDbKind, 0);
}

TEST_F(StartupConnectionTest, SearchThatFindsNothingShowsTheGeneralFailure) {
    // Without a CHECK table no provider can pass the database test, so the search runs through its
    // whole list.
    const QString db =
        makeDatabase(QStringLiteral("main.db"), {QStringLiteral("CREATE TABLE T_X (A INT)")});
    RegSetDbLocation(db);
    RegSetOleDbProvider(QStringLiteral("Wrong.Provider"));
    EXPECT_FALSE(ConnectAtStartup(1));
    EXPECT_EQ(boxes().lastText(), QStringLiteral("Database Connection General Failure"));
    EXPECT_EQ(RegGetOleDbProvider(), QStringLiteral("Wrong.Provider"));
}

TEST_F(StartupConnectionTest, FindWorkingProviderTriesFiveNamesAndStops) {
    const QString noCheck =
        makeDatabase(QStringLiteral("plain.db"), {QStringLiteral("CREATE TABLE T_X (A INT)")});
    // An empty string is the answer when no provider works; the caller gets no other sign than the
    // boxes.
    EXPECT_EQ(FindWorkingProvider(noCheck), QString());
    // Two unknown names (a box each), then the missing table for the two
    // file-engine names, naming the file; the server name fails in its own way.
    const QStringList texts = boxes().texts();
    // A lower bound, since the server name may show more than one box; the first four are fixed in
    // order and are looked at one by one.
    ASSERT_GE(texts.size(), 5) << texts.join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(texts[0].contains(QStringLiteral("3706")));
    EXPECT_FALSE(texts[1].contains(QStringLiteral("3706")));
    for (const QString& invalid : {texts[2], texts[3]}) {
        EXPECT_TRUE(invalid.startsWith(QStringLiteral("Invalid Database Or Invalid Location")));
        EXPECT_TRUE(invalid.contains(QDir::toNativeSeparators(noCheck))) << invalid.toStdString();
    }
}

// A database counts as the program's own only when its "CHECK" table opens.
TEST_F(StartupConnectionTest, DatabaseTestNeedsTheCheckTable) {
    const QString own = makeDatabase(QStringLiteral("own.db"), kWithCheck);
    const QString other =
        makeDatabase(QStringLiteral("other.db"), {QStringLiteral("CREATE TABLE T_X (A INT)")});
    // A refused file is named, so that a moved database can be found.
    const auto invalid = [](const QString& file) {
        return QStringList{QStringLiteral("Invalid Database Or Invalid Location\r\n\r\n") +
                           QDir::toNativeSeparators(file)};
    };
    // This path is never created: a file that does not exist must give the same message as one
    // without the CHECK table.
    const QString none = home().path(QStringLiteral("none.db"));
    struct Case {
        QString path;
        QString provider;
        bool ok;
        QStringList texts;
    } cases[] = {
        {own, kJet, true, {}},
        {other, kJet, false, invalid(other)},
        {none, kJet, false, invalid(none)},
    };
    for (const Case& c : cases) {
        boxes().clear();
        EXPECT_EQ(TestDatabase(c.path, c.provider), c.ok) << c.path.toStdString();
        EXPECT_EQ(boxes().texts(), c.texts) << c.path.toStdString();
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(boxes().boxes().front().icon(), vbExclamation);
        }
    }
}

TEST_F(StartupConnectionTest, TestConnectionsTakeTheirArguments) {
    const QString db = makeDatabase(QStringLiteral("main.db"), kWithCheck);
    gDbPath = db;
    // The global provider is wrong on purpose, so the tests below can pass only if the provider
    // given as argument is the one used.
    gOleDbProvider = QStringLiteral("Wrong.Provider");
    // A file provider tests the file at gDbPath and ignores the server values.
    EXPECT_TRUE(TestSqlConnection(kJet, QStringLiteral("srv"), QStringLiteral("d"),
                                  QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_EQ(gDbKind, 1);
    EXPECT_TRUE(TestProviderConnection(kJet));
    // With a server provider the server name is required, and an empty one ends in a box that asks
    // for it.
    EXPECT_FALSE(
        TestSqlConnection(QStringLiteral("SQLOLEDB"), QString(), QString(), QString(), QString()));
    EXPECT_EQ(boxes().lastText(),
              QStringLiteral("please define server for sql connection in program options"));
}

TEST_F(StartupConnectionTest, TestPasswordIsASettingWithTheShippedDefault) {
    EXPECT_EQ(BuildJetTestPassword().toString(), QStringLiteral("70868"));
    RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_SZ, kJetDbPasswordValue,
                  Variant(QStringLiteral("other")));
    // The new value shows although the default was read a moment ago, so the setting is read at
    // each call and not kept from the first.
    EXPECT_EQ(BuildJetTestPassword().toString(), QStringLiteral("other"));
    EXPECT_EQ(JetDatabasePassword(), QStringLiteral("other"));
}

} // namespace

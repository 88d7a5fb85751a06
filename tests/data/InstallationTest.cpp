/*
 * Runs the first-start installation against a temporary home and checks what it leaves on disk and
 * in the settings. The tests follow one path: set the stored settings or the home folder, call the
 * installation, then look at the files, tables, stored paths and message boxes. Both outcomes are
 * covered, databases made at the default paths and an existing choice left as it was. The last two
 * tests turn to file modes, for a home the program makes itself and for one that was there before.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/StartupConnection.h"
#include "app/foundation/RegistrySettings.h"

#include "FileProbe.h"

#include "app/foundation/clsIniFile.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

class InstallationTest : public DataTest {};

TEST_F(InstallationTest, FirstRunCreatesAndUpgradesBothDatabases) {
    ASSERT_TRUE(InstallDatabasesIfNeeded());
    const QString main = DefaultMainDatabasePath();
    const QString log = DefaultLogDatabasePath();
    EXPECT_TRUE(main.startsWith(home().root()));
    EXPECT_TRUE(QFileInfo::exists(main));
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(GetDbLocation(), main);
    EXPECT_EQ(GetLogLocation(), log);
    // The installation stores its choice as well as making the files: both paths and the provider
    // must read back from the settings, since the start-up below connects with them.
    EXPECT_EQ(RegGetOleDbProvider(), kInstalledProvider);
    EXPECT_TRUE(tables(main).contains(QStringLiteral("t_field_defs")));
    EXPECT_TRUE(columns(main, QStringLiteral("T_LINKS")).contains(QStringLiteral("UserName")));
    EXPECT_TRUE(columns(log, QStringLiteral("T_LOG")).contains(QStringLiteral("SYSUSER")));
    EXPECT_TRUE(boxes().texts().isEmpty())
        << boxes().texts().join(QStringLiteral(" / ")).toStdString();

    // The start-up then connects and recognises both as the program's own.
    EXPECT_TRUE(ConnectAtStartup(0));
    EXPECT_TRUE(TestDatabase(main, kInstalledProvider));
    EXPECT_TRUE(TestDatabase(log, kInstalledProvider));
}

TEST_F(InstallationTest, ConfiguredSitesAreLeftAlone) {
    const QString mine =
        makeDatabase(QStringLiteral("mine.db"), {QStringLiteral("CREATE TABLE [CHECK] (A INT)")});
    // Both settings name the same file, so one table list read at the end shows whether anything
    // was added for either purpose.
    RegSetDbLocation(mine);
    RegSetLogLocation(mine);
    RegSetOleDbProvider(QStringLiteral("Microsoft.Jet.OLEDB.3.51"));
    // True here means that nothing failed, not that something was made; the checks below tell the
    // two apart.
    ASSERT_TRUE(InstallDatabasesIfNeeded());
    EXPECT_FALSE(QFileInfo::exists(DefaultMainDatabasePath()));
    EXPECT_FALSE(QFileInfo::exists(DefaultLogDatabasePath()));
    EXPECT_EQ(RegGetOleDbProvider(), QStringLiteral("Microsoft.Jet.OLEDB.3.51"));
    EXPECT_EQ(tables(mine), QStringList{QStringLiteral("CHECK")});

    // A server site has no files to make.
    RegSetDbLocation(QString());
    // With the location cleared, the provider alone has to keep the default file from being made.
    RegSetOleDbProvider(QStringLiteral("SQLOLEDB"));
    ASSERT_TRUE(InstallDatabasesIfNeeded());
    EXPECT_FALSE(QFileInfo::exists(DefaultMainDatabasePath()));
}

TEST_F(InstallationTest, ExistingFilesAreNeverOverwritten) {
    const QString path =
        makeDatabase(QStringLiteral("taken.db"), {QStringLiteral("CREATE TABLE T_MINE (A INT)")});
    // A refusal has three parts: false is returned, exactly one box is shown, and the table list
    // still holds T_MINE alone.
    EXPECT_FALSE(CreateSuppliedDatabaseFile(path, SuppliedDatabase::Main));
    EXPECT_EQ(boxes().texts().size(), 1);
    EXPECT_EQ(tables(path), QStringList{QStringLiteral("T_MINE")});
    // A folder that cannot hold the file: a box, and nothing left behind.
    boxes().clear();
    const QString nowhere = home().path(QStringLiteral("no/such/folder/x.db"));
    EXPECT_FALSE(CreateSuppliedDatabaseFile(nowhere, SuppliedDatabase::Log));
    EXPECT_EQ(boxes().texts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_FALSE(QFileInfo::exists(nowhere + QStringLiteral(".new")));
}

TEST_F(InstallationTest, AFirstStartKeepsEverythingToTheOwner) {
    // The program makes its folder itself on a first start.
    const QString fresh = home().path(QStringLiteral("fresh/tallybook"));
    home().set("TALLYBOOK_HOME", fresh);
    restartProgram();
    ASSERT_TRUE(InstallDatabasesIfNeeded());
    // Writes one value so that the ini file is there when its mode is checked below.
    WriteIniValue(kIniFirstTab, QStringLiteral("2"));
    {
        // The journal takes the database's mode while a connection writes.
        ado::Connection cn;
        cn.setProvider(kInstalledProvider);
        cn.Open(QStringLiteral(";Data Source=") + DefaultMainDatabasePath());
        cn.Execute(QStringLiteral("CREATE TABLE T_PROBE (A INT)"));
        // Checked before Close(), because SQLite normally removes the -wal file when the last
        // connection closes.
        EXPECT_EQ(fileprobe::mode(DefaultMainDatabasePath() + QStringLiteral("-wal")), 0600);
        cn.Close();
    }
    restartProgram();
    struct Case {
        QString path;
        int mode;
    };
    // Modes are octal: 0700 lets only the owner list and enter a folder, 0600 lets only the owner
    // read and write a file.
    const Case cases[] = {
        {fresh, 0700},
        {AppPaths::settingsDir(), 0700},
        {DefaultMainDatabasePath(), 0600},
        {DefaultLogDatabasePath(), 0600},
        {DefaultIniPath(), 0600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileprobe::mode(c.path), c.mode) << c.path.toStdString();
    // entryList() gives bare names, so the folder is put in front again for each check.
    for (const QString& hive : QDir(AppPaths::settingsDir()).entryList(QDir::Files))
        EXPECT_EQ(fileprobe::mode(AppPaths::settingsDir() + QLatin1Char('/') + hive), 0600)
            << hive.toStdString();
}

TEST_F(InstallationTest, AHomeTheUserOpenedIsLeftSoWithOneWarning) {
    const QString wide = home().path(QStringLiteral("wide"));
    ASSERT_TRUE(QDir().mkpath(wide));
    // Owner 4+2+1 = 7, group 4+1 = 5, others 0: this is the 0750 expected unchanged below.
    ASSERT_TRUE(QFile::setPermissions(wide, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup));
    home().set("TALLYBOOK_HOME", wide);
    // Static, because a message handler is a plain function pointer: its lambda can capture
    // nothing, but may use a static local. The list outlives the test body, hence the clear()
    // before use.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    // Asked twice on purpose: both calls return the folder, yet only one warning may be counted.
    // EXPECT lets the test run on after a mismatch, so the previous handler is still put back.
    EXPECT_EQ(AppPaths::home(), wide);
    EXPECT_EQ(AppPaths::home(), wide);
    qInstallMessageHandler(previous);
    EXPECT_EQ(fileprobe::mode(wide), 0750);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(" / ").toStdString();
    EXPECT_TRUE(warnings.front().contains(wide));
}

} // namespace

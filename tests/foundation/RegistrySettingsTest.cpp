/*
 * Checks the settings layer: typed getters and setters on top of a registry kept in files, with
 * the rules for missing, malformed and oversized values. Values are written through the setters,
 * through RegWriteValue or straight into the store, and read back through the getters, so each
 * layer can be checked apart from the others. Stored text normally ends in a NUL, and the getters
 * differ in how they remove it. The database password and the autostart entry also involve files
 * of their own. Failed writes return false and show a message box.
 */
#include "FileProbe.h"
#include "TallybookTest.h"

#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

class RegistrySettingsTest : public TallybookTest {
protected:
    static QString storeFile() { return registry::hiveFile(HKEY_LOCAL_MACHINE); }
    // Stores a text the way another writer can: without its terminating NUL.
    static void storeWithoutNul(const char* name, const QString& text) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(registry::setTextWithoutNul(HKEY_LOCAL_MACHINE, kRegAppKey,
                                              QString::fromLatin1(name), text),
                  registry::Status::Ok);
    }
    // Writes the value with its own type, past the conversions RegWriteValue makes, so getters can
    // be given something other than text.
    static void storeValue(const char* name, const registry::Value& v) {
        ASSERT_EQ(registry::setValue(HKEY_LOCAL_MACHINE, kRegAppKey, QString::fromLatin1(name), v),
                  registry::Status::Ok);
    }
};

struct Getter {
    const char* name;
    // Wrapped in Variant so that text, yes/no and number getters can share one list and one
    // comparison.
    std::function<Variant()> get;
};

const QString kSlash = QStringLiteral("\\");

// Every getter, so each case can be checked against all of them.
std::vector<Getter> allGetters() {
    // The names are the keys of the table of defaults in the first test. That test looks them up
    // with at(), which throws for a name it does not have, so a getter added here needs a row
    // there too.
    return {
        {"OleDbProvider", [] { return Variant(RegGetOleDbProvider()); }},
        {"GetDbLocation", [] { return Variant(GetDbLocation()); }},
        {"RegGetDbLocation", [] { return Variant(RegGetDbLocation()); }},
        {"GetLogLocation", [] { return Variant(GetLogLocation()); }},
        {"GetLanguageSetting", [] { return Variant(GetLanguageSetting()); }},
        {"AutoShowLinkCard", [] { return Variant(RegGetAutoShowLinkCard()); }},
        {"ScanImgFormat", [] { return Variant(RegGetScanImgFormat()); }},
        {"GetScanToFolder", [] { return Variant(GetScanToFolder()); }},
        {"ServerName", [] { return Variant(RegGetServerName()); }},
        {"SqlDbName", [] { return Variant(RegGetSqlDbName()); }},
        {"SqlUserName", [] { return Variant(RegGetSqlUserName()); }},
        {"SqlParam", [] { return Variant(RegGetSqlParam()); }},
        {"PdfPrinter", [] { return Variant(RegGetPdfPrinter()); }},
        {"MsOutlookStorage", [] { return Variant(RegGetMsOutlookStorage()); }},
        {"ScanDefaultLogicalFolder", [] { return Variant(RegGetScanDefaultLogicalFolder()); }},
        {"Separator1", [] { return Variant(RegGetFolderOrderSeparator(1)); }},
        {"Separator3", [] { return Variant(RegGetFolderOrderSeparator(3)); }},
        {"AutoFolder", [] { return Variant(RegGetAutoFolder().toDouble()); }},
        {"MsWordToolbar", [] { return Variant(RegGetMsWordToolbar()); }},
        {"MsOutlToolbar", [] { return Variant(RegGetMsOutlToolbar()); }},
        {"ContextMenu", [] { return Variant(RegGetContextMenu()); }},
        {"CheckBrokenLinks", [] { return Variant(RegGetCheckBrokenLinks()); }},
        {"DeleteFileWithLink", [] { return Variant(RegGetDeleteFileWithLink()); }},
        {"RestrExplorer", [] { return Variant(RegGetRestrExplorer()); }},
        {"StopMultiScan", [] { return Variant(RegGetStopMultiScanAfterEachPage()); }},
        {"HookIeToolbar", [] { return Variant(RegGetHookIeToolbar()); }},
        {"loginOnStart", [] { return Variant(RegGetLoginOnStart()); }},
        {"RunAtStart", [] { return Variant(RegGetRunAtWindowsStart()); }},
    };
}

} // namespace

TEST_F(RegistrySettingsTest, WithNoStoreEveryGetterGivesItsDefault) {
    // The defaults are not uniform: the scan format gives the text "False" where other texts are
    // empty, a separator gives a backslash, and the yes/no settings differ among themselves.
    // MsOutlToolbar is off when missing, while MsWordToolbar is on.
    const std::map<std::string, Variant> expected = {
        {"OleDbProvider", QString()},
        {"GetDbLocation", QString()},
        {"RegGetDbLocation", QString()},
        {"GetLogLocation", QString()},
        {"GetLanguageSetting", QString()},
        {"AutoShowLinkCard", QString()},
        {"ScanImgFormat", QStringLiteral("False")},
        {"GetScanToFolder", QString()},
        {"ServerName", QString()},
        {"SqlDbName", QString()},
        {"SqlUserName", QString()},
        {"SqlParam", QString()},
        {"PdfPrinter", QString()},
        {"MsOutlookStorage", QString()},
        {"ScanDefaultLogicalFolder", QString()},
        {"Separator1", kSlash},
        {"Separator3", kSlash},
        {"AutoFolder", 0.0},
        {"MsWordToolbar", true},
        {"MsOutlToolbar", false},
        {"ContextMenu", true},
        {"CheckBrokenLinks", true},
        {"DeleteFileWithLink", false},
        {"RestrExplorer", false},
        {"StopMultiScan", true},
        {"HookIeToolbar", true},
        {"loginOnStart", false},
        {"RunAtStart", false},
    };
    for (const Getter& g : allGetters())
        EXPECT_EQ(g.get(), expected.at(g.name)) << g.name;
    // Checked after the loop, so it covers each getter called above.
    EXPECT_FALSE(QFile::exists(storeFile())) << "reading must not create the store";
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(RegistrySettingsTest, TextValuesRoundTrip) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> set;
        std::function<QString()> get;
        QString value;
    };
    // Text outside ASCII, to show that it survives the trip through the store.
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    // The database location has one setter and two getters with different ways of removing the
    // NUL; for text stored by the setter both must give the same result.
    const Case cases[] = {
        {"provider", RegSetOleDbProvider, RegGetOleDbProvider,
         QStringLiteral("Microsoft.Jet.OLEDB.4.0")},
        {"db location cut", RegSetDbLocation, GetDbLocation, QStringLiteral("/data/tb.mdb")},
        {"db location trim", RegSetDbLocation, RegGetDbLocation, QStringLiteral("/data/tb.mdb")},
        {"log", SetLogLocation, GetLogLocation, QStringLiteral("/data/log.mdb")},
        {"language lower case kept", SetLanguageSetting, GetLanguageSetting, QStringLiteral("heb")},
        {"card", RegSetAutoShowLinkCard, RegGetAutoShowLinkCard, QStringLiteral("INACTIVE")},
        {"scan format", RegSetScanImgFormat, RegGetScanImgFormat, QStringLiteral("TIF")},
        {"scan folder", RegSetScanToFolder, GetScanToFolder, QStringLiteral("/scans/") + hebrew},
        {"server", RegSetServerName, RegGetServerName, QStringLiteral("db.example")},
        {"database", RegSetSqlDbName, RegGetSqlDbName, QStringLiteral("tally")},
        {"user", RegSetSqlUserName, RegGetSqlUserName, QStringLiteral("clerk")},
        {"printer", RegSetPdfPrinter, RegGetPdfPrinter, QStringLiteral("PDF")},
        {"mail folder", RegSetMsOutlookStorage, RegGetMsOutlookStorage, QStringLiteral("/mail")},
        {"separator 2", [](const QString& v) { return RegSetFolderOrderSeparator(v, 2); },
         [] { return RegGetFolderOrderSeparator(2); }, QStringLiteral(" - ")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.set(c.value)) << c.name;
        EXPECT_EQ(c.get(), c.value) << c.name;
    }
    // A negative id and one above 32767, the largest signed 16-bit number: neither the sign nor
    // the upper digits may be lost.
    for (const int32_t id : {-12, 40000}) {
        EXPECT_TRUE(RegSetScanDefaultLogicalFolder(id));
        EXPECT_EQ(RegGetScanDefaultLogicalFolder(), QString::number(id)) << "the whole id";
    }
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(RegistrySettingsTest, YesNoValuesByLetterCaseAndOtherText) {
    struct Row {
        const char* name;
        std::function<bool()> get;
        std::function<bool(bool)> set;
        // The answer when the stored text is neither yes nor no. It is not the default for a
        // missing value: MsOutlToolbar gives true here but false when nothing is stored, and
        // ContextMenu does the reverse.
        bool other;
    };
    const Row rows[] = {
        {"MsWordToolbar", RegGetMsWordToolbar, RegSetMsWordToolbar, true},
        {"MsOutlToolbar", RegGetMsOutlToolbar, RegSetMsOutlToolbar, true},
        {"ContextMenu", RegGetContextMenu, RegSetContextMenu, false},
        {"CheckBrokenLinks", RegGetCheckBrokenLinks, RegSetCheckBrokenLinks, false},
        {"DeleteFileWithLink", RegGetDeleteFileWithLink, RegSetDeleteFileWithLink, false},
        {"RestrExplorer", RegGetRestrExplorer, RegSetRestrExplorer, false},
        {"StopMultiScanAfterEachPage", RegGetStopMultiScanAfterEachPage,
         RegSetStopMultiScanAfterEachPage, false},
        {"HookInternetExplorerToolbar", RegGetHookIeToolbar, RegSetHookIeToolbar, false},
    };
    for (const Row& r : rows) {
        const QString name = QString::fromLatin1(r.name);
        for (bool on : {true, false}) {
            ASSERT_TRUE(r.set(on)) << r.name;
            // The raw read shows the text with its terminating NUL, so "Yes" comes back as four
            // characters. The getters have to allow for it.
            EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, name).toString(),
                      QString::fromLatin1(on ? "Yes" : "No") + QChar(0))
                << r.name;
            EXPECT_EQ(r.get(), on) << r.name;
        }
        // Only the whole words count, in any letter case. "Y" is other text: it turns
        // MsWordToolbar on but ContextMenu off.
        for (const char* stored : {"YES", "yEs", "NO", "nO", "maybe", "Y"}) {
            const QString s = QString::fromLatin1(stored);
            ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_SZ, name, s));
            const bool expected = s.toLower() == QLatin1String("yes")  ? true
                                  : s.toLower() == QLatin1String("no") ? false
                                                                       : r.other;
            EXPECT_EQ(r.get(), expected) << r.name << " " << stored;
            // Access by value name must follow the same yes/no rule as the getter made for the
            // value.
            EXPECT_EQ(RegGetSetting(name).toBool(), expected) << r.name << " " << stored;
        }
    }
}

TEST_F(RegistrySettingsTest, ReadBufferHolds254Characters) {
    // The limit counts the NUL: 254 characters and a NUL take 255 places and fit, 255 and a NUL
    // take 256 and do not.
    const QString fits(254, QLatin1Char('a'));
    const QString tooLong(255, QLatin1Char('b'));
    ASSERT_TRUE(RegSetOleDbProvider(fits));
    EXPECT_EQ(RegGetOleDbProvider(), fits);
    // Done for both kinds of getter: the provider's cuts the last character, the server name's
    // trims the NUL.
    ASSERT_TRUE(RegSetServerName(fits));
    EXPECT_EQ(RegGetServerName(), fits);

    // One character more no longer fits with its NUL: read as missing.
    ASSERT_TRUE(RegSetOleDbProvider(tooLong));
    // A raw read reports a value it cannot deliver as Variant(false), the same answer as for a
    // value that does not exist.
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("OLEDB Provider")),
              Variant(false));
    EXPECT_EQ(RegGetOleDbProvider(), QString());
    ASSERT_TRUE(RegSetMsWordToolbar(false));
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_SZ,
                              QStringLiteral("MsWordToolbar"), QString(255, QLatin1Char('n'))));
    EXPECT_TRUE(RegGetMsWordToolbar()) << "too long reads as missing, not as other text";

    // Without its NUL, 255 characters fit the buffer.
    storeWithoutNul("ServerName", tooLong);
    // The server name's getter only trims, so the 255 characters come back whole; a cutting getter
    // would return 254.
    EXPECT_EQ(RegGetServerName(), tooLong);
}

TEST_F(RegistrySettingsTest, TextStoredWithoutNulLosesItsLastCharacterInCuttingGetters) {
    struct Case {
        const char* name;
        std::function<QString()> get;
        QString expected;
    };
    // Cutting getters take the last character for the NUL and drop it unseen, so the 8 letters of
    // "SQLOLEDB" come back as the 7 of "SQLOLED". Trimming getters remove a NUL only if there is
    // one and return the text whole.
    storeWithoutNul("OLEDB Provider", QStringLiteral("SQLOLEDB"));
    storeWithoutNul("DB Location", QStringLiteral("/d/a.mdb"));
    storeWithoutNul("Log", QStringLiteral("/d/log.mdb"));
    storeWithoutNul("Language", QStringLiteral("ENG"));
    storeWithoutNul("AutoShowLinkCard", QStringLiteral("ACTIVE"));
    storeWithoutNul("ScanImgFormat", QStringLiteral("JPG"));
    storeWithoutNul("ServerName", QStringLiteral("srv"));
    storeWithoutNul("Scan To Folder", QStringLiteral("/scan"));
    // The first word of a row's name tells the rule. "DB Location" is read under both: one getter
    // loses the final "b", the other keeps it.
    const Case cases[] = {
        {"cut", RegGetOleDbProvider, QStringLiteral("SQLOLED")},
        {"cut db", GetDbLocation, QStringLiteral("/d/a.md")},
        {"trim db", RegGetDbLocation, QStringLiteral("/d/a.mdb")},
        {"cut-unless-false log", GetLogLocation, QStringLiteral("/d/log.md")},
        {"cut-unless-false language", GetLanguageSetting, QStringLiteral("EN")},
        {"cut card", RegGetAutoShowLinkCard, QStringLiteral("ACTIV")},
        {"scan format", RegGetScanImgFormat, QStringLiteral("JP")},
        {"trim server", RegGetServerName, QStringLiteral("srv")},
        {"trim scan folder", GetScanToFolder, QStringLiteral("/scan")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.get(), c.expected) << c.name;

    // "false" without a NUL is the missing marker's text for these rules.
    storeWithoutNul("Language", QStringLiteral("fALSE"));
    storeWithoutNul("Log", QStringLiteral("FALSE"));
    storeWithoutNul("ScanImgFormat", QStringLiteral("false"));
    // Language and log treat "false" in any letter case as no value and give empty text. The scan
    // format hands the word back, but uncut: the plain cutting rule would have left "fals".
    EXPECT_EQ(GetLanguageSetting(), QString());
    EXPECT_EQ(GetLogLocation(), QString());
    EXPECT_EQ(RegGetScanImgFormat(), QStringLiteral("false"));
    // An empty stored text has nothing to cut.
    storeWithoutNul("OLEDB Provider", QString());
    EXPECT_EQ(RegGetOleDbProvider(), QString());
}

TEST_F(RegistrySettingsTest, ValuesOfOtherTypesReachTheGettersAsNumbers) {
    registry::Value binary;
    binary.type = REG_BINARY;
    // The length is given outright, so exactly these two bytes are stored.
    binary.bytes = QByteArray("\x01\x02", 2);
    storeValue("AutoFolder", registry::Value::ofNumber(42));
    EXPECT_EQ(RegGetAutoFolder().toDouble(), 0) << "a number asked for as text reads 0";
    // The type asked for decides the result: the same stored 42 is 42 when read as a number and 0
    // when read as text.
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("AutoFolder"), REG_DWORD),
              Variant(int32_t(42)));
    storeValue("AutoFolder", binary);
    // A binary value reads as 1 here, where the stored number above read as 0.
    EXPECT_EQ(RegGetAutoFolder().toDouble(), 1);
    storeValue("ServerName", registry::Value::ofNumber(42));
    EXPECT_EQ(RegGetServerName(), QStringLiteral("0"));
    storeValue("OLEDB Provider", binary);
    // The cutting getter drops the only character of "1" and is left with nothing.
    EXPECT_EQ(RegGetOleDbProvider(), QString()) << "\"1\" cut";
    storeValue("ContextMenu", binary);
    // "1" is neither yes nor no, so each setting falls back on its answer for other text: off for
    // ContextMenu, on for MsWordToolbar.
    EXPECT_FALSE(RegGetContextMenu());
    storeValue("MsWordToolbar", binary);
    EXPECT_TRUE(RegGetMsWordToolbar());
}

TEST_F(RegistrySettingsTest, NumbersPresenceAndSeparators) {
    struct Case {
        // The same text goes into three values, and each getter reads it by its own rule.
        const char* stored;
        double autoFolder;
        bool present;
        QString separator;
    };
    // Text that is no number gives 0, and blanks around a number are ignored. For loginOnStart
    // anything counts as present except empty text and "false" in any letter case. The separator
    // is kept as stored, blanks included, and only empty text brings back the backslash: " 7 "
    // gives 7, true and " 7 ".
    const Case cases[] = {
        {"12", 12, true, QStringLiteral("12")},
        {"abc", 0, true, QStringLiteral("abc")},
        {"", 0, false, kSlash},
        {"False", 0, false, QStringLiteral("False")},
        {"fAlSe", 0, false, QStringLiteral("fAlSe")},
        {"True", 0, true, QStringLiteral("True")},
        {" 7 ", 7, true, QStringLiteral(" 7 ")},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromLatin1(c.stored);
        for (const char* name : {"AutoFolder", "loginOnStart", "FolderOrderSlashSeparator1"})
            ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_SZ,
                                      QString::fromLatin1(name), s));
        EXPECT_EQ(RegGetAutoFolder().toDouble(), c.autoFolder) << c.stored;
        EXPECT_EQ(RegGetLoginOnStart(), c.present) << c.stored;
        EXPECT_EQ(RegGetFolderOrderSeparator(1), c.separator) << c.stored;
    }
    // The setter takes the number as text, while the getter's result converts to a number.
    ASSERT_TRUE(RegSetAutoFolder(QStringLiteral("31")));
    EXPECT_EQ(RegGetAutoFolder().toDouble(), 31);
    for (bool on : {true, false}) {
        ASSERT_TRUE(RegSetLoginOnStart(on));
        EXPECT_EQ(RegGetLoginOnStart(), on);
        // This setting is stored as "True" or "False", not as "Yes" or "No" like the settings in
        // the yes/no test, and it too ends in a NUL.
        EXPECT_EQ(
            RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("loginOnStart")).toString(),
            QString::fromLatin1(on ? "True" : "False") + QChar(0));
    }
}

TEST_F(RegistrySettingsTest, ServerPasswordLivesInItsOwnOwnerOnlyFile) {
    const QString secret = QStringLiteral("s3cr\"et pass");
    // Setting an ordinary value makes sure the store exists, so the checks below on its mode and
    // contents have a file to look at.
    ASSERT_TRUE(RegSetServerName(QStringLiteral("srv")));
    ASSERT_TRUE(RegSetSqlParam(secret));
    EXPECT_EQ(RegGetSqlParam(), secret);
    EXPECT_EQ(RegGetSetting(QStringLiteral("SqlParam")).toString(), secret);
    // Mode 0600 lets the owner read and write and gives group and others nothing.
    EXPECT_EQ(fileprobe::mode(SqlParamFile()), 0600);
    EXPECT_EQ(fileprobe::mode(storeFile()), 0600);
    // Looks only for the part before the quote mark, so the search would still hit if the store
    // wrote the quote in an escaped form.
    EXPECT_FALSE(fileprobe::bytes(storeFile()).contains("s3cr")) << "password in the store";
    // In the registry itself the value reads as missing; the getter and RegGetSetting have to take
    // it from the password file.
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("SqlParam")),
              Variant(false));

    // An empty password is kept as "False" and reads back empty.
    ASSERT_TRUE(RegSetSqlParam(QString()));
    // The file is not removed for an empty password. It holds this marker, without a NUL, and the
    // getter turns it back into empty text.
    EXPECT_EQ(fileprobe::bytes(SqlParamFile()), QByteArray("False"));
    EXPECT_EQ(RegGetSqlParam(), QString());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(RegistrySettingsTest, ServerPasswordWriteFailureNeverShowsThePassword) {
    // A folder where the secret file should be makes the write fail.
    ASSERT_TRUE(QDir().mkpath(SqlParamFile()));
    EXPECT_FALSE(RegSetSqlParam(QStringLiteral("hunter2")));
    // Exactly one box, so the text examined next is the report of this failure.
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_FALSE(boxes().lastText().contains(QStringLiteral("hunter2")));
}

TEST_F(RegistrySettingsTest, AutostartFollowsTheRunValue) {
    const QString entry = AutostartEntryPath();
    EXPECT_EQ(entry, home().path(QStringLiteral("config/autostart/tallybook.desktop")));
    // Turning it on writes two things, the Run value in the registry and a desktop entry in the
    // autostart folder; both are checked below.
    ASSERT_TRUE(RegSetRunAtWindowsStart(true));
    EXPECT_TRUE(RegGetRunAtWindowsStart());
    const QString command = AutostartCommand();
    // The program path is quoted because it may contain blanks; the HIDE argument stays outside
    // the quotes.
    EXPECT_TRUE(command.startsWith(QLatin1Char('"')));
    EXPECT_TRUE(command.endsWith(QStringLiteral("\" HIDE")));
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kRegRunKey, QStringLiteral("Tallybook")).toString(),
              command + QChar(0));
    const QString desktop = QString::fromUtf8(fileprobe::bytes(entry));
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nType=Application\n")));
    // The line breaks on both sides make sure the whole Exec line matches, with nothing before or
    // after the command.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=") + command + QLatin1Char('\n')))
        << qPrintable(desktop);

    ASSERT_TRUE(RegSetRunAtWindowsStart(false));
    EXPECT_FALSE(QFile::exists(entry));
    // The two halves are switched off differently: the desktop entry is deleted, while the
    // registry value remains as empty text. A raw read keeps these apart, since a missing value
    // would come back as Variant(false).
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kRegRunKey, QStringLiteral("Tallybook")),
              Variant(QString()))
        << "the value stays, empty";
    EXPECT_FALSE(RegGetRunAtWindowsStart());
    // Turning it off again is not an error.
    EXPECT_TRUE(RegSetRunAtWindowsStart(false));
}

TEST_F(RegistrySettingsTest, AutostartEntryQuotesTheProgramPath) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // Exec text is escaped twice: once for the quoted argument, then once more as a desktop entry
    // string, which doubles each backslash. A quote mark becomes \" and then \\", and a single
    // backslash becomes two and then four. A percent sign is doubled because Exec uses it for
    // field codes. The expected texts are raw strings, so their backslashes stand as written;
    // those in the program paths are C++ escapes.
    const Case cases[] = {
        {"/usr/bin/tallybook", R"("/usr/bin/tallybook" HIDE)"},
        {"/opt/tally book/tb", R"("/opt/tally book/tb" HIDE)"},
        {"/opt/a\"b", R"("/opt/a\\"b" HIDE)"},
        {"/opt/$HOME/`x`", R"("/opt/\\$HOME/\\`x\\`" HIDE)"},
        {"/opt/a\\b", R"("/opt/a\\\\b" HIDE)"},
        {"/opt/50%", R"("/opt/50%%" HIDE)"},
    };
    for (const Case& c : cases) {
        const QString text = AutostartEntryText(QString::fromUtf8(c.program));
        EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + QString::fromUtf8(c.exec) +
                                  QLatin1Char('\n')))
            << c.program << "\n"
            << qPrintable(text);
    }
}

TEST_F(RegistrySettingsTest, ReadOnlyStoreStillReads) {
    ASSERT_TRUE(RegSetServerName(QStringLiteral("srv")));
    ASSERT_TRUE(RegSetContextMenu(false));
    ASSERT_TRUE(QFile::setPermissions(storeFile(), QFile::ReadOwner));
    // The folder loses its write permission too, so a read that had to create a lock or temporary
    // file beside the store could not do so. The execute bit stays because opening a file in the
    // folder needs it.
    ASSERT_TRUE(QFile::setPermissions(AppPaths::settingsDir(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(RegGetServerName(), QStringLiteral("srv"));
    EXPECT_FALSE(RegGetContextMenu());
    // Write permission is given back so that the folder's contents can be removed after the test.
    QFile::setPermissions(AppPaths::settingsDir(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(RegistrySettingsTest, RefusedWriteShowsTheKeyAndLosesNothing) {
    ASSERT_TRUE(RegSetServerName(QStringLiteral("srv")));
    // A store another program garbled is neither read nor overwritten.
    const QByteArray before = fileprobe::bytes(storeFile());
    {
        QFile f(storeFile());
        // Appending leaves the valid contents in front, so the file is damaged only at its end and
        // must still be rejected as a whole.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("garbage");
    }
    const QByteArray garbled = fileprobe::bytes(storeFile());
    // The language table starts out empty, so it is filled before the write whose box texts are
    // compared below.
    LOAD_DEFALT();
    EXPECT_FALSE(SetLogLocation(QStringLiteral("/log.mdb")));
    // Two boxes in a fixed order: first the general write error with the key and the reason, then
    // the setter's own message about the log location.
    EXPECT_EQ(
        boxes().texts(),
        QStringList({QStringLiteral("Error Creating Registry Key Entry:\r\nKey=SOFTWARE\\Tallybook"
                                    "\r\nThe settings file ") +
                         storeFile() +
                         QStringLiteral(" is damaged and cannot be read; it is kept as it is. "
                                        "Repair it, or move it aside to start again with default "
                                        "settings."),
                     QStringLiteral("Log Location Write Fault")}));
    EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
    EXPECT_EQ(fileprobe::bytes(storeFile()), garbled);
    // The server name stored above cannot be read any more, and the getter answers as if it had
    // never been set.
    EXPECT_EQ(RegGetServerName(), QString());
    // Makes sure the appended text really changed the file; otherwise the comparison with the
    // garbled bytes would prove little.
    EXPECT_NE(before, garbled);
}

TEST_F(RegistrySettingsTest, AFileReplacedByAFolderIsNamedInTheOneBox) {
    const struct {
        const char* what;
        QString file;
        std::function<bool()> write;
    } cases[] = {
        {"settings store", storeFile(), [] { return RegSetServerName(QStringLiteral("srv")); }},
        {"server password", SqlParamFile(), [] { return RegSetSqlParam(QStringLiteral("pw")); }},
    };
    for (const auto& c : cases) {
        // The result is not checked, because on a fresh home there may be no such file yet. A file
        // left in place would stop mkpath from making the folder.
        QFile::remove(c.file);
        ASSERT_TRUE(QDir().mkpath(c.file)) << c.what;
        // The folder put in place of the store by the first row is still there during the second,
        // yet the password write must show one box only, about its own file.
        boxes().clear();
        EXPECT_FALSE(c.write()) << c.what;
        ASSERT_EQ(boxes().texts().size(), 1) << c.what;
        // Box texts show paths in the system's own notation, so the expected path is converted as
        // well.
        EXPECT_TRUE(boxes().lastText().contains(QDir::toNativeSeparators(c.file) +
                                                QStringLiteral(" is a folder")))
            << c.what << ": " << boxes().lastText().toStdString();
        EXPECT_TRUE(QFileInfo(c.file).isDir()) << c.what << ": it is left as it is";
    }
}

TEST_F(RegistrySettingsTest, NumberWriteOfTextIsATypeMismatch) {
    // Text is accepted for a number value if it converts: "17" is stored as the number 17, while
    // "x" is refused with a box and a false result.
    EXPECT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_DWORD, QStringLiteral("N"),
                              Variant(QStringLiteral("17"))));
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("N"), REG_DWORD),
              Variant(int32_t(17)));
    EXPECT_FALSE(RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_DWORD, QStringLiteral("N"),
                               Variant(QStringLiteral("x"))));
    EXPECT_EQ(boxes().texts(), QStringList({QStringLiteral("Type mismatch")}));
}

TEST_F(RegistrySettingsTest, GenericAccessByValueName) {
    // Names are looked up without regard to letter case, and the value lands under the name the
    // typed getter reads.
    EXPECT_TRUE(RegSetSetting(QStringLiteral("sqldbname"), QStringLiteral("tally")));
    EXPECT_EQ(RegGetSqlDbName(), QStringLiteral("tally"));
    EXPECT_EQ(RegGetSetting(QStringLiteral("SqlDbName")).toString(), QStringLiteral("tally"));
    EXPECT_TRUE(RegSetSetting(QStringLiteral("RestrExplorer"), true));
    EXPECT_TRUE(RegGetRestrExplorer());
    // Nothing was stored for this separator, so access by name must supply the same default as the
    // typed getter.
    EXPECT_EQ(RegGetSetting(QStringLiteral("FolderOrderSlashSeparator2")).toString(), kSlash);
    // Compares addresses, so each name must lead back to its own row. Two rows whose names the
    // lookup treats as equal would fail for one of them. The loop variable has to be a reference,
    // since the address of a copy would not match.
    for (const RegSetting& row : RegSettingTable())
        EXPECT_EQ(FindRegSetting(row.valueName), &row) << qPrintable(row.valueName);

    struct Bad {
        const char* name;
        std::function<void()> call;
    };
    // An unknown name and a write to a setting that can only be read both raise error 5, rather
    // than returning false like a failed write.
    const Bad bad[] = {
        {"unknown get", [] { RegGetSetting(QStringLiteral("NoSuchValue")); }},
        {"unknown set", [] { RegSetSetting(QStringLiteral("NoSuchValue"), 1); }},
        {"read-only set", [] { RegSetSetting(QStringLiteral("Cache"), QStringLiteral("/x")); }},
    };
    for (const Bad& b : bad) {
        try {
            b.call();
            // Reached only if the call did not throw.
            ADD_FAILURE() << b.name;
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 5) << b.name;
        }
    }
}

TEST_F(RegistrySettingsTest, CacheFolderFallsBackToTheUserCacheRoot) {
    // With nothing stored, the answer is the user's own cache folder under the test home.
    EXPECT_EQ(RegGetIeCacheFolder(), home().path(QStringLiteral("cache")));
    ASSERT_TRUE(RegWriteValue(
        HKEY_USERS,
        QStringLiteral(".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
                       "Folders"),
        REG_SZ, QStringLiteral("Cache"), QStringLiteral("/var/cache/web")));
    // Once the value exists it wins over the fallback and is returned as stored, without its NUL.
    EXPECT_EQ(RegGetIeCacheFolder(), QStringLiteral("/var/cache/web"));
    // The value belongs to HKEY_USERS, so that hive must now have a file, whereas the settings
    // checked elsewhere here live under HKEY_LOCAL_MACHINE.
    EXPECT_TRUE(QFile::exists(registry::hiveFile(HKEY_USERS)));
}

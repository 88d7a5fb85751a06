#pragma once

#include "platform/core/Variant.h"
#include "platform/registry/Registry.h"

#include <QString>

#include <cstdint>
#include <vector>

// The program's settings in the settings store: the two primitives, one
// getter/setter pair per value (all driven by the table of RegSetting rows),
// and the wrappers the other subsystems call.

extern const QString kRegAppKey; // "SOFTWARE\Tallybook"
extern const QString kRegRunKey; // "SOFTWARE\Microsoft\Windows\CurrentVersion\Run"

// Writes a value (type REG_SZ: as text; REG_DWORD: as a 32-bit number),
// creating the key. False after an error box.
bool RegWriteValue(HKEY hive, const QString& keyPath, int valueType, const QString& valueName,
                   const Variant& value);
// Reads a value through a 255-character buffer. A text comes back with its
// terminating NUL; a number-typed value asked for as text gives 0, any other
// type 1; a missing key or value (or one longer than the buffer) gives false.
Variant RegReadValue(HKEY hive, const QString& keyPath, const QString& valueName,
                     int valueType = REG_SZ);

// How a getter cleans the raw value (a missing value's raw text is "False").
enum class RegReadRule {
    Raw,              // the value as RegReadValue gives it
    Cut,              // drop the last character; missing gives ""
    CutUnlessFalse,   // "FALSE" in any case gives ""; otherwise Cut
    FalseKeptElseCut, // "false" in any case comes back unchanged; otherwise Cut
    Trim,             // exactly "False" gives ""; then trailing NULs removed
    NulsThenFalse,    // trailing NULs removed; then exactly "False" gives ""
    TextOrDefault,    // missing or blank (after removing trailing NULs) gives the default
    Number,           // the text as a number; not numeric gives 0
    YesNo,            // "yes"/"no" in any case; missing and other text as the row says
    Present,          // missing, "false" in any case or empty gives False
};

// How a setter stores the value it is given.
enum class RegStoreForm {
    Text,      // the value's text form
    YesNo,     // "Yes" / "No"
    TrueFalse, // "True" / "False"
    Autostart, // the start command or "" (and the autostart entry)
    Secret,    // the owner-only secret file; "" stored as "False"
    ReadOnly,  // no setter
};

struct RegSetting {
    QString valueName;
    RegReadRule rule;
    RegStoreForm form;
    // YesNo: the result for a missing value; TextOrDefault: the default text.
    Variant whenMissing = Variant();
    // YesNo: the result for a text that is neither yes nor no.
    bool otherText = false;
    HKEY hive = HKEY_LOCAL_MACHINE;
    QString keyPath = kRegAppKey;
};

// Every value the program keeps, one row each.
const std::vector<RegSetting>& RegSettingTable();
// The row of that value name (any letter case); null when there is none.
const RegSetting* FindRegSetting(const QString& valueName);
// Reads a value by its row's rule: a text, a truth value or a number. An
// unknown value name raises error 5.
Variant RegGetSetting(const QString& valueName);
// Stores a value in its row's form; the truth value of the write. An unknown
// or read-only value name raises error 5.
bool RegSetSetting(const QString& valueName, const Variant& value);
// Reads any value of the application key by a rule.
Variant RegReadByRule(const QString& valueName, RegReadRule rule);

// Getters and setters.
QString RegGetOleDbProvider();
bool RegSetOleDbProvider(const QString& provider);
Variant RegGetDbLocationRaw();
QString RegGetDbLocation();
bool RegSetDbLocation(const QString& path);
Variant RegGetLogLocation();
bool RegSetLogLocation(const QString& path);
Variant RegGetLanguage();
bool RegSetLanguage(const QString& code);
QString RegGetAutoShowLinkCard();
bool RegSetAutoShowLinkCard(const QString& state);
QString RegGetScanImgFormat();
bool RegSetScanImgFormat(const QString& format);
QString RegGetScanToFolder();
bool RegSetScanToFolder(const QString& folder);
QString RegGetServerName();
bool RegSetServerName(const QString& name);
QString RegGetSqlDbName();
bool RegSetSqlDbName(const QString& name);
QString RegGetSqlUserName();
bool RegSetSqlUserName(const QString& name);
// The server password lives in an owner-only file of its own, never in the store.
QString RegGetSqlParam();
bool RegSetSqlParam(const QString& password);
QString RegGetPdfPrinter();
bool RegSetPdfPrinter(const QString& printer);
QString RegGetMsOutlookStorage();
bool RegSetMsOutlookStorage(const QString& folder);
QString RegGetScanDefaultLogicalFolder();
// The whole folder id: ids above 32767 are stored as they are.
bool RegSetScanDefaultLogicalFolder(int32_t folderId);
QString RegGetFolderOrderSeparator(int level);
bool RegSetFolderOrderSeparator(const QString& separator, int level);
// A number (0 when the stored text is not one).
Variant RegGetAutoFolder();
bool RegSetAutoFolder(const QString& folderId);

bool RegGetMsWordToolbar();
bool RegSetMsWordToolbar(bool on);
bool RegGetMsOutlToolbar();
bool RegSetMsOutlToolbar(bool on);
bool RegGetContextMenu();
bool RegSetContextMenu(bool on);
bool RegGetCheckBrokenLinks();
bool RegSetCheckBrokenLinks(bool on);
bool RegGetDeleteFileWithLink();
bool RegSetDeleteFileWithLink(bool on);
bool RegGetRestrExplorer();
bool RegSetRestrExplorer(bool on);
bool RegGetStopMultiScanAfterEachPage();
bool RegSetStopMultiScanAfterEachPage(bool on);
bool RegGetHookIeToolbar();
bool RegSetHookIeToolbar(bool on);

bool RegGetLoginOnStart();
bool RegSetLoginOnStart(bool on);
// The stored Run value; on stores the start command and writes the autostart
// entry, off stores "" and removes the entry.
bool RegGetRunAtWindowsStart();
bool RegSetRunAtWindowsStart(bool on);
// The stored "Cache" folder of the default profile, else the user's cache root.
QString RegGetIeCacheFolder();

// Wrappers of the settings module.
QString GetDbLocation();
QString GetLogLocation();
// Shows text 122 when the write fails.
bool SetLogLocation(const QString& path);
QString GetScanToFolder();
QString GetLanguageSetting();
bool SetLanguageSetting(const QString& code);

// Where the start command and the autostart entry point.
QString AutostartCommand();
QString AutostartEntryPath();
// The autostart entry that starts that program hidden.
QString AutostartEntryText(const QString& program);
// The file that keeps the server password.
QString SqlParamFile();

/*
 * Keeps the program's settings by name: a table row states how a value is cleaned on reading, in
 * which form it is stored and under which key. A named getter finds its row through
 * FindRegSetting, readRow fetches the raw value and applyRule cleans it; a setter goes through
 * writeRow instead. The password takes a side path into a file, and the autostart setting also
 * writes a desktop entry. The raw getters skip the table and hand back what RegReadValue gives.
 * Failed writes show a message box and return false, while an unknown name or a read-only row
 * raises error 5.
 */
#include "RegistrySettings.h"

#include "LangTable.h"
#include "StringRoutines.h"
#include "ValueConversions.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/SecureFile.h"
#include "platform/ui/MsgBox.h"

#include <QDir>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// The header's extern declarations give these constants external linkage; a namespace-level const
// would otherwise be private to this file.
const QString kRegAppKey = QStringLiteral("SOFTWARE\\Tallybook");
const QString kRegRunKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

namespace {

constexpr int kReadBuffer = 255;
const QString kIeShellFoldersKey = QStringLiteral(
    ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
const QString kSeparatorPrefix = QStringLiteral("FolderOrderSlashSeparator");

// The two flags differ on purpose: with missing false and other true, as for MsOutlToolbar, no
// value reads as off while an unrecognised text reads as on.
RegSetting yesNo(const char* name, bool missing, bool other) {
    return RegSetting{QString::fromLatin1(name), RegReadRule::YesNo, RegStoreForm::YesNo,
                      Variant(missing), other};
}

// whenMissing matters here just for TextOrDefault; the other rules used with this helper ignore
// it.
RegSetting text(const char* name, RegReadRule rule, Variant whenMissing = Variant()) {
    return RegSetting{QString::fromLatin1(name), rule, RegStoreForm::Text, std::move(whenMissing)};
}

// An empty stored separator reads back as a backslash, because TextOrDefault treats blank like
// missing.
RegSetting separator(int level) {
    return RegSetting{kSeparatorPrefix + QString::number(level), RegReadRule::TextOrDefault,
                      RegStoreForm::Text, Variant(QStringLiteral("\\"))};
}

std::vector<RegSetting> buildTable() {
    using R = RegReadRule;
    // Braced rows fill the RegSetting fields in declaration order, so a new field belongs at the
    // end of the struct. Rows that name no hive and key live under kRegAppKey in
    // HKEY_LOCAL_MACHINE.
    std::vector<RegSetting> t = {
        text("OLEDB Provider", R::Cut),
        text("DB Location", R::Trim),
        text("Log", R::CutUnlessFalse),
        text("Language", R::CutUnlessFalse),
        text("AutoShowLinkCard", R::Cut),
        text("ScanImgFormat", R::FalseKeptElseCut),
        text("Scan To Folder", R::Trim),
        text("ServerName", R::Trim),
        text("SqlDbName", R::Trim),
        text("SqlUserName", R::Trim),
        {QStringLiteral("SqlParam"), R::NulsThenFalse, RegStoreForm::Secret},
        text("PdfPrinter", R::Trim),
        text("MsOutlookStorage", R::Trim),
        text("ScanDefaultLogicalFolder", R::Trim),
        separator(1),
        separator(2),
        separator(3),
        text("AutoFolder", R::Number),
        // The folder under which other computers' paths are reached.
        text("ShareRoot", R::TextOrDefault, Variant(QStringLiteral("/net"))),
        // The folders the shell watcher watches, separated by ";"; empty: the
        // home and the drives.
        text("WatchRoots", R::Trim),
        yesNo("MsWordToolbar", true, true),
        yesNo("MsOutlToolbar", false, true),
        yesNo("ContextMenu", true, false),
        yesNo("CheckBrokenLinks", true, false),
        yesNo("DeleteFileWithLink", false, false),
        yesNo("RestrExplorer", false, false),
        yesNo("StopMultiScanAfterEachPage", true, false),
        yesNo("HookInternetExplorerToolbar", true, false),
        {QStringLiteral("loginOnStart"), R::Present, RegStoreForm::TrueFalse},
        {QStringLiteral("Tallybook"), R::Present, RegStoreForm::Autostart, Variant(), false,
         HKEY_LOCAL_MACHINE, kRegRunKey},
        {QStringLiteral("Cache"), R::Trim, RegStoreForm::ReadOnly, Variant(), false, HKEY_USERS,
         kIeShellFoldersKey},
    };
    return t;
}

// RegReadValue reports a missing value as the boolean false. Testing the type keeps it apart from
// a stored text "False" and from the number 0.
bool isMissing(const Variant& raw) {
    return raw.isBoolean() && !raw.toBool();
}

// Removes the terminating NUL that RegReadValue leaves on a text: four characters "jpg" plus NUL
// become "jpg". For an empty text the length passed is -1, and QString::left then returns the
// whole, still empty, string.
QString cut(const QString& text) {
    return text.left(text.size() - 1);
}

QString withoutTrailingNuls(QString text) {
    return TrimTrailingNulls(text);
}

// Turns the raw value into what a getter returns. Most rules work on the text form, in which a
// missing value is "False" with no NUL, while a stored text still carries its NUL. That difference
// decides several of the comparisons below, so trimming earlier would change their results.
Variant applyRule(const RegSetting& row, const Variant& raw) {
    const QString text = raw.toString();
    switch (row.rule) {
    case RegReadRule::Raw:
        return raw;
    case RegReadRule::Cut:
        return isMissing(raw) ? QString() : cut(text);
    case RegReadRule::CutUnlessFalse:
        // A stored "False" still has its NUL here and does not match, so it is cut to "False"; a
        // missing value does match and gives "".
        return text.toUpper() == QLatin1String("FALSE") ? QString() : cut(text);
    case RegReadRule::FalseKeptElseCut:
        // A missing value therefore comes back as the text "False", not as "", and callers must
        // expect it.
        return text.toLower() == QLatin1String("false") ? text : cut(text);
    case RegReadRule::Trim:
        // The comparison comes before the trimming, so it catches the missing value, while a
        // stored "False" with its NUL passes through as "False".
        return text == QLatin1String("False") ? QString() : withoutTrailingNuls(text);
    case RegReadRule::NulsThenFalse: {
        // Trimming comes first here because writeRow stores an empty password as "False"; both
        // that and an absent file must read as "".
        const QString t = withoutTrailingNuls(text);
        return t == QLatin1String("False") ? QString() : t;
    }
    case RegReadRule::TextOrDefault: {
        // The missing value is replaced before its text is used, otherwise "False" would pass for
        // a stored setting and hide the default.
        const QString t = isMissing(raw) ? QString() : withoutTrailingNuls(text);
        return t.isEmpty() ? row.whenMissing.toString() : t;
    }
    case RegReadRule::Number:
        // The NUL has to go before the conversion: "12" plus NUL becomes 12, and a missing value,
        // whose text is "False", becomes 0.
        return NzNumber(Variant(withoutTrailingNuls(text)));
    case RegReadRule::YesNo: {
        const QString t = RemoveNulChars(text).toLower();
        // Covers a missing value and a stored "False" alike, since the NUL is already gone; both
        // give the row's missing result, which may be true.
        if (t == QLatin1String("false"))
            return row.whenMissing.toBool();
        if (t == QLatin1String("yes"))
            return true;
        if (t == QLatin1String("no"))
            return false;
        // An empty text ends up here too, so it gives the result for other text and not the one
        // for a missing value.
        return row.otherText;
    }
    case RegReadRule::Present: {
        const QString t = RemoveNulChars(text);
        // This reads back both stored forms: loginOnStart switched off is "False" and the Run
        // value switched off is "", and either gives false.
        return t.toLower() != QLatin1String("false") && !t.isEmpty();
    }
    }
    // The cases above all return, so this is reached just for a rule outside the enum.
    return raw;
}

// The secret file holds the text alone; absent or unreadable reads as missing.
Variant readSecret() {
    QFile f(SqlParamFile());
    // The same boolean false that RegReadValue gives for a missing value, so applyRule needs no
    // special case for the file.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(f.readAll());
}

// What is wrong with a file the settings are kept in, in words the user can
// act on; the store keeps it as it is for the user to repair.
QString fileProblem(const QString& path, bool damaged) {
    const QString file = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // Damage is tested first, because a damaged file is readable as a file and its advice differs;
    // the folder test follows, and what remains is reported as not writable.
    if (damaged)
        return QStringLiteral("The settings file %1 is damaged and cannot be read; it is kept as "
                              "it is. Repair it, or move it aside to start again with default "
                              "settings.")
            .arg(file);
    if (info.isDir())
        return QStringLiteral("The settings file %1 is a folder, not a file, so the settings "
                              "cannot be read or saved. Move the folder aside to start again with "
                              "default settings.")
            .arg(file);
    return QStringLiteral("The settings file %1 cannot be written. Check that its folder exists "
                          "and belongs to you, and that the disk is not full.")
        .arg(file);
}

void showWriteError(const QString& where, const QString& problem = QString()) {
    QString text = QStringLiteral("Error Creating Registry Key Entry:\r\nKey=") + where;
    if (!problem.isEmpty())
        text += QStringLiteral("\r\n") + problem;
    MsgBox(text, vbExclamation, ui::AppTitle());
}

// The file is named just for a damaged store or denied access, where the user can act on it; other
// statuses show the key alone.
void showStoreError(const QString& where, registry::Status status, HKEY hive) {
    const bool damaged = status == registry::Status::BadStore;
    showWriteError(where, damaged || status == registry::Status::AccessDenied
                              ? fileProblem(registry::hiveFile(hive), damaged)
                              : QString());
}

// Exec quoting of the desktop-entry format: quoted argument first, then the
// escapes of a string value.
QString desktopExecArg(const QString& arg) {
    // Two layers of escaping, and their order matters. First a backslash goes before a quote,
    // backtick, dollar sign or backslash, then the string layer doubles the backslashes: a$b
    // becomes a\$b and then a\\$b, while a single backslash ends as four.
    QString quoted;
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A lone percent sign would start a field code in an Exec line, so a folder named 50% is
    // written as 50%%.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Comes after the doubling, so that the backslash of this escape stays single.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return quoted;
}

QString programPath() {
    // Qt can tell the program's path just while an application object exists; without one, the
    // link to the running executable in /proc is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool writeAutostartEntry(bool on) {
    const QString path = AutostartEntryPath();
    // Switching off when there is no entry counts as success, so repeating it does no harm.
    if (!on)
        return !QFile::exists(path) || QFile::remove(path);
    // Others may read the entry, as it holds nothing but the start command, unlike the password
    // file.
    return securefile::writeAtomically(path, AutostartEntryText(programPath()).toUtf8(),
                                       securefile::kOwnerOnly | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther);
}

// Stores the value in the row's form and returns whether it worked. The user has already been told
// of a failure when this returns false.
bool writeRow(const RegSetting& row, const Variant& value) {
    // Writes are REG_SZ, also for flags and numbers, which matches the type readRow asks for.
    auto store = [&](const QString& text) {
        return RegWriteValue(row.hive, row.keyPath, REG_SZ, row.valueName, Variant(text));
    };
    switch (row.form) {
    case RegStoreForm::Text:
        return store(value.toString());
    case RegStoreForm::YesNo:
        return store(value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
    case RegStoreForm::TrueFalse:
        return store(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case RegStoreForm::Autostart: {
        const bool on = value.toBool();
        // The Run value goes first; if it cannot be stored, the desktop entry is left untouched.
        // RegWriteValue has shown its own box by then, so none is added here.
        if (!store(on ? AutostartCommand() : QString()))
            return false;
        if (writeAutostartEntry(on))
            return true;
        showWriteError(AutostartEntryPath(), fileProblem(AutostartEntryPath(), false));
        return false;
    }
    case RegStoreForm::Secret: {
        // An empty password becomes the text "False", which NulsThenFalse turns back into "" on
        // reading.
        const QString text =
            value.toString().isEmpty() ? QStringLiteral("False") : value.toString();
        if (securefile::writeAtomically(SqlParamFile(), text.toUtf8()))
            return true;
        showWriteError(row.keyPath, fileProblem(SqlParamFile(), false));
        return false;
    }
    case RegStoreForm::ReadOnly:
        break;
    }
    // Reached by a ReadOnly row, as the other forms return. It is thrown outside RegWriteValue, so
    // no box appears and the caller must handle it.
    throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
}

Variant readRow(const RegSetting& row) {
    // The password comes from its file and the rest from the store. For the autostart row this is
    // the Run value alone; the desktop entry is not consulted.
    const Variant raw = row.form == RegStoreForm::Secret
                            ? readSecret()
                            : RegReadValue(row.hive, row.keyPath, row.valueName, REG_SZ);
    return applyRule(row, raw);
}

// The named getters and setters pass fixed names through here, so renaming a row without changing
// its accessors shows up as error 5 at run time.
const RegSetting& rowOf(const QString& valueName) {
    if (const RegSetting* row = FindRegSetting(valueName))
        return *row;
    throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
}

QString textOf(const char* valueName) {
    return RegGetSetting(QString::fromLatin1(valueName)).toString();
}

bool flagOf(const char* valueName) {
    return RegGetSetting(QString::fromLatin1(valueName)).toBool();
}

bool set(const char* valueName, const Variant& value) {
    return RegSetSetting(QString::fromLatin1(valueName), value);
}

// Goes past the table and its rules: the result is a text with its NUL, or the boolean false when
// the value is missing.
Variant rawOf(const char* valueName) {
    return RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, QString::fromLatin1(valueName), REG_SZ);
}

} // namespace

bool RegWriteValue(HKEY hive, const QString& keyPath, int valueType, const QString& valueName,
                   const Variant& value) {
    try {
        // The key is created before the value is set, so a first write works on an empty store.
        if (const auto status = registry::createKey(hive, keyPath);
            status != registry::Status::Ok) {
            showStoreError(keyPath, status, hive);
            return false;
        }
        registry::Value v;
        // A number must be given for REG_DWORD, or error 13 is raised and shown by the handler
        // below; any other type is stored as text. A negative number keeps its bits: -1 is stored
        // as 4294967295 and RegReadValue turns it back into -1.
        if (valueType == REG_DWORD) {
            if (!value.isNumeric())
                throw AppError(13, QStringLiteral("Type mismatch"));
            v = registry::Value::ofNumber(static_cast<uint32_t>(value.toInt()));
        } else {
            v = registry::Value::ofText(value.toString());
        }
        if (const auto status = registry::setValue(hive, keyPath, valueName, v);
            status != registry::Status::Ok) {
            showStoreError(keyPath, status, hive);
            return false;
        }
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbExclamation, ui::AppTitle());
        return false;
    }
}

Variant RegReadValue(HKEY hive, const QString& keyPath, const QString& valueName, int valueType) {
    try {
        // A missing key is an ordinary case on reading and gives false without a message, as does
        // a missing value below.
        if (registry::openKey(hive, keyPath) != registry::Status::Ok)
            return false;
        registry::Value v;
        const int size = valueType == REG_DWORD ? 4 : kReadBuffer;
        if (registry::queryValue(hive, keyPath, valueName, size, &v) != registry::Status::Ok)
            return false;
        // The type found in the store decides the result, not the type asked for.
        if (v.type == REG_SZ)
            return v.textWithNul();
        if (v.type == REG_DWORD)
            return valueType == REG_DWORD ? Variant(static_cast<int32_t>(v.number))
                                          : Variant(int32_t(0));
        return Variant(int32_t(1));
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbExclamation, QStringLiteral("YourAppName"));
        return Variant();
    }
}

const std::vector<RegSetting>& RegSettingTable() {
    // Built once on the first call and constant afterwards, so the row pointers from
    // FindRegSetting stay valid while the program runs.
    static const std::vector<RegSetting> table = buildTable();
    return table;
}

const RegSetting* FindRegSetting(const QString& valueName) {
    // Names are compared without regard to case and the first match wins, so two rows must not
    // differ in case alone, even under different keys.
    for (const RegSetting& row : RegSettingTable())
        if (row.valueName.compare(valueName, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

Variant RegGetSetting(const QString& valueName) {
    return readRow(rowOf(valueName));
}

bool RegSetSetting(const QString& valueName, const Variant& value) {
    return writeRow(rowOf(valueName), value);
}

Variant RegReadByRule(const QString& valueName, RegReadRule rule) {
    // The row is made on the spot, so a name without a table row works too. It carries no
    // defaults: under YesNo both missing and other text give false.
    return readRow(RegSetting{valueName, rule, RegStoreForm::Text});
}

QString RegGetOleDbProvider() {
    return textOf("OLEDB Provider");
}
bool RegSetOleDbProvider(const QString& provider) {
    return set("OLEDB Provider", provider);
}
Variant RegGetDbLocationRaw() {
    return rawOf("DB Location");
}
QString RegGetDbLocation() {
    return textOf("DB Location");
}
bool RegSetDbLocation(const QString& path) {
    return set("DB Location", path);
}
// Gives the raw value, so a missing location can be told from an empty one; GetLogLocation gives
// the cleaned text.
Variant RegGetLogLocation() {
    return rawOf("Log");
}
bool RegSetLogLocation(const QString& path) {
    return set("Log", path);
}
Variant RegGetLanguage() {
    return rawOf("Language");
}
bool RegSetLanguage(const QString& code) {
    return set("Language", code);
}
QString RegGetAutoShowLinkCard() {
    return textOf("AutoShowLinkCard");
}
bool RegSetAutoShowLinkCard(const QString& state) {
    return set("AutoShowLinkCard", state);
}
QString RegGetScanImgFormat() {
    return textOf("ScanImgFormat");
}
bool RegSetScanImgFormat(const QString& format) {
    return set("ScanImgFormat", format);
}
QString RegGetScanToFolder() {
    return textOf("Scan To Folder");
}
bool RegSetScanToFolder(const QString& folder) {
    return set("Scan To Folder", folder);
}
QString RegGetServerName() {
    return textOf("ServerName");
}
bool RegSetServerName(const QString& name) {
    return set("ServerName", name);
}
QString RegGetSqlDbName() {
    return textOf("SqlDbName");
}
bool RegSetSqlDbName(const QString& name) {
    return set("SqlDbName", name);
}
QString RegGetSqlUserName() {
    return textOf("SqlUserName");
}
bool RegSetSqlUserName(const QString& name) {
    return set("SqlUserName", name);
}
QString RegGetSqlParam() {
    return textOf("SqlParam");
}
bool RegSetSqlParam(const QString& password) {
    return set("SqlParam", password);
}
QString RegGetPdfPrinter() {
    return textOf("PdfPrinter");
}
bool RegSetPdfPrinter(const QString& printer) {
    return set("PdfPrinter", printer);
}
QString RegGetMsOutlookStorage() {
    return textOf("MsOutlookStorage");
}
bool RegSetMsOutlookStorage(const QString& folder) {
    return set("MsOutlookStorage", folder);
}
QString RegGetScanDefaultLogicalFolder() {
    return textOf("ScanDefaultLogicalFolder");
}
bool RegSetScanDefaultLogicalFolder(int32_t folderId) {
    // The id is stored as decimal text, so 40000 is written as "40000" and the getter returns that
    // text.
    return set("ScanDefaultLogicalFolder", Variant(folderId));
}
Variant RegGetAutoFolder() {
    return RegGetSetting(QStringLiteral("AutoFolder"));
}
bool RegSetAutoFolder(const QString& folderId) {
    return set("AutoFolder", folderId);
}

// Any level reads and writes, as the caller's number is appended as it is.
QString RegGetFolderOrderSeparator(int level) {
    // Builds the row directly instead of looking it up, since the table lists levels 1 to 3 and a
    // lookup of level 4 would raise error 5.
    return readRow(separator(level)).toString();
}
bool RegSetFolderOrderSeparator(const QString& value, int level) {
    return writeRow(separator(level), value);
}

bool RegGetMsWordToolbar() {
    return flagOf("MsWordToolbar");
}
bool RegSetMsWordToolbar(bool on) {
    return set("MsWordToolbar", on);
}
bool RegGetMsOutlToolbar() {
    return flagOf("MsOutlToolbar");
}
bool RegSetMsOutlToolbar(bool on) {
    return set("MsOutlToolbar", on);
}
bool RegGetContextMenu() {
    return flagOf("ContextMenu");
}
bool RegSetContextMenu(bool on) {
    return set("ContextMenu", on);
}
bool RegGetCheckBrokenLinks() {
    return flagOf("CheckBrokenLinks");
}
bool RegSetCheckBrokenLinks(bool on) {
    return set("CheckBrokenLinks", on);
}
bool RegGetDeleteFileWithLink() {
    return flagOf("DeleteFileWithLink");
}
bool RegSetDeleteFileWithLink(bool on) {
    return set("DeleteFileWithLink", on);
}
bool RegGetRestrExplorer() {
    return flagOf("RestrExplorer");
}
bool RegSetRestrExplorer(bool on) {
    return set("RestrExplorer", on);
}
bool RegGetStopMultiScanAfterEachPage() {
    return flagOf("StopMultiScanAfterEachPage");
}
bool RegSetStopMultiScanAfterEachPage(bool on) {
    return set("StopMultiScanAfterEachPage", on);
}
bool RegGetHookIeToolbar() {
    return flagOf("HookInternetExplorerToolbar");
}
bool RegSetHookIeToolbar(bool on) {
    return set("HookInternetExplorerToolbar", on);
}
bool RegGetLoginOnStart() {
    return flagOf("loginOnStart");
}
bool RegSetLoginOnStart(bool on) {
    return set("loginOnStart", on);
}
bool RegGetRunAtWindowsStart() {
    return flagOf("Tallybook");
}
bool RegSetRunAtWindowsStart(bool on) {
    return set("Tallybook", on);
}

QString RegGetIeCacheFolder() {
    const QString stored = textOf("Cache");
    // The Trim rule gives "" for a missing value, so missing and blank both lead to the fallback.
    return stored.isEmpty() ? AppPaths::cacheHome() : stored;
}

QString GetDbLocation() {
    // Uses Cut where RegGetDbLocation uses Trim. Ordinary texts come out the same, but a
    // number-typed value, read as 0, gives "" here and "0" there.
    return RegReadByRule(QStringLiteral("DB Location"), RegReadRule::Cut).toString();
}

QString GetLogLocation() {
    return textOf("Log");
}

bool SetLogLocation(const QString& path) {
    if (RegSetLogLocation(path))
        return true;
    // This box follows the one RegWriteValue has already shown for the same failure.
    MsgBox(LangText(122), vbOKOnly, ui::AppTitle());
    return false;
}

QString GetScanToFolder() {
    return RegGetScanToFolder();
}
QString GetLanguageSetting() {
    return textOf("Language");
}
bool SetLanguageSetting(const QString& code) {
    return RegSetLanguage(code);
}

QString AutostartCommand() {
    // The quotes keep a path with spaces in one piece, and HIDE stands outside them as a separate
    // argument. The desktop entry needs stricter quoting and goes through desktopExecArg.
    return QLatin1Char('"') + programPath() + QStringLiteral("\" HIDE");
}

QString AutostartEntryPath() {
    return AppPaths::configHome() + QStringLiteral("/autostart/tallybook.desktop");
}

QString AutostartEntryText(const QString& program) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Tallybook\nExec=") +
           desktopExecArg(program) + QStringLiteral(" HIDE\nX-GNOME-Autostart-enabled=true\n");
}

QString SqlParamFile() {
    // Reading and writing the password both take the path from here, so they cannot drift apart.
    return AppPaths::settingsDir() + QStringLiteral("/server-password");
}

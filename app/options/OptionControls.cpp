/*
 * Describes the controls of the options dialog as data: for each one its page, frame, captions in
 * two languages, the stored setting it shows, the event that marks it as changed and its turn in
 * loading. The tables are built on first use and then shared for the rest of the run, so the row
 * pointers handed out by the lookup functions stay valid. Values are not kept in the tables; a row
 * holds a function that reads the setting when it is called. Saving is done elsewhere, by the
 * apply sequence, which finds changed controls by their marks.
 */
#include "OptionControls.h"

#include "app/data/DatabaseSettings.h"
#include "app/foundation/RegistrySettings.h"

#include <QFile>

#include <algorithm>

namespace {

using K = OptionKind;
using S = ShownAs;
using M = MarkOn;

// Gives the check box rows the same Variant result as the rows that read text.
Variant flag(bool on) {
    return Variant(on);
}

// Each frame name serves twice: as the name of the frame's own row and as the parent named by the
// rows inside it. Using one constant for both keeps the two from drifting apart.
const char* const kGeneral = "fraIntegration";
const char* const kLanguage = "fraLanguage";
const char* const kOutlook = "fraOutlookStorage";
const char* const kSql = "fraSqlServer";
const char* const kDatabase = "fraDatabase";
const char* const kLog = "fraLog";
const char* const kSecurity = "fraSecurity";
const char* const kPdf = "fraPdfPrinter";
const char* const kFolder = "fraDefaultFolder";
const char* const kScan = "fraScanStorage";

} // namespace

// The position in this list is the page number used in the control rows: 0 is General, 4 is Folder
// Tree, 5 is Scanning. Moving or inserting a page means renumbering those rows, and the folder
// chooser too, which takes its coordinates from picOptions[4].
const std::vector<OptionPage>& OptionPages() {
    // Each pair is the English title, then the Hebrew one.
    static const std::vector<OptionPage> pages = {
        {"General", "כללי"},          {"Database", "בסיס נתונים"},
        {"Security", "אבטחה"},        {"Custom Tools", "כלים מיוחדים"},
        {"Folder Tree", "עץ תיקיות"}, {"Scanning", "סריקה"},
    };
    return pages;
}

// A row reads: name, page, parent frame, kind, English text, Hebrew text, setting name, how the
// value is shown, its reader, what marks it, load order. In the table a frame stands before the
// rows that name it as parent. A new check box also needs an entry in kCheckBoxes of the apply
// sequence; with a row here alone it would be shown and marked but not saved.
const std::vector<OptionControl>& OptionControls() {
    // The last number is the turn in the general loading, not the place on the page:
    // CheckIEToolbarHook stands before CheckBrokenLinks but loads tenth, after its 7. Zero keeps a
    // row out of that loading, either because it has no value, as frames and buttons, or because
    // it has a loading step of its own, as cbPdfPrinter and Lbl_FOLDER_NAME. CheckAutoraise
    // differs from the other check boxes: its setting is the text ACTIVE or INACTIVE, so its
    // reader returns text and it is shown as CheckedActive.
    static const std::vector<OptionControl> rows = {
        // 0 General
        {kGeneral, 0, nullptr, K::Frame, "Automatic and Integration options",
         "הגדרות של פעולות אוטומטיות", nullptr, S::Nothing, nullptr, M::Nothing, 0},
        {"CheckAutoraise", 0, kGeneral, K::CheckBox, "Automatic card raise on file opening event",
         "הצג כרטיסים בצורה אוטומטית עבור קבצים שנפתחו:", "AutoShowLinkCard", S::CheckedActive,
         [] { return Variant(RegGetAutoShowLinkCard()); }, M::Click, 1},
        {"CheckAutoStart", 0, kGeneral, K::CheckBox, "Automatic program start",
         "הפעל תוכנה באופן אוטומטי כאשר חלונות עולים:", "Tallybook", S::Checked,
         [] { return flag(AutostartIsOn()); }, M::Click, 2},
        {"CheckWordToolbar", 0, kGeneral, K::CheckBox, "Create Tallybook toolbar in Ms Word",
         "הוסף שורת פקדים של Tallybook אל תפריטים של וורד:", "MsWordToolbar", S::Checked,
         [] { return flag(RegGetMsWordToolbar()); }, M::Click, 4},
        {"CheckOutlookToolbar", 0, kGeneral, K::CheckBox,
         "Create Tallybook toolbar in Ms Outlook mail items",
         "הוסף שורת פקדים של Tallybook אל תפריטים של אוטלוק:", "MsOutlToolbar", S::Checked,
         [] { return flag(RegGetMsOutlToolbar()); }, M::Click, 5},
        {"CheckContextMenu", 0, kGeneral, K::CheckBox,
         "Create Tallybook context menu in Windows Explorer",
         "תפריט קליק עכבר ימינית של Tallybook לסייר החלונות", "ContextMenu", S::Checked,
         [] { return flag(RegGetContextMenu()); }, M::Click, 6},
        {"CheckIEToolbarHook", 0, kGeneral, K::CheckBox,
         "Create Tallybook Toolbar Button in Internet Explorer", "תפריט Tallybook לסייר האינטרנט",
         "HookInternetExplorerToolbar", S::Checked, [] { return flag(RegGetHookIeToolbar()); },
         M::Click, 10},
        {"CheckBrokenLinks", 0, kGeneral, K::CheckBox,
         "Check if the linked documents are avaluable", "בדיקת אפשרות גישה לקובצי המסמכים",
         "CheckBrokenLinks", S::Checked, [] { return flag(RegGetCheckBrokenLinks()); }, M::Click,
         7},
        {"CheckDeleteDocWithLink", 0, kGeneral, K::CheckBox, "Delete the document on link Delete",
         "מחיקת קובצי המסמכים ביחד עם מחיקת קישור", "DeleteFileWithLink", S::Checked,
         [] { return flag(RegGetDeleteFileWithLink()); }, M::Click, 8},
        {kLanguage, 0, nullptr, K::Frame, "Language", "הגדרות שפה", nullptr, S::Nothing, nullptr,
         M::Nothing, 0},
        {"LANGUAGE_cbo", 0, kLanguage, K::EditCombo, nullptr, nullptr, "Language", S::Text,
         [] { return Variant(GetLanguageSetting()); }, M::Leave, 17},
        {kOutlook, 0, nullptr, K::Frame, "Default location for Microsoft Outlook messages storage",
         "מיקום ברירת מחדל לשמירת הודאות של אוטלוק ", nullptr, S::Nothing, nullptr, M::Nothing, 0},
        {"OutlookStoragePath", 0, kOutlook, K::TextBox, nullptr, nullptr, "MsOutlookStorage",
         S::Text, [] { return Variant(RegGetMsOutlookStorage()); }, M::TextChange, 12},
        {"Btn_SetOutlkStoragePath", 0, kOutlook, K::BrowseButton, "...", nullptr, nullptr,
         S::Nothing, nullptr, M::Nothing, 0},

        // 1 Database
        {"cbOleDbProvider", 1, nullptr, K::ListCombo, "Connection provider", ":ספק נתונים",
         "OLEDB Provider", S::ListItem, [] { return Variant(RegGetOleDbProvider()); }, M::Selection,
         15},
        {kSql, 1, nullptr, K::Frame, "SQL server connection definitions", "הגדרות שרת SQL", nullptr,
         S::Nothing, nullptr, M::Nothing, 0},
        {"txtSqlServerName", 1, kSql, K::TextBox,
         "Server Name Or IP address:", ":IP שם שרת או כתובת", "ServerName", S::Text,
         [] { return Variant(RegGetServerName()); }, M::TextChange, 21},
        {"txtSqlDatabaseName", 1, kSql, K::TextBox, "Database name:", ":שם בסיס הנתונים",
         "SqlDbName", S::Text, [] { return Variant(RegGetSqlDbName()); }, M::TextChange, 22},
        {"txtSqlServerUser", 1, kSql, K::TextBox, "User (login) name:", ":שם המשתמש", "SqlUserName",
         S::Text, [] { return Variant(RegGetSqlUserName()); }, M::TextChange, 23},
        {"txtSqlServerUserPassword", 1, kSql, K::PasswordBox, "Sql user Password:", ":סיסמת המשתמש",
         "SqlParam", S::Text, [] { return Variant(RegGetSqlParam()); }, M::TextChange, 24},
        {kDatabase, 1, nullptr, K::Frame, "Database location (Ms Access mdb)",
         "מיקום בסיס נתונים (Ms Access mdb)", nullptr, S::Nothing, nullptr, M::Nothing, 0},
        {"txtDatabasePath", 1, kDatabase, K::TextBox, nullptr, nullptr, "DB Location", S::Text,
         [] { return Variant(GetDbLocation()); }, M::TextChange, 13},
        {"BtnSetDatabasePath", 1, kDatabase, K::BrowseButton, "...", nullptr, nullptr, S::Nothing,
         nullptr, M::Nothing, 0},
        {kLog, 1, nullptr, K::Frame, "File opening events log location  (Ms Access mdb)",
         "מיקום לוג פתיחת מסמכים (Ms Access mdb)", nullptr, S::Nothing, nullptr, M::Nothing, 0},
        {"txtLogPath", 1, kLog, K::TextBox, nullptr, nullptr, "Log", S::Text,
         [] { return Variant(GetLogLocation()); }, M::TextChange, 14},
        {"BtnSetLogPath", 1, kLog, K::BrowseButton, "...", nullptr, nullptr, S::Nothing, nullptr,
         M::Nothing, 0},

        // 2 Security
        {kSecurity, 2, nullptr, K::Frame, "User login and restrictions", "הגבלות אבטחה", nullptr,
         S::Nothing, nullptr, M::Nothing, 0},
        {"CheckLoginOnStart", 2, kSecurity, K::CheckBox, "User must make login on program start",
         "למשתמש חובה לבצע לוגין כאשר מפעילים תוכנה:", "loginOnStart", S::Checked,
         [] { return flag(RegGetLoginOnStart()); }, M::Click, 3},
        {"CheckExplorerRestrict", 2, kSecurity, K::CheckBox,
         "User has no rights get Windows Explorer", "למנוע זכויות של משתמש לפתיחת סייר חלונות",
         "RestrExplorer", S::Checked, [] { return flag(RegGetRestrExplorer()); }, M::Click, 11},

        // 3 Custom Tools
        {kPdf, 3, nullptr, K::Frame,
         "Chose PDF Printer for Word toolbar button [Print to PDF Factory]",
         "בחירת מדפסת עבור תפריט וורד [Print to PDF Factory]", nullptr, S::Nothing, nullptr,
         M::Nothing, 0},
        // Filled with the printers first, so it is set by its own loading step.
        {"cbPdfPrinter", 3, kPdf, K::ListCombo, nullptr, nullptr, "PdfPrinter", S::Text,
         [] { return Variant(RegGetPdfPrinter()); }, M::Selection, 0},

        // 4 Folder Tree: its texts stay English in both twins. The chooser's
        // frame stands first, so that the dropped tree has the page below it.
        {kFolder, 4, nullptr, K::Frame,
         "Default folder for short no preview scanning process dialog  (main window toolbar)",
         nullptr, nullptr, S::Nothing, nullptr, M::Nothing, 0},
        // Set by its own loading step, once the chooser tree is filled.
        {"Lbl_FOLDER_NAME", 4, kFolder, K::FolderLabel, nullptr, nullptr,
         "ScanDefaultLogicalFolder", S::FolderPath,
         [] {
             // Unlike most rows, this value comes from the settings of the open database and not
             // from the registry settings, because a folder id has a meaning only within its own
             // database.
             const int32_t folder = DatabaseSettings::Folder(DatabaseSettings::kQuickScanFolder);
             // Id 0 stands for no folder and becomes an empty text, not "0". Another id becomes
             // its decimal digits, so 40000 gives "40000", the form that folderIdOfTag can turn
             // back into a number.
             return Variant(folder ? QString::number(folder) : QString());
         },
         M::NodeClick, 0},
        {"cmdShowTree", 4, kFolder, K::BrowseButton, "...", nullptr, nullptr, S::Nothing, nullptr,
         M::Nothing, 0},
        {"lblSlashSeparators", 4, nullptr, K::Label, "Separators for folder slash ordering",
         "Separator for folder slash ordering", nullptr, S::Nothing, nullptr, M::Nothing, 0},
        // Right to left in the row: the first stands rightmost.
        {"txtSlashSeparator3", 4, nullptr, K::SeparatorBox, nullptr, nullptr,
         "FolderOrderSlashSeparator3", S::Text,
         [] { return Variant(RegGetFolderOrderSeparator(3)); }, M::TextChange, 20},
        {"txtSlashSeparator2", 4, nullptr, K::SeparatorBox, nullptr, nullptr,
         "FolderOrderSlashSeparator2", S::Text,
         [] { return Variant(RegGetFolderOrderSeparator(2)); }, M::TextChange, 19},
        {"txtSlashSeparator1", 4, nullptr, K::SeparatorBox, nullptr, nullptr,
         "FolderOrderSlashSeparator1", S::Text,
         [] { return Variant(RegGetFolderOrderSeparator(1)); }, M::TextChange, 18},
        {"lblSlashOrderExplanation", 4, nullptr, K::Explanation, nullptr, nullptr, nullptr,
         S::Nothing, nullptr, M::Nothing, 0},

        // 5 Scanning
        {kScan, 5, nullptr, K::Frame, "Default location for scanned images",
         "מיקום ברירת מחדל לשמירת סריקות", nullptr, S::Nothing, nullptr, M::Nothing, 0},
        {"ScanStoragePath", 5, kScan, K::TextBox, nullptr, nullptr, "Scan To Folder", S::Text,
         [] { return Variant(GetScanToFolder()); }, M::TextChange, 16},
        {"Btn_SetScanStoragePath", 5, kScan, K::BrowseButton, "...", nullptr, nullptr, S::Nothing,
         nullptr, M::Nothing, 0},
        {"CheckStopOnEachPage", 5, nullptr, K::CheckBox,
         "Is to stop after each page when scan mutipage tiff",
         "האם לעצור לאחר סריקת כל עמוד כאשר סורקים מסמכים עם מספר עמודים",
         "StopMultiScanAfterEachPage", S::Checked,
         [] { return flag(RegGetStopMultiScanAfterEachPage()); }, M::Click, 9},
    };
    // The same vector is returned at each call, so pointers to its rows can be kept.
    return rows;
}

// Looks a row up by its exact name, case included. The scan stops at the first match, so a second
// row of the same name would never be found; names must stay unique across all pages, frames
// included.
const OptionControl* FindOptionControl(const QString& name) {
    for (const OptionControl& row : OptionControls())
        if (name == QLatin1String(row.name))
            return &row;
    // Callers must expect null for a name that has no row.
    return nullptr;
}

// Collects the rows that take part in the general loading and puts them in order across pages.
// CheckLoginOnStart, on page 2 with order 3, thus comes between CheckAutoStart (2) and
// CheckWordToolbar (4) of page 0.
std::vector<const OptionControl*> OptionControlsInLoadOrder() {
    std::vector<const OptionControl*> out;
    for (const OptionControl& row : OptionControls())
        if (row.loadOrder > 0)
            out.push_back(&row);
    // std::sort does not keep the order of equal elements, so the load numbers must differ. They
    // now run from 1 to 24 without a repeat; a new row should take a number of its own.
    std::sort(out.begin(), out.end(), [](const OptionControl* a, const OptionControl* b) {
        return a->loadOrder < b->loadOrder;
    });
    // The vector is the caller's own copy, but the pointers in it lead to the shared rows.
    return out;
}

// Chooses the caption for the left-to-right or the right-to-left dialog. A row without a Hebrew
// text falls back to English, which is how the frame of the default folder keeps its English title
// in both.
QString OptionCaption(const OptionControl& row, bool rightToLeft) {
    const char* text = rightToLeft && row.hebrew ? row.hebrew : row.english;
    // Rows with no text at all, such as the path boxes, give an empty string here. The literals
    // hold Hebrew, so they are decoded as UTF-8 and not as Latin-1.
    return text ? QString::fromUtf8(text) : QString();
}

// Serves as the reader of the CheckAutoStart row. Both conditions must hold: with the setting on
// but the entry file gone, the box shows unchecked. The file is looked for only when the setting
// is on.
bool AutostartIsOn() {
    // The stored value and the entry go together; an entry removed through
    // the desktop's own settings means the program no longer starts.
    return RegGetRunAtWindowsStart() && QFile::exists(AutostartEntryPath());
}

// Builds the help text for the folder separators, in English for either dialog direction, with its
// line breaks written into the text.
QString SlashOrderExplanation() {
    // The closing example turns on comparing parts as numbers: 7 is less than 10, so 7\12\04 goes
    // first, while a plain text comparison would put "10" before "7". The doubled backslashes in
    // the literal show as single ones.
    return QStringLiteral("The slash folder ordering will divide each folder name ") +
           QStringLiteral("on parts divided by slash separator. ") + QStringLiteral("\r\n") +
           QStringLiteral("each part will be ordered as number if it is number, else as string.") +
           QStringLiteral("\r\n") +
           QStringLiteral("For instance with this ordering for instance folder ") +
           QStringLiteral("7\\12\\04 will be placed before folder 10\\12\\04");
}

/*
 * Holds the interface texts and language settings as globals. LOAD_DEFALT fills the default texts
 * from the English list and copies them over the current ones; LangText reads only the current
 * text, so it gives empty strings until something has been loaded. Small functions turn a language
 * number into its code, text direction and font character set, and LanguageNumber goes back from
 * the code. ResetLangGlobals returns the globals to their starting values.
 */
#include "LangTable.h"
#include "platform/core/GlobalsReset.h"

#include <utility>

// An entry's position is the number passed to LangText, so renumbering a text changes what each
// caller of that number shows.
std::array<LangTextEntry, kLangTableSize> gLangTable;
int16_t gLanguage = 0;
// Starts as left-to-right, the same answer TextDirectionOf gives for the unset language 0.
uint8_t gUiDirection = 2;
// Has no elements until LoadEnglishToolbarTexts sizes it, so check or load it before indexing.
QVector<QString> gToolTipTexts;

namespace {

// The English defaults; entries 0, 16, 129, 159 and 160 have none.
const std::pair<int, const char*> kDefaults[] = {
    {1, "File"},
    {2, "Find Link"},
    {3, "Edit Folder Name"},
    {4, "Add Link"},
    {5, "Add Scan"},
    {6, "Delete Folder"},
    {7, "Folder Card"},
    {8, "Links"},
    {9, "Run Link"},
    {10, "Show Card"},
    {11, "Define Find Keys"},
    {12, "Remove Link"},
    {13, "Add Folder"},
    {14, "Run Link"},
    {15, "Show Card"},
    {17, "Options"},
    {18, "Key List"},
    {19, "Settings"},
    {20, "About"},
    {21, "Exit"},
    {22, "Databse Connection Failed"},
    {23, "Application Is Already Running"},
    {24, "The application is watching after directory and\n"
         "file name changes and updates appropriate links.\n"
         "After application termination sach changes will\n"
         "lead to links with losten path to target file"},
    {25, "Folders"},
    {26, "Extension List"},
    {27, "No Folder Chosen, the action canceled"},
    {28, "Chose Folder to create new link"},
    {29, "There Must Be Defined Valid Location\nDirectory To hold scanered images"},
    {30, "There Is No Image To Save, Action Canceled"},
    {31, "Please chose valid folder, Action Canceled"},
    {32, "Add new data folder or subfolder"},
    {33, "Show folder card"},
    {34, "Edit folder name"},
    {35, "Add new link to folder"},
    {36, "Get document from scaner"},
    {37, "Delete folder and all subfolders"},
    {38, "Open link"},
    {39, "Show link card"},
    {40, "Set sorting keys for link"},
    {41, "Delete the link"},
    {42, "Sorting key list"},
    {43, "File extension list"},
    {44, "Search for link"},
    {45, "Hide the program"},
    {46, "The directory To Hold Scanered Images Is Invalid"},
    {47, "Code"},
    {48, "Extension"},
    {49, "File Events Spy"},
    {50, "Records"},
    {51, "Add record"},
    {52, "Edit cell"},
    {53, "Save cell"},
    {54, "Delete Record"},
    {55, "Exit"},
    {56, "Add new record to the list"},
    {57, "Start Current Cell Editing"},
    {58, "Save Currently Edited Cell"},
    {59, "Delete selected line"},
    {60, "Exit"},
    {61, "Save changes in the edited line ?"},
    {62, "No"},
    {63, "The Key Description"},
    {64, "Folder data Card"},
    {65, "Folder Name:"},
    {66, "Date:"},
    {67, "Notes:"},
    {68, "Link Card"},
    {69, "Name:"},
    {70, "Path:"},
    {71, "Date:"},
    {72, "Note:"},
    {73, "Search Link by key, name or note"},
    {74, "Sort Key:"},
    {75, "Text String:"},
    {76, "Search text in names"},
    {77, "Search text in notes"},
    {78, "Link Name"},
    {79, "FOLDER NAME"},
    {80, "PATH"},
    {81, "DATE"},
    {82, "Set sorting keys for the link"},
    {83, "List Of Available Keys"},
    {84, "List Of Defined Keys"},
    {85, "Open Existiong Graphic File"},
    {86, "Chose Twain Driver"},
    {87, "Start scanning"},
    {88, "Save loaded image"},
    {89, "You chose delete selected links, please confirm"},
    {90, "Set System Watch Folder"},
    {91, "Cut"},
    {92, "Copy"},
    {93, "Paste"},
    {94, "Explore"},
    {95, "Settings"},
    {96, "Settings"},
    {97, "Scan To"},
    {98, "Provider"},
    {99, "Database Connection General Failure"},
    {100, "Invalid Database Or Invalid Location"},
    {101, "Invalid Data Connection Provider"},
    {102, "Database Location Write Success"},
    {103, "Database Location Write Fault"},
    {104, "No Extension received by save procedure"},
    {105, "No Extension ID, delete canceled"},
    {106, "No Folder Name received by add procedure"},
    {107, "Folder and all subfolders will be deleted, please confirm"},
    {108, "No Folder Name received by save procedure"},
    {109, "Exist other folder with above name, action canceled"},
    {110, "No Key name received by save procedure, action canceled"},
    {111, "No Key name received by Delete procedure, action canceled"},
    {112, "Key in use by some links, continue with delete"},
    {113, "No link path received by save procedure, action canceled"},
    {114, "No link name received by save procedure, action canceled"},
    {115, "No link folder defined, save procedure canceled"},
    {116, "link with same path exist in the folder, overwrite?"},
    {117, "link target not found in determined path"},
    {118, "Redirect Links"},
    {119, "Global Links Retargeting"},
    {120, "Old Directory:"},
    {121, "New Directory:"},
    {122, "Log Location Write Fault"},
    {123, "No link path received by log writing procedure"},
    {124, "Log Path:"},
    {125, "Sorting Key List"},
    {126, "File Kind List"},
    {127, "User"},
    {128, "User"},
    {130, "Help"},
    {131, "File opening events log"},
    {132, "Date:"},
    {133, "Path:"},
    {134, "Language:"},
    {135, "Restart the program to change the Language"},
    {136, "Show Log"},
    {137, "Tips"},
    {138, "Open With"},
    {139, "Date From:"},
    {140, "Date To:"},
    {141, "Stop bugging me with automatically raising card:"},
    {142, "Line No:"},
    {143, "Scan To:"},
    {144, "Acquire Image Fron Scanner:"},
    {145, "Scan To:"},
    {146, "Scan Direc.:"},
    {147, "Scan And Save Without Preview"},
    {148, "File Name:"},
    {149, "Copy Files To"},
    {150, "Copy File To"},
    {151, "Rename Disk File"},
    {152, "Rename Disk File"},
    {153, "Computer Name"},
    {154, "Computer Name"},
    {155, "No link ID, save procedure canceled"},
    {156, "Export List To Excell"},
    {157, "Paste links from this program or from Windows Explorer"},
    {158, "Author list"},
};

// Order matters here: element i becomes tooltip i + 1, so a string inserted in the middle shifts
// the numbers of those after it. A longer list needs this size, the loop bound and the resize in
// LoadEnglishToolbarTexts changed together.
const char* const kToolTips[32] = {
    "File",
    "Sort key list",
    "File extensions list",
    "Find document",
    "Show log",
    "Close",
    "Folders",
    "Add folder",
    "Show folder card",
    "Edit folder name",
    "Add new link",
    "Add from scanner",
    "Delete folder",
    "Set folder as system watch",
    "Paste",
    "Links",
    "Open link",
    "Show link card",
    "Set sort keys",
    "Copy",
    "Delete",
    "Open with",
    "Call explorer",
    "Export list to excell",
    "Redirect all links",
    "Options",
    "Settings",
    "Help",
    "About",
    "Tips",
    "Help",
    "To our internet site",
};

} // namespace

QString LangText(int n) {
    // Tested before the cast, because a negative number would become a huge index. A number in
    // range can still give an empty text: 16 has no English default.
    if (n < 0 || n >= kLangTableSize)
        return QString();
    return gLangTable[static_cast<size_t>(n)].CurrentText;
}

// Codes must match whole and in capitals; "eng" gives 0, the same as an unknown code.
int16_t LanguageNumber(const QString& code) {
    if (code == QLatin1String("ENG"))
        return 1;
    if (code == QLatin1String("HEB"))
        return 2;
    if (code == QLatin1String("RUS"))
        return 3;
    return 0;
}

// Not a strict inverse of LanguageNumber: 3 gives "RUS" and goes back to 3, but an unknown code
// becomes 0, and 0 comes out here as "ENG".
QString LanguageCodeName(int number) {
    switch (number) {
    case 2:
        return QStringLiteral("HEB");
    case 3:
        return QStringLiteral("RUS");
    default:
        return QStringLiteral("ENG");
    }
}

// Only Hebrew, number 2, runs right-to-left; 0, 1, 3 and other numbers give 2. Both results fit
// the narrower gUiDirection.
int16_t TextDirectionOf(int number) {
    return number == 2 ? 1 : 2;
}

// Overwrites the current texts of entries 1 to 160, so texts of another language have to be put in
// after this call, not before it.
void LOAD_DEFALT() {
    // The index is not checked, so each number in the list must stay within 0 to 160.
    for (const auto& [index, text] : kDefaults)
        gLangTable[static_cast<size_t>(index)].DefaultText = QString::fromUtf8(text);
    // Goes over the whole table, not just the listed numbers, so an entry with an empty default
    // loses its current text too. After the load LangText(62) gives "No". Entry 0 is left as it
    // was.
    for (size_t i = 1; i < gLangTable.size(); ++i)
        gLangTable[i].CurrentText = gLangTable[i].DefaultText;
}

void LoadEnglishToolbarTexts() {
    // One slot more than there are strings, so that numbers 1 to 32 index directly: the first
    // "File" goes to slot 1 and the last string to slot 32.
    gToolTipTexts.resize(33);
    for (int i = 0; i < 32; ++i)
        gToolTipTexts[i + 1] = QString::fromUtf8(kToolTips[i]);
}

// The caller chooses the answer for a language outside 1 to 3: language 0 with 204 as the second
// argument gives 204, and without one gives 0.
int16_t CharsetOfLanguage(int language, int16_t otherwise) {
    switch (language) {
    case 1:
        return 1;
    case 2:
        return 177;
    case 3:
        return 204;
    default:
        return otherwise;
    }
}

void ResetLangGlobals() {
    // Assigning an empty array clears the three texts of each entry, the defaults included, so
    // LOAD_DEFALT must run again before LangText has English to give.
    gLangTable = {};
    gLanguage = 0;
    gUiDirection = 2;
    gToolTipTexts.clear();
}
// A global added to this file needs its starting value set in ResetLangGlobals too, or it keeps
// its value through a reset.
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetLangGlobals);

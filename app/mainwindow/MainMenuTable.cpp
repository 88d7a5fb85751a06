/*
 * Holds the main window's menus and toolbar as plain tables, with the lookups that lead from a
 * name to a row. The tables are tied together by strings: a menu item names its parent menu, a
 * toolbar entry names the menu item whose command it runs, and both name their pictures by the
 * keys of the image lists. A renamed item must therefore be changed wherever its name is quoted,
 * since the compiler checks none of these links.
 */
#include "MainMenuTable.h"

const std::vector<MainMenuItemDef>& MainMenuTable() {
    // Each menu stands before the items that name it as parent; keep that order when adding rows.
    // "Mbt_Find_LINK" takes its caption from text entry 2, while "mbtAuthors" has entry 0 and
    // stays "Authors". The two flags at the end go by position, so "Tbt_AutoStart" must spell out
    // false for hidden to reach checkable. "Mnu_TrayPopup" has no parent, like the menus of the
    // bar, and is told apart by being hidden and having no caption.
    static const std::vector<MainMenuItemDef> table = {
        {"Mnu_File", "", 1, "File", ""},
        {"mbtCustomDataFields", "Mnu_File", 0, "Custom Data Fields", "", true},
        {"mbtAuthors", "Mnu_File", 0, "Authors", ""},
        {"mbtBasisListManagement", "Mnu_File", 0, "Tallybook Basis", "gold_orb"},
        {"Mbt_Find_LINK", "Mnu_File", 2, "Find Link", "ShadedSearch"},
        {"Mbt_ShowLog", "Mnu_File", 136, "Show Log", "LogBook"},
        {"mbtClose", "Mnu_File", 21, "Close", ""},
        {"mbtReports", "Mnu_File", 0, "Reports", "printer", true},
        {"mbtTerminate", "Mnu_File", 0, "Terminate", "power"},
        {"mbtIconform", "Mnu_File", 0, "showIconForm", "", true},
        {"Mnu_FOLDERS", "", 25, "Folders", ""},
        {"Mbt_Add_LINK", "Mnu_FOLDERS", 4, "Add Link", "NewLink"},
        {"Mbt_SCAN_IMG", "Mnu_FOLDERS", 5, "Add Scan", "Scanner"},
        {"Mbt_ScanBuffer", "Mnu_FOLDERS", 0, "Scan with images buffer", ""},
        {"Mbt_FoldPaste", "Mnu_FOLDERS", 93, "Paste", "Paste"},
        {"Mbt_ShowFoldCard", "Mnu_FOLDERS", 7, "Folder Card", "FoldCard"},
        {"Mbt_Add_FOLDER", "Mnu_FOLDERS", 13, "Add Folder", "AddFolder"},
        {"Mbt_Edit_Name", "Mnu_FOLDERS", 3, "Edit Folder Name", "FolderLabel"},
        {"Mbt_Del_FOLDER", "Mnu_FOLDERS", 6, "Delete Folder", "DeleteFolder"},
        {"Mbt_Sys_FOLDER", "Mnu_FOLDERS", 90, "Set System Watch Folder", "SpyFolder"},
        {"Mnu_LINKS", "", 8, "Links", ""},
        {"Mbt_LinkRun", "Mnu_LINKS", 9, "Run Link", "run"},
        {"Mbt_LinkCard", "Mnu_LINKS", 10, "Show Card", "Card"},
        {"Mbt_LinkCopy", "Mnu_LINKS", 92, "Copy", "Copy"},
        {"Mbt_LinkPaste", "Mnu_LINKS", 93, "Paste", "Paste"},
        {"Mbt_LinkDelete", "Mnu_LINKS", 12, "Remove Link", "DeleteLink"},
        {"Mbt_OpenWith", "Mnu_LINKS", 138, "Open With", "RunWith"},
        {"Mbt_Explore", "Mnu_LINKS", 94, "Explore", "WinExplorer"},
        {"Mbt_ExportToExcell", "Mnu_LINKS", 156, "Export List To Excell", "ToExcell"},
        {"Mbt_LinksRetarget", "Mnu_LINKS", 118, "Redirect Links", "ChangeLocation"},
        {"Mnu_GENERAL", "", 17, "Options", ""},
        {"Mbt_Options", "Mnu_GENERAL", 19, "Settings", "SmallWeel"},
        {"mbtUsers", "Mnu_GENERAL", 0, "Users And Permits", "users"},
        {"mbtLogin", "Mnu_GENERAL", 0, "Log in as new user", ""},
        {"mbtLogoff", "Mnu_GENERAL", 0, "Log off", ""},
        {"Mnu_HELP", "", 130, "Help", ""},
        {"Mbt_ABOUT", "Mnu_HELP", 20, "About", ""},
        {"mbtConception", "Mnu_HELP", 0, "Main conception", "", true},
        {"Mbt_Help", "Mnu_HELP", 0, "Help", "Question"},
        {"Mbt_GoToInternetSite", "Mnu_HELP", 0, "To Our Internet Site", "Internet"},
        {"Mnu_TrayPopup", "", 0, "", "", true},
        {"Tbt_AutoStart", "Mnu_TrayPopup", 0, "Automatical Start", "", false, true},
        {"Tbt_AutoCardRaise", "Mnu_TrayPopup", 0, "Automatical Card Raise", "", false, true},
        {"Mbt_TraySearchDocuments", "Mnu_TrayPopup", 0, "Search For Documents", ""},
        {"Mbt_Show", "Mnu_TrayPopup", 0, "Open", ""},
        {"Mbt_Stop", "Mnu_TrayPopup", 0, "Exit", "power"},
    };
    return table;
}

// Searches from the top with a case-sensitive comparison and gives null for an unknown name. The
// pointer leads into the static table, so it stays valid and the caller must not delete it.
const MainMenuItemDef* FindMainMenuItem(const QString& name) {
    // Taken by reference because the address is returned; with a copy it would point to a variable
    // that is gone.
    for (const auto& item : MainMenuTable()) {
        if (name == QLatin1String(item.name))
            return &item;
    }
    return nullptr;
}

const std::vector<ToolbarEntryDef>& MainToolbarTable() {
    // Each button has one source for its tip: "AddFolder" uses text entry 32, "RefreshTree" its
    // fixed text, and "Help" entry 31 of the English list. The "Place" rows carry no picture, tip
    // or command. Except for "ReloadFolderTree", each command is the name of an item in
    // MainMenuTable, so button and item share one action.
    static const std::vector<ToolbarEntryDef> table = {
        {"AddFolder", false, "new_folder", 32, "", 0, false, "Mbt_Add_FOLDER"},
        {"RefreshTree", false, "refresh_tree", 0, "Refresh folders tree from database", 0, false,
         "ReloadFolderTree"},
        {"FoldLabel", false, "folder_name", 34, "", 0, false, "Mbt_Edit_Name"},
        {"FoldCard", false, "folder_prop", 33, "", 0, false, "Mbt_ShowFoldCard"},
        {"DelFolder", false, "del_folder", 37, "", 0, false, "Mbt_Del_FOLDER"},
        {"AddNewLink", false, "new_card", 35, "", 0, false, "Mbt_Add_LINK"},
        {"AddNewScan", false, "scanner", 36, "", 0, false, "Mbt_SCAN_IMG"},
        {"Place1", true, "", 0, "", 0, false, ""},
        {"FindLink", false, "search_1", 44, "", 0, false, "Mbt_Find_LINK"},
        {"LogBook", false, "log", 136, "", 0, false, "Mbt_ShowLog"},
        {"ToExcell", false, "to_excell", 156, "", 0, false, "Mbt_ExportToExcell"},
        {"Place2", true, "", 0, "", 0, false, ""},
        {"RunLink", false, "run_link", 38, "", 0, false, "Mbt_LinkRun"},
        {"RunWith", false, "run_with", 138, "", 0, false, "Mbt_OpenWith"},
        {"LinkCard", false, "card", 39, "", 0, false, "Mbt_LinkCard"},
        {"CopyLinks", false, "copy", 92, "", 0, false, "Mbt_LinkCopy"},
        {"PasteLinks", false, "paste", 157, "", 0, false, "Mbt_LinkPaste"},
        {"DeleteLink", false, "delete_card", 41, "", 0, false, "Mbt_LinkDelete"},
        {"WinExplorer", false, "explorer", 94, "", 0, false, "Mbt_Explore"},
        {"Place3", true, "", 0, "", 0, false, ""},
        {"Settings", false, "config", 19, "", 0, false, "Mbt_Options"},
        {"Help", false, "help", 0, "", 31, true, "Mbt_Help"},
        {"IntSite", false, "internet", 0, "", 32, true, "Mbt_GoToInternetSite"},
    };
    return table;
}

// "FoldLabel" gives "Mbt_Edit_Name". "RefreshTree" gives "ReloadFolderTree", for which
// FindMainMenuItem returns null, so a caller has to handle that command apart from the menu items.
QString ToolbarCommandFor(const QString& key) {
    // Keys are unique, so the first exact match is the only one.
    for (const auto& e : MainToolbarTable()) {
        // A placeholder's key is treated like an unknown one: "Place1" ends in the empty string
        // below.
        if (!e.placeholder && key == QLatin1String(e.key))
            return QString::fromLatin1(e.command);
    }
    return QString();
}

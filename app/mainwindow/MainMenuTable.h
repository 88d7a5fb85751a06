#pragma once

#include <QString>

#include <vector>

// One item of the main window's menus. A caption comes from an entry of the UI
// text table (textEntry > 0) or stays the fixed text.
struct MainMenuItemDef {
    const char* name;
    const char* parent; // "" for a menu of the menu bar
    int textEntry;      // 0: the fixed caption stays
    const char* fixedCaption;
    const char* iconKey; // "" for none
    bool hidden = false;
    bool checkable = false;
};

// The menu bar and the tray menu, in the order the items appear.
const std::vector<MainMenuItemDef>& MainMenuTable();
const MainMenuItemDef* FindMainMenuItem(const QString& name);

// One entry of the main toolbar.
struct ToolbarEntryDef {
    const char* key;
    bool placeholder;
    const char* imageKey;
    int tipEntry;         // UI text entry of the tip, 0 for none
    const char* fixedTip; // a tip that stays as written
    int englishTipEntry;  // entry of the fixed English tool-tip list, 0 for none
    bool wideScreenOnly;
    const char* command; // the menu item whose command a click runs
};

const std::vector<ToolbarEntryDef>& MainToolbarTable();
// A screen at least this wide (in twips) gets the wide-screen entries.
constexpr int kWideToolbarTwips = 12001;

// The menu item (or "ReloadFolderTree") a toolbar key runs, compared exactly
// and in the dispatch order; empty for an unknown key.
QString ToolbarCommandFor(const QString& key);

#pragma once

#include "MainWindowServices.h"
#include "SingleInstance.h"

#include "app/controls/ImageList.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class lvPwCtl;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class Splitter;
class TreeCtl;

// The main window: the program's start-up object, its menus and toolbar, the
// tray icon and the road out of the program.
class F_MAIN : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Tallybook Document Management Shell";
    static constexpr const char* kTrayTip = "Tallybook Document Management";
    static constexpr const char* kAlreadyRunning = "Application Is Already Running";
    static constexpr const char* kLoadErrorContext = "frmMain.load: error: ";

    explicit F_MAIN(MainWindowServices services, QWidget* parent = nullptr);
    ~F_MAIN() override;

    // The start-up; afterwards the window is shown unless it was made
    // invisible (hidden start, a required login that did not happen) or the
    // program is ending.
    void Form_Load();

    // -1 when the caller may show the window or its search, 0 when a
    // required login did not happen.
    int16_t Form_LoginAndBecomeVisible(int16_t forceLogin);
    void LoadSilentlyCurrSystemUserPermits();
    void AllowEveryoneFullAccess();
    void AllowEveryoneGuestAccess();

    void LayoutMainWindow();
    // 1 right-to-left, 2 left-to-right, other values keep the direction.
    void Set_MAIN_MENU(uint8_t direction);
    void SetMainMenuIcons();
    void BuildMainToolbar();
    // A click on the toolbar button with that key.
    void tbrMain_ButtonClick(const QString& key);

    void WordSubclassOn();
    void WordSubclassOff();
    void SwitchContextMenu(int16_t state, int16_t store);

    // Runs a menu item's command by the item's name.
    void RunMenuCommand(const QString& itemName);

    // Tray-icon events: the third (any button) and the fourth.
    void ctlSysTray_MouseUp(int button);
    void ctlSysTray_MouseDblClick(int button);
    // The desktop session ends (or the process is asked to terminate).
    void EndSession();

    int16_t isInHiddenMode = 0;
    int16_t IsAutoRiseLinkCard = 0;
    bool isQuitRequested() const { return m_isQuitRequested != 0; }
    // The start-up ended the program (second instance, no database).
    bool startupEnded() const { return m_startupEnded; }
    // The window has taken the road out (the process is ending).
    bool unloaded() const { return m_unloaded; }

    // Controls, in the order the window creates them.
    QLabel* MainStatusBarPanel1 = nullptr;
    QLabel* MainStatusBarPanel2 = nullptr;
    QToolButton* Butt_EXIT = nullptr;
    ImageList ImgListToolbar;
    QTimer TimerEventProcessor;
    QTimer TimerWatchOutlook;
    SysTray* ctlSysTray = nullptr;
    Splitter* VSplitter = nullptr;
    lvPwCtl* LV_LINKS = nullptr;
    TreeCtl* TV_FOLDERS = nullptr;
    ImageList ImgLstMenuIcons;
    QTimer TimerUnload;
    QToolBar* tbrMain = nullptr;

    QAction* MenuItem(const QString& name) const { return m_items.value(name); }
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }
    // The toolbar entry of that key, or null.
    QAction* ToolbarButton(const QString& key) const;
    int ToolbarEntryCount() const;
    QString Panel1Text() const;
    QString FoldersMenuTag() const { return m_foldersTag; }
    void SetFoldersMenuTag(const QString& tag) { m_foldersTag = tag; }
    IclsWord* oWordDocs() const { return m_word.get(); }
    IclsOutlookHolder* objOutlookHolder() const { return m_outlook.get(); }
    SingleInstance& Instance() { return m_instance; }

signals:
    // A menu command was asked for (menu, toolbar or tray).
    void MenuCommandRun(const QString& itemName);
    // The process is ending with this code.
    void ProcessEnding(int code);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void createCommands();
    void runStartup();
    void setPanel1(const QString& text);
    void loginAtStart();
    void showStatusForUser();
    void ShowTrayIcon();
    void LoadTraySettings();
    void popTrayMenu();
    void Mbt_Show_Click();
    void Mbt_Stop_Click();
    void Mbt_TraySearchDocuments_Click();
    void Tbt_AutoStart_Click();
    void Tbt_AutoCardRaise_Click();
    void TimerUnload_Timer();
    // The releases of the road out, then the end of the process.
    void unloadAndEnd();
    void endStartup();
    void ShowHelpFile();
    // Pieces that the folder tree, link list and search fill in.
    void TV_FOLDERS_DefineTree() {}
    bool TV_FOLDERS_LoadTree() { return true; }
    void LV_LINKS_Define() {}
    void ReloadFolderTree() {}
    void ShowSearchWindow() {}
    void SelectFolderNode() {}

    MainWindowServices m_services;
    SingleInstance m_instance;
    QWidget* m_surface = nullptr;
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, std::function<void()>> m_commands;
    QString m_foldersTag;
    int16_t m_isQuitRequested = 0;
    bool m_visibleAfterLoad = true;
    bool m_startupEnded = false;
    bool m_sessionEnding = false;
    bool m_unloaded = false;
    std::unique_ptr<IclsWord> m_word;
    std::unique_ptr<IclsOutlookHolder> m_outlook;
    std::unique_ptr<IcShellMenu> m_shellMenu;
};

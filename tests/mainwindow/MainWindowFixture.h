#pragma once

#include "QtPrinters.h"
#include "ScriptedWord.h"
#include "TallybookTest.h"

#include "app/mainwindow/F_MAIN.h"

#include <QImage>
#include <QStringList>

#include <functional>

class DbConnectHost;
#include <memory>

// The tray of a session without a tray host: remembers what it was told.
class TestSysTray : public SysTray {
public:
    bool InTray() const override { return inTray; }
    void SetInTray(bool on) override { inTray = on; }
    QIcon TrayIcon() const override { return icon; }
    void SetTrayIcon(const QIcon& i) override { icon = i; }
    QString TrayTip() const override { return tip; }
    void SetTrayTip(const QString& t) override { tip = t; }
    bool TrayHostPresent() const override { return hostPresent; }
    void raiseMouseUp(int button) { emit MouseUp(button); }
    void raiseDblClick(int button) { emit MouseDblClick(button); }

    bool inTray = false;
    bool hostPresent = true;
    QIcon icon;
    QString tip;
};

// What the start-up asked of the database, in order, with scripted results.
struct DatabaseScript {
    QStringList calls;
    bool connects = true;
    bool upgradeSucceeds = true;
    bool charPrefixThrows = false;
    // What the connection dialog does with the host it was given.
    std::function<void(DbConnectHost&)> onConnectDialog;
};

// Roles, users and the login dialog as a test sets them.
struct UsersScript {
    bool adminDefined = false;
    bool loginOnStart = false;
    bool noUsers = false;
    bool userIsAdmin = false;
    // What the login dialog does to gLoggedIn when it closes.
    bool dialogLogsIn = true;
    int dialogRuns = 0;
    QStringList permitCalls;
};

// The main window over scripted services: the database steps are recorded
// (connecting reaches the real database the settings name), roles, users and
// the login dialog follow a script, nothing outside the program starts.
// A word processor's object as the program makes it, its extension's
// template beside the program.
std::unique_ptr<clsWord> MakeInstalledWord(const std::shared_ptr<ScriptedWordOffice>& office);

class MainWindowScripts {
public:
    // The globals of the start-up and the panes, as before any start.
    static void resetGlobals();

    // A window over scripted services; Form_Load is left to the test.
    std::unique_ptr<F_MAIN> makeWindow(const QString& commandLine = QString(),
                                       int screenWidthTwips = 19200);
    // A window whose scripted services the test adjusts first.
    std::unique_ptr<F_MAIN> makeWindow(const std::function<void(MainWindowServices&)>& adjust);
    // A window that has run its start-up.
    std::unique_ptr<F_MAIN> startWindow(const QString& commandLine = QString(),
                                        int screenWidthTwips = 19200);

    DatabaseScript db;
    UsersScript users;
    // The word processor; started by a test that wants one running.
    std::shared_ptr<ScriptedWordOffice> word = std::make_shared<ScriptedWordOffice>();
    QStringList ieCalls;
    QStringList shellMenuCalls;
    std::vector<int> endCodes;
    TestSysTray* tray = nullptr;
    // Roles as the program holds them until the users subsystem comes,
    // instead of the script (full access really grants the folder rights).
    bool programPermits = false;
    // Names of the pop-up menus the link list asked for.
    QStringList popMenus;
    // Pictures of the drags the link list started.
    std::vector<QImage> drags;
    // The search window twins shown (1 right-to-left, 2 left-to-right).
    std::vector<int> searchWindows;
};

// On a fresh embedded database of the temporary home.
class MainWindowTest : public TallybookTest, public MainWindowScripts {
protected:
    void SetUp() override;
    void TearDown() override;
    // A folder row of the embedded database.
    void addFolder(int32_t id, const QString& name, const Variant& father = Variant::null());
};

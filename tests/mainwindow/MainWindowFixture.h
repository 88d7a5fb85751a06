#pragma once

#include "TallybookTest.h"

#include "app/mainwindow/F_MAIN.h"

#include <QStringList>

#include <functional>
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
    void raiseMouseUp(int button) { emit MouseUp(button); }
    void raiseDblClick(int button) { emit MouseDblClick(button); }

    bool inTray = false;
    QIcon icon;
    QString tip;
};

// What the start-up asked of the database, in order, with scripted results.
struct DatabaseScript {
    QStringList calls;
    bool connects = true;
    bool upgradeSucceeds = true;
    bool charPrefixThrows = false;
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

struct WordScript {
    bool attaches = false;
    bool released = false;
    QStringList calls;
};

class MainWindowTest : public TallybookTest {
protected:
    void SetUp() override;
    void TearDown() override;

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
    WordScript word;
    QStringList ieCalls;
    QStringList shellMenuCalls;
    std::vector<int> endCodes;
    TestSysTray* tray = nullptr;
};

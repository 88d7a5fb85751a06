#include "MainWindowFixture.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/StartupConnection.h"
#include "app/data/f_DbConnect.h"
#include "app/docmodel/F_FILE_DLG.h"
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/clsIniFile.h"
#include "app/foundation/frmAbout_E.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/Connection.h"
#include "platform/core/AppError.h"
#include "platform/core/GlobalsReset.h"

#include <QDir>
#include <QFile>

namespace {

// Each step is written down before its scripted result is given, so the order in calls is the
// order in which the window asked. The script is held by reference, so a result changed after the
// window was made still takes effect.
class ScriptedDatabase : public IDatabaseStartup {
public:
    explicit ScriptedDatabase(DatabaseScript& s) : m_s(s) {}
    void InstallDatabasesIfNeeded() override { m_s.calls << "Install"; }
    bool ConnectAtStartup(int16_t search) override {
        m_s.calls << QStringLiteral("Connect %1").arg(search);
        // With connects false the real connection is not attempted. The leading :: is needed
        // because the member of the same name would otherwise hide the global function.
        return m_s.connects && ::ConnectAtStartup(search);
    }
    bool UpgradeDatabaseSchema() override {
        m_s.calls << "Upgrade";
        return m_s.upgradeSucceeds;
    }
    void LoadCharPrefix() override {
        m_s.calls << "CharPrefix";
        // The call is already recorded here, so a test that makes this step throw still finds
        // "CharPrefix" in the list.
        if (m_s.charPrefixThrows)
            throw AppError(3078, QStringLiteral("The table T_CONFIG is missing"));
    }
    void LoadLanguageTexts() override { m_s.calls << "LanguageTexts"; }
    void ShowDbConnectDialog(std::unique_ptr<DbConnectHost> host, QWidget*) override {
        m_s.calls << "ConnectDialog";
        // An empty std::function would throw when called, so an unset handler means the dialog
        // closes without doing anything. The host belongs to this call and is gone afterwards, so
        // the handler must not keep the reference.
        if (m_s.onConnectDialog)
            m_s.onConnectDialog(*host);
    }

private:
    DatabaseScript& m_s;
};

class ScriptedPermits : public IC_Permits {
public:
    explicit ScriptedPermits(UsersScript& s) : m_s(s) {}
    bool IsAnyAdminDefined() override { return m_s.adminDefined; }
    bool IsToLogInWhenStart() override { return m_s.loginOnStart; }
    void ArrPermitsSetPermit(int16_t role, const QString& user, const QString&) override {
        // Role 2 for dana gives "SetPermit 2 dana"; the third argument is not recorded.
        m_s.permitCalls << QStringLiteral("SetPermit %1 %2").arg(role).arg(user);
    }
    void LoadUserAddedPermits(const QString& user) override {
        m_s.permitCalls << QStringLiteral("LoadPermits %1").arg(user);
    }
    bool SessionIsAdministrator() override { return m_s.userIsAdmin; }
    void ApplyCurrentUserRole() override { m_s.permitCalls << "ApplyRole"; }
    void LogOffCurrentUser() override {
        m_s.permitCalls << "LogOff";
        // The user's name is cleared here, but gLoggedIn keeps its value.
        gUserName.clear();
    }

private:
    UsersScript& m_s;
};

class ScriptedUsers : public IC_Users {
public:
    explicit ScriptedUsers(UsersScript& s) : m_s(s) {}
    bool IsNoUsersDefined() override { return m_s.noUsers; }

private:
    UsersScript& m_s;
};

class ScriptedLogin : public IF_LoginR {
public:
    explicit ScriptedLogin(UsersScript& s) : m_s(s) {}
    void ShowModal(QWidget*) override {
        ++m_s.dialogRuns;
        // Without dialogLogsIn the run is counted and both globals stay as they were, as when a
        // user cancels the dialog.
        if (m_s.dialogLogsIn) {
            gUserName = QStringLiteral("dana");
            gLoggedIn = -1;
        }
    }

private:
    UsersScript& m_s;
};

class RecordingIeButton : public IIeButtonReceiver {
public:
    explicit RecordingIeButton(QStringList& calls) : m_calls(calls) {}
    void HookIeButtonMessages(int32_t) override { m_calls << "Hook"; }
    void UnhookIeButtonMessages(int32_t) override { m_calls << "Unhook"; }

private:
    QStringList& m_calls;
};

class RecordingSearchWindow : public IF_LinkFind {
public:
    explicit RecordingSearchWindow(std::vector<int>& shown) : m_shown(shown) {}
    void Show(uint8_t direction) override { m_shown.push_back(direction); }

private:
    std::vector<int>& m_shown;
};

class RecordingPopMenus : public IF_PopMenus {
public:
    explicit RecordingPopMenus(QStringList& menus) : m_menus(menus) {}
    void PopupMenu(const QString& menuName, const QPoint&) override { m_menus << menuName; }

private:
    QStringList& m_menus;
};

class RecordingShellMenu : public IcShellMenu {
public:
    explicit RecordingShellMenu(QStringList& calls) : m_calls(calls) {}
    void AddTallybookMenos() override { m_calls << "Add"; }
    void RemoveTallybookMenos() override { m_calls << "Remove"; }

private:
    QStringList& m_calls;
};

} // namespace

void MainWindowScripts::resetGlobals() {
    // The database the fixture connected to outlives the reset.
    const QVector<QString> providerNames = gProviderNames;
    const QString dbPath = gDbPath, provider = gOleDbProvider, server = gSqlServerName,
                  database = gSqlDatabaseName, user = gSqlUserName, password = gSqlUserPwd;
    const int16_t dbKind = gDbKind;
    const auto sqlPlug = gSqlPlug, jetPlug = gJetPlug, activePlug = gActivePlug;
    // The connection settings have to be copied before this call and written back after it. A
    // further global that describes the connection needs a line on both sides, or it goes back to
    // its initial value here.
    globals::resetAll();
    gProviderNames = providerNames;
    gDbPath = dbPath;
    gOleDbProvider = provider;
    gSqlServerName = server;
    gSqlDatabaseName = database;
    gSqlUserName = user;
    gSqlUserPwd = password;
    gDbKind = dbKind;
    gSqlPlug = sqlPlug;
    gJetPlug = jetPlug;
    gActivePlug = activePlug;
    UnloadFolderCards();
}

void MainWindowTest::SetUp() {
    TallybookTest::SetUp();
    UnloadFolderCards();
    // A failed assertion in SetUp makes the test framework skip the test body, so no test runs
    // without its database.
    ASSERT_TRUE(InstallDatabasesIfNeeded());
    // Messages shown during the installation are dropped, so a test that expects no message counts
    // its own alone.
    boxes().clear();
}

void MainWindowTest::TearDown() {
    UnloadFolderCards();
    TallybookTest::TearDown();
}

void MainWindowTest::addFolder(int32_t id, const QString& name, const Variant& father) {
    ado::Connection cn;
    ado::ConnectionParams params;
    params.provider = kInstalledProvider;
    params.dataSource = DefaultMainDatabasePath();
    cn.Open(params);
    // The values follow the column order, id, father, name, which differs from the order of this
    // function's parameters.
    cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) "
                              "VALUES (?, ?, ?)"),
               ado::Params{Variant(id), father, Variant(name)});
}

std::unique_ptr<F_MAIN> MainWindowScripts::makeWindow(const QString& commandLine,
                                                      int screenWidthTwips) {
    // The outer lambda may capture by reference because it runs before this call returns. The
    // inner one is kept by the window, so it takes its own copy of the width.
    return makeWindow([&](MainWindowServices& s) {
        s.commandLine = commandLine;
        s.screenWidthTwips = [screenWidthTwips] { return screenWidthTwips; };
    });
}

std::unique_ptr<clsWord> MakeInstalledWord(const std::shared_ptr<ScriptedWordOffice>& office) {
    // As installed: the extension's template beside the program and a
    // start-up folder of the office's own.
    const QString program = QDir::home().filePath(QStringLiteral("word-program"));
    QDir().mkpath(program);
    QFile addIn(program + QStringLiteral("/WordAddIn3.oxt"));
    // Safe to repeat for every new object: an existing template file is left as it is.
    if (!addIn.exists() && addIn.open(QIODevice::WriteOnly))
        addIn.write("add-in");
    // A start-up folder that the test chose is kept, and then it is not created here either.
    if (office->state.startupPath.isEmpty()) {
        office->state.startupPath = QDir::home().filePath(QStringLiteral("word-startup"));
        QDir().mkpath(office->state.startupPath);
    }
    // Each call makes a new clsWord over the same shared office, so the office's state carries on
    // from one object to the next.
    auto made = std::make_unique<clsWord>(office);
    made->SetProgramFolder(program);
    return made;
}

std::unique_ptr<F_MAIN>
MainWindowScripts::makeWindow(const std::function<void(MainWindowServices&)>& adjust) {
    // The defaults come first, the scripts replace them, and adjust runs last so that a test can
    // override either.
    MainWindowServices s = DefaultMainWindowServices();
    s.database = std::make_unique<ScriptedDatabase>(db);
    if (programPermits)
        s.permits = std::make_unique<ProgramPermits>();
    else
        s.permits = std::make_unique<ScriptedPermits>(users);
    s.users = std::make_unique<ScriptedUsers>(users);
    s.login = std::make_unique<ScriptedLogin>(users);
    s.ieButton = std::make_unique<RecordingIeButton>(ieCalls);
    s.newWord = [this] { return MakeInstalledWord(word); };
    s.newShellMenu = [this] { return std::make_unique<RecordingShellMenu>(shellMenuCalls); };
    s.searchWindow = std::make_unique<RecordingSearchWindow>(searchWindows);
    s.popMenus = std::make_unique<RecordingPopMenus>(popMenus);
    s.startLinkDrag = [this](QWidget*, const QPixmap& picture) {
        drags.push_back(picture.toImage());
    };
    s.newSysTray = [this]() -> SysTray* {
        // The pointer is kept so that a test can raise the tray's mouse events. A second tray
        // takes the place of the first one here.
        tray = new TestSysTray();
        return tray;
    };
    s.commandLine.clear();
    // The watcher watches nothing unless a test gives it folders.
    s.shellWatchRoots = [] { return QStringList(); };
    // Fixed sizes keep the layout independent of the machine: at 15 twips a pixel this is a screen
    // of 1280 by 960.
    s.screenWidthTwips = [] { return 19200; };
    s.screenHeightTwips = [] { return 14400; };
    // The exit code is noted and control goes back to the caller, since really ending the process
    // would end the test run.
    s.endProcess = [this](int code) { endCodes.push_back(code); };
    adjust(s);
    return std::make_unique<F_MAIN>(std::move(s));
}

std::unique_ptr<F_MAIN> MainWindowScripts::startWindow(const QString& commandLine,
                                                       int screenWidthTwips) {
    auto w = makeWindow(commandLine, screenWidthTwips);
    w->Form_Load();
    return w;
}

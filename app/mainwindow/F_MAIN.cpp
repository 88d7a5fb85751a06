#include "F_MAIN.h"

#include "MainImageLists.h"
#include "MainMenuTable.h"
#include "MainWindowLog.h"
#include "MainWindowPlace.h"
#include "NewFileIntake.h"
#include "ProgramConstants.h"
#include "SearchWindowPort.h"
#include "TrayMenuPlace.h"
#include "frmLoading.h"

#include "app/cards/F_DocLogLeft.h"
#include "app/cards/F_DocLogRight.h"
#include "app/cards/cDocLog.h"
#include "app/cards/frmAuthors.h"
#include "app/cards/frmManageCustomFields.h"
#include "app/data/f_DbConnect.h"
#include "app/doccard/LinkCardHost.h"
#include "app/docmodel/C_Clipboard.h"
#include "app/docmodel/RenameFollower.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/cRecent.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/foundation/clsIniFile.h"
#include "app/foundation/frmAbout_E.h"
#include "app/reports/frm_ReportList.h"
#include "app/scan/F_SCAN.h"
#include "app/scan/f_Scan2.h"
#include "app/users/CurrentUser.h"
#include "app/users/F_UserPermitsH.h"
#include "app/users/LoginDecision.h"
#include "app/users/UserRights.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/MenuMnemonics.h"
#include "app/widgets/Splitter.h"
#include "app/widgets/TreeCtl.h"
#include "controls/interproc/InterProc.h"
#include "controls/msghook/Windows.h"
#include "controls/shellpath/KnownFolders.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/desktop/InstanceLock.h"
#include "platform/desktop/RuntimeFolder.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

constexpr int kEventProcessorMs = 200;
constexpr int kWatchOutlookMs = 1000;
constexpr int kUnloadDelayMs = 2000;
// How long a window manager may take to frame a window it maps, and how
// often the frame is looked at meanwhile.
constexpr int kFrameSettleMs = 4000;
constexpr int kFrameCheckMs = 250;
// The settings file is written, and flushed to the disk, this long after the
// last folder click: a flush can wait long behind other programs' writes,
// and a big folder's rows come in meanwhile.
constexpr int kKeepFolderAfterMs = 1000;
// Longer than the platform waits for a window to take the focus over.
constexpr int kTrayMenuWaitMs = 600;
// The links' files are read for the watcher by then even without a paint.
constexpr int kFollowGateLatestMs = 3000;

int px(double twips) {
    return ui::PixelsFromTwips(twips);
}

// The session user's name, "0" when it is blank.
QString WindowsUserOrZero() {
    const QString name = gWindowsUserName.toString();
    return name.isEmpty() ? QStringLiteral("0") : name;
}

// A pane's event handler: an error its work raises is shown, never passed
// back into the control that raised the event.
template <class... Args> auto guarded(F_MAIN* window, void (F_MAIN::*handler)(Args...)) {
    return [window, handler](Args... args) {
        try {
            (window->*handler)(args...);
        } catch (const AppError& e) {
            MsgBoxError(e, QString(), vbOKOnly);
        }
    };
}

// The connection dialog's view of the main window.
class MainDbConnectHost : public DbConnectHost {
public:
    explicit MainDbConnectHost(F_MAIN* window) : m_window(window) {}
    bool MainWindowVisible() const override { return m_window && m_window->isVisible(); }
    void ClearLinkList() override {
        if (m_window)
            m_window->LV_LINKS_Clear();
    }
    void ReloadFolderTree() override {
        if (m_window)
            m_window->ReloadFolderTree();
    }
    void EndProgram() override {
        if (m_window)
            m_window->EndProgram();
    }
    bool RestrictExplorer() const override { return gRestrictExplorer; }

private:
    QPointer<F_MAIN> m_window;
};

// The document card's view of the main window.
class MainLinkCardHost : public ILinkCardHost {
public:
    explicit MainLinkCardHost(F_MAIN* window) : m_window(window) {}
    TreeCtl* MainFolderTree() override { return m_window ? m_window->TV_FOLDERS : nullptr; }
    bool IsAutoRiseLinkCard() const override {
        return m_window && m_window->IsAutoRiseLinkCard != 0;
    }
    void SetAutoRiseLinkCard(bool raise) override {
        if (m_window)
            m_window->SetAutoRiseLinkCard(raise);
    }
    cDocLog* DocLog() override { return m_window ? &m_window->O_DocLog() : nullptr; }

private:
    QPointer<F_MAIN> m_window;
};

} // namespace

F_MAIN::F_MAIN(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("F_MAIN"));
    SessionScope::KeepAcrossSessions(this);
    RegisterLinkCardForms(std::make_shared<MainLinkCardHost>(this));
    RegisterMainLinkFindHost(this);
    // The form is declared right-to-left; the menu set-up picks the direction.
    setLayoutDirection(Qt::RightToLeft);
    m_surface = new QWidget(this);
    setCentralWidget(m_surface);
    m_keepFolder.setSingleShot(true);
    connect(&m_keepFolder, &QTimer::timeout, this, &F_MAIN::writeKeptFolder);
    // A folder kept for the next start is one of the database left.
    connect(&SessionScope::instance(), &SessionScope::databaseSwitching, this,
            &F_MAIN::writeKeptFolder);
    connect(&m_frameSettle, &QTimer::timeout, this, [this] {
        if (m_shownAt.elapsed() > kFrameSettleMs)
            m_frameSettle.stop();
        if (MainWindowPlace::FitOnScreen(*this, screenArea()))
            qCDebug(lcMainWindow) << "frame fitted on the screen" << m_shownAt.elapsed()
                                  << "ms after the show";
    });

    MainStatusBarPanel1 = new QLabel(this);
    MainStatusBarPanel2 = new QLabel(this);
    statusBar()->setObjectName(QStringLiteral("MainStatusBar"));
    // The panels share the status bar 70 to 32 and never widen the window.
    for (QLabel* panel : {MainStatusBarPanel1, MainStatusBarPanel2})
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(MainStatusBarPanel1, 70);
    statusBar()->addWidget(MainStatusBarPanel2, 32);

    Butt_EXIT = new QToolButton(m_surface);
    Butt_EXIT->setObjectName(QStringLiteral("Butt_EXIT"));
    Butt_EXIT->setVisible(false);
    connect(Butt_EXIT, &QToolButton::clicked, this, [this] { hideToTray(); });

    FillImageList(ImgListToolbar, ToolbarImageKeys());
    // The menu skin is the first handler on the window's procedure; it takes
    // the menu bar over once the bar is there.
    m_services.menuSkin->Init(this);

    TimerEventProcessor.setInterval(0);
    TimerWatchOutlook.setInterval(kWatchOutlookMs);
    TimerWatchOutlook.start();

    ctlSysTray = m_services.newSysTray ? m_services.newSysTray() : nullptr;
    if (ctlSysTray) {
        ctlSysTray->setParent(this);
        ctlSysTray->SetInTray(false);
        ctlSysTray->SetTrayTip(QString::fromLatin1(kTrayTip));
        connect(ctlSysTray, &SysTray::MouseUp, this, &F_MAIN::ctlSysTray_MouseUp);
        m_trayMenuWait.setSingleShot(true);
        m_trayMenuWait.setInterval(kTrayMenuWaitMs);
        connect(&m_trayMenuWait, &QTimer::timeout, this, &F_MAIN::popTrayMenu);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // Opened once the change, which closes menus, is over.
                    if (state != Qt::ApplicationActive && m_trayMenuWait.isActive()) {
                        m_trayMenuWait.stop();
                        QTimer::singleShot(0, this, &F_MAIN::popTrayMenu);
                    }
                });
        connect(ctlSysTray, &SysTray::MouseDblClick, this, &F_MAIN::ctlSysTray_MouseDblClick);
    }

    VSplitter = new Splitter(m_surface);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    LV_LINKS = new lvPwCtl(VSplitter);
    LV_LINKS->setObjectName(QStringLiteral("LV_LINKS"));
    TV_FOLDERS = new TreeCtl(VSplitter);
    TV_FOLDERS->setObjectName(QStringLiteral("TV_FOLDERS"));

    FillImageList(ImgLstMenuIcons, MenuIconKeys());

    TimerUnload.setSingleShot(false);
    connect(&TimerUnload, &QTimer::timeout, this, &F_MAIN::TimerUnload_Timer);
    // Whoever logs on or off, in whatever way, and whatever roles are given
    // or taken meanwhile, the status bar names them.
    connect(&UserRights::instance(), &UserRights::UserChanged, this, &F_MAIN::showStatusForUser);

    tbrMain = new QToolBar(m_surface);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);

    // The messenger chains itself into the window's procedure as it is made.
    InterProc1 = new InterProc(this);
    InterProc1->setObjectName(QStringLiteral("InterProc1"));
    InterProc1->Start(this);
    QSpyActX = new Orriswatch(this);
    QSpyActX->setObjectName(QStringLiteral("QSpyActX"));
    connectWatch();

    createMenus();
    createCommands();
    addMenuCommands();
    addFileMenuCommands();
    // Keys of the menus: Ctrl+F finds a link, F10 opens the menu bar.
    m_items.value(QStringLiteral("Mbt_Find_LINK"))->setShortcut(QKeySequence::Find);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        if (QMenu* first = m_menus.value(QStringLiteral("Mnu_File")))
            menuBar()->setActiveAction(first->menuAction());
    });
    m_services.popMenus->Init(this);
    connectPanes();
    connectIntake();
}

F_MAIN::~F_MAIN() {
    // A folder name being typed is kept while the window is still whole.
    TV_FOLDERS->FinishLabelEdit();
    // New files' log rows still waiting are written, not lost.
    if (m_newFileIntake)
        m_newFileIntake->Flush();
    // The list empties itself as it goes, after the count's timer went.
    LV_LINKS->lvObj().model()->disconnect(this);
    if (ctlSysTray)
        ctlSysTray->SetInTray(false);
    // The log viewers read through this window's log; they go with it.
    // Windows of a viewer (its calendar's menus) go with it: the viewers are
    // found first.
    std::vector<DocLogForm*> viewers;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<DocLogForm*>(top))
            viewers.push_back(viewer);
    for (DocLogForm* viewer : viewers)
        delete viewer;
    unloadOptionsDialogs();
}

cLinkList& F_MAIN::O_LinkList() {
    if (!m_linkList)
        m_linkList = std::make_shared<cLinkList>();
    return *m_linkList;
}

cFoldTree& F_MAIN::O_FoldTree() {
    if (!m_foldTree)
        m_foldTree = std::make_unique<cFoldTree>();
    return *m_foldTree;
}

cRecent& F_MAIN::O_RecentDoc() {
    if (!m_recentDoc)
        m_recentDoc = std::make_unique<cRecent>(m_services.now);
    return *m_recentDoc;
}

C_Clipboard& F_MAIN::O_Clipboard() {
    if (!m_clipboard)
        m_clipboard = std::make_unique<C_Clipboard>();
    return *m_clipboard;
}

cDocLog& F_MAIN::O_DocLog() {
    if (!m_docLog)
        m_docLog = std::make_unique<cDocLog>();
    return *m_docLog;
}

void F_MAIN::Mbt_ShowLog_Click() {
    DocLogForm* viewer = nullptr;
    if (gUiDirection == 2)
        viewer = F_DocLogLeft::Load(O_DocLog(), gRestrictExplorer);
    else if (gUiDirection == 1)
        viewer = F_DocLogRight::Load(O_DocLog(), gRestrictExplorer);
    if (!viewer)
        return;
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

// A manager window, shown modeless in front.
void F_MAIN::showManager(QWidget* manager) {
    manager->show();
    manager->raise();
    manager->activateWindow();
}

void F_MAIN::createMenus() {
    for (const auto& def : MainMenuTable()) {
        const QString name = QString::fromLatin1(def.name);
        const QString caption = QString::fromLatin1(def.fixedCaption);
        if (!*def.parent) {
            auto* menu = new QMenu(caption, this);
            menu->setObjectName(name);
            m_menus.insert(name, menu);
            QAction* entry = menu->menuAction();
            entry->setObjectName(name);
            m_items.insert(name, entry);
            // The tray menu is held by the menu bar's form but never shown in it.
            if (name == QLatin1String("Mnu_TrayPopup"))
                entry->setEnabled(false);
            else
                menuBar()->addMenu(menu);
            continue;
        }
        QMenu* parent = m_menus.value(QString::fromLatin1(def.parent));
        QAction* item = parent->addAction(caption);
        item->setObjectName(name);
        item->setVisible(!def.hidden);
        item->setCheckable(def.checkable);
        m_items.insert(name, item);
        connect(item, &QAction::triggered, this, [this, name] { RunMenuCommand(name); });
    }
    // Opened from the menu bar; the folder tree's own pop-up keeps its tag.
    connect(m_menus.value(QStringLiteral("Mnu_FOLDERS")), &QMenu::aboutToShow, this, [this] {
        if (!m_treePopup)
            m_foldersTag = QStringLiteral("MainMenu");
    });
}

void F_MAIN::createCommands() {
    m_commands = {
        {QStringLiteral("mbtClose"), [this] { hideToTray(); }},
        {QStringLiteral("mbtTerminate"), [this] { Mbt_Stop_Click(); }},
        {QStringLiteral("Mbt_Stop"), [this] { Mbt_Stop_Click(); }},
        {QStringLiteral("Mbt_Show"), [this] { Mbt_Show_Click(); }},
        {QStringLiteral("Mbt_TraySearchDocuments"), [this] { Mbt_TraySearchDocuments_Click(); }},
        {QStringLiteral("Tbt_AutoStart"), [this] { Tbt_AutoStart_Click(); }},
        {QStringLiteral("Tbt_AutoCardRaise"), [this] { Tbt_AutoCardRaise_Click(); }},
        {QStringLiteral("Mbt_Help"), [this] { ShowHelpFile(); }},
        {QStringLiteral("Mbt_ShowLog"), [this] { Mbt_ShowLog_Click(); }},
        {QStringLiteral("mbtLogin"), [this] { mbtLogin_Click(); }},
        {QStringLiteral("mbtLogoff"), [this] { mbtLogoff_Click(); }},
        {QStringLiteral("mbtUsers"), [this] { showManager(F_UserPermitsH::Load(this)); }},
        {QStringLiteral("mbtCustomDataFields"),
         [this] { showManager(frmManageCustomFields::Load(this)); }},
        {QStringLiteral("mbtAuthors"), [this] { showManager(frmAuthors::Load(this)); }},
        {QStringLiteral("mbtReports"), [this] { frm_ReportList::ShowReports(this); }},
        {QStringLiteral("ReloadFolderTree"), [this] { ReloadFolderTree(); }},
        // Commands whose whole work is a routine of the panes.
        {QStringLiteral("Mbt_Find_LINK"), [this] { ShowSearchWindow(); }},
        {QStringLiteral("Mbt_Add_FOLDER"), [this] { AddChildFolder(TV_FOLDERS->SelectedItem()); }},
        {QStringLiteral("Mbt_Edit_Name"), [this] { TV_FOLDERS->StartLabelEdit(); }},
        {QStringLiteral("Mbt_Del_FOLDER"),
         [this] { DeleteFolderNode(TV_FOLDERS->SelectedItem()); }},
        {QStringLiteral("Mbt_Sys_FOLDER"), [this] { SetWatchFolder(); }},
        {QStringLiteral("Mbt_ShowFoldCard"), [this] { ShowFolderCard(); }},
        {QStringLiteral("Mbt_Add_LINK"), [this] { AddLinkManual(); }},
        {QStringLiteral("Mbt_FoldPaste"), [this] { LV_LINKS_Paste(); }},
        {QStringLiteral("Mbt_LinkPaste"), [this] { LV_LINKS_Paste(); }},
        {QStringLiteral("Mbt_LinkCopy"), [this] { LV_LINKS_Copy(); }},
        {QStringLiteral("Mbt_LinkDelete"), [this] { O_LinkList().DeleteSelectedUseSql(); }},
    };
    addScanCommands();
}

void F_MAIN::RunMenuCommand(const QString& itemName) {
    emit MenuCommandRun(itemName);
    const auto it = m_commands.constFind(itemName);
    if (it == m_commands.constEnd()) {
        tellNotAvailable(itemName);
        return;
    }
    // A folder name still being typed is taken first, as a click elsewhere
    // takes it: the command then works on the tree as it will stay.
    TV_FOLDERS->FinishLabelEdit();
    // A command traps nothing itself; its error is shown where it started.
    try {
        (*it)();
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
    }
}

// An item of the menus whose command this version lacks says so rather
// than doing nothing.
void F_MAIN::tellNotAvailable(const QString& itemName) {
    const MainMenuItemDef* item = FindMainMenuItem(itemName);
    if (!item || !*item->parent)
        return;
    const QAction* action = m_items.value(itemName);
    QString caption = action ? action->text() : QString::fromUtf8(item->fixedCaption);
    caption.remove(QLatin1Char('&'));
    MsgBox(QStringLiteral("\"%1\" is not available in this version of Tallybook.").arg(caption),
           vbInformation);
}

// ---- Start-up -------------------------------------------------------------------

void F_MAIN::Form_Load() {
    try {
        runStartup();
    } catch (const AppError& e) {
        MsgBoxError(e, QString::fromLatin1(kLoadErrorContext), vbOKOnly);
    } catch (const std::exception& e) {
        MsgBox(QString::fromLatin1(kLoadErrorContext) + QString::fromUtf8(e.what()), vbOKOnly);
    }
    // An end of the session while the start-up pumped messages ends it too.
    if (m_startupEnded || m_unloaded)
        return;
    if (!m_visibleAfterLoad || m_startMinimised) {
        // No paint to wait for.
        openFollowGate(0);
        if (!m_visibleAfterLoad)
            return;
    }
    if (!m_startMinimised) {
        qCDebug(lcMainWindow) << "start-up: showing the window";
        show();
        qCDebug(lcMainWindow) << "start-up: window shown";
        // The links' files are read once the window painted, or after a
        // while when no expose comes (a window kept off the screen).
        windowHandle()->installEventFilter(this);
        openFollowGate(kFollowGateLatestMs);
        return;
    }
    showMinimized();
    tellNoTrayOnce();
}

void F_MAIN::endStartup() {
    m_isQuitRequested = -1;
    m_startupEnded = true;
    unloadAndEnd();
}

void F_MAIN::runStartup() {
    // The steps in order; each returns false when the start-up ends there.
    using Step = bool (F_MAIN::*)();
    static constexpr Step kSteps[] = {
        &F_MAIN::startLanguage,  &F_MAIN::startAlone,         &F_MAIN::startIdentity,
        &F_MAIN::startDatabase,  &F_MAIN::startRights,        &F_MAIN::startLayout,
        &F_MAIN::startCardLists, &F_MAIN::startTextsAndPanes, &F_MAIN::startWatcher,
        &F_MAIN::startHelpers,
    };
    QElapsedTimer clock;
    clock.start();
    int n = 0;
    for (Step step : kSteps) {
        const bool goOn = (this->*step)();
        qCDebug(lcMainWindow) << "start-up step" << ++n << "done at" << clock.elapsed() << "ms";
        if (!goOn)
            return;
    }
}

bool F_MAIN::startLanguage() {
    // 1. Language and direction. A fresh installation has no language yet:
    // it starts in English, as an installer would set it, so that its
    // settings can be opened to choose another.
    if (!RegGetLanguage().isString())
        SetLanguageSetting(QStringLiteral("ENG"));
    gLanguage = LanguageNumber(GetLanguageSetting());
    gUiDirection = static_cast<uint8_t>(TextDirectionOf(gLanguage));
    return true;
}

bool F_MAIN::startAlone() {
    // 2. One instance per user; nothing below may touch the database first.
    // The home's lock comes first: a second program with another runtime
    // folder would find no socket in its own and start beside us.
    desktop::InstanceLock::Result locked = desktop::InstanceLock::Result::Failed;
    QString lockError;
    m_instanceLock = desktop::InstanceLock::Take(
        AppPaths::home() + QStringLiteral("/tallybook.lock"), &locked, &lockError);
    if (locked == desktop::InstanceLock::Result::InUse) {
        MsgBox(QString::fromLatin1(kAlreadyRunning), vbOKOnly);
        endStartup();
        return false;
    }
    if (locked == desktop::InstanceLock::Result::Failed)
        qCWarning(lcMainWindow).noquote()
            << "the home's lock could not be taken, only the socket keeps a second start out:"
            << lockError;
    // No private folder for the endpoint: starting without one would let
    // another user stop or reach this program.
    QString refusal;
    if (desktop::privateRuntimeFolder(&refusal).isEmpty()) {
        MsgBox(refusal, vbCritical);
        endStartup();
        return false;
    }
    if (InterProc1->TakeEndpoint(QString::fromLatin1(kCaption)) ==
        interproc::MessengerEndpoint::Result::InUse) {
        MsgBox(QString::fromLatin1(kAlreadyRunning), vbOKOnly);
        endStartup();
        return false;
    }
    return true;
}

bool F_MAIN::startIdentity() {
    // 3. Constants.
    InitProgramConstants();

    // 4. Hidden start: the whole argument text, exactly.
    if (m_services.commandLine == QLatin1String("HIDE")) {
        // Without a tray nothing could show a hidden window again.
        if (trayHostPresent()) {
            m_visibleAfterLoad = false;
            isInHiddenMode = -1;
        } else {
            m_startMinimised = true;
        }
    }

    // 5. Status and caption (other programs find the window by it).
    setPanel1(gVersionText);
    setWindowTitle(QString::fromLatin1(kCaption));

    // 6. User and computer.
    gWindowsUserName = GetWindowsUserName();
    gComputerName = GetMachineName();

    // 7. Menu icons.
    SetMainMenuIcons();
    return true;
}

bool F_MAIN::startDatabase() {
    // 8. Database.
    m_services.database->InstallDatabasesIfNeeded();
    if (!m_services.database->ConnectAtStartup(0)) {
        MsgBox(LangText(22), vbOKOnly);
        m_services.database->ShowDbConnectDialog(std::make_unique<MainDbConnectHost>(this), this);
        endStartup();
        return false;
    }

    // 9. Schema: the database's own version says what is left to do, so
    // every home reaches this build's schema; one of a newer build is not
    // used.
    gIniFile().IniFile(DefaultIniPath());
    if (!m_services.database->UpgradeDatabaseSchema()) {
        endStartup();
        return false;
    }

    // 10. String prefix.
    m_services.database->LoadCharPrefix();
    return true;
}

bool F_MAIN::startRights() {
    // The icon shows while the login is asked for, so the program is seen
    // running; a click on it then only brings the login forward.
    ShowTrayIcon();
    // 11. Rights.
    loginAtStart();
    return !m_startupEnded;
}

bool F_MAIN::startLayout() {
    // 12-13. Panes and layout.
    VSplitter->SetLeftOrTopCtl(TV_FOLDERS);
    VSplitter->SetRightOrBottomCtl(LV_LINKS);
    LayoutMainWindow();

    // 14. File manager menu items.
    if (RegGetContextMenu()) {
        makeShellMenu();
        if (m_shellMenu)
            m_shellMenu->AddTallybookMenos();
    }
    return true;
}

bool F_MAIN::startCardLists() {
    // 15. Card lists behind the splash.
    auto splash = std::make_unique<frmLoading>();
    splash->show();
    QApplication::processEvents();
    m_services.customFields->PreloadCustomFieldDefs();
    splash->hide();
    return !m_unloaded;
}

bool F_MAIN::startTextsAndPanes() {
    // 16. Texts.
    LoadEnglishToolbarTexts();
    m_services.database->LoadLanguageTexts();

    // 17-18. Tray settings, menus, toolbar.
    LoadTraySettings();
    Set_MAIN_MENU(gUiDirection);
    BuildMainToolbar();

    // 19. Tree and list (the tree's models are bound at step 22).
    TV_FOLDERS_DefineTree();
    TV_FOLDERS_LoadTree();
    LV_LINKS_Define();

    // 20. Tray icon.
    ShowTrayIcon();
    return true;
}

bool F_MAIN::startWatcher() {
    // 21. Shell watcher on the desktop and below.
    if (m_services.shellWatchRoots)
        QSpyActX->SetDesktopRoots(m_services.shellWatchRoots());
    // Read once the window is up: the watcher follows renames as they come
    // meanwhile.
    QTimer::singleShot(0, this, &F_MAIN::FollowLinkedFiles);
    keepFollowedIdentities();
    try {
        QSpyActX->ReadProperties({});
    } catch (const AppError& e) {
        // Without its hook the watcher reports nothing; the program runs on.
        qCWarning(lcMainWindow).noquote() << "the shell watcher did not start:" << e.Description();
    }
    QSpyActX->SetFolderToWatch(shellpath::QDesktop);
    QSpyActX->SetWatchSubFolders(true);
    Orriswatch::SetLocaleId(gLocaleId);

    // 22. Models on the panes.
    bindPanes();
    // Back in the folder of the last run, when it is still there.
    if (const int32_t folder = MainWindowPlace::SavedFolder())
        Tree_GoToFolderByID(Variant(folder));
    return true;
}

bool F_MAIN::startHelpers() {
    // 23. Mail program.
    if (gHasOutlook2000 && gOutlookToolbarOn)
        CreateOutlookHolder();

    // 24. Word processor.
    if (m_services.newWord) {
        m_word = m_services.newWord();
        m_word->SetParent(msghook::HandleOf(this));
        m_word->pdfIcon = F_ACTIVEX::instance().bmpPdfFactory;
        hookWordEvents();
        // Looked for from the poll: the window shows at once, also beside a
        // word processor that does not answer.
        if (RegGetMsWordToolbar())
            m_word->AttachInBackground();
        else
            WordSubclassOff();
    }

    // 25. Web browser button.
    if (RegGetHookIeToolbar())
        m_services.ieButton->HookIeButtonMessages(msghook::HandleOf(this));

    // 26. Outside requests.
    TimerEventProcessor.setInterval(kEventProcessorMs);
    TimerEventProcessor.start();
    return true;
}

// ---- Login entry ------------------------------------------------------------------

void F_MAIN::loginAtStart() {
    const bool admin = m_services.permits->IsAnyAdminDefined();
    const bool loginOnStart = m_services.permits->IsToLogInWhenStart();
    switch (StartupLoginDecision(loginOnStart, admin, isInHiddenMode != 0)) {
    case StartupLogin::Silent:
        LoadSilentlyCurrSystemUserPermits();
        gLoggedIn = -1;
        break;
    case StartupLogin::LoginCheck:
        if (Form_LoginAndBecomeVisible(0) != 0)
            break;
        // A login not given hides the window until the tray asks again;
        // without a tray nothing would ever ask.
        if (!trayHostPresent()) {
            endStartup();
            return;
        }
        m_visibleAfterLoad = false;
        break;
    case StartupLogin::WaitForTray:
        // The first tray command that shows something asks for the login.
        break;
    case StartupLogin::FullAccess:
        AllowEveryoneFullAccess();
        gLoggedIn = -1;
        setPanel1(gVersionText +
                  QStringLiteral(". Not yet administrator exist: user get full rights"));
        break;
    }
}

int16_t F_MAIN::Form_LoginAndBecomeVisible(int16_t forceLogin) {
    int16_t result = -1;
    switch (
        LoginCheckDecision(m_services.users->IsNoUsersDefined(), forceLogin != 0, gLoggedIn != 0)) {
    case LoginCheck::NoUsers:
        gLoggedIn = -1;
        break;
    case LoginCheck::AlreadyLoggedIn:
        break;
    case LoginCheck::ShowDialog:
        m_services.login->ShowModal(this);
        result =
            MayShowAfterDialog(m_services.permits->IsToLogInWhenStart(), gLoggedIn != 0) ? -1 : 0;
        break;
    }
    m_services.permits->ApplyCurrentUserRole();
    if (forceLogin != 0)
        SelectFolderNode(TV_FOLDERS->SelectedItem(), true);
    showStatusForUser();
    return result;
}

void F_MAIN::showStatusForUser() {
    if (gUserName.isEmpty()) {
        setPanel1(gVersionText + QStringLiteral(". No user logged in: General user rights"));
        return;
    }
    // The role the rights are asked for, not the one the login read.
    const bool admin = m_services.permits->SessionIsAdministrator();
    setPanel1(gVersionText + QStringLiteral(". user ") + gUserName +
              (admin ? QStringLiteral(":Administrator") : QStringLiteral(":General user")));
}

void F_MAIN::LoadSilentlyCurrSystemUserPermits() {
    gUserName = WindowsUserOrZero();
    m_services.permits->LoadUserAddedPermits(gUserName);
    m_services.permits->ApplyCurrentUserRole();
    showStatusForUser();
}

void F_MAIN::AllowEveryoneFullAccess() {
    gUserName = WindowsUserOrZero();
    gLoggedIn = -1;
    m_services.permits->ArrPermitsSetPermit(1, gUserName, QString());
    m_services.permits->ApplyCurrentUserRole();
    setPanel1(gVersionText + QStringLiteral(". user ") + gUserName +
              QStringLiteral(": Full access rights "));
}

void F_MAIN::AllowEveryoneGuestAccess() {
    gUserName = WindowsUserOrZero();
    gLoggedIn = -1;
    m_services.permits->ArrPermitsSetPermit(2, gUserName, QString());
    m_services.permits->ApplyCurrentUserRole();
    setPanel1(gVersionText + QStringLiteral(". user ") + gUserName +
              QStringLiteral(": Guest rights "));
}

void F_MAIN::setPanel1(const QString& text) {
    MainStatusBarPanel1->setText(text);
}

QString F_MAIN::Panel1Text() const {
    return MainStatusBarPanel1->text();
}

// ---- Panes ------------------------------------------------------------------------

void F_MAIN::connectPanes() {
    connect(TV_FOLDERS, &TreeCtl::MouseDown, this, guarded(this, &F_MAIN::TV_FOLDERS_MouseDown));
    connect(TV_FOLDERS, &TreeCtl::MouseUp, this, guarded(this, &F_MAIN::TV_FOLDERS_MouseUp));
    connect(TV_FOLDERS, &TreeCtl::Collapse, this, guarded(this, &F_MAIN::TV_FOLDERS_Collapse));
    connect(TV_FOLDERS, &TreeCtl::KeyDown, this, guarded(this, &F_MAIN::TV_FOLDERS_KeyDown));
    connect(TV_FOLDERS, &TreeCtl::KeyPress, this, guarded(this, &F_MAIN::TV_FOLDERS_KeyPress));
    connect(TV_FOLDERS, &TreeCtl::KeySelect, this, guarded(this, &F_MAIN::TV_FOLDERS_KeySelect));
    connect(TV_FOLDERS, &TreeCtl::BeforeLabelEdit, this,
            guarded(this, &F_MAIN::TV_FOLDERS_BeforeLabelEdit));
    connect(TV_FOLDERS, &TreeCtl::AfterLabelEdit, this,
            guarded(this, &F_MAIN::TV_FOLDERS_AfterLabelEdit));
    connect(TV_FOLDERS, &TreeCtl::DragOver, this, guarded(this, &F_MAIN::TV_FOLDERS_DragOver));
    connect(TV_FOLDERS, &TreeCtl::DragDrop, this, guarded(this, &F_MAIN::TV_FOLDERS_DragDrop));

    connect(LV_LINKS, &lvPwCtl::DblClick, this, guarded(this, &F_MAIN::LV_LINKS_DblClick));
    connect(LV_LINKS, &lvPwCtl::Click, this, guarded(this, &F_MAIN::LV_LINKS_Click));
    connect(LV_LINKS, &lvPwCtl::AfterLabelEdit, this,
            guarded(this, &F_MAIN::LV_LINKS_AfterLabelEdit));
    connect(LV_LINKS, &lvPwCtl::KeyDown, this, guarded(this, &F_MAIN::LV_LINKS_KeyDown));
    connect(LV_LINKS, &lvPwCtl::KeyPress, this, guarded(this, &F_MAIN::LV_LINKS_KeyPress));
    connect(LV_LINKS, &lvPwCtl::MouseDown, this, guarded(this, &F_MAIN::LV_LINKS_MouseDown));
    connect(LV_LINKS, &lvPwCtl::MouseMove, this, guarded(this, &F_MAIN::LV_LINKS_MouseMove));
    connect(LV_LINKS, &lvPwCtl::MouseUp, this, guarded(this, &F_MAIN::LV_LINKS_MouseUp));
    connect(LV_LINKS, &lvPwCtl::ColumnClick, this, guarded(this, &F_MAIN::LV_LINKS_ColumnClick));
    connect(LV_LINKS, &lvPwCtl::OLEDragDrop, this, guarded(this, &F_MAIN::LV_LINKS_OLEDragDrop));

    // The list announces added rows in runs, so the count follows each run.
    const QAbstractItemModel* rows = LV_LINKS->lvObj().model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &F_MAIN::ShowLinkCount);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &F_MAIN::ShowLinkCount);
    connect(rows, &QAbstractItemModel::modelReset, this, &F_MAIN::ShowLinkCount);
}

void F_MAIN::bindPanes() {
    O_LinkList().lvLinks = LV_LINKS;
    O_LinkList().lvClm_NO = 1;
    O_FoldTree().tvFolders = TV_FOLDERS;
}

// ---- Layout, menus and toolbar ---------------------------------------------------

void F_MAIN::LayoutMainWindow() {
    const int W = m_services.screenWidthTwips();
    const int H = m_services.screenHeightTwips() - 400;
    // The size and place the user left the window in, else the screen's
    // width and its height less 400 twips; the frame is fitted on the
    // screen once it is shown.
    if (!MainWindowPlace::Restore(*this)) {
        resize(px(W), px(H));
        move(0, 0);
    }
    // The toolbar and the splitter follow the window at any size and scale,
    // and the panes follow the splitter: a fixed place would hide the list's
    // right columns in a window narrower than the screen.
    if (!m_surface->layout()) {
        auto* panes = new QVBoxLayout(m_surface);
        panes->setContentsMargins(px(10), 0, px(10), px(10));
        panes->setSpacing(px(60));
        panes->addWidget(tbrMain);
        panes->addWidget(VSplitter, 1);
    }
    VSplitter->SetSplitterPos(32);
    Butt_EXIT->move(px(W - 850), px(60));
}

void F_MAIN::Set_MAIN_MENU(uint8_t direction) {
    if (direction == 2)
        setLayoutDirection(Qt::LeftToRight);
    else if (direction == 1)
        setLayoutDirection(Qt::RightToLeft);
    for (const auto& def : MainMenuTable()) {
        if (def.textEntry <= 0)
            continue;
        const QString name = QString::fromLatin1(def.name);
        if (QMenu* menu = m_menus.value(name))
            menu->setTitle(LangText(def.textEntry));
        else if (QAction* item = m_items.value(name))
            item->setText(LangText(def.textEntry));
    }
    giveMenuBarMnemonics();
    m_foldersTag = QStringLiteral("MainMenu");
}

void F_MAIN::giveMenuBarMnemonics() {
    // Alt with a letter opens a menu of the bar; inside a menu the letter
    // chooses an item.
    GiveMnemonics(menuBar()->actions());
    for (QMenu* menu : std::as_const(m_menus))
        GiveMenuMnemonics(menu);
}

void F_MAIN::SetMainMenuIcons() {
    for (const auto& def : MainMenuTable()) {
        if (!*def.iconKey)
            continue;
        const QString key = QString::fromLatin1(def.iconKey);
        if (!ImgLstMenuIcons.Contains(key))
            throw AppError(35601, QStringLiteral("Element not found"), QStringLiteral("ImageList"));
        m_services.menuSkin->SetBitmap(m_items.value(QString::fromLatin1(def.name)),
                                       ImgLstMenuIcons.Picture(key).pixmap(16, 16));
    }
    // The skin finds an item's picture under the first menu control of its
    // caption: the Help item's is the Help menu's, whose entry on the bar
    // draws none.
    m_services.menuSkin->SetBitmap(
        m_items.value(QStringLiteral("Mnu_HELP")),
        ImgLstMenuIcons.Picture(QStringLiteral("Question")).pixmap(16, 16));
    // So is the tray's Exit's that of the File menu's, which shows none: the
    // File menu's lends the tray's picture while the tray menu is up, which
    // no other menu is then.
    const auto trayExit =
        std::find_if(MainMenuTable().begin(), MainMenuTable().end(),
                     [](const auto& def) { return qstrcmp(def.name, "Mbt_Stop") == 0; });
    if (QMenu* tray = m_menus.value(QStringLiteral("Mnu_TrayPopup"));
        tray && trayExit != MainMenuTable().end()) {
        const QPixmap picture =
            ImgLstMenuIcons.Picture(QString::fromLatin1(trayExit->iconKey)).pixmap(16, 16);
        const auto lend = [this, picture](bool up) {
            m_services.menuSkin->SetBitmap(m_items.value(QStringLiteral("mbtClose")),
                                           up ? picture : QPixmap());
        };
        connect(tray, &QMenu::aboutToShow, this, [lend] { lend(true); });
        connect(tray, &QMenu::aboutToHide, this, [lend] { lend(false); });
    }
    if (gRestrictExplorer) {
        m_items.value(QStringLiteral("Mbt_Add_LINK"))->setVisible(false);
        m_items.value(QStringLiteral("Mbt_Explore"))->setVisible(false);
        m_items.value(QStringLiteral("Mbt_LinksRetarget"))->setEnabled(false);
    }
}

void F_MAIN::BuildMainToolbar() {
    try {
        tbrMain->clear();
        tbrMain->setIconSize(ImgListToolbar.ImageSize());
        const bool wide = m_services.screenWidthTwips() >= kWideToolbarTwips;
        for (const auto& def : MainToolbarTable()) {
            if (def.wideScreenOnly && !wide)
                continue;
            const QString key = QString::fromLatin1(def.key);
            if (def.placeholder) {
                tbrMain->addSeparator()->setObjectName(key);
                continue;
            }
            const QString imageKey = QString::fromLatin1(def.imageKey);
            if (!ImgListToolbar.Contains(imageKey))
                throw AppError(35601, QStringLiteral("Element not found"),
                               QStringLiteral("ImageList"));
            QAction* button = tbrMain->addAction(ImgListToolbar.Picture(imageKey), QString());
            button->setObjectName(key);
            connect(button, &QAction::triggered, this, [this, key] { tbrMain_ButtonClick(key); });
        }
        for (const auto& def : MainToolbarTable()) {
            QAction* button = ToolbarButton(QString::fromLatin1(def.key));
            if (!button || def.placeholder)
                continue;
            if (def.tipEntry > 0)
                button->setToolTip(LangText(def.tipEntry));
            else if (*def.fixedTip)
                button->setToolTip(QString::fromLatin1(def.fixedTip));
            else if (def.englishTipEntry > 0 && def.englishTipEntry < gToolTipTexts.size())
                button->setToolTip(gToolTipTexts[def.englishTipEntry]);
        }
        if (gRestrictExplorer) {
            ToolbarButton(QStringLiteral("AddNewLink"))->setEnabled(false);
            ToolbarButton(QStringLiteral("WinExplorer"))->setEnabled(false);
        }
        Butt_EXIT->setToolTip(LangText(45));
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
    }
}

QAction* F_MAIN::ToolbarButton(const QString& key) const {
    for (QAction* a : tbrMain->actions()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

int F_MAIN::ToolbarEntryCount() const {
    return static_cast<int>(tbrMain->actions().size());
}

void F_MAIN::tbrMain_ButtonClick(const QString& key) {
    const QString command = ToolbarCommandFor(key);
    if (command.isEmpty()) {
        MsgBox(key + QStringLiteral(" CLICKED"), vbOKOnly);
        return;
    }
    RunMenuCommand(command);
}

// ---- Tray --------------------------------------------------------------------------

void F_MAIN::ShowTrayIcon() {
    if (!ctlSysTray)
        return;
    ctlSysTray->SetTrayIcon(
        F_ACTIVEX::instance().ImgLst_16x16.Picture(QStringLiteral("goldcyl16")));
    ctlSysTray->SetInTray(true);
}

void F_MAIN::LoadTraySettings() {
    const QString raise = RegGetAutoShowLinkCard();
    if (raise == QLatin1String("ACTIVE"))
        IsAutoRiseLinkCard = -1;
    else if (raise == QLatin1String("INACTIVE"))
        IsAutoRiseLinkCard = 0;
    m_items.value(QStringLiteral("Tbt_AutoCardRaise"))->setChecked(IsAutoRiseLinkCard != 0);
    m_items.value(QStringLiteral("Tbt_AutoStart"))->setChecked(RegGetRunAtWindowsStart());
}

// A dialog the program waits on (the login) comes forward instead.
bool F_MAIN::bringModalForward() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (modal->isMinimized())
        modal->showNormal();
    modal->raise();
    modal->activateWindow();
    return true;
}

void F_MAIN::ctlSysTray_MouseUp(int button) {
    qCDebug(lcMainWindow) << "tray icon clicked with button" << button;
    if (bringModalForward()) {
        qCDebug(lcMainWindow) << "a dialog the program waits on came forward instead";
        return;
    }
    raise();
    activateWindow();
    if (button != 2)
        return;
    // A window just hidden keeps the program active until the desktop takes
    // the focus away, and that change closes every menu open then: the menu
    // waits for it.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive &&
        (!focus || !focus->isVisible())) {
        qCDebug(lcMainWindow) << "the tray menu waits until the program is no longer active";
        m_trayMenuWait.start();
        return;
    }
    popTrayMenu();
}

void F_MAIN::ctlSysTray_MouseDblClick(int button) {
    if (bringModalForward())
        return;
    if (button == 1)
        Mbt_Show_Click();
}

void F_MAIN::popTrayMenu() {
    QMenu* menu = m_menus.value(QStringLiteral("Mnu_TrayPopup"));
    menu->setDefaultAction(m_items.value(QStringLiteral("Mbt_Show")));
    menu->ensurePolished();
    menu->adjustSize();
    const QRect icon = ctlSysTray ? ctlSysTray->IconGeometry() : QRect();
    const QScreen* shown =
        QGuiApplication::screenAt(icon.isValid() ? icon.center() : QCursor::pos());
    const QRect free = shown ? shown->availableGeometry() : QRect();
    const QPoint place = TrayMenuPlace(icon, QCursor::pos(), menu->size(), free);
    menu->popup(place);
    qCDebug(lcMainWindow) << "tray menu at" << place << "icon" << icon;
}

void F_MAIN::Mbt_Show_Click() {
    if (Form_LoginAndBecomeVisible(0) != -1)
        return;
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
}

void F_MAIN::Mbt_TraySearchDocuments_Click() {
    if (Form_LoginAndBecomeVisible(0) == -1)
        ShowSearchWindow();
}

void F_MAIN::Tbt_AutoStart_Click() {
    QAction* item = m_items.value(QStringLiteral("Tbt_AutoStart"));
    // The mark was flipped by the click; the stored value decides what it shows.
    const bool wasOn = RegGetRunAtWindowsStart();
    RegSetRunAtWindowsStart(!wasOn);
    item->setChecked(RegGetRunAtWindowsStart());
}

void F_MAIN::Tbt_AutoCardRaise_Click() {
    QAction* item = m_items.value(QStringLiteral("Tbt_AutoCardRaise"));
    if (IsAutoRiseLinkCard == -1) {
        IsAutoRiseLinkCard = 0;
        RegSetAutoShowLinkCard(QStringLiteral("INACTIVE"));
    } else {
        IsAutoRiseLinkCard = -1;
        RegSetAutoShowLinkCard(QStringLiteral("ACTIVE"));
    }
    item->setChecked(IsAutoRiseLinkCard != 0);
}

void F_MAIN::ShowHelpFile() {
    // The program ships no help file: the path is empty and nothing opens.
}

// ---- Word processor and file manager switches ------------------------------------

void F_MAIN::WordSubclassOn() {
    if (!m_word)
        return;
    // The option switched on: the user's own command.
    const clsWord::UserCommand command(*m_word);
    if (!m_word->SubClassWordApplication())
        return;
    if (m_word->IsWordSubclassed())
        m_word->SubClassWordApplication();
    m_word->RefreshOpenDocList();
}

void F_MAIN::WordSubclassOff() {
    // The option is off: the extension goes too.
    if (m_word) {
        const clsWord::UserCommand command(*m_word);
        m_word->UnSubclassWord(true);
    }
}

void F_MAIN::makeShellMenu() {
    if (m_shellMenu || !m_services.newShellMenu)
        return;
    m_shellMenu = m_services.newShellMenu();
    if (m_shellMenu)
        m_shellMenu->Init(this);
}

void F_MAIN::SwitchContextMenu(int16_t state, int16_t store) {
    makeShellMenu();
    if (m_shellMenu) {
        if (state == -1)
            m_shellMenu->AddTallybookMenos();
        else
            m_shellMenu->RemoveTallybookMenos();
    }
    if (store != 0)
        RegSetContextMenu(state == -1);
}

// ---- Closing and the road out --------------------------------------------------------

void F_MAIN::Mbt_Stop_Click() {
    if (MsgBox(LangText(24), vbOKCancel | vbExclamation) != vbOK)
        return;
    m_isQuitRequested = -1;
    TimerUnload.setInterval(kUnloadDelayMs);
    TimerUnload.start();
}

void F_MAIN::EndProgram() {
    m_isQuitRequested = -1;
    unloadAndEnd();
}

void F_MAIN::TimerUnload_Timer() {
    unloadAndEnd();
}

void F_MAIN::EndSession() {
    if (m_unloaded)
        return;
    if (ctlSysTray)
        ctlSysTray->SetInTray(false);
    m_sessionEnding = true;
    unloadAndEnd();
}

void F_MAIN::closeEvent(QCloseEvent* event) {
    if (m_unloaded) {
        event->accept();
        return;
    }
    if (m_isQuitRequested != 0 || m_sessionEnding) {
        event->accept();
        unloadAndEnd();
        return;
    }
    // Closing only hides: the program lives on in the tray.
    event->ignore();
    hideToTray();
}

void F_MAIN::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    m_placeShown = true;
    // The window manager frames the window after it is shown, and may put
    // the title bar out of reach; the frame is brought back on the screen.
    QTimer::singleShot(0, this, [this] { MainWindowPlace::FitOnScreen(*this, screenArea()); });
    m_shownAt.start();
    m_frameSettle.start(kFrameCheckMs);
}

QRect F_MAIN::screenArea() const {
    QRect area(0, 0, px(m_services.screenWidthTwips()), px(m_services.screenHeightTwips()));
    // Less what the desktop's panels take.
    if (const QScreen* shown = screen()) {
        const QRect whole = shown->geometry();
        const QRect free = shown->availableGeometry();
        area = area.marginsRemoved(QMargins(free.left() - whole.left(), free.top() - whole.top(),
                                            whole.right() - free.right(),
                                            whole.bottom() - free.bottom()));
    }
    return area;
}

void F_MAIN::keepPlace() {
    if (m_placeShown && isVisible() && !isMinimized())
        MainWindowPlace::Save(*this);
}

void F_MAIN::keepFolder(int32_t folderId) {
    m_folderToKeep = folderId;
    m_keepFolder.start(kKeepFolderAfterMs);
}

void F_MAIN::writeKeptFolder() {
    m_keepFolder.stop();
    if (const int32_t folder = std::exchange(m_folderToKeep, 0))
        MainWindowPlace::SaveFolder(folder);
}

bool F_MAIN::trayHostPresent() const {
    return ctlSysTray && ctlSysTray->TrayHostPresent();
}

void F_MAIN::hideToTray() {
    keepPlace();
    if (trayHostPresent()) {
        hide();
        return;
    }
    showMinimized();
    tellNoTrayOnce();
}

void F_MAIN::tellNoTrayOnce() {
    if (m_noTrayTold)
        return;
    m_noTrayTold = true;
    MsgBox(QStringLiteral("This desktop has no system tray, so the window is minimised instead "
                          "of hidden. To end the program, use Terminate in the File menu."),
           vbInformation);
}

void F_MAIN::unloadAndEnd() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_newFileIntake)
        m_newFileIntake->Flush();
    FollowGatheredRenames();
    if (m_renameFollower)
        m_renameFollower->Finish();
    if (m_word && m_word->IsWordSubclassed()) {
        // The extension stays: a word processor started later still opens
        // the pipe for the program's next run. The user's Exit, or the end
        // of the session, may wait for it in sight, with its Cancel.
        {
            const clsWord::UserCommand command(*m_word);
            m_word->UnSubclassWord();
        }
        // One still waiting for the word processor detaches once that wait
        // ends and goes with the window: the calls under way still use it.
        if (!m_word->InCall())
            m_word.reset();
    }
    TimerWatchOutlook.stop();
    TimerWatchOutlook.setInterval(0);
    TimerUnload.stop();
    TimerUnload.setInterval(0);
    m_services.ieButton->UnhookIeButtonMessages(msghook::HandleOf(this));
    // The file managers' items go with the program.
    if (m_shellMenu)
        m_shellMenu->RemoveTallybookMenos();
    // A scan under way stops with its window, so that the program can end.
    if (m_scanWindow)
        m_scanWindow->close();
    if (m_scanBufferWindow)
        m_scanBufferWindow->close();
    keepPlace();
    writeKeptFolder();
    hide();
    emit ProcessEnding(0);
    if (m_services.endProcess)
        m_services.endProcess(0);
}

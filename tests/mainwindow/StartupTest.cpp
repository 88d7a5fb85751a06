#include "MainWindowFixture.h"
#include "controls/interproc/EndpointFolder.h"

#include "OfficeStandIn.h"
#include "ThrowawayUser.h"
#include "app/data/f_DbConnect.h"
#include "app/docmodel/WatchFolder.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/clsIniFile.h"
#include "app/foundation/frmAbout_E.h"
#include "app/integration/clsWord.h"
#include "app/mainwindow/DataDatabaseStartup.h"
#include "app/mainwindow/MainWindowPlace.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/Splitter.h"
#include "controls/interproc/EndpointFolder.h"
#include "controls/interproc/InterProc.h"
#include "platform/office/LibreOfficeWord.h"
#include "platform/twain/SaneTwain.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/docmodel/lvPwCtl.h"
#include "app/widgets/TreeCtl.h"
#include <QHeaderView>
#include <QScrollBar>
#include <QStatusBar>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using StartupTest = MainWindowTest;

// Both windows live in one test process, and the first stays alive throughout, so the second start
// meets a real holder.
TEST_F(StartupTest, ASecondInstanceEndsBeforeTheDatabase) {
    auto first = startWindow();
    ASSERT_FALSE(first->startupEnded());
    // A copy, since db.calls is shared by both starts. Comparing against it proves that the second
    // start added nothing, without spelling out what the first one called.
    const QStringList firstCalls = db.calls;
    boxes().clear();

    auto second = startWindow();
    EXPECT_TRUE(second->startupEnded());
    EXPECT_EQ(boxes().texts(), QStringList{"Application Is Already Running"});
    EXPECT_EQ(boxes().boxes().front().buttons(), vbOKOnly);
    EXPECT_EQ(db.calls, firstCalls) << "the second instance touched the database";
    // One entry means that only the second instance asked to end; an end of the first would add
    // another code.
    EXPECT_EQ(endCodes, std::vector<int>{0});
    EXPECT_FALSE(second->isVisible());

    // The first instance keeps its endpoint and its window.
    QLocalSocket probe;
    // A connection proves that somebody still listens. Looking for the socket file would not do,
    // because a file can outlive its listener.
    probe.connectToServer(interproc::EndpointPath(F_MAIN::kCaption));
    EXPECT_TRUE(probe.waitForConnected(1000));
    EXPECT_TRUE(first->isVisible());
}

// The home is what two programs would share (its database, its log): a
// second start there ends even when its runtime folder, and so its socket,
// is another; once the first window is gone the home is free again.
TEST_F(StartupTest, ASecondStartOnTheSameHomeEndsWhateverItsRuntimeFolder) {
    auto first = startWindow();
    ASSERT_FALSE(first->startupEnded());
    boxes().clear();

    // The endpoint's path follows the runtime folder, so with another folder the second start
    // cannot notice the first through the socket. What stops it must be tied to the home.
    const QString otherRuntime = home().path(QStringLiteral("other-runtime"));
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    // mkpath creates the folder under the umask; chmod then sets the exact owner-only mode that a
    // runtime folder is expected to have.
    ASSERT_EQ(::chmod(QFile::encodeName(otherRuntime).constData(), 0700), 0);
    home().set("XDG_RUNTIME_DIR", otherRuntime);
    auto second = startWindow();
    EXPECT_TRUE(second->startupEnded());
    EXPECT_EQ(boxes().texts(), QStringList{"Application Is Already Running"});
    EXPECT_FALSE(second->InterProc1->HasEndpoint()) << "it never reached its socket";

    // Both windows must be gone before the third start. If the first still lived, the third would
    // end just as the second did.
    second.reset();
    first.reset();
    boxes().clear();
    auto third = startWindow();
    EXPECT_FALSE(third->startupEnded());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("|").toStdString();
}

TEST_F(StartupTest, ASocketLeftByADeadProcessDoesNotBlockTheStart) {
    // A process that died keeps its socket file but nobody listens on it.
    const QByteArray path = interproc::EndpointPath(F_MAIN::kCaption).toLocal8Bit();
    // bind creates the socket file, listen is never called, and closing the descriptor leaves the
    // file in place. That is the state a dead process leaves behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path is a fixed array; qstrncpy copies at most its size less one and always ends it with
    // a zero byte.
    qstrncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);

    auto w = startWindow();
    EXPECT_FALSE(w->startupEnded());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("|").toStdString();
    // The new window listens at last although the path was already taken by the leftover file.
    EXPECT_TRUE(w->InterProc1->HasEndpoint());
}

TEST_F(StartupTest, OtherProgramsReachTheRunningWindowThroughTheSender) {
    // Started hidden, so the test also shows that a window nobody sees still receives.
    auto w = startWindow(QStringLiteral("HIDE"));
    QStringList received;
    QObject::connect(w->InterProc1, &InterProc::DataReceived,
                     [&](int32_t, const QString&, int32_t number, const QString& text) {
                         // Number and text are joined into one string, so a single list comparison
                         // checks both values and the count of messages. The path sent here
                         // arrives as "1 /srv/docs/a.pdf".
                         received << QString::number(number) + QLatin1Char(' ') + text;
                     });
    // The sender is a process of its own, while the window that must answer it lives in this one.
    // The wait below is therefore cut into 10 ms slices with event processing between them; one
    // long blocking wait would keep the window from receiving.
    QProcess sender;
    sender.start(QStringLiteral(TALLYBOOK_SEND), {QStringLiteral("/srv/docs/a.pdf")});
    sender.waitForStarted();
    // Events may reap the sender between two waits; a wait on a finished
    // process answers false for ever.
    while (sender.state() != QProcess::NotRunning && !sender.waitForFinished(10))
        QCoreApplication::processEvents();
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    EXPECT_EQ(received, QStringList{"1 /srv/docs/a.pdf"});
}

// A word processor that never answers the program (hung, or stopped) runs
// when the program starts: the start is over before the program has asked it
// anything, the window shows, and the attach that waits on it later holds
// nobody.
TEST_F(StartupTest, AWordProcessorThatNeverAnswersDoesNotHoldTheStart) {
    OfficeStandIn office(home());
    ASSERT_TRUE(office.Start());
    // Set before the window exists, so that even the first request goes unanswered.
    office.NeverAnswer(QStringLiteral("connect"));
    home().set("TALLYBOOK_WORD_CALL_SECONDS", QStringLiteral("3"));
    RegSetMsWordToolbar(true);
    auto w = makeWindow([](MainWindowServices& s) {
        s.newWord = [] { return std::make_unique<clsWord>(office::DefaultWordConnector()); };
    });
    // Form_Load is called directly so that the next check runs as soon as it returns, before the
    // test turns the event loop and a deferred attach can run.
    w->Form_Load();
    EXPECT_TRUE(office.Requests().isEmpty()) << "the start asked the word processor";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The attach asks, in the background: no window waits over the program.
    bool waitShown = false;
    // The notice could appear and vanish during the waits below, so a timer looks for it every 20
    // ms. waitShown only goes from false to true, so one sighting is enough to fail the test.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            waitShown = waitShown ||
                        (top->objectName() == QLatin1String("WordWaitNotice") && top->isVisible());
    });
    look.start(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !office.Requests().isEmpty(); }));
    // Four seconds outlast the limit of three set above, so the checks that follow see the state
    // after the unanswered call has run out, with no second request made.
    QTest::qWait(4000);
    EXPECT_FALSE(waitShown);
    EXPECT_EQ(office.Requests(), QStringList{"connect"});
    EXPECT_FALSE(w->oWordDocs()->IsWordSubclassed());
}

// Without a session runtime folder, the endpoint's folder under the temporary
// folder as another local user may have made it first, with a socket of the
// caption's name listening in it.
class HostileEndpointTest : public StartupTest {
protected:
    // Creates the folder that the endpoint would use once XDG_RUNTIME_DIR is unset and TMPDIR
    // points into the test home, gives it the mode, and listens in it under the caption's name. It
    // must run before the window starts, since it changes the environment the start reads. The
    // folder's name ends in the effective user id.
    QString plantFolder(int mode) {
        home().unset("XDG_RUNTIME_DIR");
        home().set("TMPDIR", home().path(QStringLiteral("tmp")));
        const QString folder =
            home().path(QStringLiteral("tmp/tallybook-")) + QString::number(::geteuid());
        // These checks are EXPECT because the ASSERT macros return without a value, which does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        EXPECT_TRUE(m_squatter.listen(folder + QLatin1Char('/') + F_MAIN::kCaption));
        return folder;
    }
    // The program starts, with its endpoint in a private folder of its home.
    void expectStartsPassingOver(const QString& folder) {
        auto w = startWindow();
        EXPECT_FALSE(w->startupEnded());
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("|").toStdString();
        // ASSERT leaves only this helper, not the test that calls it, so callers keep the helper
        // as their last step.
        ASSERT_TRUE(w->InterProc1->HasEndpoint());
        const QString endpoint = interproc::EndpointFolder();
        // The trailing slash matters: the endpoint must lie in a folder below run, not in run
        // itself or in a sibling whose name merely begins the same way.
        EXPECT_TRUE(endpoint.startsWith(home().home() + QStringLiteral("/run/")))
            << endpoint.toStdString();
        // The start must neither connect to the socket it finds in the refused folder nor, as the
        // next check shows, remove it.
        EXPECT_FALSE(m_squatter.hasPendingConnections());
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + F_MAIN::kCaption));
    }
    // A member, so that it goes on listening until the test is over. A QLocalServer removes its
    // socket file when it closes, so a local one in plantFolder would be gone before the window
    // started.
    QLocalServer m_squatter;
};

// The folder belongs to the right user here, so its mode alone has to rule it out.
TEST_F(HostileEndpointTest, AFolderOpenToEveryoneIsPassedOver) {
    expectStartsPassingOver(plantFolder(0777));
}

TEST_F(HostileEndpointTest, AFolderOfAnotherUserIsPassedOver) {
    ThrowawayUser other;
    // Giving files to another user needs rights that the test run may lack; the test is then
    // skipped with the reason instead of failing.
    if (!other.unavailable().isEmpty())
        GTEST_SKIP() << other.unavailable().toStdString();
    // Mode 0700 is the acceptable one, which leaves the owner as the only ground for passing the
    // folder over.
    const QString folder = plantFolder(0700);
    ASSERT_TRUE(other.give(folder));
    ASSERT_TRUE(other.give(folder + QLatin1Char('/') + F_MAIN::kCaption));
    expectStartsPassingOver(folder);
}

TEST_F(HostileEndpointTest, NoPrivateFolderEndsTheStartNamingTheFolders) {
    const QString folder = plantFolder(0777);
    const QString run = home().home() + QStringLiteral("/run");
    // The fallback in the home is spoilt too, by making run a link to the open folder. The message
    // must give the link itself as the reason, not the mode of the folder it leads to.
    ASSERT_TRUE(QFile::link(folder, run));
    auto w = startWindow();
    EXPECT_TRUE(w->startupEnded());
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(folder + QStringLiteral(": its mode is 0777")))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(boxes().lastText().contains(run + QStringLiteral(": it is a symbolic link")));
    // As with a second instance, the start ends before the first database step.
    EXPECT_TRUE(db.calls.isEmpty()) << "the database was touched";
    EXPECT_FALSE(w->InterProc1->HasEndpoint());
}

// The command line is compared as a whole: other case, a leading blank or a further word all give
// a visible start.
TEST_F(StartupTest, OnlyTheExactWordHideStartsHidden) {
    struct Case {
        const char* commandLine;
        bool hidden;
    };
    const Case cases[] = {
        {"HIDE", true}, {"hide", false}, {"HIDE x", false}, {"", false}, {" HIDE", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // The window is local to the round and is destroyed at its end; otherwise the next round
        // would end as a second instance.
        auto w = startWindow(c.commandLine);
        EXPECT_EQ(w->isVisible(), !c.hidden);
        // The flag is a number in which -1 means true and 0 false, so it is compared by value.
        EXPECT_EQ(w->isInHiddenMode, c.hidden ? -1 : 0);
        EXPECT_EQ(w->windowTitle(), "Tallybook Document Management Shell");
        ASSERT_NE(tray, nullptr);
        EXPECT_TRUE(tray->InTray()) << "the tray icon is the way in";
        EXPECT_EQ(tray->TrayTip(), "Tallybook Document Management");
    }
}

// The database's own version decides what the upgrade does, so it is asked
// at every start whatever the ini file says; a database it refuses ends the
// start-up.
TEST_F(StartupTest, TheUpgradeIsAskedAtEveryStartAndItsRefusalEndsIt) {
    struct Case {
        const char* what;
        const char* stored; // nullptr: no ini file
        bool upgradeSucceeds;
    };
    // The last two cases store the same value and differ only in the upgrade's result, which shows
    // that the ini file does not decide the outcome.
    const Case cases[] = {
        {"missing file", nullptr, true},
        {"verified by an earlier build", "1", true},
        {"refused", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(DefaultIniPath());
        if (c.stored)
            WriteIniValue(kIniVerifyDatabase, QString::fromLatin1(c.stored));
        // A fresh script also empties db.calls; otherwise the "Upgrade" of an earlier round would
        // satisfy the check.
        db = DatabaseScript{};
        db.upgradeSucceeds = c.upgradeSucceeds;
        auto w = startWindow();
        EXPECT_TRUE(db.calls.contains("Upgrade"));
        EXPECT_EQ(w->startupEnded(), !c.upgradeSucceeds);
        // CharPrefix is the step after the upgrade, so its absence shows that a refusal stops the
        // sequence there.
        EXPECT_EQ(db.calls.contains("CharPrefix"), c.upgradeSucceeds);
    }
}

TEST_F(StartupTest, SettingsAreReadIntoTheirGlobals) {
    // The folder is added before the start so that the stored id refers to one that exists.
    addFolder(42, "Inbox");
    RegSetAutoFolder("42");
    RegSetRestrExplorer(true);
    RegSetCheckBrokenLinks(false);
    auto w = startWindow();
    EXPECT_EQ(gWatchFolderId, 42);
    EXPECT_TRUE(gRestrictExplorer);
    EXPECT_FALSE(gCheckBrokenLinks);
    // This setting and the next are not written by the test, so the values are the defaults, and
    // the two defaults are opposite.
    EXPECT_TRUE(gStopMultiScanAfterEachPage) << "missing reads on";
    EXPECT_FALSE(gDeleteFileWithLink) << "missing reads off";
    EXPECT_EQ(gLocaleId, SystemDefaultLocaleId());
    // Frees the home for the second start; assigning to w alone would build the new window while
    // the old one still lived.
    w.reset();

    // No number stored: the tree's first folder becomes the watch folder, as
    // at a first start.
    addFolder(7, "Archive");
    RegSetAutoFolder("not a number");
    SetLanguageSetting("HEB");
    w = startWindow();
    // Folder 7 was added after 42 and still comes first, so the choice does not follow the order
    // of adding.
    EXPECT_EQ(gWatchFolderId, 7);
    EXPECT_EQ(gLanguage, 2);
    EXPECT_EQ(gUiDirection, 1);
    EXPECT_EQ(gLocaleId, 1037);
    EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
}

TEST_F(StartupTest, DatabaseStepsRunInTheirOrder) {
    auto w = startWindow();
    // Comparing the full list catches a missing, repeated or swapped step alike. Later tests rely
    // on this order when they take the absence of a step as proof that the load stopped.
    EXPECT_EQ(db.calls,
              (QStringList{"Install", "Connect 0", "Upgrade", "CharPrefix", "LanguageTexts"}));
    EXPECT_TRUE(w->TimerEventProcessor.isActive());
    EXPECT_EQ(w->TimerEventProcessor.interval(), 200);
    EXPECT_TRUE(w->TimerWatchOutlook.isActive());
    EXPECT_EQ(w->TimerWatchOutlook.interval(), 1000);
    EXPECT_TRUE(gVersionText.startsWith("Version "));
    // Only the leading part is compared, because the panel goes on with the login text after the
    // version.
    EXPECT_EQ(w->Panel1Text().left(gVersionText.size()), gVersionText);
}

TEST_F(StartupTest, NoConnectionShowsTextTwentyTwoAndTheDialogThenEnds) {
    db.connects = false;
    auto w = startWindow();
    EXPECT_EQ(boxes().texts(), QStringList{"Databse Connection Failed"});
    // The dialog follows the failed connection directly; neither the upgrade nor any later step
    // runs without a connection.
    EXPECT_EQ(db.calls, (QStringList{"Install", "Connect 0", "ConnectDialog"}));
    EXPECT_TRUE(w->startupEnded());
    EXPECT_TRUE(w->isQuitRequested());
    EXPECT_EQ(endCodes, std::vector<int>{0});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(tray->InTray());
}

TEST_F(StartupTest, TheConnectionDialogHasTheHiddenWindowAsHostThatMayEndTheProgram) {
    db.connects = false;
    // Starts as true so that a dialog that never ran would fail the check below.
    bool visible = true;
    // Runs in place of the dialog and ends the program from inside it, while the load is still
    // under way. The load then also finds itself without a connection, and the two together must
    // still leave a single exit code.
    db.onConnectDialog = [&](DbConnectHost& host) {
        visible = host.MainWindowVisible();
        host.EndProgram();
    };
    auto w = startWindow();
    EXPECT_FALSE(visible);
    EXPECT_TRUE(w->unloaded());
    EXPECT_EQ(endCodes, std::vector<int>{0}) << "the program ends once";
}

TEST_F(StartupTest, ANamedDatabaseThatIsGoneOpensTheConnectionDialogOverTheWindow) {
    RegSetDbLocation(home().path("gone.db"));
    QWidget* shownOver = nullptr;
    // The dialog opens during Form_Load, so the test cannot close it with a later statement. A
    // timer started beforehand finds it by its object name and closes it, which lets the load go
    // on.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "f_DbConnect" && top->isVisible()) {
                // The parent is noted before close, after which the dialog may no longer exist.
                shownOver = top->parentWidget();
                top->close();
            }
        }
    });
    closer.start(20);
    // The real database start-up replaces the script here, so the missing file and the dialog are
    // genuine.
    auto w = makeWindow(
        [](MainWindowServices& s) { s.database = std::make_unique<DataDatabaseStartup>(); });
    w->Form_Load();
    EXPECT_EQ(shownOver, w.get());
    EXPECT_TRUE(boxes().texts().contains("Databse Connection Failed"));
    EXPECT_TRUE(w->startupEnded());
    EXPECT_EQ(endCodes, std::vector<int>{0});
}

// The constants bind the scanning library; one that cannot be loaded ends
// the load there, before the database.
TEST_F(StartupTest, AScanningLibraryThatCannotBeLoadedEndsTheLoad) {
    // setLibrary hands back the library in use. It is restored right after the start, before an
    // ASSERT could leave the test and pass the broken one on to later tests.
    auto previous =
        twain::setLibrary(std::make_unique<twain::SaneTwain>(home().path("missing/libsane.so.1")));
    auto w = startWindow();
    twain::setLibrary(std::move(previous));
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().startsWith("frmMain.load: error: Error in loading DLL "))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(boxes().lastText().contains("missing/libsane.so.1"));
    EXPECT_TRUE(db.calls.isEmpty()) << db.calls.join(", ").toStdString();
}

TEST_F(StartupTest, AnErrorStopsTheStartUpAndTheWindowStillShows) {
    // CharPrefix is the fourth of the five database steps, so the error strikes after the upgrade
    // and before LanguageTexts and the timers. Unlike a refused upgrade it does not end the
    // program: it is reported and the window shows.
    db.charPrefixThrows = true;
    auto w = startWindow();
    EXPECT_EQ(boxes().texts(), QStringList{"frmMain.load: error: The table T_CONFIG is missing"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->TimerEventProcessor.isActive()) << "timers not yet started stay idle";
    EXPECT_FALSE(db.calls.contains("LanguageTexts"));
    EXPECT_TRUE(endCodes.empty());
}

TEST_F(StartupTest, TheLoginAtStartFollowsItsTable) {
    // A row sets who exists and how the start is made, then gives the expected outcome. In "login
    // cancelled" the dialog runs once, fails, and leaves the window hidden with gLoggedIn at 0. In
    // "login on start, hidden" nobody is asked yet, so the dialog count is 0 and the panel shows
    // the version alone.
    struct Case {
        const char* what;
        bool loginOnStart, admin, hidden, noUsers, dialogLogsIn;
        int dialogRuns;
        bool visible;
        int16_t loggedIn;
        // Panel 1 after the version text; %u stands for gUserName.
        const char* panel;
    };
    const Case cases[] = {
        {"silent login", false, true, false, false, true, 0, true, -1, ". user %u:Administrator"},
        {"silent login, hidden", false, true, true, false, true, 0, false, -1,
         ". user %u:Administrator"},
        {"no administrator", false, false, false, false, true, 0, true, -1,
         ". Not yet administrator exist: user get full rights"},
        {"login on start", true, true, false, false, true, 1, true, -1,
         ". user dana:Administrator"},
        {"login cancelled", true, false, false, false, false, 1, false, 0,
         ". No user logged in: General user rights"},
        {"login on start, hidden", true, true, true, false, true, 0, false, 0, ""},
        {"login on start, no users", true, false, false, true, true, 0, true, -1,
         ". No user logged in: General user rights"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The login state lives in globals such as gLoggedIn and gUserName, which outlast the
        // window and would carry one row's user into the next.
        resetGlobals();
        users = UsersScript{};
        users.loginOnStart = c.loginOnStart;
        users.adminDefined = c.admin;
        users.noUsers = c.noUsers;
        users.dialogLogsIn = c.dialogLogsIn;
        // One column feeds both settings: where an administrator is defined, the user who logs in
        // is one.
        users.userIsAdmin = c.admin;
        auto w = startWindow(c.hidden ? "HIDE" : "");
        EXPECT_EQ(users.dialogRuns, c.dialogRuns);
        EXPECT_EQ(w->isVisible(), c.visible);
        EXPECT_EQ(gLoggedIn, c.loggedIn);
        // The silent login takes the account running the tests, so its name is filled in from
        // gUserName after the start rather than written into the table.
        EXPECT_EQ(w->Panel1Text(),
                  gVersionText + QString::fromLatin1(c.panel).replace("%u", gUserName));
        EXPECT_TRUE(boxes().texts().isEmpty()) << "no message for a failed login";
    }
}

TEST_F(StartupTest, FullAccessAndSilentLoginUseTheProcessOwner) {
    // Without an administrator the start grants full access, recorded as "SetPermit 1"; guest
    // access further down is recorded as "SetPermit 2".
    users.adminDefined = false;
    auto w = startWindow();
    ASSERT_FALSE(gUserName.isEmpty());
    EXPECT_EQ(gUserName, gWindowsUserName.toString());
    EXPECT_FALSE(gComputerName.toString().isEmpty());
    EXPECT_EQ(users.permitCalls.front(), "SetPermit 1 " + gUserName);

    // Replacing the script empties permitCalls while the window stays, so the list that follows
    // holds only the calls of the silent login.
    users = UsersScript{};
    users.adminDefined = true;
    w->LoadSilentlyCurrSystemUserPermits();
    EXPECT_EQ(users.permitCalls, (QStringList{"LoadPermits " + gUserName, "ApplyRole"}));
    EXPECT_EQ(w->Panel1Text(), gVersionText + ". user " + gUserName + ":General user");

    w->AllowEveryoneGuestAccess();
    EXPECT_EQ(w->Panel1Text(), gVersionText + ". user " + gUserName + ": Guest rights ");
    // The silent login left two calls, at positions 0 and 1, so position 2 is the first one made
    // by the guest access.
    EXPECT_EQ(users.permitCalls.mid(2, 1), QStringList{"SetPermit 2 " + gUserName});

    // A session user without a name works as "0".
    gWindowsUserName = QString();
    w->LoadSilentlyCurrSystemUserPermits();
    EXPECT_EQ(gUserName, "0");
    w->AllowEveryoneFullAccess();
    EXPECT_EQ(gUserName, "0");
}

TEST_F(StartupTest, AHiddenStartWithLoginAsksAtTheFirstOpen) {
    users.loginOnStart = true;
    users.dialogLogsIn = false;
    auto w = startWindow("HIDE");
    EXPECT_EQ(users.dialogRuns, 0);
    // The hidden start put the login off; opening the window is what now asks for it.
    w->RunMenuCommand("Mbt_Show");
    EXPECT_EQ(users.dialogRuns, 1);
    EXPECT_FALSE(w->isVisible()) << "a required login that did not happen keeps it hidden";

    // The refused login is not remembered as an answer: the same command asks again, and this time
    // a successful login shows the window.
    users.dialogLogsIn = true;
    w->RunMenuCommand("Mbt_Show");
    EXPECT_EQ(users.dialogRuns, 2);
    EXPECT_TRUE(w->isVisible());

    // Logged in: opening again asks nothing.
    w->hide();
    w->RunMenuCommand("Mbt_Show");
    EXPECT_EQ(users.dialogRuns, 2);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(StartupTest, LoggingInAsANewUserAndLoggingOffFromTheMenu) {
    users.adminDefined = true;
    users.userIsAdmin = true;
    auto w = startWindow();
    // Copied because gUserName changes with the logins below.
    const QString systemUser = gUserName;
    ASSERT_FALSE(systemUser.isEmpty());

    // A cancelled dialog keeps the user; the role is applied again.
    users.dialogLogsIn = false;
    users.permitCalls.clear();
    w->RunMenuCommand("mbtLogin");
    EXPECT_EQ(users.dialogRuns, 1) << "forced although logged in";
    EXPECT_EQ(gUserName, systemUser);
    // Only the role is applied; a LoadPermits here would mean that the cancelled login had been
    // treated as a new one.
    EXPECT_EQ(users.permitCalls, QStringList{"ApplyRole"});
    EXPECT_EQ(w->Panel1Text(), gVersionText + ". user " + systemUser + ":Administrator");

    users.dialogLogsIn = true;
    w->RunMenuCommand("mbtLogin");
    EXPECT_EQ(gUserName, "dana");

    users.permitCalls.clear();
    w->RunMenuCommand("mbtLogoff");
    EXPECT_EQ(users.permitCalls, QStringList{"LogOff"});
    EXPECT_TRUE(gUserName.isEmpty());
    EXPECT_EQ(w->Panel1Text(), gVersionText + ". user : Guest rights ");
    // Logging off leaves gLoggedIn at -1 with an empty user name: the guest counts as logged in.
    // That is why opening the window below brings up no dialog, and the count stays at the two
    // runs forced by mbtLogin.
    EXPECT_EQ(gLoggedIn, -1);
    w->hide();
    w->RunMenuCommand("Mbt_Show");
    EXPECT_EQ(users.dialogRuns, 2) << "opening after a log-off asks for no login";
    EXPECT_TRUE(w->isVisible());
}

// Where a widget's rectangle lies in the window.
QRect inWindow(const QWidget* w, const QWidget* window) {
    // mapTo needs window to be an ancestor of w. It puts widgets with different parents into one
    // coordinate system, so their rectangles can be compared.
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Gives a failed check a readable rectangle, for example "0,30 1280x994".
std::string text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

TEST_F(StartupTest, ThePanesFollowTheWindowAndTheSplitter) {
    auto w = startWindow(QString(), 19200);
    // Both are in twips, H being 14400 - 400 = 14000. The expected size goes through the same
    // conversion to pixels as the rest of the program.
    const int W = 19200, H = 14400 - 400;
    EXPECT_EQ(w->size(), QSize(ui::PixelsFromTwips(W), ui::PixelsFromTwips(H)));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->VSplitter->SplitterPos(), 32);
    EXPECT_EQ(w->VSplitter->LeftOrTopCtl(), static_cast<QWidget*>(w->TV_FOLDERS));
    EXPECT_EQ(w->VSplitter->RightOrBottomCtl(), static_cast<QWidget*>(w->LV_LINKS));
    EXPECT_FALSE(w->Butt_EXIT->isVisible());
    EXPECT_EQ(w->Butt_EXIT->toolTip(), "Hide the program");

    ListViewCtl& list = w->LV_LINKS->lvObj();
    const int columns = list.header()->count();
    ASSERT_GT(columns, 1);
    // The header's length is the sum of its column widths, whatever the width of the list. Half of
    // it therefore gives a window too narrow for the columns, which forces the scrolling case
    // below.
    const int allColumns = list.header()->length();
    // Screen-wide down to a window narrower than the list's columns.
    for (const QSize size : {w->size(), QSize(900, 700), QSize(allColumns / 2, 400)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        w->resize(size);
        // Lets the resize and layout events run; the rectangles read before that could still be
        // the old ones.
        QCoreApplication::processEvents();
        const QRect window = w->rect();
        const QRect splitter = inWindow(w->VSplitter, w.get());
        EXPECT_TRUE(window.contains(splitter)) << text(splitter);
        EXPECT_GT(splitter.width(), window.width() * 9 / 10) << "the splitter fills the width";
        // QRect::bottom() is the last row inside the rectangle, so a strictly greater top means
        // that the two do not overlap.
        EXPECT_GT(splitter.top(), inWindow(w->tbrMain, w.get()).bottom());
        EXPECT_TRUE(window.contains(inWindow(w->tbrMain, w.get())));
        EXPECT_LT(splitter.bottom(), inWindow(w->statusBar(), w.get()).top());
        const QRect links = inWindow(w->LV_LINKS, w.get());
        EXPECT_TRUE(splitter.contains(links)) << text(links);
        EXPECT_EQ(links.right(), splitter.right()) << "the list reaches the splitter's edge";
        EXPECT_TRUE(splitter.contains(inWindow(w->TV_FOLDERS, w.get())));
        for (const QLabel* panel : {w->MainStatusBarPanel1, w->MainStatusBarPanel2})
            EXPECT_TRUE(window.contains(inWindow(panel, w.get())))
                << text(inWindow(panel, w.get()));
        // The panels share the width as 70 to 32, about 2.19; the tolerance of 0.2 leaves room for
        // rounding to whole pixels and for margins.
        EXPECT_NEAR(double(w->MainStatusBarPanel1->width()) / w->MainStatusBarPanel2->width(),
                    70.0 / 32, 0.2);
        EXPECT_EQ(w->statusBar()->geometry().bottom(), window.bottom());

        // The last column can be scrolled into the list's viewport, which
        // lies inside the window.
        EXPECT_TRUE(window.contains(inWindow(list.viewport(), w.get())));
        list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
        // Columns can be shown in another order than they are stored, so the rightmost one is
        // looked up by its visual position.
        const int last = list.header()->logicalIndex(columns - 1);
        const int lastRight =
            list.header()->sectionViewportPosition(last) + list.header()->sectionSize(last);
        EXPECT_LE(lastRight, list.viewport()->width());
        // The scroll bar must show exactly when the columns are wider than the viewport, neither
        // missing nor idle.
        EXPECT_EQ(list.horizontalScrollBar()->isVisible(), allColumns > list.viewport()->width());
    }

    // Moving the bar moves the panes' border; both stay in the splitter.
    const int listLeft = w->LV_LINKS->x();
    w->VSplitter->SetSplitterPos(60);
    EXPECT_GT(w->LV_LINKS->x(), listLeft);
    // The list's geometry is relative to its parent, the splitter, hence the comparison with the
    // splitter's own rect.
    EXPECT_EQ(w->LV_LINKS->geometry().right(), w->VSplitter->rect().right());
    EXPECT_GT(w->TV_FOLDERS->width(), w->VSplitter->width() / 2);
}

TEST_F(StartupTest, TheWindowKeepsItsPlaceBetweenStartsAndComesBackOnTheScreen) {
    const QRect left(60, 40, 600, 400); // inside the test screen
    {
        // The inner block destroys this window before the next start, which would otherwise end as
        // a second instance. mbtClose only hides the window, so the place has to survive both the
        // hiding and the destruction.
        auto w = startWindow();
        w->setGeometry(left);
        QCoreApplication::processEvents();
        w->RunMenuCommand("mbtClose"); // hidden into the tray
    }
    auto w = startWindow();
    EXPECT_EQ(w->geometry(), left) << "the next start opens where the user left it";

    // A title bar pushed above the screen is brought back when it shows.
    w->hide();
    // For a top-level window move() sets the corner of the frame, so the checks read
    // frameGeometry. Only the top is corrected, from -60 to 0; the left edge stays at 300.
    w->move(300, -60);
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->frameGeometry().top(), 0);
    EXPECT_EQ(w->frameGeometry().left(), 300);
    EXPECT_EQ(w->size(), left.size());

    // A loaded desktop frames the window late, pushing the title bar above
    // the screen after the first look; it comes back all the same.
    QTest::qWait(500);
    w->move(300, -60);
    // The correction comes some time after the move, so the test polls for up to two seconds
    // instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().top() == 0; }, 2000));
    EXPECT_EQ(w->frameGeometry().left(), 300);
}

TEST(MainWindowPlace, AFrameIsMovedAndShrunkIntoTheAvailableArea) {
    const QRect screen(0, 30, 1280, 994); // a panel takes the top 30 pixels
    // The frame is first cut to the area's size and then shifted inside it. In "past the right
    // edge" 900 + 800 = 1700 exceeds 1280, so the left edge becomes 1280 - 800 = 480. In "larger
    // than the screen" 1288x1010 is cut to 1280x994, which fits only at 0,30.
    const struct {
        const char* what;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"inside", QRect(10, 40, 800, 600), QRect(10, 40, 800, 600)},
        {"title bar above", QRect(0, -22, 800, 600), QRect(0, 30, 800, 600)},
        {"past the right edge", QRect(900, 100, 800, 600), QRect(480, 100, 800, 600)},
        {"larger than the screen", QRect(-4, -24, 1288, 1010), QRect(0, 30, 1280, 994)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainWindowPlace::FitFrame(c.frame, screen), c.fitted) << c.what;
}

} // namespace

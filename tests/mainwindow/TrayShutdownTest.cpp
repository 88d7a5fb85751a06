/*
 * Drives the main window through its ways of hiding, minimising and ending: close requests, tray
 * clicks, menu commands, a login not given and the end of the session. The tests act through the
 * window and the fixture's tray, then read endCodes, boxes(), ieCalls and shellMenuCalls, which
 * gather what the program did. An empty endCodes means the program still runs, and a single 0
 * means it ended once. Conditions that the start itself depends on have to be set before
 * Form_Load.
 */
#include "MainWindowFixture.h"

#include "app/foundation/RegistrySettings.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using TrayShutdownTest = MainWindowTest;

// Compared character for character with the box, so the line breaks and the spelling have to match
// the program's text.
const QString kExitQuestion = "The application is watching after directory and\n"
                              "file name changes and updates appropriate links.\n"
                              "After application termination sach changes will\n"
                              "lead to links with losten path to target file";

// close() returns false because the window refuses the close and hides instead; the icon stays in
// the tray and no end code is recorded, so the program runs on.
TEST_F(TrayShutdownTest, ClosingOnlyHidesAndTheTrayBringsTheWindowBack) {
    auto w = startWindow();
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(tray->InTray());
    EXPECT_TRUE(endCodes.empty());

    // The left button's third event only brings it to the front.
    tray->raiseMouseUp(1);
    EXPECT_FALSE(w->isVisible());
    // The fourth event with the right button does nothing.
    tray->raiseDblClick(2);
    EXPECT_FALSE(w->isVisible());

    // Hidden while minimised, so the double click has to clear the minimised state as well as show
    // the window.
    w->showMinimized();
    w->hide();
    tray->raiseDblClick(1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));

    // The File menu's Exit and the hidden button hide as well.
    w->RunMenuCommand("mbtClose");
    EXPECT_FALSE(w->isVisible());
    w->RunMenuCommand("Mbt_Show");
    EXPECT_TRUE(w->isVisible());
    w->Butt_EXIT->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(endCodes.empty());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(TrayShutdownTest, WithoutATrayHostClosingMinimisesAndSaysSoOnce) {
    auto w = startWindow();
    // The host goes away after a normal start, so the closing is tested here and not the start.
    tray->hostPresent = false;
    // The three ways share one window, so the single box expected after the loop shows that the
    // second and third close stay silent.
    const std::function<void()> closes[] = {
        [&] { EXPECT_FALSE(w->close()); },
        [&] { w->RunMenuCommand("mbtClose"); },
        [&] { w->Butt_EXIT->click(); },
    };
    for (const auto& close : closes) {
        close();
        EXPECT_TRUE(w->isVisible()) << "a hidden window could never come back";
        EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(endCodes.empty());
        // Brought back as the desktop's task list would.
        w->showNormal();
        EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
    }
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_EQ(boxes().lastText(),
              "This desktop has no system tray, so the window is minimised instead of hidden. "
              "To end the program, use Terminate in the File menu.");
}

TEST_F(TrayShutdownTest, AHiddenStartWithoutATrayHostStartsMinimisedAndSaysSoOnce) {
    auto w = makeWindow("HIDE");
    // Form_Load settles how the window starts, so the host has to be gone before it runs.
    tray->hostPresent = false;
    w->Form_Load();
    EXPECT_FALSE(w->startupEnded());
    EXPECT_TRUE(w->isVisible()) << "nothing could show a hidden window";
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    // HIDE asked for a hidden start, yet the flag reads 0 because the window ended up visible and
    // minimised.
    EXPECT_EQ(w->isInHiddenMode, 0);
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_EQ(boxes().lastText(),
              "This desktop has no system tray, so the window is minimised instead of hidden. "
              "To end the program, use Terminate in the File menu.");
    w->showNormal();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxes().texts().size(), 1) << "said once";
}

TEST_F(TrayShutdownTest, WithoutATrayHostALoginNotGivenAtStartEndsTheProgram) {
    users.loginOnStart = true;
    users.dialogLogsIn = false;
    for (const char* commandLine : {"", "HIDE"}) {
        SCOPED_TRACE(commandLine);
        // endCodes and the dialog counter belong to the fixture and outlast each window, so both
        // are reset for each command line.
        endCodes.clear();
        users.dialogRuns = 0;
        auto w = makeWindow(commandLine);
        tray->hostPresent = false;
        w->Form_Load();
        EXPECT_EQ(users.dialogRuns, 1);
        EXPECT_TRUE(w->startupEnded()) << "a window hidden for the login would stay hidden";
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(endCodes, std::vector<int>{0});
    }
}

TEST_F(TrayShutdownTest, TheRightButtonShowsTheTrayMenuWithOpenInBold) {
    auto w = startWindow();
    QMenu* menu = w->Menu("Mnu_TrayPopup");
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->objectName();
    // Compared in menu order, so moving an item fails here as well as adding or removing one.
    EXPECT_EQ(items, (QStringList{"Tbt_AutoStart", "Tbt_AutoCardRaise", "Mbt_TraySearchDocuments",
                                  "Mbt_Show", "Mbt_Stop"}));
    tray->raiseMouseUp(2);
    // With no window of the program in the focus, the menu may wait a moment
    // for the program to lose the focus first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    EXPECT_EQ(menu->defaultAction(), w->MenuItem("Mbt_Show"));
    menu->hide();
}

TEST_F(TrayShutdownTest, ExitAsksAndCancelChangesNothing) {
    for (const char* item : {"Mbt_Stop", "mbtTerminate"}) {
        SCOPED_TRACE(item);
        auto w = startWindow();
        // The record of boxes outlasts a pass, so it is cleared before the one question per item
        // is compared.
        boxes().clear();
        boxes().answer(vbCancel);
        w->RunMenuCommand(item);
        ASSERT_EQ(boxes().texts(), QStringList{kExitQuestion});
        EXPECT_EQ(boxes().boxes().front().buttons(), vbOKCancel);
        EXPECT_EQ(boxes().boxes().front().icon(), vbExclamation);
        // Cancel must leave no trace: were the quit requested, the close below would unload the
        // window instead of hiding it, as ACloseWhileQuittingUnloadsAtOnce shows.
        EXPECT_FALSE(w->isQuitRequested());
        EXPECT_FALSE(w->TimerUnload.isActive());
        EXPECT_FALSE(w->close()) << "a close still only hides";
        EXPECT_TRUE(endCodes.empty());
    }
}

TEST_F(TrayShutdownTest, ExitConfirmedEndsTwoSecondsLaterAfterTheReleases) {
    word->Start();
    auto w = startWindow();
    // Attached from the poll, once the start is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->oWordDocs()->IsWordSubclassed(); }));
    // QPointer turns null when the object is deleted, which lets the test see the release without
    // keeping the object alive.
    const QPointer<clsWord> holder(w->oWordDocs());
    EXPECT_EQ(ieCalls, QStringList{"Hook"});
    QSignalSpy ending(w.get(), &F_MAIN::ProcessEnding);

    boxes().answer(vbOK);
    w->RunMenuCommand("Mbt_Stop");
    EXPECT_TRUE(w->isQuitRequested());
    EXPECT_TRUE(w->TimerUnload.isActive());
    EXPECT_EQ(w->TimerUnload.interval(), 2000);
    // After 1500 of the 2000 milliseconds nothing may have ended; about 500 remain, well inside
    // the further 2000 that the spy waits.
    QTest::qWait(1500);
    EXPECT_TRUE(endCodes.empty()) << "the end waits two seconds";
    ASSERT_TRUE(ending.wait(2000));
    EXPECT_EQ(endCodes, std::vector<int>{0});
    EXPECT_TRUE(holder.isNull()) << "released";
    // The bar itself stays and loses its buttons: one entry remains, with an empty list.
    ASSERT_EQ(word->state.bars.size(), 1);
    EXPECT_TRUE(word->state.bars.front().second.isEmpty()) << "detached: the buttons went";
    EXPECT_EQ(ieCalls, (QStringList{"Hook", "Unhook"}));
    EXPECT_FALSE(w->TimerWatchOutlook.isActive());
    EXPECT_EQ(w->TimerWatchOutlook.interval(), 0);
    EXPECT_FALSE(w->TimerUnload.isActive());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(TrayShutdownTest, TheSessionEndWhileTheWordProcessorIsAskedDetachesOnceItAnswers) {
    auto w = startWindow();
    word->Start();
    // The attach waits for the word processor; the session ends meanwhile.
    word->state.whileAsked = [&] { w->EndSession(); };
    // whileAsked runs inside this call, so EndSession is nested in the attach and the end code is
    // already there when the call returns.
    w->WordSubclassOn();
    EXPECT_EQ(endCodes, std::vector<int>{0});
    // After a finished attach the session end leaves a null pointer here; this time the object has
    // to outlive the attach still on the stack.
    ASSERT_NE(w->oWordDocs(), nullptr) << "the call under way still uses it";
    EXPECT_FALSE(w->oWordDocs()->IsWordSubclassed()) << "detached once the answer came";
    ASSERT_EQ(word->state.bars.size(), 1);
    EXPECT_TRUE(word->state.bars.front().second.isEmpty()) << "the buttons went";
    ASSERT_EQ(word->state.addIns.size(), 1) << "the extension stays for the next run";
    EXPECT_TRUE(word->state.addIns.front().installed);
}

TEST_F(TrayShutdownTest, AWordProcessorNeverAttachedIsKept) {
    auto w = startWindow();
    w->EndSession();
    EXPECT_NE(w->oWordDocs(), nullptr);
    EXPECT_EQ(endCodes, std::vector<int>{0});
}

TEST_F(TrayShutdownTest, ACloseWhileQuittingUnloadsAtOnce) {
    auto w = startWindow();
    boxes().answer(vbOK);
    w->RunMenuCommand("Mbt_Stop");
    // With the quit confirmed the close is accepted, so the end comes now and not when the
    // two-second timer fires.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(endCodes, std::vector<int>{0});
    // Gives queued events a chance to run a second ending; the vector would then hold two codes.
    QTest::qWait(50);
    EXPECT_EQ(endCodes.size(), 1u) << "the road out runs once";
}

TEST_F(TrayShutdownTest, TheSessionEndTakesTheIconOutAndEnds) {
    word->Start();
    auto w = startWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->oWordDocs()->IsWordSubclassed(); }));
    ASSERT_TRUE(tray->InTray());
    // Releases what a confirmed exit releases, but at once and with no question.
    w->EndSession();
    EXPECT_FALSE(tray->InTray());
    EXPECT_EQ(endCodes, std::vector<int>{0});
    EXPECT_EQ(w->oWordDocs(), nullptr) << "released";
    EXPECT_TRUE(ieCalls.contains("Unhook"));
    EXPECT_TRUE(boxes().texts().isEmpty())
        << "no question at the session's end: " << boxes().texts().join(" / ").toStdString();
}

// The splash pumps messages: a session end arriving then must stop the start-up.
class EndingPreload : public ICustomFieldPreload {
public:
    // Keeps a reference to the caller's pointer and not its value: the object is made while the
    // window is being built, when the pointer is still null.
    explicit EndingPreload(F_MAIN*& window) : m_window(window) {}
    void PreloadCustomFieldDefs() override { m_window->EndSession(); }

private:
    F_MAIN*& m_window;
};

TEST_F(TrayShutdownTest, ASessionEndDuringStartUpEndsItForGood) {
    F_MAIN* raw = nullptr;
    auto w = makeWindow(
        [&](MainWindowServices& s) { s.customFields = std::make_unique<EndingPreload>(raw); });
    // Filled in before Form_Load, because the preload called during the start reads the pointer.
    raw = w.get();
    w->Form_Load();
    // The rest of the start must not undo the ending: no window, no running timer and no tray icon
    // may turn up after it.
    EXPECT_TRUE(w->unloaded());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->TimerEventProcessor.isActive());
    EXPECT_FALSE(tray->InTray());
    EXPECT_EQ(endCodes, std::vector<int>{0});
}

TEST_F(TrayShutdownTest, AutomaticStartClickedTwiceLeavesAnEmptyValue) {
    auto w = startWindow();
    QAction* item = w->MenuItem("Tbt_AutoStart");
    EXPECT_FALSE(item->isChecked());
    // Switching on leaves two marks: a file at the autostart path and a Run value whose text ends
    // with HIDE and a null character.
    w->RunMenuCommand("Tbt_AutoStart");
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(QFile::exists(AutostartEntryPath()));
    EXPECT_TRUE(RegReadValue(HKEY_LOCAL_MACHINE, kRegRunKey, "Tallybook")
                    .toString()
                    .endsWith("HIDE" + QString(QChar(0))));
    w->RunMenuCommand("Tbt_AutoStart");
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
    // Switching off removes the file but keeps the value as a string. Null characters are stripped
    // before the check, since the stored text may carry one.
    const Variant run = RegReadValue(HKEY_LOCAL_MACHINE, kRegRunKey, "Tallybook");
    EXPECT_TRUE(run.isString()) << "the value stays";
    EXPECT_TRUE(run.toString().remove(QChar(0)).isEmpty());
    // The first window goes before the second starts, so the second has to take its mark from what
    // is stored.
    w.reset();

    auto next = startWindow();
    EXPECT_FALSE(next->MenuItem("Tbt_AutoStart")->isChecked());
}

TEST_F(TrayShutdownTest, AFailedAutostartWriteLeavesTheMarkOnTheStoredState) {
    auto w = startWindow();
    // The autostart folder cannot be made: a file stands in its place.
    const QString folder = QFileInfo(AutostartEntryPath()).absolutePath();
    // Makes the parent folder alone, so that a plain file can take the name the autostart folder
    // would need.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    w->RunMenuCommand("Tbt_AutoStart");
    EXPECT_FALSE(boxes().texts().isEmpty()) << "the store reports the failure";
    // Compared with what the store reads back and not with a fixed value: the mark has to tell
    // what is stored, not what was clicked.
    EXPECT_EQ(w->MenuItem("Tbt_AutoStart")->isChecked(), RegGetRunAtWindowsStart());
}

TEST_F(TrayShutdownTest, AutomaticCardRaiseFollowsItsStoredWord) {
    struct Case {
        const char* stored; // nullptr: missing
        bool checkedAtStart;
        const char* afterClick;
    };
    // The missing case has to come first, since each click leaves a word stored. The match is
    // exact: lower-case "active" reads as off, so its click stores ACTIVE.
    const Case cases[] = {{nullptr, false, "ACTIVE"},
                          {"ACTIVE", true, "INACTIVE"},
                          {"INACTIVE", false, "ACTIVE"},
                          {"active", false, "ACTIVE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored)
            RegSetAutoShowLinkCard(c.stored);
        auto w = startWindow();
        EXPECT_EQ(w->MenuItem("Tbt_AutoCardRaise")->isChecked(), c.checkedAtStart);
        // The flag uses -1 for true, so ACTIVE gives -1 and INACTIVE gives 0.
        EXPECT_EQ(w->IsAutoRiseLinkCard, c.checkedAtStart ? -1 : 0);
        w->RunMenuCommand("Tbt_AutoCardRaise");
        EXPECT_EQ(RegGetAutoShowLinkCard(), QString::fromLatin1(c.afterClick));
        EXPECT_EQ(w->MenuItem("Tbt_AutoCardRaise")->isChecked(), !c.checkedAtStart);
    }
}

TEST_F(TrayShutdownTest, ContextMenuSwitchStoresOnlyWhenAsked) {
    auto w = startWindow();
    EXPECT_EQ(shellMenuCalls, QStringList{"Add"}) << "missing ContextMenu reads on";
    // The first argument is the switch and the second asks for storing, with -1 as true. This call
    // removes the shell entry but leaves the stored setting on.
    w->SwitchContextMenu(0, 0);
    EXPECT_TRUE(RegGetContextMenu()) << "not stored";
    w->SwitchContextMenu(0, -1);
    EXPECT_FALSE(RegGetContextMenu());
    w->SwitchContextMenu(-1, -1);
    EXPECT_TRUE(RegGetContextMenu());
    // The shell is called whether or not the setting is stored: one Add at the start, a Remove for
    // each of the two calls with 0, and an Add for the last.
    EXPECT_EQ(shellMenuCalls, (QStringList{"Add", "Remove", "Remove", "Add"}));
}

} // namespace

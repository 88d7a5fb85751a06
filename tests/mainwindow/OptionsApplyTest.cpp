/*
 * Drives the options dialog as a user would and checks what Apply leaves behind in the settings
 * store, the program's globals and the main window. A test writes the settings it needs, calls
 * open() to start the window and reach the dialog, edits boxes with tick() or type(), clicks
 * through apply() and reads the result with stored(). An application-wide event filter closes the
 * common OK boxes meanwhile and keeps their texts. Settings meant to be loaded must be written
 * before open(). The derived fixtures run their tests on the file engine or on a password-checking
 * server alone.
 */
#include "OnThrowawayServer.h"
#include "PaneFixture.h"
#include "ScriptedMail.h"

#include "app/cards/cDocLog.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/F_dlgOk.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/integration/MSwordSubClass.h"
#include "app/integration/clsOutlookHolder.h"
#include "app/integration/mIeButtonSupport.h"
#include "app/mainwindow/IeButtonPort.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/mainwindow/ShellMenuPort.h"
#include "app/options/F_Options.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/TreeCtl.h"
#include "controls/msghook/Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Answers every common OK box as it shows, keeping its text.
class OkBoxAnswerer : public QObject {
public:
    // Texts stand in the order the boxes showed; a test clears the list to judge one apply by
    // itself.
    QStringList texts;

protected:
    // Returning false lets the show event go on to the box, so the filter watches without
    // swallowing anything.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<F_dlgOk*>(watched); box && box != m_answered) {
                // A box shows again as it makes itself topmost: one answer.
                m_answered = box;
                texts << box->lblMessage->text();
                // The box is still being shown here, so the click waits for the event loop. The
                // button is the timer's context object: if it is destroyed first, the click is
                // dropped.
                QTimer::singleShot(0, box->cmdOk, &QPushButton::click);
            }
        return false;
    }

private:
    // The pointer turns null when its box is destroyed, so a later box that happens to get the
    // same address is still answered.
    QPointer<QObject> m_answered;
};

// Stands for a value the store does not hold, so that a test can tell it from one stored as empty
// text.
const QString kMissing = QStringLiteral("<missing>");

// A value of the application key as stored, without the NUL it reads back with.
QString stored(const QString& name, const QString& key = kRegAppKey) {
    // A boolean result is taken as the sign that the value is missing; anything else is read as
    // its text.
    const Variant raw = RegReadValue(HKEY_LOCAL_MACHINE, key, name);
    if (raw.isBoolean())
        return kMissing;
    QString text = raw.toString();
    // One NUL at most is cut: "Yes" plus NUL becomes "Yes", and a lone NUL becomes an empty text,
    // which still differs from kMissing.
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// The main window with its options dialog open, on each engine.
class OptionsApplyTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        // A skip or fatal failure inside the base only returns from the base's own SetUp, so it
        // has to be asked for again before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        qApp->installEventFilter(&okBoxes);
    }
    void TearDown() override {
        // The filter goes before the base destroys the window, so boxes shown during teardown are
        // not recorded. After a skipped SetUp there is no filter to remove, and the call does
        // nothing.
        qApp->removeEventFilter(&okBoxes);
        PaneTest::TearDown();
    }

    // Starts the window (with its services adjusted) and opens Settings.
    void open(const std::function<void(MainWindowServices&)>& adjust = {}) {
        // The test's own adjustments run last and can therefore replace any service, including the
        // word processor factory set just before.
        w = makeWindow([&](MainWindowServices& s) {
            s.newWord = [this] { return MakeInstalledWord(word); };
            if (adjust)
                adjust(s);
        });
        w->Form_Load();
        w->show();
        openDialog();
    }
    void openDialog() {
        w->RunMenuCommand(QStringLiteral("Mbt_Options"));
        dialog = F_Options::Loaded(2);
        ASSERT_TRUE(dialog) << "Settings opens the left-to-right twin";
        ASSERT_FALSE(dialog->IsLoading());
    }
    // The user sets the box to a state; it carries its mark either way.
    static void tick(QCheckBox* box, bool on) {
        // Clicks at least once even if the box already has the wanted state, so the box is touched
        // in either case. From ticked to unticked takes one click, from ticked to ticked two.
        box->click();
        if (box->isChecked() != on)
            box->click();
    }
    // The user types into a box.
    static void type(QLineEdit* box, const QString& text) {
        // setText replaces the whole text and, unlike real typing, does not emit textEdited.
        box->selectAll();
        box->setText(text);
    }
    // Directly connected slots run before click() returns, so a test can check the outcome on its
    // next line.
    void apply() { dialog->cmdApply->click(); }
    // Nodes are numbered from 1 and the root "Files" is among them: a database with one folder
    // "Here" gives two texts.
    QStringList treeTexts() const {
        QStringList out;
        for (int i = 1; i <= w->TV_FOLDERS->Count(); ++i)
            out << w->TV_FOLDERS->Node(i)->Text();
        return out;
    }

    OkBoxAnswerer okBoxes;
    // Not owned. It is looked up afresh whenever openDialog() runs.
    F_Options* dialog = nullptr;
};

// One row of the check box table: the box, where its value is kept, and what store and program
// must show for either state.
struct CheckBoxCase {
    const char* what;
    // A pointer to member names the box without needing a dialog; dialog->*box finds it in the one
    // now open.
    QCheckBox* F_Options::*box;
    // Null means the value is not under the application key but under the run key, as for
    // autostart.
    const char* valueName;
    QString onText;
    QString offText;
    // The running program's state, to compare with onState / offState.
    std::function<QString(F_MAIN&, MainWindowScripts&)> state;
    // Rows that look at several places join their answers with a slash, so "on/on" demands that
    // both agree.
    QString onState;
    QString offState;
};

QString yesNo(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Each row is put through its states in one open dialog, so a row also has to cope with the marks
// the rows before it left on their boxes.
TEST_P(OptionsApplyTest, EachCheckBoxStoresItsValueSwitchesTheProgramAndKeepsItsMark) {
    open();
    const CheckBoxCase cases[] = {
        {"card raise", &F_Options::CheckAutoraise, "AutoShowLinkCard", "ACTIVE", "INACTIVE",
         [](F_MAIN& w, MainWindowScripts&) {
             return yesNo(w.IsAutoRiseLinkCard != 0) + "/" +
                    yesNo(w.MenuItem("Tbt_AutoCardRaise")->isChecked());
         },
         "on/on", "off/off"},
        {"autostart", &F_Options::CheckAutoStart, nullptr, AutostartCommand(), "",
         [](F_MAIN& w, MainWindowScripts&) {
             return yesNo(w.MenuItem("Tbt_AutoStart")->isChecked()) + "/" +
                    yesNo(RegGetRunAtWindowsStart()) + "/" +
                    yesNo(QFileInfo::exists(AutostartEntryPath()));
         },
         "on/on/on", "off/off/off"},
        {"word processor", &F_Options::CheckWordToolbar, "MsWordToolbar", "Yes", "No",
         [](F_MAIN& w, MainWindowScripts&) {
             // No word processor runs: switching on starts the wait for one.
             return yesNo(MSwordSubClass::IsTimerRunning(msghook::HandleOf(&w),
                                                         MSwordSubClass::TimerAttachPoll));
         },
         "on", "off"},
        {"mail program", &F_Options::CheckOutlookToolbar, "MsOutlToolbar", "Yes", "No",
         [](F_MAIN&, MainWindowScripts&) { return yesNo(gOutlookToolbarOn); }, "on", "off"},
        {"file managers", &F_Options::CheckContextMenu, "ContextMenu", "Yes", "No",
         [](F_MAIN&, MainWindowScripts& s) { return s.shellMenuCalls.last(); }, "Add", "Remove"},
        {"login", &F_Options::CheckLoginOnStart, "loginOnStart", "True", "False",
         [](F_MAIN&, MainWindowScripts&) { return QString(); }, "", ""},
        {"broken links", &F_Options::CheckBrokenLinks, "CheckBrokenLinks", "Yes", "No",
         [](F_MAIN&, MainWindowScripts&) { return yesNo(gCheckBrokenLinks); }, "on", "off"},
        {"delete files", &F_Options::CheckDeleteDocWithLink, "DeleteFileWithLink", "Yes", "No",
         [](F_MAIN&, MainWindowScripts&) { return yesNo(gDeleteFileWithLink); }, "on", "off"},
        {"file manager restriction", &F_Options::CheckExplorerRestrict, "RestrExplorer", "Yes",
         "No", [](F_MAIN&, MainWindowScripts&) { return yesNo(gRestrictExplorer); }, "on", "off"},
        {"pause after each page", &F_Options::CheckStopOnEachPage, "StopMultiScanAfterEachPage",
         "Yes", "No",
         [](F_MAIN&, MainWindowScripts&) { return yesNo(gStopMultiScanAfterEachPage); }, "on",
         "off"},
        {"browser button", &F_Options::CheckIEToolbarHook, "HookInternetExplorerToolbar", "Yes",
         "No", [](F_MAIN&, MainWindowScripts& s) { return s.ieCalls.last(); }, "Hook", "Unhook"},
    };
    for (const CheckBoxCase& c : cases) {
        // On, off, on covers both directions whatever state the box starts in, and shows that
        // switching on still works after switching off.
        for (const bool on : {true, false, true}) {
            SCOPED_TRACE(std::string(c.what) + (on ? " ticked" : " unticked"));
            QCheckBox* box = dialog->*c.box;
            tick(box, on);
            apply();
            // Unticked autostart is expected as empty text and not as kMissing: the value stays
            // under the run key with nothing in it.
            const QString value =
                c.valueName ? stored(c.valueName) : stored(QStringLiteral("Tallybook"), kRegRunKey);
            EXPECT_EQ(value, on ? c.onText : c.offText);
            // The fixture itself is passed as the MainWindowScripts, whose recorded calls some
            // rows read; last() takes the call made by the latest apply.
            EXPECT_EQ(c.state(*w, *this), on ? c.onState : c.offState);
            EXPECT_TRUE(F_Options::IsMarked(box)) << "a check box keeps its mark";
        }
    }
    // The autostart row compares the store with AutostartCommand() itself and would not notice a
    // changed ending, so the ending is checked separately.
    EXPECT_TRUE(AutostartCommand().endsWith(" HIDE")) << AutostartCommand().toStdString();
    EXPECT_TRUE(okBoxes.texts.isEmpty()) << okBoxes.texts.join(" | ").toStdString();
}

TEST_P(OptionsApplyTest, ApplyWithNothingMarkedRewritesTheQuickScanFolderOnceAndNothingElse) {
    addFolderRow(7, "Scans");
    // Must come before open(), since the dialog is to load folder 7 and write it back later from
    // what it loaded.
    RegSetScanDefaultLogicalFolder(7);
    open();
    const QString settings = home().path(QStringLiteral("home/settings/HKEY_LOCAL_MACHINE.json"));
    // Reads the settings file byte for byte. Snapshots can be compared because the folder value
    // has been blanked before each one is taken, which leaves a difference only if something else
    // was written.
    auto storeWithout = [&] {
        QFile f(settings);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << settings.toStdString();
        return f.readAll();
    };
    // The value goes behind the dialog's back; the apply writes what it loaded.
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_SZ,
                              QStringLiteral("ScanDefaultLogicalFolder"), QStringLiteral("")));
    const QByteArray before = storeWithout();
    apply();
    EXPECT_EQ(stored("ScanDefaultLogicalFolder"), "7");
    // The first apply empties the tag, so the second has no folder to write and the value blanked
    // below stays blank.
    EXPECT_TRUE(dialog->FolderTag().isEmpty());
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kRegAppKey, REG_SZ,
                              QStringLiteral("ScanDefaultLogicalFolder"), QStringLiteral("")));
    EXPECT_EQ(storeWithout(), before) << "nothing else was written";
    apply();
    EXPECT_EQ(storeWithout(), before) << "a second apply writes nothing";
    // A reload of the connection would have logged the user off and emptied this name.
    EXPECT_EQ(gUserName.isEmpty(), false) << "no reload, no log-off";
}

TEST_P(OptionsApplyTest, AFolderIdAbove32767IsStoredWhole) {
    // 32767 is the largest signed 16-bit number; squeezed into 16 bits, 40000 would come out as
    // -25536.
    addFolderRow(40000, "Archive");
    open();
    dialog->tvFoldChose_NodeClick(FolderNodeKey(40000));
    ASSERT_EQ(dialog->FolderTag(), "40000");
    apply();
    EXPECT_EQ(stored("ScanDefaultLogicalFolder"), "40000");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

TEST_P(OptionsApplyTest, ASecondApplyRepeatsTheMarkedCheckBoxesAndTheRestartMessage) {
    open();
    const int16_t language = gLanguage;
    tick(dialog->CheckBrokenLinks, false);
    // Setting the edit text from code does not run the validation a user sets off on leaving the
    // box, so it is called by hand.
    dialog->LANGUAGE_cbo->setEditText(QStringLiteral("XYZ"));
    dialog->LANGUAGE_cbo_Validate();
    apply();
    EXPECT_EQ(stored("Language"), "XYZ") << "a language typed in is stored as typed";
    EXPECT_EQ(stored("CheckBrokenLinks"), "No");
    // Store and global are both turned back behind the dialog, so the "No" found after the second
    // apply can only come from that apply.
    RegSetCheckBrokenLinks(true);
    gCheckBrokenLinks = true;
    apply();
    EXPECT_EQ(stored("CheckBrokenLinks"), "No");
    EXPECT_FALSE(gCheckBrokenLinks);
    // Two applies give two equal messages: the language box stays marked as the check box does.
    EXPECT_EQ(okBoxes.texts, QStringList(2, "Restart the program to change the Language"));
    EXPECT_EQ(gLanguage, language) << "the running program keeps its language";
}

TEST_P(OptionsApplyTest, FoldersThatDoNotExistAreRefusedEveryTime) {
    open();
    const QString folder = home().path(QStringLiteral("scans"));
    // The parent folder is made and the typed subfolders are not, so the paths fail only on their
    // last part.
    QDir().mkpath(folder);
    type(dialog->ScanStoragePath, folder + "/missing");
    type(dialog->OutlookStoragePath, folder + "/nowhere");
    apply();
    EXPECT_EQ(okBoxes.texts, (QStringList{"The directory To Hold Scanered Images Is Invalid",
                                          "Storage path invalid"}));
    // A refused path leaves no value at all, not even an empty one.
    EXPECT_EQ(stored("Scan To Folder"), kMissing);
    EXPECT_EQ(stored("MsOutlookStorage"), kMissing);
    type(dialog->ScanStoragePath, folder);
    // Cleared so that the list below holds the second apply's messages only. The mail path was not
    // typed again, yet it is checked and refused once more.
    okBoxes.texts.clear();
    apply();
    EXPECT_EQ(stored("Scan To Folder"), folder);
    EXPECT_EQ(okBoxes.texts, QStringList{"Storage path invalid"}) << "marks stay: checked again";
}

TEST_P(OptionsApplyTest, AnEmptySeparatorIsStoredAndTheTreeStillLoads) {
    // The row order and plain text order both put the 10 before the 7. The tree is expected to
    // show 7 first, so it must compare the parts as numbers.
    addFolderRow(1, "10\\12\\04");
    addFolderRow(2, "7\\12\\04");
    open();
    ASSERT_EQ(treeTexts(), (QStringList{"Files", "7\\12\\04", "10\\12\\04"}));
    type(dialog->txtSlashSeparator1, QString());
    type(dialog->txtSlashSeparator2, "-");
    apply();
    // Empty text counts as a stored value here; kMissing would mean that the apply had passed the
    // box over.
    EXPECT_EQ(stored("FolderOrderSlashSeparator1"), "");
    EXPECT_EQ(stored("FolderOrderSlashSeparator2"), "-");
    EXPECT_EQ(w->O_FoldTree().slashSeparator1, "");
    EXPECT_EQ(w->O_FoldTree().slashSeparator2, "-");
    // An applied text box loses its mark, unlike the check boxes, which keep theirs.
    EXPECT_FALSE(F_Options::IsMarked(dialog->txtSlashSeparator1));
    // Reloading makes the tree work with the empty separator. Only the count is checked, the root
    // and two folders, not their order.
    w->ReloadPanes();
    EXPECT_EQ(treeTexts().size(), 3) << treeTexts().join(" ").toStdString();
}

TEST_P(OptionsApplyTest, ThePdfPrinterIsStoredAndItsMarkCleared) {
    open();
    dialog->cbPdfPrinter->setText(QStringLiteral("PDF Writer"));
    // The mark is set here directly, so the test does not depend on whether setText leaves one.
    F_Options::Mark(dialog->cbPdfPrinter);
    apply();
    EXPECT_EQ(stored("PdfPrinter"), "PDF Writer");
    EXPECT_FALSE(F_Options::IsMarked(dialog->cbPdfPrinter));
}

TEST_P(OptionsApplyTest, TheMailBoxLetsTheNextWatchTickMakeTheHolder) {
    int holders = 0;
    // With the setting off at start-up, a holder made later can only be due to the box.
    RegSetMsOutlToolbar(false);
    open([&](MainWindowServices& s) {
        s.newOutlookHolder = [&holders] {
            ++holders;
            return std::make_unique<clsOutlookHolder>(std::make_shared<ScriptedMailProgram>());
        };
    });
    // A mail program of a version that takes the buttons.
    gHasOutlook2000 = true;
    // The timer's handler is called by hand, so the test need not wait for a real tick.
    w->TimerWatchOutlook_Timer();
    EXPECT_EQ(holders, 0);
    tick(dialog->CheckOutlookToolbar, true);
    apply();
    // Apply only switches the option; making the holder is left to the next tick.
    EXPECT_EQ(holders, 0) << "the holder waits for the watch";
    w->TimerWatchOutlook_Timer();
    EXPECT_EQ(holders, 1);
    EXPECT_TRUE(w->objOutlookHolder());
}

TEST_P(OptionsApplyTest, TheWordBoxAttachesTheRunningWordProcessorAndLetsItGo) {
    // The word processor already runs when the window opens, with its toolbar setting off. Ticking
    // the box can thus attach at once, while the check box table covers the wait for one that is
    // not running.
    word->Start();
    RegSetMsWordToolbar(false);
    open();
    ASSERT_FALSE(w->oWordDocs()->IsWordSubclassed());
    tick(dialog->CheckWordToolbar, true);
    apply();
    EXPECT_TRUE(w->oWordDocs()->IsWordSubclassed());
    EXPECT_EQ(stored("MsWordToolbar"), "Yes");
    tick(dialog->CheckWordToolbar, false);
    apply();
    EXPECT_FALSE(w->oWordDocs()->IsWordSubclassed());
}

TEST_P(OptionsApplyTest, TheFileManagerBoxWritesAndRemovesTheItems) {
    // Switched on before open(), so that start-up writes the item and the first untick has
    // something to remove.
    RegSetContextMenu(true);
    open([](MainWindowServices& s) {
        // Puts the real port in the place of the recording one, so files really appear and vanish
        // under the test's home.
        s.newShellMenu = [] { return std::make_unique<ShellMenuPort>(); };
    });
    const QString item =
        home().path(QStringLiteral("data/kio/servicemenus/tallybook-files.desktop"));
    ASSERT_TRUE(QFileInfo::exists(item));
    tick(dialog->CheckContextMenu, false);
    apply();
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_EQ(stored("ContextMenu"), "No");
    tick(dialog->CheckContextMenu, true);
    apply();
    EXPECT_TRUE(QFileInfo::exists(item));
    EXPECT_EQ(stored("ContextMenu"), "Yes");
}

TEST_P(OptionsApplyTest, TheBrowserBoxHooksAndUnhooksTheReceiver) {
    RegSetHookIeToolbar(true);
    // As with the file manager test, the real port replaces the recorded one; the hook is then
    // asked for its actual state.
    open([](MainWindowServices& s) { s.ieButton = std::make_unique<IeButtonPort>(); });
    ASSERT_TRUE(mIeButtonSupport::IsHooked());
    tick(dialog->CheckIEToolbarHook, false);
    apply();
    EXPECT_FALSE(mIeButtonSupport::IsHooked());
    tick(dialog->CheckIEToolbarHook, true);
    apply();
    EXPECT_TRUE(mIeButtonSupport::IsHooked());
    // The hook and its intake are not held by the fixture, so they are undone here while the
    // window still exists to give its handle. Otherwise they would reach into later tests.
    mIeButtonSupport::UnhookIeButtonMessages(msghook::HandleOf(w.get()));
    mIeButtonSupport::SetDocPathIntake({});
}

// ---- The connection roads on the embedded file ----------------------------------------

// The quick-scan folder names a folder of the database open now: one
// deleted after it was chosen is refused in a box, and the setting kept.
TEST_P(OptionsApplyTest, AQuickScanFolderDeletedMeanwhileIsRefusedAndTheSettingKept) {
    addFolderRow(5, "Scans");
    addFolderRow(6, "Gone soon");
    RegSetScanDefaultLogicalFolder(5);
    open();
    dialog->tvFoldChose_NodeClick(FolderNodeKey(6));
    ASSERT_EQ(dialog->FolderTag(), "6");
    // The row goes after the choice was made, so the dialog still holds 6 and only a check at
    // apply time can notice.
    exec(QStringLiteral("DELETE FROM T_FOLDERS WHERE FOLDER_ID=6"));
    boxes().clear();
    apply();
    EXPECT_EQ(stored("ScanDefaultLogicalFolder"), "5");
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("quick scans")))
        << boxes().lastText().toStdString();
    // The refused choice is dropped and does not wait for another apply.
    EXPECT_TRUE(dialog->FolderTag().isEmpty());
}

class OptionsFileApplyTest : public OptionsApplyTest {
protected:
    // A second database of the program's with one folder.
    QString otherDatabase() {
        // The folder gets number 3 so that a test can give its first database a different folder
        // with the same number.
        const QString path = home().path(QStringLiteral("other.db"));
        EXPECT_TRUE(CreateSuppliedDatabaseFile(path, SuppliedDatabase::Main));
        ado::Connection cn;
        ado::ConnectionParams params;
        params.provider = kInstalledProvider;
        params.dataSource = path;
        // The row goes in over a local connection, as exec() serves the database the test began
        // with.
        cn.Open(params);
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (3, "
                                  "'Elsewhere')"));
        return path;
    }
    void expectLoggedOff() {
        EXPECT_TRUE(gUserName.isEmpty());
        // Logged off means both: no user name and role 2.
        EXPECT_EQ(gUserRole, 2);
    }
};

TEST_P(OptionsFileApplyTest, ProviderAndDatabaseFileChangeInOneApply) {
    addFolderRow(1, "Here");
    open();
    const QString before = gOleDbProvider;
    const QString other = otherDatabase();
    const QString provider = QStringLiteral("Microsoft.Jet.OLEDB.3.51");
    // If the provider were already the active one, the checks below would pass without any change.
    ASSERT_NE(before, provider);
    dialog->cbOleDbProvider->setListValue(provider);
    ASSERT_TRUE(F_Options::IsMarked(dialog->cbOleDbProvider));
    type(dialog->txtDatabasePath, other);
    apply();
    EXPECT_EQ(stored("OLEDB Provider"), provider);
    EXPECT_EQ(gOleDbProvider, provider);
    EXPECT_EQ(stored("DB Location"), other);
    EXPECT_EQ(gDbPath, other);
    // "Elsewhere" in place of "Here" shows that the tree was read again from the new file.
    EXPECT_EQ(treeTexts(), (QStringList{"Files", "Elsewhere"}));
    EXPECT_FALSE(F_Options::IsMarked(dialog->cbOleDbProvider));
    EXPECT_FALSE(F_Options::IsMarked(dialog->txtDatabasePath));
    expectLoggedOff();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

// Options stays open over a switch, but a folder chosen in the database it
// switched from is not written for the new one, even where a folder there
// has its number; chosen again from the new database's tree, it is.
TEST_P(OptionsFileApplyTest, AQuickScanFolderChosenBeforeASwitchIsNotWrittenForTheNewOne) {
    addFolderRow(1, "Here");
    // Shares its number with "Elsewhere" in the other file, so looking up whether folder 3 exists
    // would wrongly accept it after the switch.
    addFolderRow(3, "Old three");
    RegSetScanDefaultLogicalFolder(1);
    open();
    dialog->tvFoldChose_NodeClick(FolderNodeKey(3));
    ASSERT_EQ(dialog->FolderTag(), "3");
    const QString other = otherDatabase();
    type(dialog->txtDatabasePath, other);
    boxes().clear();
    apply();
    ASSERT_EQ(gDbPath, other);
    // The earlier setting 1 stays, although the choice of 3 was refused.
    EXPECT_EQ(stored("ScanDefaultLogicalFolder"), "1");
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("quick scans")))
        << boxes().lastText().toStdString();

    // Dropping the chooser again lets the folder be picked from the database now open; the label
    // proves which folder 3 was meant.
    dialog->DropFolderChooser();
    dialog->tvFoldChose_NodeClick(FolderNodeKey(3));
    EXPECT_TRUE(dialog->Lbl_FOLDER_NAME->text().contains(QStringLiteral("Elsewhere")))
        << dialog->Lbl_FOLDER_NAME->text().toStdString();
    dialog->LiftFolderChooser();
    boxes().clear();
    apply();
    EXPECT_EQ(stored("ScanDefaultLogicalFolder"), "3");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

// A switch that fails changes nothing: the user stays logged in.
TEST_P(OptionsFileApplyTest, AFileNoProviderOpensSavesNothingAndKeepsTheUser) {
    addFolderRow(1, "Here");
    open();
    // A known name makes an unwanted log-off visible.
    gUserName = QStringLiteral("clerk");
    const QString before = gDbPath;
    const QString junk = file(QStringLiteral("notes.txt"), "not a database\n");
    type(dialog->txtDatabasePath, junk);
    apply();
    EXPECT_EQ(stored("DB Location"), before);
    EXPECT_EQ(gDbPath, before);
    // The mark goes although the file was refused, whereas server values keep theirs after a
    // failed login.
    EXPECT_FALSE(F_Options::IsMarked(dialog->txtDatabasePath));
    EXPECT_EQ(treeTexts(), (QStringList{"Files", "Here"}));
    EXPECT_EQ(gUserName, "clerk");
    EXPECT_FALSE(boxes().texts().isEmpty()) << "each provider's test said why";
}

TEST_P(OptionsFileApplyTest, AJetProviderTestsEditedServerValuesOnTheFileAndKeepsThem) {
    open();
    // The server named here need not answer: a file provider is active and the apply still
    // succeeds.
    type(dialog->txtSqlServerName, "db.example.org");
    type(dialog->txtSqlServerUser, "clerk");
    ASSERT_TRUE(dialog->IsSqlConnectionChanged());
    apply();
    EXPECT_EQ(stored("ServerName"), "db.example.org");
    EXPECT_EQ(gSqlServerName, "db.example.org");
    EXPECT_EQ(stored("SqlUserName"), "clerk");
    EXPECT_EQ(stored("SqlDbName"), kMissing) << "an unmarked box is not written";
    EXPECT_FALSE(F_Options::IsMarked(dialog->txtSqlServerName));
    // Changed connection values end the session even though the database file stays the same.
    expectLoggedOff();
}

TEST_P(OptionsFileApplyTest, ANewLogFileIsTakenAtOnceAndABadOneIsNot) {
    open();
    const QString log = home().path(QStringLiteral("other-log.db"));
    ASSERT_TRUE(CreateSuppliedDatabaseFile(log, SuppliedDatabase::Log));
    type(dialog->txtLogPath, log);
    apply();
    EXPECT_EQ(GetLogLocation(), log);
    EXPECT_EQ(w->O_DocLog().LogLocation, log);
    EXPECT_TRUE(w->O_DocLog().GotLocation);
    EXPECT_FALSE(F_Options::IsMarked(dialog->txtLogPath));
    // After the good file comes a plain text file: the location must stay at the good one, and the
    // mark is cleared all the same.
    type(dialog->txtLogPath, file(QStringLiteral("log.txt"), "no log\n"));
    apply();
    EXPECT_EQ(GetLogLocation(), log);
    EXPECT_EQ(w->O_DocLog().LogLocation, log);
    EXPECT_FALSE(F_Options::IsMarked(dialog->txtLogPath));
}

// ---- The server road on a server that checks passwords --------------------------------

class OptionsServerApplyTest : public OnThrowawayServer<OptionsApplyTest> {};

TEST_P(OptionsServerApplyTest, AWrongPasswordKeepsEveryServerValueAndTheUser) {
    addFolderRow(1, "Here");
    open();
    gUserName = QStringLiteral("clerk");
    const QString user = gSqlUserName;
    // Built from the right password so that it is sure to be wrong, and distinct enough to search
    // the messages for.
    const QString password = server->guardedPassword() + "-typo";
    type(dialog->txtSqlServerUser, server->guardedUser());
    type(dialog->txtSqlServerUserPassword, password);
    apply();
    const QStringList texts = boxes().texts();
    // Exactly one such message means that the login was tried once.
    EXPECT_EQ(texts.filter("password authentication failed").size(), 1)
        << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.filter(password).size(), 0) << "the password is never shown";
    EXPECT_EQ(stored("SqlUserName"), user);
    EXPECT_EQ(gSqlUserName, user);
    EXPECT_NE(RegGetSqlParam(), password);
    EXPECT_TRUE(F_Options::IsMarked(dialog->txtSqlServerUser));
    EXPECT_TRUE(F_Options::IsMarked(dialog->txtSqlServerUserPassword));
    EXPECT_EQ(treeTexts(), (QStringList{"Files", "Here"}));
    EXPECT_EQ(gUserName, "clerk");

    // The right password passes and both are kept; the session starts anew.
    boxes().clear();
    // Only the password is typed again. The user name goes along because its box kept its mark
    // from the failed apply.
    type(dialog->txtSqlServerUserPassword, server->guardedPassword());
    apply();
    EXPECT_EQ(stored("SqlUserName"), server->guardedUser());
    EXPECT_EQ(gSqlUserName, server->guardedUser());
    EXPECT_EQ(RegGetSqlParam(), server->guardedPassword());
    EXPECT_EQ(gSqlUserPwd, server->guardedPassword());
    EXPECT_FALSE(F_Options::IsMarked(dialog->txtSqlServerUserPassword));
    // RegGetSqlParam() returns the password all the same, so it is kept somewhere other than under
    // the application key.
    EXPECT_EQ(stored("SqlParam"), kMissing) << "the password never enters the store";
    // The connection in use has to carry the new user too, not just the settings.
    EXPECT_EQ(gActivePlug->SqlUserName, server->guardedUser());
    EXPECT_TRUE(gUserName.isEmpty());
}

} // namespace

TALLYBOOK_DB_ENGINES(OptionsApplyTest);
// A parameterised test belongs to the fixture class it names, so the tests of the base fixture are
// not repeated for these two suites.
INSTANTIATE_TEST_SUITE_P(File, OptionsFileApplyTest, ::testing::Values(DbEngine::File),
                         dbEngineName);
INSTANTIATE_TEST_SUITE_P(Server, OptionsServerApplyTest, ::testing::Values(DbEngine::Server),
                         dbEngineName);

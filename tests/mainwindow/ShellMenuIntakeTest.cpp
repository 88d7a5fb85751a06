/*
 * Runs the commands that the program installs in the file manager's menus as separate processes
 * and checks what the main window does with the paths they send. The fixture switches the menu
 * items on and builds a window with the real menu port; click() then reads a command out of the
 * installed service menu file and starts it. The sending process and the window work at the same
 * time, so the tests keep the event loop turning while they wait. Cards appear one after another,
 * and the next one comes only after the current one is closed.
 */
#include "DesktopExec.h"
#include "PaneFixture.h"

#include "app/doccard/F_LinkCard.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/RegistrySettings.h"
#include "app/mainwindow/CardRequestQueue.h"
#include "app/mainwindow/ShellMenuPort.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// Serves both as the folder's row number and as the automatic folder in the settings, so a card
// made from a sent file must carry this number.
constexpr int32_t kWatchFolder = 5;

// The real file-manager items on the main window: their commands are run as
// a file manager runs them.
class ShellMenuIntakeTest : public PaneTest {
protected:
    // The folder, the settings and the menu items are in place before the window is built and
    // loaded. A skip or failure in the base SetUp only returns from that function, so it has to be
    // checked here before going on.
    void SetUp() override {
        PaneTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
        addFolderRow(kWatchFolder, QStringLiteral("Inbox"));
        RegSetAutoFolder(QString::number(kWatchFolder));
        ASSERT_TRUE(RegSetContextMenu(true));
        w = makeWindow([](MainWindowServices& s) {
            s.newShellMenu = [] { return std::make_unique<ShellMenuPort>(); };
        });
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // A test may end with its card still open, as the first one does with the shortcut's card; it
    // is cancelled before the base class takes the rest down.
    void TearDown() override {
        if (F_LinkCard* c = card())
            c->Butt_CANCEL->click();
        PaneTest::TearDown();
    }

    static F_LinkCard* card() {
        return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    }
    // ShowCard lives in the menu file for files; any other tag is looked up in the one for
    // folders.
    QString action(const QString& tag) {
        return home().path(QStringLiteral("data/kio/servicemenus/")) +
               (tag == QLatin1String("ShowCard") ? QStringLiteral("tallybook-files.desktop")
                                                 : QStringLiteral("tallybook-folders.desktop"));
    }
    // The item's command of the service menu, run on the path.
    int click(const QString& tag, const QString& path) {
        // Yields the sender's exit code, or -1 when the menu file cannot be opened, the command
        // does not have the expected form, or the process does not start or end in time.
        QFile f(action(tag));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        bool inAction = false;
        QString exec;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            // Each group header switches the flag on or off, so only an Exec line inside the
            // wanted action's group counts. For ShowCard that is the group [Desktop Action
            // ShowCard].
            if (line.startsWith(QLatin1Char('[')))
                inAction = line == QStringLiteral("[Desktop Action %1]").arg(tag);
            else if (inAction && line.startsWith(QLatin1String("Exec=")))
                exec = line.mid(5);
        }
        const QStringList args = SplitDesktopExec(exec, path);
        // The program and exactly three arguments. A path with spaces that fell apart into several
        // arguments would be caught here, as would a missing action.
        if (args.size() != 4)
            return -1;
        QProcess sender;
        sender.start(args[0], args.mid(1));
        // Waiting by pumping events keeps this process's window able to respond while the sender
        // runs; a blocking wait would hold up both.
        if (!sender.waitForStarted() ||
            !pumpUntil([&] { return sender.state() == QProcess::NotRunning; }))
            return -1;
        return sender.exitCode();
    }
};

TEST_P(ShellMenuIntakeTest, TheCardItemShowsTheCardOfTheDocumentOrOfTheShortcutsTarget) {
    // The space, the apostrophe and the dollar sign all mean something to a shell or to the
    // quoting of a command line, so the path arrives whole only if each step quotes it properly.
    const QString path = file(QStringLiteral("docs/Lease O'Neil $1.pdf"));
    EXPECT_EQ(click(QStringLiteral("ShowCard"), path), 0);
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    EXPECT_EQ(w->O_LinkList().path.toString(), path);
    EXPECT_EQ(w->O_LinkList().FOLDER_ID.toInt(), kWatchFolder);
    EXPECT_EQ(gActSource, 0);
    EXPECT_TRUE(w->isMinimized()) << "the card stands alone";
    card()->Butt_CANCEL->click();

    const QString target = file(QStringLiteral("docs/Plan.doc"));
    const QString shortcut = home().path(QStringLiteral("Plan shortcut"));
    // The link has another name and another folder than its target, so the path on the card shows
    // which of the two was used.
    ASSERT_TRUE(QFile::link(target, shortcut));
    EXPECT_EQ(click(QStringLiteral("ShowCard"), shortcut), 0);
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    EXPECT_EQ(w->O_LinkList().path.toString(), target);
}

// A selection far bigger than the cards that may wait, through the file
// manager's script: every file the program took gets its card in turn, and
// one box names each file it did not take; the script fails naming them.
TEST_P(ShellMenuIntakeTest, ABigSelectionGivesACardForEachFileTakenAndOneBoxForTheRest) {
    // Derived from the queue's limit, so exactly 20 files are too many whatever that limit is; the
    // box text below relies on this number.
    const int chosen = static_cast<int>(CardRequestQueue::kMaxWaiting) + 20;
    const QString folder = QFileInfo(file(QStringLiteral("docs/keep.txt"))).absolutePath();
    QStringList names;
    for (int i = 1; i <= chosen; ++i) {
        names << QStringLiteral("file %1.txt").arg(i, 3, 10, QLatin1Char('0'));
        file(QStringLiteral("docs/") + names.last());
    }
    QProcess script;
    // The script gets bare file names, which can only be found relative to its working directory.
    // The box and the error output are checked for full paths.
    script.setWorkingDirectory(folder);
    script.start(home().path(QStringLiteral("data/nautilus/scripts/Tallybook Card")), names);
    ASSERT_TRUE(script.waitForStarted());
    ASSERT_TRUE(pumpUntil([&] { return script.state() == QProcess::NotRunning; }));
    const QString err = QString::fromLocal8Bit(script.readAllStandardError());
    EXPECT_EQ(script.exitCode(), 2) << err.toStdString();

    const qsizetype taken = static_cast<qsizetype>(CardRequestQueue::kMaxWaiting);
    // Both are awaited, since the script's end does not mean that the window has already shown
    // them.
    ASSERT_TRUE(pumpUntil([&] { return card() && !boxes().boxes().empty(); }));
    // The box comes after the card it waited behind; nothing is told twice.
    QTest::qWait(100);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    const QString box = boxes().boxes()[0].text;
    EXPECT_TRUE(box.startsWith(QStringLiteral("20 documents were not taken.")))
        << box.toStdString();
    for (int i = 0; i < chosen; ++i) {
        const QString path = folder + QLatin1Char('/') + names[i];
        // The files are taken in the order given: names[taken - 1] is the last one accepted and
        // must not be named, names[taken] is the first one refused and must be.
        EXPECT_EQ(box.contains(path), i >= taken) << path.toStdString();
        EXPECT_EQ(err.contains(path), i >= taken) << path.toStdString();
    }
    // The card on show counts among those taken, so one fewer is still waiting.
    EXPECT_TRUE(card()->windowTitle().endsWith(QStringLiteral("(%1 more waiting)").arg(taken - 1)))
        << card()->windowTitle().toStdString();

    // Closing a card and calling the timer's handler directly brings up the next one without
    // waiting for a real tick. After the last round no card is left and nothing waits.
    for (qsizetype i = 0; i < taken; ++i) {
        ASSERT_TRUE(card()) << i;
        EXPECT_EQ(card()->LINK_PATH->text(), folder + QLatin1Char('/') + names[i]);
        card()->Butt_CANCEL->click();
        w->TimerEventProcessor_Timer();
    }
    EXPECT_FALSE(card());
    EXPECT_EQ(w->WaitingCardCount(), 0u);
    EXPECT_EQ(boxes().boxes().size(), 1u);
}

TEST_P(ShellMenuIntakeTest, TheSearchItemOpensTheSearchWindowAndTheItemsGoAtTheFinalClose) {
    const QString folder = QFileInfo(file(QStringLiteral("docs/a.txt"))).absolutePath();
    EXPECT_EQ(click(QStringLiteral("ShowSearch"), folder), 0);
    ASSERT_TRUE(pumpUntil([&] { return searchWindows.size() == 1; }));
    EXPECT_FALSE(card());

    ASSERT_TRUE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    // Zero takes the items away and -1 puts them back. They must be there again before
    // EndProgram(), or the final checks would pass without the close having removed anything.
    w->SwitchContextMenu(0, 0);
    EXPECT_FALSE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    w->SwitchContextMenu(-1, 0);
    ASSERT_TRUE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    w->EndProgram();
    EXPECT_FALSE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    EXPECT_FALSE(QFileInfo::exists(action(QStringLiteral("ShowSearch"))));
}

LINK_LIST_ENGINES(ShellMenuIntakeTest);

} // namespace

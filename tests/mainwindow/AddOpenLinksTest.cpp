/*
 * Checks how links get into a folder, how they are numbered and named, and how they are opened, by
 * driving the main window as a user would. Tests as a rule store folders and links first, call
 * start(), select a tree node and then run a command. The outcome is compared in up to three
 * places: the T_LINKS table, the rows of the list pane and the message boxes shown. File dialogs
 * are answered by the test, either with prepared answers or with a runner function that is called
 * in place of the user.
 */
#include "PaneFixture.h"

#include "app/docmodel/F_FILE_DLG.h"
#include "app/docmodel/LINK.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/cRecent.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <vector>

#include <functional>

namespace {

class AddOpenLinksTest : public PaneTest {
protected:
    void TearDown() override {
        // Runners set by the tests capture local variables by reference, so the runner is dropped
        // before the base class takes the window down.
        setFileDialogRunner({});
        PaneTest::TearDown();
    }

    // The links of a folder as "name|path|NO", in LINK_ID order.
    QStringList folderLinks(int32_t folder) {
        // LINK_ID order is the order of storing, which lets the tests check in which order a batch
        // was added. A link stored without a number reads as "<null>" in the last field.
        return rows(QStringLiteral("SELECT NAME, PATH, [NO] FROM T_LINKS WHERE FOLDER_ID=? "
                                   "ORDER BY LINK_ID"),
                    {Variant(folder)});
    }
};

TEST_P(AddOpenLinksTest, TheDialogAddsEachChosenFileAndNamesShortcutsAfterTheirTarget) {
    addFolderRow(1, "Docs");
    const QString a = file("pick/a.txt");
    const QString target = file("elsewhere/Target Report.pdf");
    // The symbolic link has no suffix and a name unlike its target, so the expected "Target
    // Report" can only come from the file it points to.
    QFile::link(target, home().path("files/pick/shortcut"));
    // A dot in a folder name is treated like a suffix: "my.folder" is expected to become "my".
    QDir().mkpath(home().path("files/pick/my.folder"));
    start();

    // With the root selected there is no folder to store into, and the refusal comes although no
    // dialog answer was prepared.
    clickNode(root());
    EXPECT_FALSE(w->AddLinkManual());
    EXPECT_EQ(boxes().lastText(), "No Folder Chosen, the action canceled");

    clickNode(node(1));
    answerFileDialog(home().path("files/pick"), {});
    EXPECT_FALSE(w->AddLinkManual()) << "cancelled";
    EXPECT_TRUE(folderLinks(1).isEmpty());

    boxes().clear();
    // The answers name the folder first because links are numbered in the order the dialog returns
    // them: folder 1, a.txt 2, shortcut 3.
    answerFileDialog(home().path("files/pick"), {"my.folder", "a.txt", "shortcut"});
    EXPECT_TRUE(w->AddLinkManual());
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_TRUE(w->LinkHandAddedName.isEmpty());
    EXPECT_EQ(folderLinks(1), (QStringList{"my|" + home().path("files/pick/my.folder") + "|1",
                                           "a|" + a + "|2", "Target Report|" + target + "|3"}))
        << "the dialog lists folders first";
    QCoreApplication::processEvents();
    const QStringList shown = paneRows();
    ASSERT_EQ(shown.size(), 3);
    // Fields 1 to 7 of a pane row are name, number, path, date, user, machine and icon. The stored
    // number 1 is shown padded to three digits.
    EXPECT_EQ(shown[0].section('|', 1, 2), "my|001");
    EXPECT_EQ(shown[0].section('|', 4, 4), QDate::currentDate().toString("dd-MM-yyyy"));
    EXPECT_EQ(shown[0].section('|', 5, 6), gUserName + "|" + GetMachineName().toString());
    // The table keeps the system's user name in SysUser, while the pane's user field was compared
    // with gUserName just above.
    EXPECT_EQ(rows("SELECT SysUser FROM T_LINKS WHERE NAME='a' AND SHARED=0"),
              QStringList{gWindowsUserName.toString()});
}

TEST_P(AddOpenLinksTest, WhileTheDialogIsOpenASecondAddIsRefusedAndADeletedFolderTakesNoLinks) {
    addFolderRow(1, "Docs");
    addFolderRow(2, "Going");
    const QString a = file("pick/a.txt");
    start();

    // The case that deletes the folder has to stay last, because the loop selects folder 2 at the
    // start of each round.
    struct Case {
        const char* name;
        bool deleteFolder;
        QStringList links;
    };
    const Case cases[] = {
        {"a second add", false, {"a|" + a + "|1"}},
        {"the folder deleted", true, {}},
    };
    // A dialog still waiting long after the answers went would hold the
    // test for good: it is cancelled, and that is a failure.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        // Only a visible dialog whose STATUS is still 0 is cancelled; one that already has its
        // result is left alone.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<F_FILE_DLG*>(top);
                dialog && dialog->isVisible() && dialog->STATUS == 0) {
                ADD_FAILURE() << "a file dialog was left waiting";
                dialog->Butt_CANCEL->click();
            }
    });
    for (const Case& c : cases) {
        clickNode(node(2));
        boxes().clear();
        // Starting a running timer again restarts its time, so each case gets the full ten
        // seconds.
        guard.start(10000);
        // AddLinkManual() below blocks until its dialog is answered, so this work is queued
        // beforehand and runs inside the dialog's own event loop. Queued after the call, it would
        // never run while the dialog is open.
        QTimer::singleShot(0, w.get(), [&] {
            if (c.deleteFolder) {
                // The answer is prepared before the command, since deleting the folder asks for
                // confirmation and would otherwise find no reply.
                boxes().answer(vbOK);
                w->RunMenuCommand("Mbt_Del_FOLDER");
            } else {
                EXPECT_FALSE(w->AddLinkManual()) << "the open dialog is raised instead";
            }
            // Answers the outer dialog in both cases; without it the outer call would not return
            // until the guard cancels it.
            answerFileDialog(home().path("files/pick"), {"a.txt"});
        });
        // With the folder gone the call must fail even though a file was chosen, so the folder is
        // checked again after the dialog closes.
        EXPECT_EQ(w->AddLinkManual(), !c.deleteFolder) << c.name;
        EXPECT_EQ(folderLinks(2), c.links) << c.name;
        if (c.deleteFolder) {
            EXPECT_EQ(boxes().lastText(), "No Folder Chosen, the action canceled");
        }
        exec("DELETE FROM T_LINKS");
    }
}

TEST_P(AddOpenLinksTest, ANewLinkIsNumberedAfterTheLargestNumberShown) {
    addFolderRow(1, "Empty");
    addFolderRow(2, "Numbered");
    addLinkWithId(12, 2, "twelve", "/docs/twelve.txt");
    // The number is set directly in the table, so the folder's largest number is 12 while it holds
    // just one link.
    exec("UPDATE T_LINKS SET [NO]=12 WHERE LINK_ID=12");
    const QString a = file("a.txt");
    start();
    clickNode(node(2));
    ASSERT_EQ(paneRows().front().section('|', 2, 2), "012");
    // The test owns this object and passes it to the handler three times, so it may be deleted
    // only after the last drop.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(a), QUrl("https://example.org/page")});
    int32_t effect = 0;
    w->LV_LINKS_OLEDragDrop(data, &effect, 1, 0, 0, 0);
    EXPECT_EQ(folderLinks(2).size(), 2) << "web addresses are not files";
    // 13 is the largest number, 12, plus one. Counting the links would have given 2.
    EXPECT_TRUE(folderLinks(2).contains("a|" + a + "|13"));
    // A list row is found by "L" and its LINK_ID, and its number stands in the first sub-item.
    EXPECT_EQ(paneRow(QStringLiteral("L%1").arg(
                          rows("SELECT LINK_ID FROM T_LINKS WHERE NAME='a'").front()))
                  ->SubItems(1),
              "013");

    clickNode(node(1));
    w->LV_LINKS_OLEDragDrop(data, &effect, 1, 0, 0, 0);
    // A folder without links starts again at 1; the numbers of folder 2 play no part.
    EXPECT_EQ(folderLinks(1), QStringList{"a|" + a + "|1"});

    clickNode(root());
    w->LV_LINKS_OLEDragDrop(data, &effect, 1, 0, 0, 0);
    EXPECT_EQ(boxes().lastText(), "No Folder Chosen, the action canceled");
    delete data;
}

TEST_P(AddOpenLinksTest, ALinkShowsTheSameNumberWhenAddedAndWhenItsFolderIsListedAgain) {
    addFolderRow(1, "Docs");
    addFolderRow(2, "Other");
    // Ids far from the numbers the new links get.
    addLinkWithId(40, 2, "elsewhere", "/docs/elsewhere.txt");
    const QString a = file("a.txt");
    const QString b = file("b.txt");
    start();
    clickNode(node(1));
    copyFilesInFileManager({a, b});
    w->RunMenuCommand("Mbt_LinkPaste");
    // The rows are sorted, so the comparison does not depend on the order in which the pane lists
    // them.
    const auto numbers = [&] {
        QStringList out;
        for (const QString& row : paneRows())
            out << row.section('|', 1, 2);
        out.sort();
        return out;
    };
    const QStringList pasted = numbers();
    EXPECT_EQ(pasted, (QStringList{"a|001", "b|002"}));

    // Leaving the folder and coming back makes the pane read it anew. The numbers before came from
    // the paste itself, and the two must agree.
    clickNode(node(2));
    clickNode(node(1));
    EXPECT_EQ(numbers(), pasted) << "the list shows the stored number on both roads";
    EXPECT_EQ(folderLinks(1), (QStringList{"a|" + a + "|1", "b|" + b + "|2"}));
}

TEST_P(AddOpenLinksTest, PasteSkipsTheCopySourceKeepsCopiedNamesAndRefusesTheRoot) {
    addFolderRow(1, "From");
    addFolderRow(2, "To");
    const QString a = file("a.txt");
    const QString b = file("b.pdf");
    // Both links get names unlike their files, which later shows whether a paste kept the link's
    // name or took the file's.
    addLink({1, "Contract", a});
    addLink({1, "Invoice", b});
    start();

    // Before any copy, with the root selected, a paste does nothing at all.
    copyFilesInFileManager({a, b});
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(rows("SELECT LINK_ID FROM T_LINKS").size(), 2);

    // Files copied in a file manager are named after themselves.
    clickNode(node(2));
    // 22 is the character code that Ctrl+V produces. The list and the tree handlers take it in
    // integers of different width, hence the two variables.
    int16_t ctrlV = 22;
    w->LV_LINKS_KeyPress(&ctrlV);
    EXPECT_EQ(folderLinks(2), (QStringList{"a|" + a + "|1", "b|" + b + "|2"}));
    exec("DELETE FROM T_LINKS WHERE FOLDER_ID=2");
    // The rows were deleted behind the window's back, so the pane is emptied by hand to match the
    // table before the next paste.
    w->LV_LINKS_Clear();
    int treeCtrlV = 22;
    w->TV_FOLDERS_KeyPress(&treeCtrlV);
    EXPECT_EQ(folderLinks(2).size(), 2) << "Ctrl+V in the tree pastes as well";
    exec("DELETE FROM T_LINKS WHERE FOLDER_ID=2");

    // Links copied in the list keep their names, and never go back where they came from.
    clickNode(node(1));
    selectRows(paneKeys());
    // 3 is the character code of Ctrl+C. The copy also records the folder it came from, and that
    // record is what blocks the paste back into folder 1.
    int16_t ctrlC = 3;
    w->LV_LINKS_KeyPress(&ctrlC);
    EXPECT_EQ(w->CopySourceFolderId, 1);
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_EQ(folderLinks(1).size(), 2);

    clickNode(node(2));
    // The folder and the link paste commands both paste the two links here, so each name is
    // expected twice. The second paste is not held back by equal links already there.
    w->RunMenuCommand("Mbt_FoldPaste");
    w->RunMenuCommand("Mbt_LinkPaste");
    QStringList names;
    for (const QString& row : folderLinks(2))
        names << row.section('|', 0, 0);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Contract", "Contract", "Invoice", "Invoice"}));

    clickNode(root());
    boxes().clear();
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_EQ(boxes().texts(), QStringList{"No link folder defined, save procedure canceled"})
        << "one box for the whole paste";
    // Two links in folder 1 and four in folder 2 make six, so the refused paste at the root stored
    // nothing.
    EXPECT_EQ(rows("SELECT LINK_ID FROM T_LINKS").size(), 6);
}

TEST_P(AddOpenLinksTest, APasteThatCannotStoreAFileSaysWhichInOneBox) {
    addFolderRow(1, "To");
    const QString a = file("a.txt");
    start();
    clickNode(node(1));
    // A name in another encoding and a NUL, as a file manager may list them.
    auto* data = new QMimeData;
    // The list is written as raw bytes to keep the escapes as they are. %E9 alone is no complete
    // UTF-8 sequence and %00 is a NUL, so of three entries only the first can be stored.
    data->setData("text/uri-list", QUrl::fromLocalFile(a).toEncoded() +
                                       "\r\nfile:///docs/caf%E9.txt\r\nfile:///docs/a%00b.txt\r\n");
    // The clipboard takes ownership of the data, so unlike in the drop test it is not deleted
    // here.
    QApplication::clipboard()->setMimeData(data);
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_EQ(folderLinks(1), QStringList{"a|" + a + "|1"});
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join("|").toStdString();
    const QString text = boxes().lastText();
    EXPECT_TRUE(text.startsWith("1 of 3 files were added. Not added:\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(": the file name is not valid UTF-8")) << text.toStdString();
    EXPECT_TRUE(text.contains(": the path holds a NUL character")) << text.toStdString();
}

TEST_P(AddOpenLinksTest, ALongPasteShowsProgressAndItsCancelKeepsNothing) {
    addFolderRow(1, "To");
    QStringList many;
    // These files do not exist; a paste stores the paths all the same, so 400 entries cost no disk
    // work.
    for (int i = 0; i < 400; ++i)
        many << QStringLiteral("/docs/many/doc%1.pdf").arg(i);
    start();
    clickNode(node(1));
    copyFilesInFileManager(many);
    // Cancels once the progress has shown half the files.
    int seen = -1;
    // An interval of 0 fires whenever the event loop gets a turn, so the watcher can act only if
    // the paste handles events while it works. It is stopped before the captured locals go out of
    // scope.
    auto* watcher = new QTimer(w.get());
    QObject::connect(watcher, &QTimer::timeout, [&] {
        // Looked up by name at each tick, because the dialog exists only while a paste is running.
        auto* progress = w->findChild<QProgressDialog*>("LinkBatchProgress");
        if (!progress || !progress->isVisible())
            return;
        seen = progress->maximum();
        if (progress->value() >= 200) {
            watcher->stop();
            progress->cancel();
        }
    });
    watcher->start(0);
    w->RunMenuCommand("Mbt_LinkPaste");
    watcher->stop();
    EXPECT_EQ(seen, 400);
    // At least 200 files had been counted when the cancel came, so an empty folder shows that the
    // part already done was taken back.
    EXPECT_TRUE(folderLinks(1).isEmpty());
    EXPECT_TRUE(paneRows().isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty()) << "the user asked for it";

    // Left alone, the same paste goes in whole.
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_EQ(folderLinks(1).size(), 400);
    EXPECT_EQ(paneRows().size(), 400);
    // The dialog must be destroyed and not merely hidden, or each long paste would leave another
    // one under the window.
    EXPECT_EQ(w->findChild<QProgressDialog*>("LinkBatchProgress"), nullptr);
}

TEST_P(AddOpenLinksTest, FilesCopiedAfterTheProgramsOwnCopyWin) {
    addFolderRow(1, "From");
    addFolderRow(2, "To");
    const QString a = file("a.txt");
    const QString x = file("x.txt");
    addLink({1, "Contract", a});
    start();
    clickNode(node(1));
    selectRows(paneKeys());
    w->RunMenuCommand("Mbt_LinkCopy");

    // A file manager copies a file after the program did: the copy source
    // no longer blocks the paste, and the old names no longer apply.
    copyFilesInFileManager({x, a});
    w->RunMenuCommand("Mbt_LinkPaste");
    // The copied link was stored without a number, which does not count towards the largest, so
    // the new ones get 1 and 2. The file a.txt goes in again under its own name although
    // "Contract" already points to it.
    EXPECT_EQ(folderLinks(1),
              (QStringList{"Contract|" + a + "|<null>", "x|" + x + "|1", "a|" + a + "|2"}));

    clickNode(node(2));
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_EQ(folderLinks(2), (QStringList{"x|" + x + "|1", "a|" + a + "|2"}))
        << "the files the clipboard holds now, not the links copied before";
}

TEST_P(AddOpenLinksTest, APastedFileIsNamedWithoutCharactersThatTurnItsName) {
    addFolderRow(1, "Docs");
    // Shows as "invoiceexe.pdf" in a file manager.
    const QString disguised = file(QStringLiteral("invoice\u202Efdp.exe"));
    start();
    clickNode(node(1));
    copyFilesInFileManager({disguised});
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(folderLinks(1), QStringList{"invoicefdp|" + disguised + "|1"})
        << "the file keeps its path; the link's name shows what it is";
}

TEST_P(AddOpenLinksTest, TheStatusCountsTheListedLinksAfterEveryChange) {
    addFolderRow(1, "Docs");
    addFolderRow(2, "Other");
    QStringList files;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
        files << file(QString::fromLatin1(name));
    start();
    clickNode(node(1));
    ASSERT_EQ(status(), "Current folder contains 0 document cards");

    copyFilesInFileManager(files);
    w->RunMenuCommand("Mbt_LinkPaste");
    // Pending events are handled before each reading of the status, so an update that comes late
    // is included.
    QCoreApplication::processEvents();
    EXPECT_EQ(status(), "Current folder contains 5 document cards") << "after a paste";

    selectRows(paneKeys().mid(0, 2));
    // Highlighting node 2 first makes it the target of the drop that follows. Two of the five
    // links move there, which leaves three.
    w->TV_FOLDERS->SetDropHighlight(node(2));
    w->TV_FOLDERS_DragDrop(w->LV_LINKS, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(status(), "Current folder contains 3 document cards") << "after a move out";

    w->tbrMain_ButtonClick("RefreshTree");
    QCoreApplication::processEvents();
    // Three links are still stored in the folder. The status says 0 because a refresh leaves
    // nothing listed.
    EXPECT_EQ(status(), "Current folder contains 0 document cards") << "after a refresh";
}

// Another program adds to the folder the window shows; the window's next
// paste lists its own link with the number stored for it, the other's link
// too, and counts them all, as a new read of the folder would.
TEST_P(AddOpenLinksTest, APasteAfterAnotherProgramAddedListsAndCountsWhatIsStored) {
    addFolderRow(1, "Docs");
    const QString a = file("a.txt");
    const QString b = file("b.txt");
    start();
    clickNode(node(1));
    pasteFiles({a});
    // Stores a row through the record class without the window taking part, as a second program
    // would.
    cLinkList other;
    other.FOLDER_ID = Variant(int32_t(1));
    other.Name = Variant(QStringLiteral("theirs"));
    other.path = Variant(QStringLiteral("/srv/theirs.pdf"));
    // The number 1 is already taken by the first paste. The row is expected to end up with 2, so
    // Add() settles the number when it stores.
    other.No = Variant(int32_t(1));
    ASSERT_TRUE(other.Add(false));
    pasteFiles({b});
    QCoreApplication::processEvents();
    QStringList shown;
    // The number comes first in each text, so sorting puts the rows in number order.
    for (const QString& row : paneRows())
        shown << row.section('|', 2, 2) + QLatin1Char('|') + row.section('|', 1, 1);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"001|a", "002|theirs", "003|b"}));
    EXPECT_EQ(folderLinks(1),
              (QStringList{"a|" + a + "|1", "theirs|/srv/theirs.pdf|2", "b|" + b + "|3"}));
    EXPECT_EQ(status(), "Current folder contains 3 document cards");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(AddOpenLinksTest, OpeningHandsTheTargetToTheDesktopAndRecordsIt) {
    addFolderRow(1, "Docs");
    const QString a = file("a.txt");
    const int32_t fileLink = addLink({1, "a", a});
    const int32_t folderLink = addLink({1, "folder", home().path("files")});
    // The link carries a machine name, and its path is looked for under /net/PC7, as the check of
    // the recent documents at the end shows.
    const int32_t otherPc =
        addLink({1, "theirs", "/docs/theirs.doc", Variant::null(), Variant("PC7")});
    const int32_t empty = addLink({1, "nothing", ""});
    start();
    clickNode(node(1));
    QStringList titles;
    // Records the title of each file dialog and declines it, so the test can tell which opening
    // attempts offered a new location.
    setFileDialogRunner([&](QFileDialog& d) {
        titles << d.windowTitle();
        return int(QDialog::Rejected);
    });
    const auto open = [&](int32_t id) {
        QString verb = QStringLiteral("open");
        return w->Open_LINK(paneRow(QStringLiteral("L%1").arg(id)), verb);
    };

    // No application of the desktop takes the file: the user is told so.
    EXPECT_TRUE(open(fileLink));
    EXPECT_EQ(boxes().texts(), QStringList{"No application of this desktop could open:\n" + a});
    EXPECT_TRUE(launcher->choosers.isEmpty());
    boxes().clear();
    // Counted after the failed attempt, so the checks below measure only what later openings add.
    const qsizetype logged = docLog().size();

    QFile editor(home().path("desktop/applications/editor.desktop"));
    // A desktop entry for text/plain is what makes a.txt openable from here on. It is closed
    // before the next attempt so that its text is on disk.
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    editor.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\n"
                 "MimeType=text/plain;\n");
    editor.close();
    EXPECT_TRUE(open(fileLink));
    EXPECT_TRUE(launcher->opened.contains(QUrl::fromLocalFile(a)));
    ASSERT_EQ(docLog().size(), logged + 1);
    EXPECT_EQ(docLog().last(),
              a + "|" + gWindowsUserName.toString() + "|" + gComputerName.toString());

    EXPECT_TRUE(open(folderLink));
    EXPECT_TRUE(launcher->opened.contains(QUrl::fromLocalFile(home().path("files"))));
    EXPECT_EQ(docLog().size(), logged + 1) << "a folder is not logged";

    EXPECT_FALSE(open(otherPc));
    EXPECT_EQ(docLog().size(), logged + 1);
    EXPECT_EQ(titles, QStringList{"No Target Found ,Set New Location for the link"})
        << "the missing target offers a new location";

    EXPECT_FALSE(open(empty));
    EXPECT_EQ(titles.size(), 1) << "an empty path opens nothing and says nothing";
    EXPECT_TRUE(boxes().texts().isEmpty());

    // The recent list takes targets that were only attempted as well: the file on PC7 was not
    // found, yet it is expected here. The empty path is not.
    for (const QString& path :
         {a, home().path("files"), QStringLiteral("/net/PC7/docs/theirs.doc")})
        EXPECT_TRUE(w->O_RecentDoc().IsInRecentArray(path)) << path.toStdString();
}

TEST_P(AddOpenLinksTest, AMissingTargetCanBeSetAnewCancelChangesNothing) {
    addFolderRow(1, "Docs");
    const QString gone = home().path("files/gone.txt");
    const QString moved = file("moved/here.txt");
    const int32_t id = addLink({1, "Lost", gone});
    start();
    clickNode(node(1));
    const QString key = QStringLiteral("L%1").arg(id);
    const QString before = paneRows().front();
    const auto open = [&] {
        QString verb = QStringLiteral("open");
        return w->Open_LINK(paneRow(key), verb);
    };

    setFileDialogRunner([](QFileDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(open());
    EXPECT_EQ(paneRows().front(), before);
    EXPECT_EQ(rows("SELECT PATH FROM T_LINKS WHERE LINK_ID=?", {Variant(id)}), QStringList{gone});

    // Runs inside the dialog when set, which lets the test change the table between the question
    // and the answer.
    std::function<void()> meanwhile;
    setFileDialogRunner([&](QFileDialog& d) {
        if (meanwhile)
            meanwhile();
        // The folder is set before the file is selected, so the dialog already stands where the
        // file is.
        d.setDirectory(QFileInfo(moved).path());
        d.selectFile(moved);
        return int(QDialog::Accepted);
    });
    // Only the table learns the new name. If the row shows "Found" afterwards, it was read back
    // from the store and not patched with the path alone.
    exec("UPDATE T_LINKS SET NAME='Found' WHERE LINK_ID=?", {Variant(id)});
    EXPECT_FALSE(open()) << "the new location is stored, not opened";
    EXPECT_EQ(rows("SELECT PATH FROM T_LINKS WHERE LINK_ID=?", {Variant(id)}), QStringList{moved});
    const QString after = paneRows().front();
    EXPECT_EQ(after.section('|', 1, 1), "Found") << "the row takes the stored name";
    EXPECT_EQ(after.section('|', 3, 3), moved);
    EXPECT_EQ(after.section('|', 7, 7), "Link");
    EXPECT_TRUE(launcher->opened.isEmpty());
    EXPECT_TRUE(launcher->choosers.isEmpty());
    EXPECT_TRUE(docLog().isEmpty());

    // The row deleted while the dialog is open: nothing is stored, the list row stays.
    exec("UPDATE T_LINKS SET PATH=? WHERE LINK_ID=?", {Variant(gone), Variant(id)});
    meanwhile = [&] { exec("DELETE FROM T_LINKS WHERE LINK_ID=?", {Variant(id)}); };
    EXPECT_FALSE(open());
    // With the record gone the update has nothing to write to, and the row keeps the text it had
    // before.
    EXPECT_EQ(paneRows().front(), after);
}

TEST_P(AddOpenLinksTest, TheNewLocationIsLookedForFromWhereTheFileWas) {
    addFolderRow(1, "Docs");
    QDir().mkpath(home().path("files/kept"));
    QDir().mkpath(home().path("files/was"));
    // In the second case two levels are missing: files/was/sub/deeper and files/was/sub do not
    // exist, so the search goes up to files/was.
    const struct {
        const char* what;
        QString target;
        QString startsIn;
    } cases[] = {
        {"its folder is there", home().path("files/kept/gone.txt"), home().path("files/kept")},
        {"its folder went, a parent is there", home().path("files/was/sub/deeper/gone.txt"),
         home().path("files/was")},
    };
    // Kept in the order of the cases, so one index serves both in the loop below.
    std::vector<int32_t> ids;
    for (const auto& c : cases)
        ids.push_back(addLink({1, QString::fromLatin1(c.what), c.target}));
    start();
    clickNode(node(1));
    // The program's working folder is neither.
    const QString cwd = QDir::currentPath();
    // A dialog that fell back to the working folder would now start in the temporary folder and
    // fail the comparison.
    QDir::setCurrent(QDir::tempPath());
    QString shownIn;
    QString named;
    setFileDialogRunner([&](QFileDialog& d) {
        shownIn = d.directory().absolutePath();
        // With no selection, value(0) gives an empty name, which the later check accepts; only the
        // name of an existing file would fail it.
        named = d.selectedFiles().value(0);
        return int(QDialog::Rejected);
    });
    for (size_t i = 0; i < ids.size(); ++i) {
        QString verb = QStringLiteral("open");
        EXPECT_FALSE(w->Open_LINK(paneRow(QStringLiteral("L%1").arg(ids[i])), verb));
        EXPECT_EQ(shownIn, cases[i].startsIn) << cases[i].what;
        EXPECT_FALSE(QFileInfo(named).isFile()) << cases[i].what << ": no unrelated file offered";
    }
    // The working folder belongs to the whole process, so it is restored for the tests that run
    // afterwards.
    QDir::setCurrent(cwd);
}

TEST_P(AddOpenLinksTest, ADoubleClickOpensTheRowUnderThePressOnly) {
    addFolderRow(1, "Docs");
    const QString a = file("a.txt");
    addLink({1, "a", a});
    start();
    clickNode(node(1));
    // List items are counted from 1, so this is the first row.
    ListItem* row = w->LV_LINKS->ListItems().Item(Variant(int32_t(1)));
    // The mouse handlers take twips, so the point on the row's label is converted first.
    const QPointF on = listTwips(labelPoint(row));

    // The press lands far below the row, and the double click that follows must open nothing
    // although the list has a link in it.
    w->LV_LINKS_MouseDown(1, 0, on.x(), on.y() + 20000);
    w->LV_LINKS_DblClick(nullptr, 0);
    EXPECT_TRUE(docLog().isEmpty());

    w->LV_LINKS_MouseDown(1, 0, on.x(), on.y());
    w->LV_LINKS_DblClick(row, 0);
    EXPECT_EQ(docLog().size(), 1);
    w->LV_LINKS_RunLink();
    // RunLink opens the same row again without a new press, which adds a second entry to the log.
    EXPECT_EQ(docLog().size(), 2);
}

TEST_P(AddOpenLinksTest, ARowIsRewrittenFromALinkRecord) {
    addFolderRow(1, "Docs");
    addLink({1, "old", "/docs/old.txt"});
    start();
    clickNode(node(1));
    const QString there = file("there.txt");
    struct Case {
        QString path;
        const char* icon;
    };
    // The same record is written twice over one row and differs only in its path: an existing file
    // gives the icon "Link", a missing one "STOP".
    for (const Case& c : {Case{there, "Link"}, Case{"/docs/gone.txt", "STOP"}}) {
        LINK link;
        link.ItmIndx = Variant(int32_t(1));
        link.Name = Variant("new");
        link.No = Variant(int32_t(7));
        link.path = Variant(c.path);
        link.DATE_OPEN = Variant::date(QDate(2008, 3, 15));
        // A null user has to appear as an empty field, not as a text for null.
        link.User = Variant::null();
        link.MACHINE = Variant("PC7");
        w->LV_LINKS_ItemUpdate(link);
        // Field 0 is left out of the comparison. The rest shows the formatting: 7 becomes "007"
        // and the date 2008-03-15 becomes "15-03-2008".
        EXPECT_EQ(paneRows().front().section('|', 1),
                  QStringList({"new", "007", c.path, "15-03-2008", "", "PC7", c.icon}).join('|'));
    }
}

// A TEST_P body runs only for the parameters that an instantiation gives its suite, so this line
// has to name the fixture used above.
LINK_LIST_ENGINES(AddOpenLinksTest);

} // namespace

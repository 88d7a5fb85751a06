/*
 * Drives the main window's folder tree against database rows the tests write themselves, then
 * compares the tree, link list, status text, message boxes, stored settings and tables with what
 * the action should leave. Rows go in before start(), because the tree is read when the window
 * loads; a table changed later shows up only after a reload or refresh. Nodes are fetched by
 * folder id through node(), since a rename, delete or reload shifts their positions. Answers to
 * boxes and handlers for cards are set before the command that opens them, as the command does not
 * return until they close.
 */
#include "PaneFixture.h"
#include "WhenModalShows.h"

#include "app/docmodel/F_Folder.h"
#include "app/docmodel/T_FOLDER.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/RegistrySettings.h"
#include "app/mainwindow/MainWindowPlace.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using FolderTreePaneTest = PaneTest;

// "AutoFolder" as stored; "<missing>" when it was never written.
QString storedAutoFolder() {
    // A Boolean coming back is taken as the sign that nothing is stored, so the type tells a
    // missing entry from a written one. Only a written value is read again through
    // RegGetAutoFolder.
    const Variant raw = RegReadValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("AutoFolder"));
    return raw.isBoolean() ? QStringLiteral("<missing>") : RegGetAutoFolder().toString();
}

// Whether the folder kept for the next start becomes this one; it is
// written a moment after the click.
bool keptSoon(int32_t folder) {
    // qWaitFor runs the event loop while it waits, which gives the delayed write its chance to
    // happen, and it returns as soon as the ids match. Comparing at once would read the folder
    // kept before.
    return QTest::qWaitFor([folder] { return MainWindowPlace::SavedFolder() == folder; }, 5000);
}

// The folder node texts in node order, the watch folder marked with "*".
QStringList treeTexts(TreeCtl& tree) {
    QStringList out;
    // Node indexes run from 1 to Count() inclusive, and index 1 is the root, so "Files" leads each
    // expected list.
    for (int i = 1; i <= tree.Count(); ++i) {
        const NodePtr n = tree.Node(i);
        // The mark is taken from the node's icon and not from gWatchFolderId, so a test notices
        // when the two disagree or when two nodes carry the icon.
        out << n->Text() + (n->Image() == QLatin1String("FirstFolderClose") ? "*" : "");
    }
    return out;
}

// Renames the selected node through the Edit Name command.
void renameSelected(F_MAIN& w, const QString& text) {
    // The command works on the selected node, so the caller clicks the folder first. The text then
    // goes into the label editor that the command has opened.
    w.RunMenuCommand(QStringLiteral("Mbt_Edit_Name"));
    PaneTest::typeLabel(text);
}

// The ids run against the names on purpose: Zeta is 1 and Alpha is 2, yet Alpha comes first, so
// siblings are ordered by name. Beta is a child of Alpha and therefore follows it directly, ahead
// of Zeta.
TEST_P(FolderTreePaneTest, StartUpBindsTheModelsAndDefinesBothPanes) {
    addFolderRow(1, "Zeta");
    addFolderRow(2, "Alpha");
    addFolderRow(3, "Beta", Variant(2));
    start();
    EXPECT_EQ(w->O_LinkList().lvLinks.data(), w->LV_LINKS);
    EXPECT_EQ(w->O_LinkList().lvClm_NO, 1);
    EXPECT_EQ(w->O_FoldTree().tvFolders.data(), w->TV_FOLDERS);

    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Alpha*", "Beta", "Zeta"}));
    EXPECT_TRUE(root()->Selected());
    EXPECT_TRUE(root()->Expanded()) << "the first level below the root is shown";
    EXPECT_FALSE(node(2)->Expanded()) << "deeper levels are not";
    // The string has one digit for each folder command, 1 for enabled. The root allows just the
    // first; a real folder gives "1111111".
    EXPECT_EQ(folderCommands(), "1000000") << "only Add Folder after the load";
    EXPECT_EQ(w->LV_LINKS->ListItems().Count(), 0);

    ::ColumnHeaders& columns = w->LV_LINKS->ColumnHeaders();
    ASSERT_EQ(columns.Count(), 6);
    const std::pair<const char*, int> expected[] = {{"Link Name", 3000}, {"Line No:", 500},
                                                    {"PATH", 1700},      {"DATE", 1200},
                                                    {"User", 1200},      {"Computer Name", 1200}};
    for (int i = 1; i <= 6; ++i) {
        ColumnHeader* c = columns.Item(Variant(int32_t(i)));
        // Columns count from 1 and the array from 0, hence i - 1.
        EXPECT_EQ(c->Text(), QString::fromLatin1(expected[i - 1].first));
        // A column widens where the font needs it to show its title whole.
        EXPECT_GE(c->Width(), expected[i - 1].second - 15) << i;
    }
    // Position is separate from the index: the column shown first is still Item(2), so lookups by
    // index do not change with the display order.
    EXPECT_EQ(columns.Item(Variant(int32_t(2)))->Position(), 1) << "number left of the name";
    EXPECT_EQ(columns.Item(Variant(int32_t(4)))->Tag().toString(), "DATE");
    EXPECT_EQ(columns.Item(Variant(int32_t(4)))->Alignment(), ColumnHeader::lvwColumnCenter);
    EXPECT_EQ(w->LV_LINKS->SortKey(), 1);
    EXPECT_EQ(w->LV_LINKS->SortOrder(), 0);
    EXPECT_TRUE(w->LV_LINKS->Sorted());
    EXPECT_TRUE(w->LV_LINKS->MultiSelect());
    // PATH is the third column. With the item's own text counted as 0, that makes it subitem 2.
    EXPECT_EQ(w->PathSubItemIndex, 2);
}

// A stored id counts only if a folder has it. Otherwise the first top-level folder by name takes
// over and its id is written back, so the next start finds a valid value. Without folders nothing
// is chosen and nothing is written.
TEST_P(FolderTreePaneTest, TheWatchFolderIsTheStoredOneOrTheFirstTopLevelFolder) {
    struct Case {
        const char* what;
        bool folders;
        const char* stored; // nullptr: never written
        QStringList tree;
        // 0 means that no folder is watched.
        int32_t watchId;
        const char* after;
    };
    // In the second case no row has id 99, so the choice falls on Alpha, id 2: it sorts before
    // Zeta although Zeta has the lower id, and Beta is no candidate because it lies below Alpha.
    // The tree, the global and the stored "2" all have to agree.
    const Case cases[] = {
        {"missing", true, nullptr, {"Files", "Alpha*", "Beta", "Zeta"}, 2, "2"},
        {"a deleted folder", true, "99", {"Files", "Alpha*", "Beta", "Zeta"}, 2, "2"},
        {"an existing folder", true, "1", {"Files", "Alpha", "Beta", "Zeta*"}, 1, "1"},
        {"no folders at all", false, nullptr, {"Files"}, 0, "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM T_FOLDERS");
        // gWatchFolderId outlives the window. Left alone, the 2 from the first case could make the
        // second one pass without any new choice.
        resetGlobals();
        // A start can write this value itself, as the first case does. Without the delete, the
        // last case would begin with the "1" of the case before it and could not expect
        // "<missing>".
        registry::deleteValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("AutoFolder"));
        if (c.folders) {
            addFolderRow(1, "Zeta");
            addFolderRow(2, "Alpha");
            addFolderRow(3, "Beta", Variant(2));
        }
        if (c.stored)
            RegSetAutoFolder(c.stored);
        start();
        EXPECT_EQ(treeTexts(*w->TV_FOLDERS), c.tree);
        EXPECT_EQ(gWatchFolderId, c.watchId);
        EXPECT_EQ(storedAutoFolder(), QString::fromLatin1(c.after));
        // The window goes before the next round deletes the rows and resets the globals it works
        // with.
        w.reset();
    }
}

TEST_P(FolderTreePaneTest, ARootClickListsNothingAndAFolderClickListsItsLinks) {
    addFolderRow(1, "Alpha");
    addLink({1, "a", "/docs/a.txt"});
    addLink({1, "b", "/docs/b.txt"});
    start();
    clickNode(node(1));
    EXPECT_EQ(paneKeys().size(), 2);
    EXPECT_EQ(status(), "Current folder contains 2 document cards");
    EXPECT_EQ(folderCommands(), "1111111");
    // LastNode names the folder whose links the list shows, so it has to move together with the
    // list.
    EXPECT_EQ(w->O_FoldTree().LastNode, node(1));

    clickNode(root());
    EXPECT_TRUE(paneKeys().isEmpty());
    EXPECT_EQ(status(), "Current folder contains 0 document cards");
    EXPECT_EQ(folderCommands(), "1000000");

    // Releasing the button over empty space loads nothing.
    clickNode(node(1));
    QTreeWidget* view = w->TV_FOLDERS->view();
    // The tree has only two short rows, so a point 5 pixels above the lower edge lies below the
    // last of them.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(5, view->viewport()->height() - 5));
    EXPECT_EQ(w->O_FoldTree().LastNode, node(1));
    EXPECT_EQ(paneKeys().size(), 2);
    EXPECT_EQ(status(), "Current folder contains 2 document cards");
}

// The folder a click lists is the one the next start opens on, also when
// another folder is clicked while the first one's list is being checked.
// The settings file is written a moment after the click, or at the end when
// that comes first.
TEST_P(FolderTreePaneTest, TheFolderListedLastIsKeptForTheNextStart) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addLink({1, "a", "/docs/a.txt"});
    addLink({2, "b", "/docs/b.txt"});
    start();
    clickNode(node(1));
    EXPECT_TRUE(keptSoon(1));
    clickNode(node(2));
    EXPECT_TRUE(keptSoon(2));

    // Alpha's check of its links lets the window's events run: Beta's click
    // comes in then.
    QTimer::singleShot(0, w.get(), [this] { clickNode(node(2)); });
    // The zero timer can fire only when events run, which happens inside this click. Beta's click
    // therefore starts and finishes nested in Alpha's, and when Alpha's resumes it must not put
    // its own folder back as LastNode or as the folder to keep.
    clickNode(node(1));
    EXPECT_EQ(w->O_FoldTree().LastNode, node(2));
    EXPECT_EQ(paneKeys().size(), 1);
    // Ending the session writes what is still pending, so the saved folder can be read without
    // waiting.
    w->EndSession();
    EXPECT_EQ(MainWindowPlace::SavedFolder(), 2);
}

TEST_P(FolderTreePaneTest, AFolderClickedRightBeforeTheEndIsKept) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    start();
    clickNode(node(1));
    // Waiting for 1 settles the old value first. The 2 read at the end can then come only from the
    // second click, which has no wait of its own before EndSession.
    EXPECT_TRUE(keptSoon(1));
    clickNode(node(2));
    w->EndSession();
    EXPECT_EQ(MainWindowPlace::SavedFolder(), 2);
}

TEST_P(FolderTreePaneTest, MovingTheSelectionWithTheKeysListsTheFolderAsAClickDoes) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addLink({1, "a", "/docs/a.txt"});
    addLink({1, "b", "/docs/b.txt"});
    addLink({2, "c", "/docs/c.txt"});
    start();
    clickNode(node(1));
    ASSERT_EQ(paneKeys().size(), 2);
    QTreeWidget* view = w->TV_FOLDERS->view();

    // Down moves from Alpha to its next sibling Beta. The list sizes differ, 2 and 1, so a list
    // that was not reloaded would show.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(node(2)->Selected());
    EXPECT_EQ(w->O_FoldTree().LastNode, node(2));
    EXPECT_EQ(paneKeys().size(), 1);
    EXPECT_EQ(status(), "Current folder contains 1 document cards");

    // Home goes to the first row of the tree, which is the root, and has the same effect as
    // clicking it: an empty list and one enabled command.
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_TRUE(root()->Selected());
    EXPECT_TRUE(paneKeys().isEmpty());
    EXPECT_EQ(status(), "Current folder contains 0 document cards");
    EXPECT_EQ(folderCommands(), "1000000");

    // A key that moves nothing reloads nothing.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_TRUE(root()->Selected());
    EXPECT_EQ(status(), "Current folder contains 0 document cards");
}

TEST_P(FolderTreePaneTest, AddFolderMakesUniqueNamesAndOpensTheNewOneForItsName) {
    addFolderRow(1, "Alpha");
    start();
    w->RunMenuCommand("Mbt_Add_FOLDER");
    EXPECT_TRUE(node(2)->Selected()) << "the new folder is the one to name";
    EXPECT_TRUE(w->TV_FOLDERS->IsEditing());
    // Add Folder works under the selected node, and after the first add that is the new folder
    // itself. Going back to the root makes the second one its sibling, which is what forces the
    // "(1)".
    clickNode(root());
    EXPECT_FALSE(w->TV_FOLDERS->IsEditing()) << "a click elsewhere takes the name";
    w->RunMenuCommand("Mbt_Add_FOLDER");
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS),
              (QStringList{"Files", "Alpha*", "New Folder", "New Folder (1)"}));
    EXPECT_EQ(node(2)->Parent(), root());
    // Top-level folders have no FATHER_ID. The root is a node of the tree only and has no row, so
    // it never appears as a parent id.
    EXPECT_EQ(rows("SELECT FOLDER_ID, FOLDER_NAME FROM T_FOLDERS WHERE FATHER_ID Is Null "
                   "ORDER BY FOLDER_ID"),
              (QStringList{"1|Alpha", "2|New Folder", "3|New Folder (1)"}));

    clickNode(node(1));
    w->RunMenuCommand("Mbt_Add_FOLDER");
    // Folder 4 gets the plain name again although two top-level folders already use it or its
    // numbered form, because only the children of Alpha are compared.
    EXPECT_EQ(node(4)->Parent(), node(1));
    EXPECT_EQ(node(4)->Text(), "New Folder") << "unique among its own siblings";
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(FolderTreePaneTest, AFailedAddIsReportedAndAddsNoNode) {
    addFolderRow(1, "Alpha");
    start();
    // Dropping the table after the load makes the insert fail while the tree still shows its
    // nodes, so a node added before the insert had succeeded would raise the count.
    exec("DROP TABLE T_FOLDERS");
    const int before = w->TV_FOLDERS->Count();
    w->RunMenuCommand("Mbt_Add_FOLDER");
    EXPECT_FALSE(boxes().texts().isEmpty());
    EXPECT_EQ(w->TV_FOLDERS->Count(), before);
}

// The selected folder was deleted by another program: Add Folder under it
// says so and stores nothing, and no node appears for a folder no tree
// would show after a restart.
TEST_P(FolderTreePaneTest, AddFolderUnderAFolderDeletedMeanwhileSaysSoAndAddsNothing) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta", Variant(1));
    start();
    clickNode(node(2));
    // The row goes behind the window's back: node 2 is still in the tree and still selected when
    // the command runs.
    exec("DELETE FROM T_FOLDERS WHERE FOLDER_ID=2");
    const QStringList before = rows("SELECT FOLDER_ID, FATHER_ID, FOLDER_NAME FROM T_FOLDERS");
    const int nodes = w->TV_FOLDERS->Count();
    // The list of boxes is compared whole below, so it has to begin empty.
    boxes().clear();
    w->RunMenuCommand("Mbt_Add_FOLDER");
    EXPECT_EQ(boxes().texts(), QStringList{ParentGoneText()});
    EXPECT_EQ(w->TV_FOLDERS->Count(), nodes);
    EXPECT_FALSE(w->TV_FOLDERS->IsEditing());
    EXPECT_EQ(rows("SELECT FOLDER_ID, FATHER_ID, FOLDER_NAME FROM T_FOLDERS"), before);
}

TEST_P(FolderTreePaneTest, RenameRefusesTheRootEmptyAndSiblingNames) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addFolderRow(3, "Child", Variant(1));
    addFolderRow(4, "Other", Variant(2));
    start();

    clickNode(root());
    w->RunMenuCommand("Mbt_Edit_Name");
    // Editing a label puts the focus into a QLineEdit. Any other focus widget, or none, shows that
    // no edit has begun.
    EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        << "the root is never edited";

    clickNode(node(1));
    // Alpha and Beta are both top-level, so the name clashes. The label goes back to the old text
    // as well, otherwise tree and table would differ.
    renameSelected(*w, "Beta");
    EXPECT_EQ(boxes().lastText(), "Exist other folder with above name, action canceled");
    EXPECT_EQ(node(1)->Text(), "Alpha");
    // Cleared so that the next check can prove that an empty name raises no box at all.
    boxes().clear();
    renameSelected(*w, "");
    EXPECT_TRUE(boxes().texts().isEmpty()) << "an emptied name is simply taken back";
    EXPECT_EQ(node(1)->Text(), "Alpha");
    EXPECT_EQ(rows("SELECT FOLDER_NAME FROM T_FOLDERS WHERE FOLDER_ID=1"), QStringList{"Alpha"});
}

TEST_P(FolderTreePaneTest, ARenameReloadsTheTreeAndSelectsTheFolderInItsNewPlace) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addFolderRow(3, "Child", Variant(1));
    addFolderRow(4, "Other", Variant(2));
    addLink({4, "kept", "/docs/kept.txt"});
    start();
    // Other lies below Beta and Child below Alpha, so renaming Other to "child" meets no sibling
    // of that name.
    clickNode(node(4));
    // The same name as a folder under another parent is fine; case differs too.
    renameSelected(*w, "child");
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(rows("SELECT FOLDER_NAME FROM T_FOLDERS WHERE FOLDER_ID=4"), QStringList{"child"});
    // The rename rebuilt the tree, so the node is fetched again by its id. The assertion stops the
    // test before a null node is used below.
    ASSERT_TRUE(node(4));
    EXPECT_TRUE(node(4)->Selected());
    EXPECT_EQ(paneKeys().size(), 1);

    clickNode(node(2));
    renameSelected(*w, "Aardvark");
    // Beta, now Aardvark, moves ahead of Alpha and takes its child along. The star stays with
    // Alpha although Alpha is no longer the first folder: a stored watch folder that still exists
    // is kept.
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS),
              (QStringList{"Files", "Aardvark", "child", "Alpha*", "Child"}));
    EXPECT_TRUE(node(2)->Selected());
}

TEST_P(FolderTreePaneTest, DeletingTheWatchFolderIsRefusedItsParentsDeleteMovesTheWatch) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Inbox", Variant(1));
    addFolderRow(3, "Zeta");
    addLink({2, "in inbox", "/docs/in.txt"});
    RegSetAutoFolder("2");
    start();
    ASSERT_EQ(gWatchFolderId, 2);

    // The watch folder itself is protected from being the target of a delete. The protection does
    // not reach up to its parents, which the second half of the test relies on.
    clickNode(node(2));
    w->RunMenuCommand("Mbt_Del_FOLDER");
    EXPECT_EQ(boxes().lastText(), "System watching folder can't be deleted");
    EXPECT_TRUE(node(2));

    // The folder holding the watch folder goes; the first top-level folder
    // left takes its place at once.
    clickNode(node(1));
    // The box is asked inside RunMenuCommand, so its answer has to be waiting beforehand.
    boxes().answer(vbOK);
    w->RunMenuCommand("Mbt_Del_FOLDER");
    EXPECT_EQ(boxes().lastText(),
              "Folder and all subfolders will be deleted, please confirm\n\n\"Alpha\"");
    EXPECT_FALSE(node(1));
    EXPECT_FALSE(node(2));
    // Confirming removes the whole branch: folders 1 and 2 go, and so does the link stored in the
    // subfolder.
    EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS"), QStringList{"3"});
    EXPECT_TRUE(rows("SELECT LINK_ID FROM T_LINKS").isEmpty());
    EXPECT_EQ(gWatchFolderId, 3);
    EXPECT_EQ(storedAutoFolder(), "3");
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Zeta*"}));
}

// The foreign link sits in Child while Parent is the one deleted, so the check has to look through
// the subfolders. Role 2 is stopped before any confirmation is asked; role 1 gets only the
// confirmation.
TEST_P(FolderTreePaneTest, OtherComputersLinksStopAGeneralUserNotAnAdministrator) {
    struct Case {
        const char* what;
        int16_t role;
        bool deleted;
        QStringList texts;
    };
    const Case cases[] = {
        {"general user", 2, false, {"Folder Have Links of other machine, can't delete"}},
        {"administrator",
         1,
         true,
         {"Folder and all subfolders will be deleted, please confirm\n\n\"Parent\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round deletes the rows and writes the same three folders again, because the
        // administrator's round really removes two of them.
        exec("DELETE FROM T_FOLDERS");
        exec("DELETE FROM T_LINKS");
        addFolderRow(1, "Watched");
        addFolderRow(2, "Parent");
        addFolderRow(3, "Child", Variant(2));
        addLink({3, "theirs", "/docs/theirs.txt", Variant::null(), Variant("OTHERPC")});
        RegSetAutoFolder("1");
        resetGlobals();
        start();
        // Role and right are set after start(), so that nothing the start-up does to them can
        // replace the values of the case.
        gUserRole = c.role;
        gCanDeleteFolders = -1;
        boxes().clear();
        clickNode(node(2));
        if (c.deleted)
            boxes().answer(vbOK);
        w->RunMenuCommand("Mbt_Del_FOLDER");
        EXPECT_EQ(boxes().texts(), c.texts);
        // A null node means the folder has left the tree, so the expected value is the opposite of
        // deleted.
        EXPECT_EQ(static_cast<bool>(node(2)), !c.deleted);
        // Parent and Child go together and only Watched is left, 1 row of 3.
        EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS ORDER BY FOLDER_ID").size(),
                  c.deleted ? 1 : 3);
        w.reset();
    }
}

// The three attempts fail at successive points: at the right, at the confirmation, and in the
// database after OK. None may change the tree, the list or the folder rows.
TEST_P(FolderTreePaneTest, ADeleteWithoutRightsOrConfirmationOrDatabaseKeepsEverything) {
    addFolderRow(1, "Watched");
    addFolderRow(2, "Victim");
    addLink({2, "stays", "/docs/stays.txt"});
    RegSetAutoFolder("1");
    start();
    clickNode(node(2));

    // 0 denies the right and -1 grants it.
    gCanDeleteFolders = 0;
    w->RunMenuCommand("Mbt_Del_FOLDER");
    EXPECT_EQ(boxes().lastText(), "Current user have no rights to delete folder");

    gCanDeleteFolders = -1;
    boxes().answer(vbCancel);
    w->RunMenuCommand("Mbt_Del_FOLDER");
    EXPECT_TRUE(node(2));

    // With this table gone the delete fails after it was confirmed. Both folder rows must still be
    // there afterwards, so a failure cannot leave the delete half done.
    exec("DROP TABLE T_LINK_INDEX");
    boxes().clear();
    boxes().answer(vbOK);
    w->RunMenuCommand("Mbt_Del_FOLDER");
    EXPECT_GE(boxes().texts().size(), 2) << "the confirmation, then the failure";
    EXPECT_TRUE(node(2)) << "the failure leaves the tree";
    EXPECT_EQ(paneKeys().size(), 1) << "and the list";
    EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS ORDER BY FOLDER_ID"), (QStringList{"1", "2"}));
}

TEST_P(FolderTreePaneTest, SettingTheWatchFolderFindsTheOldOneByItsKey) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addFolderRow(3, "Gamma");
    RegSetAutoFolder("3");
    start();
    // Files is 1, Alpha 2, Beta 3 and Gamma 4.
    ASSERT_EQ(gWatchFolderNodeIndex.toInt(), 4);
    // Removing a node before the watch folder's moves its index.
    clickNode(node(1));
    boxes().answer(vbOK);
    w->RunMenuCommand("Mbt_Del_FOLDER");
    // Gamma has moved from 4 to 3, and only three nodes are left. An index noted at the start
    // would no longer find it, and its star would stay beside the new one; the single star below
    // shows that it was found by key.
    ASSERT_EQ(node(3)->Index(), 3);

    clickNode(node(2));
    w->RunMenuCommand("Mbt_Sys_FOLDER");
    EXPECT_EQ(storedAutoFolder(), "2");
    EXPECT_EQ(gWatchFolderId, 2);
    EXPECT_EQ(gWatchFolderNodeIndex.toInt(), node(2)->Index());
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Beta*", "Gamma"}));
}

TEST_P(FolderTreePaneTest, AFolderCardSaveReloadsTheTreeAndSelectsTheFolder) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addLink({2, "b", "/docs/b.txt"});
    start();
    // The row is changed directly, as a card's save would leave it, while the tree still shows
    // Beta.
    exec("UPDATE T_FOLDERS SET FOLDER_NAME='Aardvark' WHERE FOLDER_ID=2");
    // Called by name, this works only while TV_FOLDERS_NodeUpdate stays an invokable method taking
    // an int and a QString. The index passed is 3, Beta's place before the reload; afterwards the
    // folder is found at 2.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.get(), "TV_FOLDERS_NodeUpdate",
                                          Q_ARG(int, node(2)->Index()),
                                          Q_ARG(QString, QStringLiteral("Aardvark"))));
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Aardvark", "Alpha*"}));
    EXPECT_TRUE(node(2)->Selected());
    EXPECT_EQ(paneKeys().size(), 1);

    // The root shown in a card (a node without a folder) changes nothing.
    w->TV_FOLDERS_NodeUpdate(1, QString());
    EXPECT_TRUE(node(2)->Selected());
}

TEST_P(FolderTreePaneTest, TheFolderCardSavesAndTheTreeFindsItsFolderByKey) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addFolderRow(3, "Gamma");
    addLink({3, "g", "/docs/g.txt"});
    start();
    clickNode(node(3));
    QString shownName;
    // The handler has to exist before the command, because the card is modal and this code runs
    // while it is open.
    WhenModalShows<F_Folder> editor([&](F_Folder& card) {
        shownName = card.FOLD_NAME->text();
        // The tree changes while the card is open: the card's index goes stale.
        w->TV_FOLDERS->Remove(node(1));
        // The card was opened when Gamma stood at index 4. With Alpha's node removed it stands at
        // 3, so the save can select the right folder only by its key.
        card.FOLD_NAME->setText("Aardvark");
        card.btn_Ok_Click();
    });
    w->RunMenuCommand("Mbt_ShowFoldCard");
    EXPECT_EQ(shownName, "Gamma");
    EXPECT_EQ(rows("SELECT FOLDER_NAME FROM T_FOLDERS WHERE FOLDER_ID=3"), QStringList{"Aardvark"});
    // Alpha is back because only its node was removed, not its row. That shows the tree was read
    // again from the database.
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Aardvark", "Alpha*", "Beta"}));
    EXPECT_TRUE(node(3)->Selected());
    EXPECT_EQ(paneKeys().size(), 1);
}

TEST_P(FolderTreePaneTest, ANameLongerThanItsColumnIsRefusedNamingTheColumnAndItsLimit) {
    addFolderRow(1, "Alpha");
    start();
    clickNode(node(1));
    const QString tooLong(300, QLatin1Char('f'));
    const QString said = "The value for FOLDER_NAME is 300 characters long; FOLDER_NAME holds at "
                         "most 255.";

    boxes().clear();
    renameSelected(*w, tooLong);
    // Both ways of renaming refuse the 300 characters with the same sentence. The label edit puts
    // the name of its routine in front, the card shows the sentence alone.
    EXPECT_EQ(boxes().texts(), QStringList{"clsFolder.UpdateName... error: " + said});
    EXPECT_EQ(node(1)->Text(), "Alpha");

    // The folder card says the same and stays open for the name to be shortened.
    boxes().clear();
    bool stayedOpen = false;
    WhenModalShows<F_Folder> editor([&](F_Folder& card) {
        card.FOLD_NAME->setText(tooLong);
        card.btn_Ok_Click();
        // Read right after OK, while the handler still runs: a card that had accepted the name
        // would be hidden by now.
        stayedOpen = card.isVisible();
        // The refused OK leaves the card open, so it must be cancelled here or RunMenuCommand
        // would not return.
        card.btn_Cancel_Click();
    });
    w->RunMenuCommand("Mbt_ShowFoldCard");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes().texts(), QStringList{said});
    EXPECT_EQ(rows("SELECT FOLDER_NAME FROM T_FOLDERS WHERE FOLDER_ID=1"), QStringList{"Alpha"});
    EXPECT_EQ(node(1)->Text(), "Alpha");
}

TEST_P(FolderTreePaneTest, GoingToAFolderByIdOrName) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta", Variant(1));
    addLink({2, "b", "/docs/b.txt"});
    start();
    w->Tree_GoToFolderByID(Variant(2));
    EXPECT_TRUE(node(2)->Selected());
    EXPECT_EQ(paneKeys().size(), 1);

    w->Tree_GoToFolderByID(Variant(77));
    EXPECT_TRUE(node(2)->Selected()) << "an id no node has changes nothing";
    // An empty Variant is not the same as 0: it leaves the selection alone, while 0 goes to the
    // root.
    w->Tree_GoToFolderByID(Variant());
    EXPECT_TRUE(node(2)->Selected());

    w->Tree_GoToFolderByID(Variant(0));
    EXPECT_TRUE(root()->Selected()) << "0 is the root";
    EXPECT_TRUE(paneKeys().isEmpty());

    w->Tree_GoToFolderByName("Beta");
    EXPECT_TRUE(node(2)->Selected());
    EXPECT_EQ(paneKeys().size(), 1);

    // A full reload starts over at the root with an empty list. Code that wants to stay on a
    // folder has to select it again afterwards.
    w->ReloadFolderTree();
    EXPECT_TRUE(root()->Selected());
    EXPECT_TRUE(paneKeys().isEmpty());
}

TEST_P(FolderTreePaneTest, ARightClickPopsTheFoldersMenuForThePressedFolder) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    start();
    // Set to false first, so that only the press can have made it true.
    w->O_LinkList().StopLinkCheck = false;
    w->TV_FOLDERS_MouseDown(1, 0, 0, 0);
    EXPECT_TRUE(w->O_LinkList().StopLinkCheck) << "a press in the tree stops a running check";
    clickNode(node(2), Qt::RightButton);
    QWidget* popup = QApplication::activePopupWidget();
    // The menu is an active popup at this point. Without the assertion a missing menu would mean
    // using a null pointer in the next lines.
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->objectName(), "Mnu_FOLDERS");
    popup->close();
    EXPECT_EQ(w->FoldersMenuTag(), "PoppMenu");
    EXPECT_TRUE(node(2)->Selected());
    EXPECT_EQ(folderCommands(), "1111111");

    // The command has to act on Beta, which the right click selected, although no left click ever
    // listed it.
    w->RunMenuCommand("Mbt_Sys_FOLDER");
    EXPECT_EQ(storedAutoFolder(), "2");
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Alpha", "Beta*"}));
}

TEST_P(FolderTreePaneTest, ARightClickOnEmptySpaceKeepsTheFolderItsListAndItsCommands) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    addLink({1, "letter", "/docs/letter.txt"});
    start();
    clickNode(node(1));
    QTreeWidget* view = w->TV_FOLDERS->view();
    const QPoint empty(20, view->viewport()->height() - 4);
    // Makes sure that the point really lies below the last node, otherwise the test would be an
    // ordinary right click.
    ASSERT_FALSE(view->itemAt(empty));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, empty);
    EXPECT_FALSE(QApplication::activePopupWidget()) << "no menu for no folder";
    EXPECT_TRUE(node(1)->Selected());
    EXPECT_EQ(paneKeys().size(), 1);
    EXPECT_EQ(folderCommands(), "1111111");
    // The list's next command still knows its folder.
    copyFilesInFileManager({file("more.txt")});
    boxes().clear();
    w->RunMenuCommand("Mbt_LinkPaste");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    // The letter that was there and the pasted file make 2, so the paste went into Alpha.
    EXPECT_EQ(paneKeys().size(), 2);
}

TEST_P(FolderTreePaneTest, DeleteOnAFolderAsksAndDeletesItOnTheRootDoesNothing) {
    addFolderRow(1, "Alpha");
    addFolderRow(2, "Beta");
    // Alpha holds the watch, so Beta is free to be deleted and the refusal for the watch folder
    // does not get in the way.
    RegSetAutoFolder("1");
    start();
    QTreeWidget* view = w->TV_FOLDERS->view();
    clickNode(node(2));
    boxes().answer(vbCancel);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(boxes().lastText(),
              "Folder and all subfolders will be deleted, please confirm\n\n\"Beta\"");
    EXPECT_TRUE(node(2)) << "Cancel keeps it";
    boxes().answer(vbOK);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_FALSE(node(2));
    EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS"), QStringList{"1"});

    clickNode(root());
    boxes().clear();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_TRUE(node(1));
}

TEST_P(FolderTreePaneTest, CollapsingAFolderListsTheFolderThatKeepsTheSelection) {
    addFolderRow(1, "Parent");
    addFolderRow(2, "Kid", Variant(1));
    addLink({1, "p1", "/docs/p1.txt"});
    addLink({1, "p2", "/docs/p2.txt"});
    start();
    // Only the first level below the root is open after the load. Parent has to be expanded before
    // Kid has a place on screen to click.
    node(2)->EnsureVisible();
    clickNode(node(2));
    ASSERT_TRUE(paneKeys().isEmpty());
    QTreeWidget* view = w->TV_FOLDERS->view();
    // Parent lies below the root, so the search has to be recursive. The collapse hides the
    // selected Kid and the selection passes to Parent; the list, empty until then, must follow
    // with Parent's 2 links.
    view->collapseItem(view->findItems("Parent", Qt::MatchExactly | Qt::MatchRecursive).front());
    EXPECT_TRUE(node(1)->Selected());
    EXPECT_EQ(paneKeys().size(), 2);
    EXPECT_EQ(status(), "Current folder contains 2 document cards");

    // The link check of the collapse pumps events: a refresh that runs
    // meanwhile rebuilds the tree under the collapse.
    view->expandItem(view->findItems("Parent", Qt::MatchExactly | Qt::MatchRecursive).front());
    clickNode(node(2));
    // The reload fires when events run, which may be in the middle of the collapse, and it
    // replaces the nodes the collapse is working with.
    QTimer::singleShot(0, w.get(), [this] { w->ReloadFolderTree(); });
    view->collapseItem(view->findItems("Parent", Qt::MatchExactly | Qt::MatchRecursive).front());
    // Lets the reload run now if the collapse did not get to it. In either order the tree has to
    // end up complete.
    QCoreApplication::processEvents();
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Parent*", "Kid"}));
}

TEST_P(FolderTreePaneTest, ARefreshAddsNewFoldersAndKeepsTheTree) {
    addFolderRow(1, "Alpha");
    start();
    // Held across the refresh to compare identity: a rebuilt tree would have another node for
    // folder 1, even with the right name.
    const NodePtr alpha = node(1);
    exec("UPDATE T_FOLDERS SET FOLDER_NAME='Renamed' WHERE FOLDER_ID=1");
    addFolderRow(2, "Beta");
    w->RefreshFolderTree();
    EXPECT_EQ(treeTexts(*w->TV_FOLDERS), (QStringList{"Files", "Renamed*", "Beta"}));
    EXPECT_EQ(node(1), alpha) << "the node stays, renamed";
}

// gtest runs a TEST_P body only for a suite that is instantiated. The name here has to be the one
// used in the tests, which is an alias of PaneTest.
LINK_LIST_ENGINES(FolderTreePaneTest);

} // namespace

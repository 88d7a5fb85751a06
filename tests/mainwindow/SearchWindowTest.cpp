/*
 * Drives the search window as a user would, over a main window started on a small database of
 * folders, links, topics and one custom field. SetUp writes the rows before the window starts and
 * remembers each LINK_ID by the link's name. A test opens the window with open(), enters criteria
 * with search(), and compares the sorted names from found() or takes a single row with result().
 * The form is held in a QPointer, which turns null when the window is deleted; as that delete is
 * deferred, tests that wait for it run the posted deletes themselves.
 */
#include "PaneFixture.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/doccard/F_LinkCard.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/ValueConversions.h"
#include "app/mainwindow/F_PopMenus.h"
#include "app/search/F_LinkFindH.h"
#include "app/search/F_LinkFindR.h"
#include "app/search/LinkFindWindows.h"
#include "app/users/C_Permits.h"
#include "app/users/CurrentUser.h"
#include "app/users/UserRights.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/SlicedListFill.h"
#include "app/widgets/SlideCalendar.h"
#include "app/widgets/TreeCtl.h"
#include "tests/support/CutCalendar.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <cstring>

namespace {

// Folders Inbox (1) with its subfolder Bills (2) and Archive (3); links with
// names, notes, dates, topics and a custom field; the main window started on
// them and the search window of a direction opened over it.
class SearchWindowTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        // A skip or a fatal failure in the base set-up leaves only that function. Without this
        // check the statements below would run on a database or window that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A custom field takes two parts: the column in T_LINKS that holds the values, and a row
        // in t_field_defs that describes it with a label for each direction. In the search window
        // it is txtField(1).
        exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_ref VARCHAR(20) NULL"));
        exec(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [ORDNO], [ControlType], "
                            "[fieldType], [LabelTxt20], [LabelTxt20Rtl]) "
                            "VALUES ('T_LINKS', 'cf_ref', 1, 1, 1, 'Reference', 'סימוכין')"));
        for (const auto& [id, name] : {std::pair{4, "Tax"}, std::pair{5, "Travel"}})
            exec(QStringLiteral("INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (?, ?)"),
                 {Variant(int32_t(id)), Variant(name)});
        addFolderRow(1, "Inbox");
        addFolderRow(2, "Bills", Variant(int32_t(1)));
        addFolderRow(3, "Archive");
        // Several names come in pairs that differ only where a pattern character would match:
        // "100% sure" and "1005 rows", "my_file" and "myXfile", "C:\temp\x" and "C:tempx". A
        // search that took such a character as a pattern would find both of a pair. Topic 0 means
        // no topic row, and an empty note or reference is stored as null. Tests count on there
        // being eleven links.
        const struct {
            int32_t folder;
            const char* name;
            const char* note;
            QDate day;
            int topic;
            const char* ref;
        } links[] = {
            {1, "alpha report", "", {2024, 3, 9}, 4, "R-1"},
            {1, "beta memo", "about the alpha plan", {2024, 3, 10}, 0, ""},
            {2, "gas bill", "", {2024, 3, 10}, 4, "R-2"},
            {3, "old alpha", "", {2023, 12, 31}, 5, ""},
            {3, "100% sure", "", {2024, 1, 5}, 0, ""},
            {3, "1005 rows", "", {2024, 1, 5}, 0, ""},
            {3, "O'Neil file", "", {2024, 1, 5}, 0, ""},
            {3, "my_file", "", {2024, 1, 5}, 0, ""},
            {3, "myXfile", "", {2024, 1, 5}, 0, ""},
            {3, "C:\\temp\\x", "", {2024, 1, 5}, 0, ""},
            {3, "C:tempx", "", {2024, 1, 5}, 0, ""},
        };
        for (const auto& l : links) {
            LinkRow r;
            r.folder = l.folder;
            r.name = QString::fromUtf8(l.name);
            // Backslashes and colons cannot stand in the file's name as they do in the link's:
            // "C:\temp\x" gets the file "C--temp-x.txt", while "C:tempx" gets "C-tempx.txt", so
            // the two stay apart.
            r.path = file(QString::fromUtf8(l.name).replace('\\', '-').replace(':', '-') +
                          QStringLiteral(".txt"));
            // The last second of the day: a to-date must take the whole day.
            r.dateOpen = Variant(QDateTime(l.day, QTime(23, 59, 59)));
            const int32_t id = addLink(r);
            // Keyed by the name given here. A test that renames a link still finds its id under
            // the old name.
            ids[r.name] = id;
            exec(QStringLiteral("UPDATE T_LINKS SET NOTE=?, cf_ref=? WHERE LINK_ID=?"),
                 {*l.note ? Variant(l.note) : Variant::null(),
                  *l.ref ? Variant(l.ref) : Variant::null(), Variant(id)});
            if (l.topic)
                exec(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)"),
                     {Variant(id), Variant(int32_t(l.topic))});
        }
        start();
        // 2 is left to right, the same value open() takes by default; the tests that look for a
        // card ask for the left-to-right one.
        gUiDirection = 2;
    }
    void TearDown() override {
        // The search window goes first, while the main window and the database it works on still
        // exist. The pointer is null when a test has already seen the window deleted.
        if (form)
            form->close();
        QCoreApplication::processEvents();
        PaneTest::TearDown();
    }

    // Direction 1 gives the right-to-left twin, 2 the left-to-right one. While a window is loaded,
    // showing it again gives back the same one, with its criteria and results. The form member
    // only watches it and does not own it.
    LinkFindForm* open(uint8_t direction = 2) {
        form = ShowLinkFindWindow(direction);
        return form;
    }

    // The defaults make an empty search with both text boxes ticked, so a case names only what it
    // sets. Designated initializers must follow the order of these members: .to may come before
    // .ref, not after it. A topic is given as its KEY_ID in text, and folder 0 means none.
    struct Criteria {
        const char* text = "";
        bool names = true;
        bool notes = true;
        const char* topic = "";
        int32_t folder = 0;
        const char* from = "";
        const char* to = "";
        const char* ref = "";
    };
    // Enters the criteria as a user would and presses Find.
    void search(const Criteria& c) {
        // Each box is written, the empty ones too, so nothing from an earlier search in the same
        // window carries over into the next.
        form->FindInNames_chk->setChecked(c.names);
        form->FindInNotes_chk->setChecked(c.notes);
        form->Find_STRING->setText(QString::fromUtf8(c.text));
        form->SortKey->setId(*c.topic ? Variant(c.topic) : Variant());
        // A folder is chosen in the dropped-down tree by its node key, folder 2 being "N2", and
        // the second cmdShowTree_Click folds the tree up again. Without a folder, the Delete key
        // in the folder box takes back an earlier choice.
        if (c.folder) {
            form->cmdShowTree_Click();
            form->tvFoldChose_NodeClick(QStringLiteral("N%1").arg(c.folder));
            form->cmdShowTree_Click();
        } else {
            form->txtChosenFolder->setFocus();
            QTest::keyClick(form->txtChosenFolder, Qt::Key_Delete);
        }
        form->DATE_FR->setText(QString::fromLatin1(c.from));
        form->DATE_TO->setText(QString::fromLatin1(c.to));
        QLineEdit* ref = form->CtlCustomFields->txtField(1);
        EXPECT_TRUE(ref);
        if (ref)
            ref->setText(QString::fromLatin1(c.ref));
        form->ButFind->click();
    }
    // The list counts from 1. Sorting makes the result independent of the list's order but goes by
    // character code, so an expected list must do so too: "100% sure" comes before "1005 rows"
    // because "%" is below "5", capitals come before small letters, and "myXfile" comes before
    // "my_file".
    QStringList found() const {
        QStringList names;
        for (int i = 1; i <= form->LinkList->ListItems().Count(); ++i)
            names << form->LinkList->ListItems().Item(Variant(int32_t(i)))->Text();
        names.sort();
        return names;
    }
    // The first row with this text, or null. The row belongs to the list, so take it afresh after
    // a search has filled the list again.
    ListItem* result(const QString& name) const {
        for (int i = 1; i <= form->LinkList->ListItems().Count(); ++i) {
            ListItem* row = form->LinkList->ListItems().Item(Variant(int32_t(i)));
            if (row->Text() == name)
                return row;
        }
        return nullptr;
    }

    QPointer<LinkFindForm> form;
    std::map<QString, int32_t> ids;
};

TEST_P(SearchWindowTest, AfterLoadingBothBoxesAreTickedAndNothingIsListed) {
    open();
    ASSERT_TRUE(form);
    EXPECT_TRUE(qobject_cast<F_LinkFindR*>(form.data()));
    EXPECT_EQ(form->windowTitle(), LangText(73));
    EXPECT_TRUE(form->FindInNames_chk->isChecked());
    EXPECT_TRUE(form->FindInNotes_chk->isChecked());
    EXPECT_TRUE(form->Find_STRING->isEnabled());
    EXPECT_TRUE(form->FrameButFind->isVisible());
    EXPECT_FALSE(form->IsFrameOpened());
    EXPECT_EQ(form->LinkList->ListItems().Count(), 0);
    EXPECT_FALSE(HasValue(form->SortKey->Id()));
    // The two topics written in SetUp, with no extra entry for "no topic".
    EXPECT_EQ(form->SortKey->ListCount(), 2);
    EXPECT_EQ(form->LinkList->ColumnHeaders().Count(), 6);
    // Showing it again brings back the same window.
    EXPECT_EQ(ShowLinkFindWindow(2), form.data());

    // Unticking both boxes disables the text; a search then ignores it.
    form->Find_STRING->setText(QStringLiteral("alpha"));
    form->FindInNames_chk->setChecked(false);
    form->FindInNotes_chk->setChecked(false);
    EXPECT_FALSE(form->Find_STRING->isEnabled());
    form->ButFind->click();
    // "alpha" is still in the box, but with both ticks gone it does not count. That leaves no
    // criterion at all, and such a search lists nothing rather than everything.
    EXPECT_TRUE(found().isEmpty());
    // A search hides the Find button's frame, also when nothing was found; changing a criterion
    // brings it back.
    EXPECT_FALSE(form->FrameButFind->isVisible());
    EXPECT_EQ(form->StatusText(), QStringLiteral("0 links found"));
}

TEST_P(SearchWindowTest, TabWalksOnlyWhatShowsAndEscFoldsUpThenCloses) {
    open();
    ASSERT_TRUE(form);
    QApplication::setActiveWindow(form);
    // Keyboard focus exists only in an active window. Without this wait focusWidget() could be
    // null and the walk below would end at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Every control Tab reaches from the topic box, once round.
    const auto tabChain = [&] {
        QList<QWidget*> reached;
        form->SortKey->setFocus();
        // The walk ends when the focus comes back to a control already reached, or is lost. The
        // count only caps it.
        for (int i = 0; i < 60; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at || reached.contains(at))
                break;
            reached << at;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return reached;
    };
    // Narrows a chain to the controls inside the criteria panel, by object name and in Tab order,
    // so that the result list and the controls outside do not matter.
    const auto inPanel = [&](const QList<QWidget*>& chain) {
        QStringList names;
        for (QWidget* w : chain)
            if (form->Frame_SearchCriteria->isAncestorOf(w))
                names << w->objectName();
        return names;
    };
    QList<QWidget*> chain = tabChain();
    EXPECT_TRUE(chain.contains(&form->LinkList->lvObj()));
    EXPECT_EQ(inPanel(chain), QStringList{"Img_OpenStrSearchFrameLeft"})
        << "the closed panel offers only its handle";

    // The handle opens the panel from the keyboard; its boxes join the chain.
    form->Img_OpenStrSearchFrameLeft->setFocus();
    QTest::keyClick(form->Img_OpenStrSearchFrameLeft, Qt::Key_Space);
    ASSERT_TRUE(form->IsFrameOpened());
    chain = tabChain();
    EXPECT_TRUE(chain.contains(form->Find_STRING));
    EXPECT_TRUE(chain.contains(form->txtChosenFolder));
    EXPECT_TRUE(chain.contains(form->CtlCustomFields->txtField(1)));
    form->ToggleCriteriaPanel();
    // Folding the panel up takes its boxes out of the Tab chain again; the focus must not go to a
    // control that cannot be seen.
    EXPECT_EQ(inPanel(tabChain()), QStringList{"Img_OpenStrSearchFrameLeft"});

    // Esc lifts the dropped folder tree first, then closes the window.
    form->cmdShowTree_Click();
    ASSERT_TRUE(form->tvFoldChose->isVisible());
    // The key goes to the tree's inner view, where a user's key press would arrive while the tree
    // is down.
    QTest::keyClick(form->tvFoldChose->view(), Qt::Key_Escape);
    EXPECT_FALSE(form->tvFoldChose->isVisible());
    ASSERT_TRUE(form && form->isVisible());
    form->SortKey->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // By now the closed window may be deleted or just hidden, and either will do.
    EXPECT_TRUE(!form || !form->isVisible());
}

TEST_P(SearchWindowTest, EachCriterionAloneAndCombined) {
    open();
    ASSERT_TRUE(form);
    struct Case {
        const char* name;
        Criteria criteria;
        const char* found;
    };
    // Dates are typed day first: "10-03-2024" is 10 March. Both ends count, and as each link is
    // stamped 23:59:59, a to-date compared at midnight would lose "alpha report" of 9 March. That
    // case leaves out only the two links of 10 March, so nine of the eleven remain. Text and
    // custom field match anywhere inside the value, so "R-" finds both R-1 and R-2, and criteria
    // given together must all hold.
    const Case cases[] = {
        {"text in names and notes", {.text = "alpha"}, "alpha report,beta memo,old alpha"},
        {"text in names", {.text = "alpha", .notes = false}, "alpha report,old alpha"},
        {"text in notes", {.text = "alpha", .names = false}, "beta memo"},
        {"topic", {.topic = "4"}, "alpha report,gas bill"},
        {"folder with its subfolder", {.folder = 1}, "alpha report,beta memo,gas bill"},
        {"subfolder", {.folder = 2}, "gas bill"},
        {"from-date", {.from = "10-03-2024"}, "beta memo,gas bill"},
        {"to-date takes its whole day",
         {.to = "09-03-2024"},
         "100% sure,1005 rows,C:\\temp\\x,"
         "C:tempx,O'Neil file,alpha report,"
         "myXfile,my_file,old alpha"},
        {"one day", {.from = "10-03-2024", .to = "10-03-2024"}, "beta memo,gas bill"},
        {"custom field", {.ref = "R-"}, "alpha report,gas bill"},
        {"text and topic", {.text = "alpha", .topic = "4"}, "alpha report"},
        {"topic and folder", {.topic = "4", .folder = 2}, "gas bill"},
        {"text, folder and dates",
         {.text = "a", .folder = 1, .from = "10-03-2024", .to = "10-03-2024"},
         "beta memo,gas bill"},
        {"custom field and to-date", {.to = "09-03-2024", .ref = "R"}, "alpha report"},
        {"a date box of blanks is an empty box",
         {.text = "alpha", .from = "  ", .to = " "},
         "alpha report,beta memo,old alpha"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        search(c.criteria);
        EXPECT_EQ(found().join(','), QString::fromUtf8(c.found)) << c.name;
        EXPECT_FALSE(form->FrameButFind->isVisible()) << c.name;
    }
}

TEST_P(SearchWindowTest, AnAsteriskIsAWildcardAndEveryOtherCharacterIsItself) {
    open();
    ASSERT_TRUE(form);
    // In "al*rep" the asterisk stands for the "pha " of "alpha report". "_" and "%" alone find the
    // one name that contains them; taken as SQL patterns they would match all eleven links.
    const struct {
        const char* text;
        const char* found;
    } cases[] = {
        {"al*rep", "alpha report"}, {"100%", "100% sure"}, {"'", "O'Neil file"},
        {"O'N", "O'Neil file"},     {"my_f", "my_file"},   {"\\temp", "C:\\temp\\x"},
        {"_", "my_file"},           {"%", "100% sure"},    {"'; DELETE FROM T_LINKS; --", ""},
    };
    for (const auto& c : cases) {
        // Notes are left out so that only the names decide.
        search({.text = c.text, .notes = false});
        EXPECT_EQ(found().join(','), QString::fromUtf8(c.found)) << c.text;
    }
    // The quote and the DELETE were searched for as text: all eleven links are still there.
    EXPECT_EQ(rows(QStringLiteral("SELECT Count(*) FROM T_LINKS")), QStringList{"11"});
}

TEST_P(SearchWindowTest, EnterInTheTextSearchesEnterInADateOnlyOffersFind) {
    open();
    ASSERT_TRUE(form);
    form->DATE_FR->setText(QStringLiteral("10-03-2024"));
    QTest::keyClick(form->DATE_FR, Qt::Key_Return);
    // Enter in a date box runs no search, although a from-date alone would find two links; it only
    // leaves the Find button showing.
    EXPECT_TRUE(form->LinkList->ListItems().Count() == 0);
    EXPECT_TRUE(form->FrameButFind->isVisible());
    form->Find_STRING->setText(QStringLiteral("gas"));
    QTest::keyClick(form->Find_STRING, Qt::Key_Return);
    EXPECT_EQ(found(), QStringList{"gas bill"});
    EXPECT_EQ(form->StatusText(), QStringLiteral("1 link found"));
    // Changing a criterion empties the list at once; choosing a folder keeps it.
    form->cmdShowTree_Click();
    form->tvFoldChose_NodeClick(QStringLiteral("N3"));
    // The list still shows the search for "gas", though "gas bill" does not lie in the folder just
    // chosen. The folder counts only at the next search.
    EXPECT_EQ(found(), QStringList{"gas bill"});
    EXPECT_EQ(form->txtChosenFolder->text(), QStringLiteral("Archive"));
    form->tvFoldChose_NodeClick(QStringLiteral("R"));
    EXPECT_EQ(form->txtChosenFolder->text(), QStringLiteral("Archive")) << "the root is no folder";
    // One digit is enough: the list empties on the change itself, long before the text is a date.
    form->DATE_TO->setText(QStringLiteral("1"));
    EXPECT_EQ(form->LinkList->ListItems().Count(), 0);
}

TEST_P(SearchWindowTest, GoingToAResultSelectsItsFolderAndItsRowInTheMainWindow) {
    open();
    ASSERT_TRUE(form);
    search({.text = "gas"});
    ListItem* row = result(QStringLiteral("gas bill"));
    ASSERT_TRUE(row);
    form->LinkList->setSelectedItem(row);
    // Minimized first, so that the checks below show that going to a result also brings the main
    // window back up.
    w->showMinimized();
    QCoreApplication::processEvents();
    form->Click_PbtGoTo();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << "the search window hides";
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    ASSERT_TRUE(w->TV_FOLDERS->SelectedItem());
    EXPECT_EQ(w->TV_FOLDERS->SelectedItem()->Key(), QStringLiteral("N2"));
    // Keys of list rows are "L" and the LINK_ID, those of folder nodes "N" and the FOLDER_ID.
    const QString key = QStringLiteral("L%1").arg(ids.at(QStringLiteral("gas bill")));
    ASSERT_TRUE(paneRow(key));
    EXPECT_TRUE(paneRow(key)->Selected());
    // Exactly one row is selected: going to a result must not add to a selection that was there
    // before.
    EXPECT_EQ(w->LV_LINKS->lvObj().SelectedCount(), 1);
    // Its criteria and results are there when it shows again.
    EXPECT_EQ(ShowLinkFindWindow(2), form.data());
    EXPECT_EQ(found(), QStringList{"gas bill"});
}

TEST_P(SearchWindowTest, ADoubleClickOpensTheDocumentAndLogsNothing) {
    open();
    ASSERT_TRUE(form);
    search({.text = "memo"});
    ListItem* row = result(QStringLiteral("beta memo"));
    ASSERT_TRUE(row);
    // The desktop entry gives text files an application to open with, so it has to be written
    // before the double click.
    QFile editor(home().path("desktop/applications/editor.desktop"));
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    editor.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\n"
                 "MimeType=text/plain;\n");
    editor.close();
    // Counted beforehand, so the check below is about this opening alone.
    const qsizetype logged = docLog().size();
    form->LinkList->setSelectedItem(row);
    form->LinkList_DblClick();
    ASSERT_EQ(launcher->opened.size(), 1) << boxes().texts().join('\n').toStdString();
    EXPECT_TRUE(launcher->opened.first().toLocalFile().endsWith(QStringLiteral("beta memo.txt")));
    EXPECT_EQ(docLog().size(), logged);

    // Pressing on empty space clears the selection; nothing opens then.
    form->LinkList_MouseDown(1, 100000);
    EXPECT_FALSE(form->LinkList->SelectedItem());
    form->LinkList_DblClick();
    // Still the one opening from before: without a selected item a double click does nothing.
    EXPECT_EQ(launcher->opened.size(), 1);
}

TEST_P(SearchWindowTest, TheRightToLeftTwinSearchesAlikeWithItsOwnLabels) {
    open(1);
    ASSERT_TRUE(form);
    EXPECT_TRUE(qobject_cast<F_LinkFindH*>(form.data()));
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form->SortKey->TextAlign(), 3);
    EXPECT_EQ(form->CtlCustomFields->txtFieldlbl(1)->text(), QStringLiteral("סימוכין"));
    EXPECT_EQ(form->FolderLabel->objectName(), QStringLiteral("lblChosefolder"));
    // Only "old alpha" has both the text and topic 5; "alpha report" has the text but topic 4.
    search({.text = "alpha", .topic = "5"});
    EXPECT_EQ(found(), QStringList{"old alpha"});
}

// Each twin drops its calendar at either date box with the whole month
// showing: seven day columns and every week, inside the window.
TEST_P(SearchWindowTest, TheCalendarShowsTheWholeMonthInBothTwins) {
    for (const uint8_t direction : {uint8_t(2), uint8_t(1)}) {
        open(direction);
        ASSERT_TRUE(form);
        const QStringList cut =
            CutCalendarAtEachBox(form->Calendar1, {form->Butt_SetDateFr, form->Butt_SetDateTo});
        EXPECT_TRUE(cut.isEmpty()) << (direction == 1 ? "right to left: " : "left to right: ")
                                   << cut.join("; ").toStdString();
        // Each twin is closed and its events are run before the next one opens, so the two are
        // never up together.
        form->close();
        QCoreApplication::processEvents();
    }
}

TEST_P(SearchWindowTest, TheRightButtonPopsThePopUpFormsMenuOfItsTwin) {
    for (const auto& [direction, menu] :
         {std::pair{uint8_t(2), "PopMenu_FindLinkE"}, {uint8_t(1), "PopMenu_FindLinkH"}}) {
        SCOPED_TRACE(menu);
        open(direction);
        ASSERT_TRUE(form);
        search({.text = "alpha"});
        ListItem* row = result(QStringLiteral("old alpha"));
        ASSERT_TRUE(row);
        ListViewCtl& view = form->LinkList->lvObj();
        popMenus.clear();
        // A real click in the middle of the row, sent to the viewport. The press must also select
        // the row, since the menu's commands work on the selection.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {},
                          view.visualRect(view.indexOf(row)).center());
        EXPECT_EQ(popMenus, QStringList{menu});
        EXPECT_EQ(form->LinkList->SelectedItem(), row);
        // Over empty space no menu opens.
        popMenus.clear();
        // Five pixels above the lower edge lies well below the few rows this search finds.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {},
                          QPoint(5, view.viewport()->height() - 5));
        EXPECT_TRUE(popMenus.isEmpty());
        form->close();
        QCoreApplication::processEvents();
    }
}

TEST_P(SearchWindowTest, ThePopUpFormsResultMenusRunTheirTwinsActions) {
    F_PopMenus* pop = F_PopMenus::Load(w.get());
    // Each twin gets a link of its own to delete, because the first one's is gone for good by the
    // time the second runs. Either text finds exactly one link.
    const struct {
        uint8_t direction;
        const char* menu;
        const char* prefix;
        const char* text;
        const char* row;
    } twins[] = {{2, "PopMenu_FindLinkE", "pbt_FindE", "1005", "1005 rows"},
                 {1, "PopMenu_FindLinkH", "pbt_FindH", "100%", "100% sure"}};
    for (const auto& t : twins) {
        SCOPED_TRACE(t.menu);
        QStringList items;
        for (QAction* a : pop->Menu(QString::fromLatin1(t.menu))->actions())
            items << (a->isSeparator() ? QStringLiteral("-")
                                       : a->objectName().mid(int(std::strlen(t.prefix))));
        // The items are compared without their twin's prefix, so "pbt_FindEDelete" and
        // "pbt_FindHDelete" both read "Delete" and one expected list, order and separator
        // included, serves both menus.
        EXPECT_EQ(items, (QStringList{"RunLink", "ShowCard", "GoTo", "CallExplorer", "-", "Copy",
                                      "Delete", "Export"}));
        open(t.direction);
        ASSERT_TRUE(form);
        search({.text = t.text});
        ListItem* row = result(QString::fromLatin1(t.row));
        ASSERT_TRUE(row);
        // Being selected and being the selected item are two separate states of the list, so both
        // are set, as a user's click would do.
        row->setSelected(true);
        form->LinkList->setSelectedItem(row);
        // Queued before the trigger, because the delete asks its question while the command is
        // still running.
        boxes().answer(vbOK);
        pop->Item(QString::fromLatin1(t.prefix) + QStringLiteral("Delete"))->trigger();
        EXPECT_TRUE(found().isEmpty());
        EXPECT_EQ(rows(QStringLiteral("SELECT Count(*) FROM T_LINKS WHERE NAME=?"),
                       {Variant(QString::fromLatin1(t.row))}),
                  QStringList{"0"});
        form->close();
        QCoreApplication::processEvents();
    }
}

TEST_P(SearchWindowTest, AWindowClosedWhileItsBoxIsUpGoesOnceTheBoxIsAnswered) {
    // Each case arms the hook as late as it can. The bad date shows its box inside search(), so
    // arming comes before it; the delete first needs a search that shows no box, and arms only
    // then.
    const struct {
        const char* label;
        // Runs the step that shows a box; the hook is set just before it.
        std::function<void(const std::function<void()>& arm)> step;
        int answer;
        const char* box;
    } cases[] = {
        {"a date that is no date",
         [this](const std::function<void()>& arm) {
             arm();
             search({.from = "soon"});
         },
         vbOK, "is not a date"},
        {"the delete's question",
         [this](const std::function<void()>& arm) {
             search({.text = "1005"});
             ListItem* row = result(QStringLiteral("1005 rows"));
             ASSERT_TRUE(row);
             row->setSelected(true);
             form->LinkList->setSelectedItem(row);
             arm();
             form->Click_PbtDelete();
         },
         vbCancel, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case needs a new window, as the one before ends deleted.
        open();
        ASSERT_TRUE(form);
        boxes().clear();
        bool aliveAfterBox = false;
        const auto arm = [&] {
            boxes().answer(c.answer);
            // Closes the window while the box is up and runs the deferred deletes right there. The
            // step that showed the box is still on the call stack and goes on using the window
            // after the answer, so the window must outlive this even though its closing has been
            // asked for.
            boxes().whileNextBoxUp([&] {
                form->close();
                // As the box's own event loop would.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                aliveAfterBox = !form.isNull();
            });
        };
        c.step(arm);
        // Exactly one box: after the answer the step must not go on to show another from a window
        // that is already closed.
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().contains(QString::fromLatin1(c.box)))
            << boxes().lastText().toStdString();
        EXPECT_TRUE(aliveAfterBox) << "the window went while its step ran";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "closed, the window goes once its step is over";
    }
    // The delete's question was answered with Cancel, so the link is still there, window closed or
    // not.
    EXPECT_EQ(rows(QStringLiteral("SELECT Count(*) FROM T_LINKS WHERE NAME='1005 rows'")),
              QStringList{"1"});
}

TEST_P(SearchWindowTest, AResultsCardSavesThroughTheResultsAndOutlivesTheWindow) {
    open();
    ASSERT_TRUE(form);
    search({.text = "gas"});
    ListItem* row = result(QStringLiteral("gas bill"));
    ASSERT_TRUE(row);
    form->LinkList->setSelectedItem(row);
    form->Click_PbtShowCard();
    auto* card = qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LINK_NAME->text(), QStringLiteral("gas bill"));
    card->LINK_NAME->setText(QStringLiteral("gas bill paid"));
    card->Butt_OK->click();
    // The id is looked up under the name given in SetUp; the rename changes the row, not the map.
    const Variant id(ids.at(QStringLiteral("gas bill")));
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE LINK_ID=?"), {id}),
              QStringList{"gas bill paid"});
    EXPECT_EQ(found(), QStringList{"gas bill paid"}) << "the result row shows what was stored";

    // The window closes while the card it opened stays.
    row = result(QStringLiteral("gas bill paid"));
    ASSERT_TRUE(row);
    form->LinkList->setSelectedItem(row);
    form->Click_PbtShowCard();
    // The card is looked up again after each opening; the pointer from the first one must not be
    // used once OK has been pressed.
    card = qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    ASSERT_TRUE(card);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(form) << "the search window and its list are gone";
    // The list this card was opened from no longer exists. Saving has to reach the database
    // without going back to that list's row, and without showing a box.
    card->LINK_NOTE->setPlainText(QStringLiteral("paid in March"));
    card->Butt_OK->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // The name saved the first time stays beside the new note, so the second save has not written
    // an older state of the link back.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, NOTE FROM T_LINKS WHERE LINK_ID=?"), {id}),
              QStringList{"gas bill paid|paid in March"});
}

TEST_P(SearchWindowTest, CallExplorerOpensTheFolderOfTheFirstSelectedRow) {
    open();
    ASSERT_TRUE(form);
    search({.text = "alpha", .notes = false});
    // Taken by position, from 1, in the list's own order, and not in the sorted order that found()
    // gives.
    ListItem* first = form->LinkList->ListItems().Item(Variant(int32_t(1)));
    ListItem* second = form->LinkList->ListItems().Item(Variant(int32_t(2)));
    ASSERT_TRUE(first && second);
    // The selected item is the second; Explorer takes the first in list order.
    first->setSelected(true);
    second->setSelected(true);
    form->LinkList->setSelectedItem(second);
    launcher->opened.clear();
    form->Click_PbtCallExplorer();
    ASSERT_EQ(launcher->opened.size(), 1);
    // SubItems(2) holds the row's path; the folder part of it is what has to be handed to the
    // desktop.
    const QString folder = QFileInfo(first->SubItems(2)).absolutePath();
    EXPECT_EQ(QDir::cleanPath(launcher->opened.first().toLocalFile()), folder);
    EXPECT_EQ(docLog().size(), 0) << "exploring is no opening";
}

TEST_P(SearchWindowTest, EachSearchReadsTheCriteriaTheUserSees) {
    open();
    ASSERT_TRUE(form);
    search({.ref = "R-"});
    EXPECT_EQ(found(), (QStringList{"alpha report", "gas bill"}));
    // Showing a card and going to a result load the link's own reference
    // into the list's fields; the box still shows the user's "R-".
    for (auto action : {&LinkFindForm::Click_PbtShowCard, &LinkFindForm::Click_PbtGoTo}) {
        ShowLinkFindWindow(2);
        ListItem* row = result(QStringLiteral("alpha report"));
        ASSERT_TRUE(row);
        form->LinkList->setSelectedItem(row);
        (form->*action)();
        // Only the first action leaves a card to close; for the other the cast gives null and the
        // step is passed over.
        if (auto* card = qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight)))
            card->Butt_CANCEL->click();
        ShowLinkFindWindow(2);
        // Find is pressed without entering anything again. Had the search read the fields loaded
        // from the link, "R-1" would find "alpha report" alone; with the user's "R-" both links
        // are found.
        form->ButFind->click();
        EXPECT_EQ(found(), (QStringList{"alpha report", "gas bill"}));
    }
}

// The results show what the rights of the moment let the user see: a role
// taken away in the database meanwhile, by another user, takes the
// administrator's view with it, though the login read the role.
TEST_P(SearchWindowTest, ARoleTakenAwayMeanwhileTakesTheAdministratorsViewWithIt) {
    LinkRow r;
    r.folder = 3;
    r.name = QStringLiteral("alpha of bob");
    r.path = file(r.name + QStringLiteral(".txt"));
    r.user = Variant("bob");
    addLink(r);
    // "root" is needed too. Were ann the only administrator, deleting her row would leave none
    // assigned, and the program then gives every user full rights, so she would go on seeing bob's
    // link.
    for (const char* name : {"ann", "root"})
        exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, ?)"),
             {Variant(name)});
    // The name comes first, then the permits loaded for it, then the role worked out from them, as
    // at a login.
    gUserName = QStringLiteral("ann");
    gPermits().LoadUserAddedPermits(gUserName);
    ApplyCurrentUserRole();
    const QStringList everyones = {"alpha of bob", "alpha report", "beta memo", "old alpha"};
    const QStringList own = {"alpha report", "beta memo", "old alpha"};
    open();
    ASSERT_TRUE(form);
    search({.text = "alpha"});
    EXPECT_EQ(found(), everyones);

    // Changes the database alone. What the login loaded into memory still has ann's role, so only
    // a search that asks the database again can leave out "alpha of bob".
    exec(QStringLiteral("DELETE FROM T_UserPermits WHERE UserName='ann'"));
    search({.text = "alpha"});
    EXPECT_EQ(found(), own) << "the open window";
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window made after the change is tried as well, since the first one might have kept the
    // rights it had on opening.
    open();
    ASSERT_TRUE(form);
    search({.text = "alpha"});
    EXPECT_EQ(found(), own) << "a window opened after";
}

// The results fill a row a slice here, as a big search's do. A change of
// user while they fill searches again for the next user: no row only the
// one before may see stays, and the count is told once the last row is in.
// A change of database closes the window, its fill with it.
TEST_P(SearchWindowTest, AChangeOfUserDuringAFillSearchesAgainForTheNextUser) {
    for (int i = 1; i <= 3; ++i) {
        LinkRow r;
        r.folder = 3;
        r.name = QStringLiteral("alpha private %1").arg(i);
        r.path = file(r.name + QStringLiteral(".txt"));
        r.user = Variant("ann");
        addLink(r);
    }
    // The call that announces the change comes last, so that whoever reacts to it finds the new
    // role and name in place.
    const auto logIn = [](const char* name) {
        gUserRole = 2;
        gUserName = QString::fromLatin1(name);
        UserRights::CurrentUserChanged();
    };
    logIn("ann");
    // With one row a slice the fill is still going on when search() returns, even for this handful
    // of links, and that is the state the test needs.
    SlicedListFill::SetSliceRows(1);
    // The slice size is shared by every list, so it is put back on each way out, also when an
    // ASSERT leaves the test early.
    const auto wholeSlices = qScopeGuard([] { SlicedListFill::SetSliceRows(0); });
    // The form is checked first: once the window is deleted there is no list to ask.
    const auto filling = [this] { return form && SlicedListFill::Of(form->LinkList->lvObj()); };
    open();
    ASSERT_TRUE(form);
    search({.text = "alpha"});
    // Were the fill already over here, the change of user would not fall into it and the rest
    // would prove nothing.
    ASSERT_TRUE(filling());
    EXPECT_EQ(form->lblStatus->text(), QStringLiteral("Searching..."));
    logIn("bob");
    ASSERT_TRUE(pumpUntil([&] { return !filling(); }));
    // None of ann's three private links is left, neither those already listed when bob logged in
    // nor those still to come.
    EXPECT_EQ(found(), (QStringList{"alpha report", "beta memo", "old alpha"}));
    EXPECT_EQ(form->lblStatus->text(), QStringLiteral("3 links found"));

    // Starts a second fill, so that the change of database also meets a list that is only partly
    // filled.
    form->ButFind->click();
    ASSERT_TRUE(filling());
    SessionScope::DatabaseSwitching();
    // The pointer turns null only on the window's actual deletion, so each round runs the deferred
    // deletes as well as the events.
    ASSERT_TRUE(pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !form;
    }));
}

// Instantiates the suite for the database engines; without it the TEST_P bodies above would never
// run.
TALLYBOOK_DB_ENGINES(SearchWindowTest);

} // namespace

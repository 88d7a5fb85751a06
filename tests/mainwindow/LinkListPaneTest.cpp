/*
 * Drives the main window's link list through clicks, keys and direct calls of its event handlers,
 * and compares the rows, the selection, the message boxes and the stored links with what is
 * expected. Folders and links are put into the database first, then the window is started and a
 * folder node is clicked, which fills the list. Tests find rows again by key, an L followed by the
 * link's id, because sorting, expanding and deleting change positions. Clicks use pixel points,
 * while the mouse handlers called directly take twips.
 */
#include "PaneFixture.h"

#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/mainwindow/UsersPort.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

using LinkListPaneTest = PaneTest;

// The texts of one column, top to bottom.
QStringList column(const QStringList& rows, int cell) {
    // A row is one text with its cells joined by bars, so cell 1 of "a|b|c" is "b". A row with too
    // few cells gives an empty text, which keeps the result as long as the input.
    QStringList out;
    for (const QString& row : rows)
        out << row.section('|', cell, cell);
    return out;
}

// A head with two pages and a plain link, in folder 1, the folder selected.
class PagesTest : public LinkListPaneTest {
protected:
    // Folders and links must be stored before start, and a test that needs another folder adds it
    // before calling this. The pages carry the head's id as their last value, which keeps them out
    // of the list until the head is expanded: two rows at first, four when open.
    void startWithPages() {
        addFolderRow(1, "Docs");
        head = addLink({1, "Report", "/docs/report.pdf"});
        addLink({1, "Page 1", "/docs/report-1.tif", Variant::null(), Variant::null(), 0,
                 Variant(head)});
        addLink({1, "Page 2", "/docs/report-2.tif", Variant::null(), Variant::null(), 0,
                 Variant(head)});
        plain = addLink({1, "Letter", "/docs/letter.doc"});
        start();
        clickNode(node(1));
        // Lets work queued by the click finish before a test reads the rows or their positions.
        QCoreApplication::processEvents();
    }
    QString headKey() const { return QStringLiteral("L%1").arg(head); }
    QString plainKey() const { return QStringLiteral("L%1").arg(plain); }

    // Both ids stay 0 until startWithPages has run, so headKey and plainKey name real rows only
    // after it.
    int32_t head = 0;
    int32_t plain = 0;
};

TEST_P(PagesTest, TheMarkerExpandsAndCollapsesALabelClickOnlySelects) {
    startWithPages();
    ListItem* report = paneRow(headKey());
    ASSERT_TRUE(report);
    // State 1 is a closed head and state 2, checked below, an open one.
    EXPECT_EQ(w->LV_LINKS->GetItemState(report->Index()), 1) << "a head with pages";
    EXPECT_EQ(report->ListSubItems(1).ForeColor(), QColor(255, 0, 0));

    clickList(labelPoint(report));
    EXPECT_EQ(paneKeys().size(), 2) << "the label only selects";
    EXPECT_TRUE(report->Selected());

    clickList(markerPoint(report));
    ASSERT_EQ(paneKeys().size(), 4);
    // Index counts from 1 and the list of texts from 0, so the head's own index already points at
    // the row after it. For a head in row 1, mid(1, 2) yields rows 2 and 3, its two pages.
    EXPECT_EQ(column(paneRows(), 1).mid(report->Index(), 2), (QStringList{"Page 1", "Page 2"}));
    EXPECT_EQ(w->LV_LINKS->GetItemState(report->Index()), 2);
    // Here the control is asked by its own count from 1, so the first page is one past the head.
    EXPECT_EQ(w->LV_LINKS->GetIndent(report->Index() + 1), 1);
    EXPECT_EQ(paneRows()[report->Index()].section('|', 7), "Page");

    clickList(markerPoint(report));
    EXPECT_EQ(paneKeys().size(), 2);
    EXPECT_EQ(w->LV_LINKS->GetItemState(report->Index()), 1);

    // A row without pages has no marker to click.
    ListItem* letter = paneRow(plainKey());
    // The click lands where a marker would be; the count of two shows that nothing opened.
    clickList(markerPoint(letter));
    EXPECT_EQ(paneKeys().size(), 2);
}

// Open pages sit directly beneath their head, and a sort by name would scatter them among the
// other links. The click therefore has to close the head first, which the row count and the head's
// state confirm.
TEST_P(PagesTest, AColumnClickRemovesOpenPagesBeforeItSorts) {
    startWithPages();
    ListItem* report = paneRow(headKey());
    clickList(markerPoint(report));
    ASSERT_EQ(paneKeys().size(), 4);

    ColumnHeader* name = w->LV_LINKS->ColumnHeaders().Item(Variant(int32_t(1)));
    w->LV_LINKS_ColumnClick(name);
    QCoreApplication::processEvents();
    EXPECT_EQ(paneKeys().size(), 2);
    // The head is looked up again by key, since the sort may have moved it.
    EXPECT_EQ(w->LV_LINKS->GetItemState(paneRow(headKey())->Index()), 1);
    EXPECT_EQ(column(paneRows(), 1), (QStringList{"Report", "Letter"}))
        << "the first click on a column sorts it descending";
    w->LV_LINKS_ColumnClick(name);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(paneRows(), 1), (QStringList{"Letter", "Report"}));
}

TEST_P(LinkListPaneTest, TheDateColumnSortsNewestFirstThenOldestFirst) {
    addFolderRow(1, "Docs");
    // The three links are stored in neither date order. The dates also expose a sort by displayed
    // text: descending, 12-01-2006 would come before 05-12-2010 and 01-03-2021, the exact reverse
    // of newest first.
    addLink({1, "old", "/d/old", Variant::null(), Variant::null(), 0, Variant::null(),
             Variant::date(QDate(2006, 1, 12))});
    addLink({1, "new", "/d/new", Variant::null(), Variant::null(), 0, Variant::null(),
             Variant::date(QDate(2021, 3, 1))});
    addLink({1, "mid", "/d/mid", Variant::null(), Variant::null(), 0, Variant::null(),
             Variant::date(QDate(2010, 12, 5))});
    start();
    clickNode(node(1));
    ColumnHeader* date = w->LV_LINKS->ColumnHeaders().Item(Variant(int32_t(4)));
    const QStringList newestFirst{"new", "mid", "old"};
    const QStringList oldestFirst{"old", "mid", "new"};

    w->LV_LINKS_ColumnClick(date);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(paneRows(), 1), newestFirst);
    EXPECT_EQ(column(paneRows(), 4), (QStringList{"01-03-2021", "05-12-2010", "12-01-2006"}));
    w->LV_LINKS_ColumnClick(date);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(paneRows(), 1), oldestFirst);

    // Another column flips the order the date sort left (ascending now).
    w->LV_LINKS_ColumnClick(date);
    QCoreApplication::processEvents();
    // Pins the order at descending before the other column is clicked, as the next expectation
    // depends on it.
    ASSERT_EQ(column(paneRows(), 1), newestFirst);
    // The direction is shared by the columns. A first click on the name column sorts descending in
    // a fresh window, but here it follows a descending date sort and so gives mid, new, old.
    w->LV_LINKS_ColumnClick(w->LV_LINKS->ColumnHeaders().Item(Variant(int32_t(1))));
    QCoreApplication::processEvents();
    EXPECT_EQ(column(paneRows(), 1), (QStringList{"mid", "new", "old"}));
}

TEST_P(PagesTest, RenamingWritesTheNameAndAnEmptiedNameKeepsTheOldOneSilently) {
    startWithPages();
    // The row is made current as well as selected, so that the label edit opens on the row meant.
    const auto rename = [&](ListItem* row, const QString& text) {
        selectRows({row->Key()});
        w->LV_LINKS->lvObj().setCurrentIndex(w->LV_LINKS->lvObj().indexOf(row));
        w->LV_LINKS->lvObj().StartLabelEdit();
        typeLabel(text);
    };
    ListItem* letter = paneRow(plainKey());
    boxes().clear();
    rename(letter, "");
    EXPECT_TRUE(boxes().texts().isEmpty()) << "an emptied name is simply taken back";
    EXPECT_EQ(paneRow(plainKey())->Text(), "Letter");
    // The table is read as well as the row, because a label restored on screen could still hide an
    // emptied name in the database.
    EXPECT_EQ(rows("SELECT NAME FROM T_LINKS WHERE LINK_ID=?", {Variant(plain)}),
              QStringList{"Letter"});

    rename(letter, "Memo");
    EXPECT_EQ(paneRow(plainKey())->Text(), "Memo");
    EXPECT_EQ(rows("SELECT NAME FROM T_LINKS WHERE LINK_ID=?", {Variant(plain)}),
              QStringList{"Memo"});

    // Page rows exist only while their head is open, so it is expanded before a page can be
    // renamed.
    clickList(markerPoint(paneRow(headKey())));
    // The first page is the row directly below the head.
    ListItem* page =
        w->LV_LINKS->ListItems().Item(Variant(int32_t(paneRow(headKey())->Index() + 1)));
    const QString pageKey = page->Key();
    rename(page, "Cover");
    EXPECT_EQ(paneRow(pageKey)->Text(), "Cover");
    // The key without its leading L is the link's id.
    EXPECT_EQ(rows("SELECT NAME FROM T_LINKS WHERE LINK_ID=?", {Variant(pageKey.mid(1).toInt())}),
              QStringList{"Cover"});
}

// The new name has 300 characters against a limit of 255. The edit must be refused as a whole, not
// cut to fit: the row and the table both keep the old name, and one box gives the column, the
// length and the limit.
TEST_P(PagesTest, ANameLongerThanItsColumnIsRefusedNamingTheColumnAndItsLimit) {
    startWithPages();
    ListItem* letter = paneRow(plainKey());
    selectRows({letter->Key()});
    w->LV_LINKS->lvObj().setCurrentIndex(w->LV_LINKS->lvObj().indexOf(letter));
    w->LV_LINKS->lvObj().StartLabelEdit();
    boxes().clear();
    typeLabel(QString(300, QLatin1Char('n')));
    EXPECT_EQ(boxes().texts(),
              QStringList{"The value for NAME is 300 characters long; NAME holds at most 255."});
    EXPECT_EQ(paneRow(plainKey())->Text(), "Letter");
    EXPECT_EQ(rows("SELECT NAME FROM T_LINKS WHERE LINK_ID=?", {Variant(plain)}),
              QStringList{"Letter"});
}

TEST_P(PagesTest, ADragStartsOnlyBeyondOneHundredTwipsFromAPressOnASelectedRow) {
    startWithPages();
    // The handlers are called directly below and expect twips, so the pixel point of the label is
    // converted once.
    const QPointF onRow = listTwips(labelPoint(paneRow(plainKey())));
    const float x = onRow.x();
    const float y = onRow.y();
    // The expected drag pictures are turned into images so that they can be compared pixel by
    // pixel: one for a single row, another for several.
    const QImage one =
        F_ACTIVEX::instance().ImgLst_32x32.Picture("SELECT").pixmap(32, 32).toImage();
    const QImage many =
        F_ACTIVEX::instance().ImgLst_32x32.Picture("MULTIDRAG").pixmap(32, 32).toImage();
    struct Case {
        const char* what;
        QStringList selected;
        float pressY;
        float dx;
        float dy;
        int16_t button;
        const QImage* picture; // nullptr: no drag
    };
    // The limit itself does not count: 100 twips start nothing and 101 do. The move of -101 shows
    // that distance matters and not its sign. The last three cases go well past the limit and fail
    // for another reason: the button, the selection or the place of the press.
    const Case cases[] = {
        {"exactly 100 twips", {plainKey()}, y, 100, 0, 1, nullptr},
        {"101 twips across", {plainKey()}, y, 101, 0, 1, &one},
        {"101 twips down", {plainKey()}, y, 0, -101, 1, &one},
        {"two rows", {plainKey(), headKey()}, y, 0, 150, 1, &many},
        {"the right button", {plainKey()}, y, 200, 0, 2, nullptr},
        {"nothing selected", {}, y, 200, 0, 1, nullptr},
        {"a press on empty space", {plainKey()}, y + 20000, 200, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drags.clear();
        // The selection is set before the press, because what is selected at that moment decides
        // whether a drag may begin.
        selectRows(c.selected);
        // The move is measured from this press, so each case sends its own.
        w->LV_LINKS_MouseDown(c.button, 0, x, c.pressY);
        w->LV_LINKS_MouseMove(c.button, 0, x + c.dx, c.pressY + c.dy);
        ASSERT_EQ(drags.size(), c.picture ? 1u : 0u);
        if (c.picture) {
            EXPECT_EQ(drags.front(), *c.picture);
        }
    }
}

TEST_P(PagesTest, TheContextMenuFollowsTheRowAndTheSelectionCount) {
    startWithPages();
    const auto twips = [this](const QPoint& p) {
        const QPointF t = listTwips(p);
        return std::pair{float(t.x()), float(t.y())};
    };
    const auto [plainX, plainY] = twips(labelPoint(paneRow(plainKey())));
    const auto [headX, headY] = twips(labelPoint(paneRow(headKey())));
    // Far enough below the plain row to hit no row at all.
    const float emptyY = plainY + 20000;
    struct Case {
        const char* what;
        QStringList selected;
        int16_t button;
        float x, y;
        const char* menu; // "" for none
        int selectedAfter;
    };
    // The handler settles the selection before it picks a menu. Empty space clears it with either
    // button, and a row under the pointer is added to it: with the head selected, a right click on
    // the plain link leaves two selected and brings the menu for several links.
    const Case cases[] = {
        {"empty space", {plainKey()}, 2, plainX, emptyY, "PopMenu_LinkSpace", 0},
        {"one row", {}, 2, plainX, plainY, "PopMenu_SinglLink", 1},
        {"one of two selected", {plainKey(), headKey()}, 2, headX, headY, "PopMenu_MultiLinks", 2},
        {"a row joins the selection", {headKey()}, 2, plainX, plainY, "PopMenu_MultiLinks", 2},
        {"left button on empty space", {plainKey()}, 1, plainX, emptyY, "", 0},
        {"left button on a row", {}, 1, plainX, plainY, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popMenus.clear();
        selectRows(c.selected);
        // No press is sent first, so a row that ends up selected was selected by this handler.
        w->LV_LINKS_MouseUp(c.button, 0, c.x, c.y);
        // An empty list joins to an empty text, which is how the cases without a menu match.
        EXPECT_EQ(popMenus.join(','), QString::fromLatin1(c.menu));
        EXPECT_EQ(w->LV_LINKS->lvObj().SelectedCount(), c.selectedAfter);
    }

    // The mouse itself takes the same road.
    popMenus.clear();
    // The selection is emptied so that this click has to select the row itself before the single
    // link menu fits.
    selectRows({});
    clickList(labelPoint(paneRow(plainKey())), Qt::RightButton);
    EXPECT_EQ(popMenus, QStringList{"PopMenu_SinglLink"});
}

TEST_P(LinkListPaneTest, GoingToALinkByNameSelectsEveryRowOfThatName) {
    addFolderRow(1, "Docs");
    const int32_t a = addLink({1, "Twin", "/d/a"});
    const int32_t b = addLink({1, "Twin", "/d/b"});
    const int32_t c = addLink({1, "Other", "/d/c"});
    start();
    clickNode(node(1));
    selectRows({QStringLiteral("L%1").arg(c)});
    w->List_GoToLinkByName(Variant("Twin"));
    // The link selected beforehand stays selected, so going to a name adds to the selection
    // instead of replacing it.
    for (int32_t id : {a, b, c})
        EXPECT_TRUE(paneRow(QStringLiteral("L%1").arg(id))->Selected()) << id;
    // The name in another case and the null name must leave the selection as it is, at three rows.
    w->List_GoToLinkByName(Variant("twin"));
    w->List_GoToLinkByName(Variant());
    EXPECT_EQ(w->LV_LINKS->lvObj().SelectedCount(), 3);
}

// Show Card on a link another program deleted since the list was read:
// the box says so and no card opens, not even one of the link read before.
TEST_P(LinkListPaneTest, ShowCardOfALinkDeletedMeanwhileSaysSoAndOpensNone) {
    addFolderRow(1, "Docs");
    const int32_t first = addLink({1, "First", "/d/first"});
    const int32_t gone = addLink({1, "Gone", "/d/gone"});
    start();
    clickNode(node(1));
    selectRows({QStringLiteral("L%1").arg(first)});
    // A card is opened for an existing link first, so that there is an earlier card which a failed
    // load could wrongly bring back.
    w->RunMenuCommand("Mbt_LinkCard");
    QWidget* card = LoadedDocCardForm(Qt::LeftToRight);
    ASSERT_TRUE(card);
    UnloadForm(card);
    // The closed card has to be gone for good, or the later check that no card is loaded could
    // find this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The row is deleted behind the window's back; the pane still lists it, so it can still be
    // selected.
    exec("DELETE FROM T_LINKS WHERE LINK_ID=?", {Variant(gone)});
    boxes().clear();
    selectRows({QStringLiteral("L%1").arg(gone)});
    w->RunMenuCommand("Mbt_LinkCard");
    EXPECT_FALSE(LoadedDocCardForm(Qt::LeftToRight));
    EXPECT_EQ(boxes().texts(), QStringList{cLinkList::LinkGoneText()});
}

TEST_P(LinkListPaneTest, TheSearchWindowOpensAfterTheLoginEntryInTheTwinOfTheDirection) {
    start();
    w->ShowSearchWindow();
    gUiDirection = 1;
    w->RunMenuCommand("Mbt_Find_LINK");
    // With direction 0 the call is expected to add no entry: three calls leave just the windows 2
    // and 1.
    gUiDirection = 0;
    w->ShowSearchWindow();
    EXPECT_EQ(searchWindows, (std::vector<int>{2, 1}));

    // A required login that does not happen shows no window.
    gUiDirection = 2;
    // The direction is back at 2, which opened a window before, so the login alone can hold it
    // back now. Login is required, nobody is logged in, and the dialog will end without a login.
    RegSetLoginOnStart(true);
    gLoggedIn = 0;
    users.dialogLogsIn = false;
    w->ShowSearchWindow();
    // The dialog must be shown once, and the count of windows stays at the two opened earlier.
    EXPECT_EQ(users.dialogRuns, 1);
    EXPECT_EQ(searchWindows.size(), 2u);
}

TEST_P(PagesTest, KeysCopyPasteAndDelete) {
    startWithPages();
    // The handler takes a pointer to the key code, so it gets a local copy to work on.
    const auto press = [&](int16_t key) {
        int16_t code = key;
        w->LV_LINKS_KeyPress(&code);
    };
    QApplication::clipboard()->setText("only words");
    w->LV_LINKS->lvObj().clearSelection();
    // Key presses arrive as control characters: 3 is Ctrl+C and 22 is Ctrl+V.
    press(3);
    EXPECT_EQ(QApplication::clipboard()->text(), "only words") << "Ctrl+C without a selection";
    press(22);
    EXPECT_EQ(boxes().lastText(), "The Clipboard contains only text.");
    EXPECT_EQ(paneKeys().size(), 2);

    selectRows({plainKey()});
    // The answer is set up before the key, because the confirmation box runs inside the handler
    // call.
    boxes().answer(vbOK);
    // Delete produces no character, so it goes through the key down handler, as key code 46.
    int16_t del = 46;
    w->LV_LINKS_KeyDown(&del, 0);
    EXPECT_EQ(boxes().lastText(),
              "You chose delete selected links, please confirm\n\n\"Letter\" will be deleted.");
    EXPECT_EQ(paneKeys(), QStringList{headKey()});
    EXPECT_TRUE(rows("SELECT NAME FROM T_LINKS WHERE LINK_ID=?", {Variant(plain)}).isEmpty());
}

// Sends real key events to the focused list instead of calling the handlers, so the list's
// built-in key handling gets its chance to interfere. The links name files that exist, since they
// are copied and opened.
TEST_P(LinkListPaneTest, KeysTheListHandlesGoNoFurther) {
    addFolderRow(1, "Docs");
    const QString letter = file("letter.txt");
    const QString key = QStringLiteral("L%1").arg(addLink({1, "Letter", letter}));
    addLink({1, "Memo", file("memo.txt")});
    addEditorApplication();
    start();
    clickNode(node(1));
    ListViewCtl& list = w->LV_LINKS->lvObj();
    list.setFocus();
    list.setCurrentIndex(list.indexOf(paneRow(key)));
    ASSERT_EQ(list.SelectedItem(), paneRow(key));
    // Known text on the clipboard shows that the copy really replaced it.
    QApplication::clipboard()->setText("before");

    // Ctrl+C leaves the link's file on the clipboard, not its name as text.
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(letter)});

    // Enter opens the selected link, and the selection stays where it was.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(launcher->opened, QList<QUrl>{QUrl::fromLocalFile(letter)});
    EXPECT_EQ(list.SelectedItem(), paneRow(key));
}

TEST_P(PagesTest, APlainClickSelectsOneRowAndTheSelectionStaysInSight) {
    startWithPages();
    ListViewCtl& list = w->LV_LINKS->lvObj();
    // Both rows are selected first, so the click has something to reduce.
    selectRows({headKey(), plainKey()});
    // A plain click on one of the selected rows leaves it alone selected.
    clickList(labelPoint(paneRow(plainKey())));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.SelectedCount(), 1);
    EXPECT_EQ(list.SelectedItem(), paneRow(plainKey()));

    // With the focus elsewhere the selected row is still drawn selected.
    w->TV_FOLDERS->setFocus();
    ASSERT_FALSE(list.hasFocus());
    // Selection colours are compared in the rendered picture, since the selected state alone does
    // not tell whether the row is drawn that way without focus.
    const QImage shown = list.viewport()->grab().toImage();
    const auto colourAt = [&](ListItem* row) {
        // Samples one pixel in each row at the same offset from its label point, so the row's
        // selection is what should tell the two colours apart.
        return shown.pixelColor(labelPoint(row).x() + 30, labelPoint(row).y());
    };
    EXPECT_NE(colourAt(paneRow(plainKey())), colourAt(paneRow(headKey())));
}

TEST_P(LinkListPaneTest, ColumnsShowTheirTitlesAndDatesWhole) {
    addFolderRow(1, "Docs");
    start();
    ListViewCtl& list = w->LV_LINKS->lvObj();
    const QFontMetrics titles(list.header()->font());
    // The headers count from 1 while the view's columns count from 0; SubItemIndex gives the
    // view's number.
    for (int i = 1; i <= w->LV_LINKS->ColumnHeaders().Count(); ++i) {
        const ColumnHeader* c = w->LV_LINKS->ColumnHeaders().Item(Variant(int32_t(i)));
        EXPECT_GT(list.columnWidth(c->SubItemIndex()), titles.horizontalAdvance(c->Text()))
            << c->Text().toStdString();
    }
    // View column 3 is the date column, header 4. The sample has the shape of a displayed date,
    // day-month-year with dashes.
    EXPECT_GT(list.columnWidth(3), QFontMetrics(list.font()).horizontalAdvance("00-00-0000"));
}

TEST_P(PagesTest, LinksDroppedOnAnotherFolderMoveThere) {
    // The second folder has to be stored before the window starts, or the tree would have no node
    // 2 to drop on.
    addFolderRow(2, "Elsewhere");
    startWithPages();
    selectRows({plainKey()});
    // The target is the highlighted node, not the coordinates, which are passed as 0. The source
    // tells a drag of links from a drag of the tree.
    const auto drop = [&](QObject* source, const NodePtr& on) {
        w->TV_FOLDERS->SetDropHighlight(on);
        w->TV_FOLDERS_DragDrop(source, 0, 0);
    };
    drop(w->LV_LINKS, node(1));
    EXPECT_EQ(paneKeys().size(), 2) << "onto the folder they are in: nothing";
    drop(w->TV_FOLDERS, node(2));
    EXPECT_EQ(paneKeys().size(), 2) << "a drag of the tree itself: nothing";
    // The refused drop leaves the highlight in place, whereas the completed move below clears it.
    EXPECT_EQ(w->TV_FOLDERS->DropHighlight(), node(2));

    drop(w->LV_LINKS, node(2));
    EXPECT_EQ(paneKeys(), QStringList{headKey()});
    EXPECT_FALSE(w->TV_FOLDERS->DropHighlight());
    EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_LINKS WHERE LINK_ID=?", {Variant(plain)}),
              QStringList{"2"});
    // The status text is brought up to date by queued work, so events are handled before it is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(status(), "Current folder contains 1 document cards")
        << "the status follows the list";

    selectRows({headKey()});
    // Without its table the move must fail in the database. The row may leave the list only after
    // a successful move, so the head has to remain, with one box reporting the failure.
    exec("DROP TABLE T_LINKS");
    boxes().clear();
    drop(w->LV_LINKS, node(2));
    EXPECT_EQ(boxes().texts().size(), 1) << "a failed move is reported";
    EXPECT_EQ(paneKeys(), QStringList{headKey()}) << "and the list stays";
}

LINK_LIST_ENGINES(LinkListPaneTest);
// PagesTest is a suite of its own and needs its own instantiation, even though it derives from the
// fixture above.
LINK_LIST_ENGINES(PagesTest);

} // namespace

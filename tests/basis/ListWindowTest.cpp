/*
 * Checks that the window showing the records of a table keeps three things in step: the rows on
 * screen, the stored table and the value list registered in gListBuffer(). A test loads a list
 * with open(), runs an add or edit dialog through the fixture's helpers and compares text
 * snapshots taken before and after. The window waits for its dialog, so the action for the dialog
 * is registered with whenOpen() before the call that opens it. The later tests nest such waits and
 * close the window while a dialog or message box is still up.
 */
#include "BasisDbTest.h"
#include "DialogDriver.h"

#include "app/basis/clsDataObject.h"
#include "app/basis/frmAddDataObject.h"
#include "app/basis/frmListDataObject.h"
#include "app/basis/frmUpdDataObject.h"
#include "app/cards/clsList1.h"
#include "app/cards/clsListBuffer.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"

#include <QAction>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace DialogDriver;

// One list of the fixture with its key, its name field, and the value list
// that other lists cache of it.
struct ListKind {
    // Shown in the trace of a failure to tell which kind of list was being tested.
    const char* name;
    const char* table;
    const char* key;
    // Serves both as the field typed into the dialog and as the text of the cached item.
    const char* nameField;
    const char* numberField;
    // Selects the key first and the text second; cache() loads its list with this.
    const char* cacheSql;
};

// The user types the key of this list. It is text and may hold an apostrophe, as in O'Neil.
const ListKind kTyped = {"typed text key", "t_typed", "code",
                         "name",           "qty",     "select code, name from t_typed"};
// The database assigns this key, so the add test types none and expects 3 after the two existing
// rows.
const ListKind kIdentity = {"identity", "t_ident", "id",
                            "name",     "qty",     "select id, name from t_ident"};
// This key is not typed either: it follows the highest one stored, so 41 is followed by 42.
const ListKind kAutonext = {"Autonext", "t_profession",
                            "prof_id",  "prof_name",
                            "salary",   "select prof_id, prof_name from t_profession"};

QString s(const char* text) {
    return QString::fromLatin1(text);
}

class ListWindowTest : public BasisDbTest {
protected:
    // The base class prepares the database first, because the window and its dialogs work on it.
    // TearDown() goes the other way round.
    void SetUp() override {
        BasisDbTest::SetUp();
        UseDataObjectDialogs();
        window = frmListDataObject::Load();
        window->show();
    }
    void TearDown() override {
        // Tests may have closed the window already. The guarded pointer is then null, and deleting
        // null does nothing.
        delete window.data();
        deleteDialogs();
        BasisDbTest::TearDown();
    }

    // May be called several times in a test, as each Init() replaces the columns and rows of the
    // list before.
    void open(const ListKind& kind) { window->Init(s(kind.table), s(kind.key)); }
    // Goes through the guarded pointer on each call, so it follows a window loaded anew, but it
    // must not be used while there is none.
    ListViewCtl& lv() { return *window->lvDataObjectList; }
    // key|text|sub-items of every row, in the order shown.
    QStringList listRows() {
        QStringList out;
        // Rows and column headers are counted from 1. The index is passed as a number, whereas
        // Find() takes the row key as text.
        for (int i = 1; i <= lv().ListItems().Count(); ++i) {
            ListItem* item = lv().ListItems().Item(Variant(int32_t(i)));
            QStringList cells{item->Key(), item->Text()};
            // The first column is the item's own text, so three columns leave SubItems(1) and
            // SubItems(2), as in "L1|Baker|True|100".
            for (int c = 1; c < lv().ColumnHeaders().Count(); ++c)
                cells << item->SubItems(c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList headers() {
        QStringList out;
        for (int c = 1; c <= lv().ColumnHeaders().Count(); ++c)
            out << lv().ColumnHeaders().Item(Variant(int32_t(c)))->Text();
        return out;
    }
    // The list other lists cache of kind, as a combo would have loaded it.
    std::shared_ptr<clsList1> cache(const ListKind& kind) {
        auto list = std::make_shared<clsList1>();
        list->Name = s(kind.table) + QStringLiteral(".cached");
        list->LoadList(s(kind.cacheSql), s(kind.key), s(kind.nameField));
        // Registering the list lets the window find and update it, and the returned pointer lets
        // the test read the same object afterwards.
        gListBuffer().AddListObject(list);
        return list;
    }
    // Gives key=text for each item in list order, for example "A1=Apple".
    static QStringList items(const clsList1& list) {
        QStringList out;
        for (const clsListItem& item : list.Items())
            out << item.key + QLatin1Char('=') + item.Text;
        return out;
    }
    // Takes the key of the row, not of the record: "L2" for record 2. The ASSERT leaves only this
    // helper, so the calling test goes on after a failure.
    void select(const QString& rowKey) {
        ListItem* item = lv().ListItems().Find(rowKey);
        ASSERT_TRUE(item) << rowKey.toStdString();
        lv().setSelectedItem(item);
    }
    // Adds a row through the add dialog, typing the fields given.
    void addThroughDialog(const QList<QPair<QString, QString>>& typed, bool ok = true) {
        // Registered before AddObject(), which returns only when the wait for the dialog is over.
        // With ok set to false the typed text is dropped through Cancel.
        whenOpen<frmAddDataObject>([typed, ok](frmAddDataObject* d) {
            ASSERT_TRUE(d);
            for (const auto& [field, text] : typed)
                type(*d, field, text);
            (ok ? d->btnOk : d->btnCancel)->click();
        });
        window->AddObject();
    }
    // Works on the selected row, so select() has to come first.
    void editSelectedThroughDialog(const QList<QPair<QString, QString>>& typed, bool ok = true) {
        whenOpen<frmUpdDataObject>([typed, ok](frmUpdDataObject* d) {
            ASSERT_TRUE(d);
            for (const auto& [field, text] : typed)
                type(*d, field, text);
            (ok ? d->btnOk : d->btnCancel)->click();
        });
        window->EditSelectedObject();
    }

    // Becomes null when the window is deleted, which is how the tests see that a closed window is
    // really gone.
    QPointer<frmListDataObject> window;
};

TEST_P(ListWindowTest, AddShowsTheRowUnderItsKeyAndCachesIt) {
    // A null typedKey means that the key is left to the database or the program. The row of
    // kAutonext is "L3|New||5" because its middle column, license, is not filled in.
    const struct {
        const ListKind& kind;
        const char* typedKey;
        const char* key;
        const char* row;
    } cases[] = {
        {kTyped, "C3", "C3", "LC3|New|5"},
        {kIdentity, nullptr, "3", "L3|New|5"},
        {kAutonext, nullptr, "3", "L3|New||5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.name);
        open(c.kind);
        // Loaded before the add, so a new item in it can only come from the window's own update.
        const auto cached = cache(c.kind);
        const QStringList before = listRows();
        QList<QPair<QString, QString>> typed{{s(c.kind.nameField), QStringLiteral("New")},
                                             {s(c.kind.numberField), QStringLiteral("5")}};
        if (c.typedKey)
            typed.append({s(c.kind.key), s(c.typedKey)});
        addThroughDialog(typed);
        EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
        // The new row goes to the end and the earlier rows stay as they were.
        EXPECT_EQ(listRows(), before + QStringList{s(c.row)});
        EXPECT_EQ(rows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2='New'")
                           .arg(s(c.kind.key), s(c.kind.nameField), s(c.kind.table))),
                  QStringList{s(c.key) + QStringLiteral("|New")});
        // getText() is given a Variant made from text. For "3", which is numeric, it finds the
        // item; for "C3" the result is empty, although the next check finds that item by its key.
        EXPECT_EQ(cached->getText(Variant(s(c.key))).isEmpty(), !Variant(s(c.key)).isNumeric());
        EXPECT_TRUE(items(*cached).contains(s(c.key) + QStringLiteral("=New")));
        EXPECT_FALSE(window->List().CurObject) << "the data object is let go";
        EXPECT_EQ(window->WaitDepth(), 0);
    }
}

TEST_P(ListWindowTest, AutonextGivesOneOnAnEmptyListAndFortyTwoAfterFortyOne) {
    // With no rows there is no highest key to follow, and the first record gets 1.
    exec(QStringLiteral("DELETE FROM t_profession"));
    open(kAutonext);
    addThroughDialog({{QStringLiteral("prof_name"), QStringLiteral("First")}});
    // This row is stored without the window knowing. The next key is still 42, so it comes from
    // the table and not from the rows shown.
    exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (41, 'Mason')"));
    addThroughDialog({{QStringLiteral("prof_name"), QStringLiteral("Next")}});
    // Record 41 is absent because an add appends its own row and does not load the list again.
    EXPECT_EQ(listRows(),
              (QStringList{QStringLiteral("L1|First||"), QStringLiteral("L42|Next||")}));
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
}

TEST_P(ListWindowTest, CancelAndTheCloseBoxLeaveListAndCache) {
    open(kAutonext);
    const auto cached = cache(kAutonext);
    const QStringList listBefore = listRows();
    const QStringList cacheBefore = items(*cached);
    // Sorted by key so that the two readings can be compared line by line.
    const QStringList tableBefore =
        rows(QStringLiteral("SELECT * FROM t_profession ORDER BY prof_id"));
    const struct {
        const char* name;
        bool add;
        bool closeBox;
    } cases[] = {{"add, Cancel", true, false},
                 {"add, close box", true, true},
                 {"edit, Cancel", false, false},
                 {"edit, close box", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the common base of both dialogs, so one action serves adding and editing.
        const auto act = [c](DataObjectDialogBase* d) {
            ASSERT_TRUE(d);
            type(*d, QStringLiteral("prof_name"), QStringLiteral("Dropped"));
            if (c.closeBox)
                d->close();
            else
                d->btnCancel->click();
        };
        if (c.add) {
            whenOpen<frmAddDataObject>(act);
            window->AddObject();
        } else {
            select(QStringLiteral("L2"));
            whenOpen<frmUpdDataObject>(act);
            window->EditSelectedObject();
        }
        EXPECT_EQ(window->WaitDepth(), 0) << "the wait ended";
        EXPECT_EQ(listRows(), listBefore);
        EXPECT_EQ(items(*cached), cacheBefore);
    }
    // Checked once after all four cases; a change made by any of them would still show here.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM t_profession ORDER BY prof_id")), tableBefore);
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(ListWindowTest, EditMovesTheRowAndTheCachedItemWithItsKey) {
    open(kTyped);
    const auto cached = cache(kTyped);
    // The edit changes the key itself, from A1 to B1, so the row key and the cached item must both
    // be renamed.
    select(QStringLiteral("LA1"));
    editSelectedThroughDialog({{QStringLiteral("code"), QStringLiteral("B1")},
                               {QStringLiteral("name"), QStringLiteral("Apricot")}});
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    // The row keeps its place and its quantity of 3 while its key changes from LA1 to LB1.
    EXPECT_EQ(listRows(),
              (QStringList{QStringLiteral("LB1|Apricot|3"), QStringLiteral("LO'Neil|Irish|1")}));
    EXPECT_EQ(items(*cached),
              (QStringList{QStringLiteral("B1=Apricot"), QStringLiteral("O'Neil=Irish")}))
        << "the cached item follows its key";
    // There are still two records, so the change of key updated the old one and did not add
    // another.
    EXPECT_EQ(rows(QStringLiteral("SELECT code, name FROM t_typed ORDER BY code")),
              (QStringList{QStringLiteral("B1|Apricot"), QStringLiteral("O'Neil|Irish")}));

    // Without a change of key the cached text follows.
    select(QStringLiteral("LO'Neil"));
    // The key holds an apostrophe, so this edit also shows that such a record is found and stored
    // correctly.
    editSelectedThroughDialog({{QStringLiteral("name"), QStringLiteral("Eire")}});
    EXPECT_EQ(items(*cached),
              (QStringList{QStringLiteral("B1=Apricot"), QStringLiteral("O'Neil=Eire")}));
    EXPECT_EQ(listRows().last(), QStringLiteral("LO'Neil|Eire|1"));
}

TEST_P(ListWindowTest, TextKeyWithLeadingZerosIsEditedByItsText) {
    exec(QStringLiteral("INSERT INTO t_typed (code, name, qty) VALUES ('007', 'Bond', 7)"));
    open(kTyped);
    select(QStringLiteral("L007"));
    // The key must stay text. Taken as the number 7 it would no longer match the code '007'.
    EXPECT_EQ(window->RowId(lv().SelectedItem()), Variant("007"));
    whenOpen<frmUpdDataObject>([](frmUpdDataObject* d) {
        ASSERT_TRUE(d);
        EXPECT_EQ(d->DataObject->UpdateStatus(), clsDataObject::statusOpen) << "the row was found";
        EXPECT_EQ(editor(*d, QStringLiteral("name"))->text(), QStringLiteral("Bond"));
        type(*d, QStringLiteral("name"), QStringLiteral("James"));
        d->btnOk->click();
    });
    window->EditSelectedObject();
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM t_typed WHERE code='007'")),
              QStringList{QStringLiteral("James")});
    EXPECT_TRUE(listRows().contains(QStringLiteral("L007|James|7")));
    // A numeric key is taken as its number.
    open(kAutonext);
    // The L in front is dropped and the rest becomes a number, so "L2" gives 2.
    EXPECT_EQ(window->RowId(lv().ListItems().Find(QStringLiteral("L2"))), Variant(int32_t(2)));
}

TEST_P(ListWindowTest, ToolbarButtonsAndTheirMessages) {
    open(kAutonext);
    const struct {
        const char* key;
        const char* image;
        const char* tip;
    } buttons[] = {{"ADD", "NEW", "Add new record"},
                   {"EDIT", "EDIT", "edit existing record"},
                   {"DELETE", "DELETE", "delete current record"},
                   {"EXIT", "EXIT", "close this form"}};
    for (const auto& b : buttons) {
        QAction* action = window->ToolButton(s(b.key));
        ASSERT_TRUE(action) << b.key;
        EXPECT_EQ(action->toolTip(), s(b.tip));
        // The buttons carry no caption, so the tooltip is their only wording.
        EXPECT_TRUE(action->text().isEmpty());
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("data object list"));
    const QStringList before = listRows();
    window->ToolButton(QStringLiteral("DELETE"))->trigger();
    EXPECT_EQ(listRows(), before);
    EXPECT_TRUE(boxes().boxes().empty()) << "DELETE does nothing";
    EXPECT_EQ(openCount<DataObjectDialogBase>(), 0);

    // Editing needs a selected row; without one a message appears and no dialog opens.
    lv().setSelectedItem(nullptr);
    window->ToolButton(QStringLiteral("EDIT"))->trigger();
    EXPECT_EQ(boxes().texts(),
              QStringList{QStringLiteral("No Store was selected, action cancelled")});
    EXPECT_EQ(openCount<DataObjectDialogBase>(), 0);

    // EXIT closes the one window; the next Load makes a new one.
    EXPECT_EQ(frmListDataObject::Load(), window.data());
    window->ToolButton(QStringLiteral("EXIT"))->trigger();
    // Closing only schedules the deletion. Sending the pending delete events carries it out now,
    // so the next line can find the pointer null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    window = frmListDataObject::Load();
    EXPECT_TRUE(window);
}

TEST_P(ListWindowTest, DeleteTellsAGuestThatOnlyAnAdministratorChangesTheList) {
    // With a permit row present and nobody logged in, DELETE answers with a box, whereas in the
    // toolbar test it stays silent.
    exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, 'boss')"));
    // The user name is global and outlives the test, so it is kept here and put back at the end.
    const QString loggedIn = gUserName;
    gUserName.clear();
    open(kAutonext);
    select(QStringLiteral("L1"));
    const QStringList shown = listRows();
    const QString stored = QStringLiteral("SELECT prof_id, prof_name FROM t_profession");
    const QStringList before = rows(stored);
    window->ToolButton(QStringLiteral("DELETE"))->trigger();
    EXPECT_EQ(boxes().texts(),
              QStringList{QStringLiteral("Only an administrator may change a shared list.")});
    EXPECT_EQ(listRows(), shown);
    EXPECT_EQ(rows(stored), before);
    gUserName = loggedIn;
}

TEST_P(ListWindowTest, DoubleClickEditsTheRowUnderThePointerOnly) {
    open(kAutonext);
    // Makes the window tall enough to leave an empty area below the last row, where the first
    // double click lands.
    window->resize(600, 400);
    // Lets the new size take effect before the row's rectangle is read.
    QApplication::processEvents();
    const QRect last =
        lv().itemRect(lv().ListItems().Item(Variant(int32_t(lv().ListItems().Count()))));
    // Aims 40 pixels under the bottom edge of the last row, at a point that belongs to no item.
    QTest::mouseDClick(lv().viewport(), Qt::LeftButton, {},
                       QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(openCount<DataObjectDialogBase>(), 0) << "below the last row nothing opens";
    EXPECT_TRUE(boxes().boxes().empty());

    bool opened = false;
    whenOpen<frmUpdDataObject>([&opened](frmUpdDataObject* d) {
        ASSERT_TRUE(d);
        opened = true;
        EXPECT_EQ(editor(*d, QStringLiteral("prof_name"))->text(), QStringLiteral("Clerk"));
        d->btnCancel->click();
    });
    // Returns after the dialog has been cancelled, because the edit waits for it; the flag can
    // therefore be checked directly.
    QTest::mouseDClick(lv().viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_TRUE(opened);
    EXPECT_EQ(window->WaitDepth(), 0);
}

TEST_P(ListWindowTest, HeaderClickedThreeTimesSortsUpDownUp) {
    // Able gets the highest key, so the order by name differs from the order by key and the first
    // click has something to change.
    exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (3, 'Able')"));
    open(kAutonext);
    QHeaderView* header = lv().header();
    // A point five pixels inside the first column and halfway down the header, in the coordinates
    // of the header's viewport.
    const QPoint onName(header->sectionViewportPosition(0) + 5, header->height() / 2);
    const QStringList up{QStringLiteral("Able"), QStringLiteral("Baker"), QStringLiteral("Clerk")};
    QStringList down = up;
    std::reverse(down.begin(), down.end());
    // The third click must turn the order round again instead of leaving it descending.
    const struct {
        QStringList order;
        const char* tag;
    } clicks[] = {{up, "lvwAscending"}, {down, "lvwDescending"}, {up, "lvwAscending"}};
    for (const auto& c : clicks) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        QApplication::processEvents();
        QStringList names;
        // Part 0 of a row is its key and part 1 its text, so "L3|Able||" gives "Able".
        for (const QString& row : listRows())
            names << row.section(QLatin1Char('|'), 1, 1);
        EXPECT_EQ(names, c.order);
        // The tag of the clicked column names the direction that was just applied.
        EXPECT_EQ(lv().ColumnHeaders().Item(Variant(int32_t(1)))->Tag(), Variant(s(c.tag)));
    }
    EXPECT_TRUE(lv().Sorted());
}

TEST_P(ListWindowTest, SecondInitReplacesColumnsAndRows) {
    open(kTyped);
    // The key field, code, is not among the columns; it appears only in the row keys.
    EXPECT_EQ(headers(), (QStringList{QStringLiteral("name"), QStringLiteral("qty")}));
    EXPECT_EQ(listRows(),
              (QStringList{QStringLiteral("LA1|Apple|3"), QStringLiteral("LO'Neil|Irish|1")}));
    open(kAutonext);
    EXPECT_EQ(headers(), (QStringList{QStringLiteral("prof_name"), QStringLiteral("license"),
                                      QStringLiteral("salary")}));
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("L1|Baker|True|100"),
                                       QStringLiteral("L2|Clerk|False|")}));
    EXPECT_TRUE(boxes().boxes().empty());

    // A table without its row: the warning, and nothing of the list before.
    addFieldRow(QStringLiteral("t_loose"), QStringLiteral("a"), 1, 1, 1, 1, 1, 1, 10);
    window->Init(QStringLiteral("t_loose"), QStringLiteral("a"));
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Can't load List because \nPrimary key "
                                                          "not confugured for for this object")});
    // The failed load still clears the window, so no rows of t_profession appear under the name of
    // another table.
    EXPECT_EQ(listRows(), QStringList());
}

TEST_P(ListWindowTest, KeyAlreadyListedIsToldAndLeavesTheCache) {
    open(kTyped);
    const auto cached = cache(kTyped);
    const QStringList listBefore = listRows();
    // The row goes behind the list's back and comes again through it.
    exec(QStringLiteral("DELETE FROM t_typed WHERE code='A1'"));
    // The database accepts A1 because the record was deleted there, but the window still shows a
    // row with the key LA1, so the list refuses a second one.
    addThroughDialog({{QStringLiteral("code"), QStringLiteral("A1")},
                      {QStringLiteral("name"), QStringLiteral("Again")}});
    EXPECT_EQ(boxes().texts(),
              QStringList{QStringLiteral("the value you trying add to list already exist")});
    EXPECT_EQ(listRows(), listBefore);
    EXPECT_EQ(items(*cached),
              (QStringList{QStringLiteral("A1=Apple"), QStringLiteral("O'Neil=Irish")}));
    // The record itself is stored, so after the message the table says "Again" while the list and
    // the cache still say "Apple".
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM t_typed WHERE code='A1'")),
              QStringList{QStringLiteral("Again")});
}

TEST_P(ListWindowTest, FailureWhileCachingTheAddedRowIsShown) {
    // The list is named by a column the user may leave empty.
    exec(QStringLiteral("UPDATE t_table_defs SET DescriptionField='qty' WHERE [TABLE]='t_ident'"));
    open(kIdentity);
    // Built by hand instead of with cache(), because its text has to come from qty and not from
    // the name field of kIdentity.
    auto list = std::make_shared<clsList1>();
    list->LoadList(QStringLiteral("select id, qty from t_ident"), QStringLiteral("id"),
                   QStringLiteral("qty"));
    gListBuffer().AddListObject(list);
    // The quantity is left empty, so the text for the cached item is Null and caching it fails.
    addThroughDialog({{QStringLiteral("name"), QStringLiteral("NoQty")}});
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("Invalid use of Null")))
        << boxes().lastText().toStdString();
    // The row is already in the window when the caching fails, and it stays there.
    EXPECT_TRUE(listRows().contains(QStringLiteral("L3|NoQty|")));
    // The cached list keeps its two earlier items and gains no partial one.
    EXPECT_EQ(list->Count(), 2);
}

TEST_P(ListWindowTest, AnAddedRowWithAColumnWithoutFieldIsNotHalfShown) {
    open(kTyped);
    const QStringList before = listRows();
    // The design lost the field of the last column while the window was open.
    int32_t last = 0;
    // Finds the highest column number among the fields shown; hidden fields count as 0.
    for (const auto& f : *window->List().InputFields)
        last = std::max(last, f->ShowInList ? f->ColumnNo : 0);
    // There must be an earlier column that could be filled first, or a half-filled row could not
    // arise.
    ASSERT_GT(last, 1);
    // Moves the field past the end, so that no field claims the last column: if that is column 2,
    // its field now says 7.
    for (const auto& f : *window->List().InputFields)
        if (f->ColumnNo == last)
            f->ColumnNo = last + 5;
    addThroughDialog({{QStringLiteral("code"), QStringLiteral("C3")},
                      {QStringLiteral("name"), QStringLiteral("New")}});
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("column %1").arg(last)))
        << boxes().lastText().toStdString();
    EXPECT_EQ(listRows(), before) << "no half-filled row";
    // Only the display failed; the record was stored before that.
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM t_typed WHERE code='C3'")),
              QStringList{QStringLiteral("New")});
}

TEST_P(ListWindowTest, WaitsNestAndARowNotFoundEndsItsWaitAtOnce) {
    open(kAutonext);
    QPointer<frmAddDataObject> outer;
    bool innerRan = false;
    // The action of the add dialog starts an edit of its own, so two waits of the same window are
    // nested.
    whenOpen<frmAddDataObject>([&](frmAddDataObject* add) {
        ASSERT_TRUE(add);
        outer = add;
        type(*add, QStringLiteral("prof_name"), QStringLiteral("Outer"));
        whenOpen<frmUpdDataObject>([&](frmUpdDataObject* upd) {
            ASSERT_TRUE(upd);
            innerRan = true;
            // The outer dialog finishes first; its wait takes note only
            // once the inner one has ended.
            outer->btnOk->click();
            // Still two, although the outer dialog has been confirmed: its wait cannot return
            // while the inner one runs above it on the call stack.
            EXPECT_EQ(window->WaitDepth(), 2);
            type(*upd, QStringLiteral("prof_name"), QStringLiteral("Inner"));
            upd->btnOk->click();
        });
        window->EditObject(Variant(int32_t(1)));
        // The edit has returned and only the wait of the add is left.
        EXPECT_EQ(window->WaitDepth(), 1);
    });
    window->AddObject();
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(window->WaitDepth(), 0);
    // Both results arrive: record 1 is renamed in place and the new record is appended with key 3.
    EXPECT_EQ(listRows(),
              (QStringList{QStringLiteral("L1|Inner|True|100"), QStringLiteral("L2|Clerk|False|"),
                           QStringLiteral("L3|Outer||")}));

    // A row that is gone: the wait ends at once, the dialog stays.
    window->EditObject(Variant(int32_t(99)));
    EXPECT_EQ(window->WaitDepth(), 0);
    // The dialog is left open on purpose with the requested key in it; TearDown() removes it.
    frmUpdDataObject* left = openDialog<frmUpdDataObject>();
    ASSERT_TRUE(left);
    EXPECT_EQ(editor(*left, QStringLiteral("prof_id"))->text(), QStringLiteral("99"));
    EXPECT_EQ(listRows().size(), 3);
}

TEST_P(ListWindowTest, ClosingTheWindowEndsItsWaitsAndDropsTheirResults) {
    open(kAutonext);
    // The window is closed while its own AddObject() is still waiting, so it has to outlive that
    // call.
    whenOpen<frmAddDataObject>([this](frmAddDataObject* d) {
        ASSERT_TRUE(d);
        type(*d, QStringLiteral("prof_name"), QStringLiteral("Late"));
        window->close();
        EXPECT_TRUE(d->isVisible()) << "the dialog stays";
        // The dialog does not depend on the window: it can still be confirmed and stores its
        // record.
        d->btnOk->click();
    });
    window->AddObject();
    // The deletion was put off while the wait ran, so the pending delete events are sent once more
    // after AddObject() has returned.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "the closed window went once its wait ended";
    EXPECT_EQ(rows(QStringLiteral("SELECT prof_id FROM t_profession WHERE prof_name='Late'")),
              QStringList{QStringLiteral("3")})
        << "the dialog still stored its row";
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(ListWindowTest, ClosedWhileABoxOfItsAddIsUpTheWindowGoesAfterTheAdd) {
    const struct {
        const char* label;
        // Runs after the list is loaded and creates the condition that makes the add end in a
        // message box.
        std::function<void()> spoil;
        const char* code;
        const char* box;
    } cases[] = {
        {"a key listed already",
         [this] { exec(QStringLiteral("DELETE FROM t_typed WHERE code='A1'")); }, "A1",
         "already exist"},
        {"a column without its field",
         [this] {
             // Leaves column 1 without a field, so the row for Z9 cannot be built.
             for (const auto& f : *window->List().InputFields)
                 if (f->ColumnNo == 1)
                     f->ColumnNo = 9;
         },
         "Z9", "No field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The case before ended with the window deleted, so the next one needs a new window.
        if (!window) {
            window = frmListDataObject::Load();
            window->show();
        }
        open(kTyped);
        // Makes sure that the key is free, so that the box comes from the missing field and not
        // from a duplicate key.
        exec(QStringLiteral("DELETE FROM t_typed WHERE code='Z9'"));
        c.spoil();
        boxes().clear();
        bool aliveAfterBox = false;
        // Registered before the add, because the box appears in the middle of it. Closing the
        // window at that moment tests whether it survives until the add has finished.
        boxes().whileNextBoxUp([&] {
            window->close();
            // As the box's own event loop would.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Only recorded here and checked after the add, when the box is gone.
            aliveAfterBox = !window.isNull();
        });
        addThroughDialog({{QStringLiteral("code"), QString::fromLatin1(c.code)},
                          {QStringLiteral("name"), QStringLiteral("Again")}});
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().lastText().contains(QString::fromLatin1(c.box)))
            << boxes().lastText().toStdString();
        EXPECT_TRUE(aliveAfterBox) << "the window went while its add ran";
        // With the add finished nothing holds the window back any more, and this pass deletes it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window) << "closed, it goes once the add is over";
    }
}

TALLYBOOK_DB_ENGINES(ListWindowTest);

} // namespace

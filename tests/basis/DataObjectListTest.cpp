/*
 * Checks how clsDataObjectList turns metadata and table rows into a list view. Tests write table
 * and field definitions, Init reads them, ConfigureListView makes the headers, and LoadToListView
 * then fills the items, in that order; problems are told through message boxes, which are counted.
 * Expected rows are compared as joined text from itemsOf. A second fixture fills lists in slices,
 * where later rows arrive through the event loop and a fill can be completed, stopped, replaced or
 * lose its list midway.
 */
#include "BasisDbTest.h"

#include "app/basis/clsDataObjectList.h"
#include "app/cards/clsListBuffer.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <memory>

namespace {

// Every item as "key|text|sub-item 1|...", over the list's headers.
QStringList itemsOf(ListViewCtl& lv) {
    // Cells are counted by the headers, so the list must be configured before this is called, and
    // configuring it twice adds cells. Six headers give the key, the text and five sub-items,
    // seven parts in all.
    QStringList out;
    const int columns = lv.ColumnHeaders().Count();
    // List items count from 1, and the int32_t Variant picks them by position; a text Variant
    // would look up a key.
    for (int i = 1; i <= lv.ListItems().Count(); ++i) {
        ListItem* item = lv.ListItems().Item(Variant(int32_t(i)));
        QStringList cells{item->Key(), item->Text()};
        for (int c = 1; c < columns; ++c)
            cells << item->SubItems(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList headersOf(ListViewCtl& lv) {
    // Header positions also start at 1.
    QStringList out;
    for (int c = 1; c <= lv.ColumnHeaders().Count(); ++c)
        out << lv.ColumnHeaders().Item(Variant(int32_t(c)))->Text();
    return out;
}

// Adds a staff table to the base fixture's data. Its three rows cover a full row, a key with no
// match in its value list (job 9), and a row that is Null except for its key.
class DataObjectListTest : public BasisDbTest {
protected:
    void SetUp() override {
        BasisDbTest::SetUp();
        // A skip or fatal failure in the base setup only returns from that function, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A staff list whose fields show every editor kind; prof, a Combo
        // field, is its column 1.
        exec(QStringLiteral("CREATE TABLE t_staff (id int NOT NULL, prof int NULL, name "
                            "nvarchar(20) NULL, job int NULL, author nvarchar(25) NULL, active bit "
                            "NULL, note nvarchar(10) NULL, CONSTRAINT pk_t_staff PRIMARY KEY "
                            "(id))"));
        // Poe must exist as an author, because the author field's value list is read from this
        // table.
        exec(QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (1, 'Poe')"));
        const char* staff[] = {
            "(17, 1, 'Ann', 2, 'Poe', 1, 'x')",
            "(18, 2, 'Bob', 9, Null, 0, 'y')",
            "(19, Null, Null, Null, Null, Null, Null)",
        };
        for (const char* row : staff)
            exec(QStringLiteral("INSERT INTO t_staff (id, prof, name, job, author, active, note) "
                                "VALUES ") +
                 QString::fromLatin1(row));
        // The last argument is the incrementation, which Init later reports as 2.
        addTableRow(QStringLiteral("t_staff"), QStringLiteral("id"), QStringLiteral("name"), 2);
        const QString staffTable = QStringLiteral("t_staff");
        // The first number is the field's index and the eighth argument its list column, as the
        // tests confirm: note has index 7, job is column 3. With column 0 the id gets no header,
        // so seven fields give six columns.
        addFieldRow(staffTable, QStringLiteral("id"), 1, 1, 2, 1, 0, 0);
        addFieldRow(staffTable, QStringLiteral("prof"), 2, 2, 2, 0, 1, 1);
        addFieldRow(staffTable, QStringLiteral("name"), 3, 1, 1, 1, 1, 2, 20);
        addFieldRow(staffTable, QStringLiteral("job"), 4, 2, 2, 0, 1, 3);
        addFieldRow(staffTable, QStringLiteral("author"), 5, 2, 1, 0, 1, 4, 25);
        addFieldRow(staffTable, QStringLiteral("active"), 6, 3, 4, 0, 1, 5);
        addFieldRow(staffTable, QStringLiteral("note"), 7, 4, 1, 0, 1, 6, 10);
        // These calls update existing field rows, so they must follow the addFieldRow calls above;
        // earlier they would match nothing.
        valueList(staffTable, QStringLiteral("prof"), professions());
        valueList(staffTable, QStringLiteral("job"), professions());
        // Key and text are the same column here, so the stored value Poe is already the text to
        // show.
        valueList(staffTable, QStringLiteral("author"),
                  QStringLiteral("select auName, auName from T_AUTHORS where auName is not null "
                                 "order by auName"),
                  QStringLiteral("auName"), QStringLiteral("auName"));
        // Tests compare exact numbers of boxes, so counting starts after the setup.
        boxes().clear();
    }
    static QString professions() {
        return QStringLiteral("select prof_id,prof_name from t_profession order by prof_id");
    }
    // The defaults fit the query in professions(); a list from another table has to name its own
    // key and text columns.
    void valueList(const QString& table, const QString& field, const QString& sql,
                   const QString& key = QStringLiteral("prof_id"),
                   const QString& text = QStringLiteral("prof_name")) {
        exec(QStringLiteral("UPDATE t_field_defs SET sql_select=?, ValueField=?, DescrField=? "
                            "WHERE [TABLE]=? AND [FIELD]=?"),
             {Variant(sql), Variant(key), Variant(text), Variant(table), Variant(field)});
    }
    // A list made, configured and filled in key order.
    QStringList filled(const QString& table, ListViewCtl& lv, const QString& order = QString(),
                       const ado::SqlCondition& condition = {}) {
        // The list object lives only for this call; the items are read before it goes, so a test
        // that needs the object afterwards makes its own.
        clsDataObjectList list;
        list.Init(table);
        list.ConfigureListView(lv);
        list.LoadToListView(lv, order, condition);
        return itemsOf(lv);
    }
};

// Follows one table from metadata to cells: what Init derives, which headers appear, how each kind
// of field is shown, and what a second load or a second configuring does.
TEST_P(DataObjectListTest, RowsShowTheirCellsByEditorKind) {
    ListViewCtl lv;
    clsDataObjectList list;
    list.Init(QStringLiteral("t_staff"));
    EXPECT_EQ(list.PrimaryKey, QStringLiteral("id"));
    EXPECT_EQ(list.Incrementation, 2);
    EXPECT_EQ(list.ColumnCount(), 6);
    EXPECT_EQ(list.ColumnField(3)->DataField, QStringLiteral("job"));
    // With six columns there is no seventh, and asking for it yields null and not an error.
    EXPECT_FALSE(list.ColumnField(7));
    // Follows from the incrementation of 2 given in the table's row.
    EXPECT_TRUE(list.InputFieldObject(QStringLiteral("id"))->AutoNextId);
    EXPECT_EQ(list.InputFieldObject(QStringLiteral("note"))->Index, 7);
    list.ConfigureListView(lv);
    EXPECT_EQ(lv.View(), ListViewCtl::lvwReport);
    EXPECT_TRUE(lv.MultiSelect() && lv.FullRowSelect() && !lv.HideSelection());
    EXPECT_EQ(lv.LabelEdit(), ListViewCtl::lvwManual);
    EXPECT_EQ(lv.SmallIcons(), &F_ACTIVEX::instance().ImgLst_16x16);
    EXPECT_EQ(headersOf(lv), (QStringList{"prof", "name", "job", "author", "active", "note"}));
    // Widths are held in whole pixels, so 2000 twips may come back up to one pixel off.
    EXPECT_NEAR(lv.ColumnHeaders().Item(Variant(int32_t(2)))->Width(), 2000,
                ListViewCtl::TwipsPerPixel)
        << "twips, to the pixel";
    list.LoadToListView(lv, QStringLiteral("id"));
    // Row 17 has active set and a note of "x", yet its last two cells are empty: these two kinds
    // of field are not shown in a list.
    EXPECT_EQ(itemsOf(lv), (QStringList{
                               // column 1 shows the raw key; a text key shows as stored
                               "L17|1|Ann|Clerk|Poe||",
                               // a key missing from its list shows itself, Null nothing
                               "L18|2|Bob|9|||",
                               "L19||||||",
                           }));
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();

    // The caller's condition keeps its values bound.
    list.LoadToListView(lv, QStringLiteral("id"), {QStringLiteral("name=?"), {Variant("Bob")}});
    EXPECT_EQ(itemsOf(lv), QStringList{"L18|2|Bob|9|||"});

    // Headers already there stay.
    list.ConfigureListView(lv);
    // Configuring appends its six headers to the six already present, so callers should configure
    // a view once.
    EXPECT_EQ(lv.ColumnHeaders().Count(), 12);
}

// Two separate gaps in the metadata: t_typedless has no primary key configured, and t_nofields has
// a key but no field rows. Each must raise one warning and leave the list empty.
TEST_P(DataObjectListTest, MissingMetadataIsToldAndLoadsNothing) {
    addTableRow(QStringLiteral("t_nofields"), QStringLiteral("id"), QStringLiteral("name"), 0);
    const struct {
        const char* table;
        const char* message;
    } cases[] = {
        {"t_typedless", "Primary key not confugured for for this object"},
        {"t_nofields", "no Columns confugured for for this object"},
    };
    for (const auto& c : cases) {
        ListViewCtl lv;
        EXPECT_TRUE(filled(QString::fromLatin1(c.table), lv).isEmpty()) << c.table;
        ASSERT_EQ(boxes().boxes().size(), 1u) << c.table;
        // The reason follows a fixed first line, and the whole text is compared letter for letter.
        EXPECT_EQ(boxes().lastText(),
                  QStringLiteral("Can't load List because \n") + QString::fromLatin1(c.message));
        EXPECT_EQ(boxes().boxes().back().icon(), vbExclamation);
        boxes().clear();
    }
}

// Column 1 becomes an item's text and column 2 a sub-item, so both are tried; either way the
// message has to name the field.
TEST_P(DataObjectListTest, AFieldMissingFromTheTableIsNamed) {
    for (const int column : {1, 2}) {
        SCOPED_TRACE(column);
        // Renames the field in the metadata only, leaving the table alone, so the definition
        // points to a column that does not exist.
        exec(QStringLiteral("UPDATE t_field_defs SET [FIELD]='ghost' WHERE [TABLE]='t_staff' AND "
                            "ColumnNo=?"),
             {Variant(int32_t(column))});
        ListViewCtl lv;
        EXPECT_TRUE(filled(QStringLiteral("t_staff"), lv).isEmpty());
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().lastText(), QStringLiteral("Error Loading Data Fields \nPlease check "
                                                     "configuration for field ghost"));
        boxes().clear();
        // Puts the right name back, prof for column 1 and name for column 2, so that the next pass
        // has a single wrong field.
        exec(QStringLiteral("UPDATE t_field_defs SET [FIELD]=? WHERE [FIELD]='ghost'"),
             {Variant(column == 1 ? "prof" : "name")});
    }
}

// A missing column number stops the fill before the first row, whereas a repeated key stops it
// midway and keeps what was already added.
TEST_P(DataObjectListTest, AGapOrARepeatedKeyStopsTheFill) {
    // Moving job from 3 to 7 leaves the numbers 1, 2, 4, 5, 6 and 7: still six columns, but none
    // with number 3, which the message must mention.
    exec(QStringLiteral("UPDATE t_field_defs SET ColumnNo=7 WHERE [TABLE]='t_staff' AND "
                        "[FIELD]='job'"));
    ListViewCtl gap;
    EXPECT_TRUE(filled(QStringLiteral("t_staff"), gap).isEmpty());
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("column 3")));
    boxes().clear();

    // Declared without a primary key, so the table itself accepts the key 1 twice.
    exec(QStringLiteral("CREATE TABLE t_dup (k int NULL, a nvarchar(5) NULL)"));
    exec(QStringLiteral("INSERT INTO t_dup (k, a) VALUES (1, 'a')"));
    exec(QStringLiteral("INSERT INTO t_dup (k, a) VALUES (1, 'b')"));
    addTableRow(QStringLiteral("t_dup"), QStringLiteral("k"), QStringLiteral("a"), 0);
    addFieldRow(QStringLiteral("t_dup"), QStringLiteral("k"), 1, 1, 2, 1, 0, 0);
    addFieldRow(QStringLiteral("t_dup"), QStringLiteral("a"), 2, 1, 1, 1, 1, 1, 5);
    ListViewCtl dup;
    // Sorted by a, the row "a" takes the item key L1; the row "b" would need L1 as well, so the
    // fill ends there with one box.
    EXPECT_EQ(filled(QStringLiteral("t_dup"), dup, QStringLiteral("a")), QStringList{"L1|a"})
        << "the items before the repeat stay";
    EXPECT_EQ(boxes().boxes().size(), 1u);
}

// An item's key is the letter L followed by the key's text as stored. Were 007 turned into a
// number on the way, the key would become L7 and lookups by L007 would fail.
TEST_P(DataObjectListTest, KeysThatAreNotWholeNumbersKeepTheirText) {
    exec(QStringLiteral("CREATE TABLE t_codes (k nvarchar(5) NULL, a nvarchar(5) NULL)"));
    for (const char* key : {"007", "x1", "-3"})
        exec(
            QStringLiteral("INSERT INTO t_codes (k, a) VALUES (?, ?)"),
            {Variant(QString::fromLatin1(key)), Variant(QStringLiteral("v") + QLatin1String(key))});
    addTableRow(QStringLiteral("t_codes"), QStringLiteral("k"), QStringLiteral("a"), 0);
    addFieldRow(QStringLiteral("t_codes"), QStringLiteral("k"), 1, 1, 2, 1, 0, 0);
    addFieldRow(QStringLiteral("t_codes"), QStringLiteral("a"), 2, 1, 1, 1, 1, 1, 5);
    ListViewCtl lv;
    EXPECT_EQ(filled(QStringLiteral("t_codes"), lv, QStringLiteral("a")),
              (QStringList{"L-3|v-3", "L007|v007", "Lx1|vx1"}));
    // A text Variant finds an item by its key, so this shows that the original spelling leads back
    // to the row.
    for (const char* key : {"L007", "Lx1", "L-3"})
        EXPECT_EQ(lv.ListItems().Item(Variant(QString::fromLatin1(key)))->Key(),
                  QString::fromLatin1(key));
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
}

// Both tables have a combo field called c holding 1, but with different value lists. A cache that
// used the field name alone would show Baker in both; under table and field it gives Baker and
// Red.
TEST_P(DataObjectListTest, SameNamedComboColumnsKeepTheirOwnLists) {
    exec(QStringLiteral("CREATE TABLE t_colors (id int NULL, name nvarchar(10) NULL)"));
    exec(QStringLiteral("INSERT INTO t_colors (id, name) VALUES (1, 'Red')"));
    for (const char* t : {"t_one", "t_two"}) {
        const QString table = QString::fromLatin1(t);
        exec(QStringLiteral("CREATE TABLE %1 (k int NULL, c int NULL)").arg(table));
        exec(QStringLiteral("INSERT INTO %1 (k, c) VALUES (5, 1)").arg(table));
        addTableRow(table, QStringLiteral("k"), QStringLiteral("c"), 0);
        addFieldRow(table, QStringLiteral("k"), 1, 1, 2, 1, 1, 1);
        addFieldRow(table, QStringLiteral("c"), 2, 2, 2, 0, 1, 2);
    }
    valueList(QStringLiteral("t_one"), QStringLiteral("c"), professions());
    valueList(QStringLiteral("t_two"), QStringLiteral("c"),
              QStringLiteral("select id, name from t_colors"), QStringLiteral("id"),
              QStringLiteral("name"));
    ListViewCtl one;
    ListViewCtl two;
    // Both objects are set up before either list is loaded, so the two value lists exist side by
    // side when the keys are translated.
    clsDataObjectList listOne;
    listOne.Init(QStringLiteral("t_one"));
    clsDataObjectList listTwo;
    listTwo.Init(QStringLiteral("t_two"));
    listOne.ConfigureListView(one);
    listTwo.ConfigureListView(two);
    listOne.LoadToListView(one, QString());
    listTwo.LoadToListView(two, QString());
    EXPECT_EQ(itemsOf(one), QStringList{"L5|5|Baker"});
    EXPECT_EQ(itemsOf(two), QStringList{"L5|5|Red"});
    // The table is part of the list's name, which is what keeps t_one.c apart from t_two.c.
    EXPECT_EQ(listOne.InputFieldObject("c")->listName(), QStringLiteral("t_one.c"));

    // Keys translate through a cache under those names.
    listOne.objListBuffer = std::make_shared<clsListBuffer>();
    // Without its list in the buffer a key translates to an empty text, not to the key itself.
    EXPECT_EQ(listOne.TranslateId(Variant(int32_t(1)), *listOne.InputFieldObject("c")), QString());
    listOne.objListBuffer->AddListObject(listOne.InputFieldObject("c")->objList);
    EXPECT_EQ(listOne.TranslateId(Variant(int32_t(1)), *listOne.InputFieldObject("c")),
              QStringLiteral("Baker"));
    // The same key 1 stays untranslated for the other table's field, because only the list of
    // t_one was added.
    EXPECT_EQ(listOne.TranslateId(Variant(int32_t(1)), *listTwo.InputFieldObject("c")), QString());
}

// The two ways of filling a combo, with and without the buffer, must give the same entries in the
// same order.
TEST_P(DataObjectListTest, CombosFillFromTheKeyFieldsValueList) {
    // The value list goes on id because a combo is filled from the key field's list; it has to be
    // set before Init reads the metadata.
    valueList(QStringLiteral("t_staff"), QStringLiteral("id"), professions());
    clsDataObjectList list;
    list.Init(QStringLiteral("t_staff"));
    ComboCtl direct;
    list.zzzLoadToComboCtl(direct);
    ComboCtl buffered;
    list.zzzLoadToComboCtlWithBuffer(buffered);
    for (const ComboCtl* combo : {&direct, &buffered}) {
        QStringList entries;
        for (const auto& item : combo->Items())
            entries << item->key + QLatin1Char('=') + item->Text;
        EXPECT_EQ(entries, (QStringList{"1=Baker", "2=Clerk"}));
    }
    // Filling through the buffer leaves the list object behind, marked as loaded.
    EXPECT_TRUE(list.objList && list.objList->loaded);
    // Nothing is returned to compare; the call just has to end without raising a box.
    list.GetForeignUsageOfItemKey();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
}

// Table names and sort orders become part of the SQL text and cannot be bound as values, so
// anything but a plain name must be refused before a statement runs.
TEST_P(DataObjectListTest, NamesThatAreNotPlainRunNothing) {
    const QString hostile = QStringLiteral("x; DROP TABLE T_LINKS");
    // The odd name gets a key and a field like any other table, so the refusal comes from the name
    // and not from missing metadata.
    addTableRow(hostile, QStringLiteral("id"), QStringLiteral("name"), 0);
    addFieldRow(hostile, QStringLiteral("id"), 1, 1, 2, 1, 1, 1);
    ListViewCtl lv;
    EXPECT_TRUE(filled(hostile, lv).isEmpty());
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().contains(hostile));
    boxes().clear();

    ListViewCtl ordered;
    // Here the table is valid and only the requested order is refused.
    EXPECT_TRUE(filled(QStringLiteral("t_staff"), ordered, QStringLiteral("id; DROP TABLE T_LINKS"))
                    .isEmpty());
    EXPECT_EQ(boxes().boxes().size(), 1u);
    // COUNT(*) returns one row even for an empty table, so the 1 is the number of result rows, not
    // of links.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_LINKS")).size(), 1)
        << "T_LINKS is still there";
}

TALLYBOOK_DB_ENGINES(DataObjectListTest);

// Runs the event loop until the list's fill has ended.
void finishFill(const ListViewCtl& lv) {
    // Ten seconds is an upper limit: a fill that never ends leaves the loop, and the caller's
    // checks then fail instead of the run hanging.
    QDeadlineTimer deadline(10000);
    // Of returns null once no fill is running for the view, which is the sign that it has ended.
    while (SlicedListFill::Of(lv) && !deadline.hasExpired())
        QCoreApplication::processEvents();
}

// Rows in slices of two: the fill goes on from the event loop.
class SlicedFixture : public DataObjectListTest {
protected:
    void SetUp() override {
        DataObjectListTest::SetUp();
        // The inherited setup can skip or fail too, and it returns here all the same.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Seven rows with keys 20 to 26 join the three staff rows, making ten. Names that differ
        // only in case, such as Al and al, put the sort to the test.
        const char* names[] = {"cy", "Al", "eve", "Bo", "dan", "al", "Cy"};
        int32_t id = 20;
        for (const char* name : names)
            exec(QStringLiteral("INSERT INTO t_staff (id, prof, name) VALUES (?, 1, ?)"),
                 {Variant(id++), Variant(QString::fromLatin1(name))});
        // The slice size is static and applies to all lists, so it is set last, after the rows are
        // in place.
        SlicedListFill::SetSliceRows(2);
    }
    void configure(clsDataObjectList& list, ListViewCtl& lv) {
        list.Init(QStringLiteral("t_staff"));
        list.ConfigureListView(lv);
    }
    static QString key(ListItem* item) { return item ? item->Key() : QString(); }
};

// The reference is a fill in one go. The sliced fill must end with the same items, in key order
// and in sorted order, even if the user selects a row and sorts while rows are still arriving.
TEST_P(SlicedFixture, AListFilledInSlicesShowsEveryRowSortedAndSelectedAsBefore) {
    // What one fill from start to end shows, sorted by name, descending.
    ListViewCtl whole;
    clsDataObjectList wholeList;
    configure(wholeList, whole);
    // Zero turns slicing off: the load returns with all ten rows and no fill left running.
    SlicedListFill::SetSliceRows(0);
    wholeList.LoadToListView(whole, QStringLiteral("id"));
    ASSERT_FALSE(SlicedListFill::Of(whole));
    ASSERT_EQ(whole.ListItems().Count(), 10);
    const QStringList inKeyOrder = itemsOf(whole);
    // Sort key 1 means sub-item 1, the name, although its header is number 2.
    whole.setSortKey(1);
    whole.setSortOrder(ListViewCtl::lvwDescending);
    whole.setSorted(true);
    const QStringList byName = itemsOf(whole);

    SlicedListFill::SetSliceRows(2);
    ListViewCtl lv;
    clsDataObjectList list;
    configure(list, lv);
    list.LoadToListView(lv, QStringLiteral("id"));
    // The first two rows are there as soon as the load returns, so the view is not empty; the
    // other eight need the event loop.
    EXPECT_EQ(lv.ListItems().Count(), 2) << "the first slice";
    ASSERT_TRUE(SlicedListFill::Of(lv));
    finishFill(lv);
    EXPECT_EQ(itemsOf(lv), inKeyOrder);

    // A row selected and a sort asked for while the rows come.
    list.LoadToListView(lv, QStringLiteral("id"));
    lv.setSelectedItem(lv.ListItems().Item(Variant(int32_t(2))));
    // The key is kept as text because sorting moves the row, so its position says nothing later
    // on.
    const QString selected = key(lv.SelectedItem());
    lv.setSortKey(1);
    lv.setSortOrder(ListViewCtl::lvwDescending);
    lv.setSorted(true);
    // Selecting and sorting must not have ended the fill, or the rest of the test would prove
    // nothing.
    ASSERT_TRUE(SlicedListFill::Of(lv));
    finishFill(lv);
    EXPECT_EQ(itemsOf(lv), byName);
    EXPECT_TRUE(lv.Sorted());
    EXPECT_EQ(key(lv.SelectedItem()), selected);
    // The selection must neither be lost nor spread to rows added later.
    EXPECT_EQ(lv.SelectedCount(), 1);

    // A caller that needs every row at once.
    list.LoadToListView(lv, QStringLiteral("id"));
    // Brings in the remaining eight rows without the event loop. The sort set earlier still
    // applies after the reload, hence the order by name.
    SlicedListFill::Complete(lv);
    EXPECT_FALSE(SlicedListFill::Of(lv));
    EXPECT_EQ(itemsOf(lv), byName);
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
}

// Three ways for a fill to end early. In none may a leftover slice add rows, signal an end or
// touch a view that is gone.
TEST_P(SlicedFixture, AFillStopsCleanlyWhenReplacedOrItsListGoes) {
    ListViewCtl lv;
    clsDataObjectList list;
    configure(list, lv);
    int finished = 0;

    // Another load while one is filling: only the new rows, once.
    list.LoadToListView(lv, QStringLiteral("id"));
    ASSERT_TRUE(SlicedListFill::Of(lv));
    // Both fills report to the same counter, so a signal from the replaced one would make it 2.
    QObject::connect(SlicedListFill::Of(lv), &SlicedListFill::Finished, [&] { ++finished; });
    // Of the ten staff rows, key 17 and keys 20 to 26 have prof 1, which gives the eight expected
    // below.
    list.LoadToListView(lv, QStringLiteral("id"), {QStringLiteral("prof=?"), {Variant(1)}});
    QObject::connect(SlicedListFill::Of(lv), &SlicedListFill::Finished, [&] { ++finished; });
    finishFill(lv);
    // The fill has ended by now; the extra rounds would let a forgotten slice of the first load
    // show up.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(lv.ListItems().Count(), 8);
    EXPECT_EQ(key(lv.ListItems().Item(Variant(int32_t(1)))), QStringLiteral("L17"));
    EXPECT_EQ(finished, 1) << "the stopped fill never finishes";

    // Stopped by the window (its filter changed): no more rows come.
    list.LoadToListView(lv, QStringLiteral("id"));
    SlicedListFill::Stop(lv);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // Only the first slice remains: Stop keeps the rows already shown and prevents further ones.
    EXPECT_EQ(lv.ListItems().Count(), 2);

    // The list going mid-fill, its window closed: nothing breaks.
    auto view = std::make_unique<ListViewCtl>();
    list.ConfigureListView(*view);
    list.LoadToListView(*view, QStringLiteral("id"));
    ASSERT_TRUE(SlicedListFill::Of(*view));
    // Eight rows are still due at this point, so the pending slice must go with the view and not
    // run on it afterwards.
    view.reset();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
}

// The derived fixture is a suite of its own and needs its own instantiation; the tests of
// DataObjectListTest are not repeated under it.
TALLYBOOK_DB_ENGINES(SlicedFixture);

} // namespace

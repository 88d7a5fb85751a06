/*
 * Drives the two list design forms through their own widgets and checks what reaches the database,
 * the message boxes and the host double. NewListTest builds a list from nothing, with the colors
 * list as its usual example; ExistingListTest seeds a table t_abc and opens the other form on it
 * or on T_LINKS. A field dialog is answered by a callback that must be registered before the
 * action that opens the dialog. Numbers stand for choices throughout: field type 1 is nvarchar and
 * 2 is int, while role 1 is the key, 2 the name and 0 neither.
 */
#include "DesignerFixture.h"

#include "app/basis/clsDataObject.h"
#include "app/basis/frmBasisDesignList.h"
#include "app/basis/frm_BasisAddNewField.h"
#include "app/basis/frm_BasisAddNewList.h"
#include "app/cards/CustomFieldStore.h"
#include "app/data/clsDbWorks.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListItems.h"
#include "app/widgets/ListViewCtl.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Used both to set up the kind field and to build its expected row, so the test shows that the
// statement is stored unaltered.
const char* const kProfessionSql_ListDesignerTest =
    "select prof_id,prof_name from t_profession where prof_name is not null order by prof_name";

// The rows' text, icon and type, as the list shows them.
QStringList shownRows(const ListViewCtl& list) {
    // Each row becomes text|icon|type|length. An int has no length, so its line ends in a bare
    // bar, as in "colorId|key|int|".
    QStringList out;
    // List rows are numbered from 1, so the loop includes Count itself.
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        ListItem* row = list.ListItems().Item(Variant(i));
        out << row->Text() + QLatin1Char('|') + row->SmallIcon().toString() + QLatin1Char('|') +
                   row->SubItems(1) + QLatin1Char('|') + row->SubItems(2);
    }
    return out;
}

// The column order here is the order of the parts in the expected "a|b|c" strings, so adding or
// moving a column means editing each expected row as well. The placeholder takes the table name,
// and ORDNO makes the row order fixed.
const char* const kFieldRowColumns =
    "SELECT [FIELD], [LENGTH], ORDNO, ControlType, fieldType, Required, Enabled, LabelTxt20, "
    "LabelTxt20Rtl, ShowInList, ColumnNo, ColumnCaption, ColumnWidth, sql_select, sql_order, "
    "ValueField, DescrField FROM t_field_defs WHERE [TABLE]=? ORDER BY ORDNO";

class NewListTest : public DesignerTest {
protected:
    // The form is returned as a bare pointer and is not deleted here; tests later ask IsUnloaded
    // whether it closed. The host is attached so that a successful creation can be counted in
    // host.reloads.
    frm_BasisAddNewList* openNew() {
        auto* f = new frm_BasisAddNewList;
        f->show();
        f->frmCallForm = &host;
        return f;
    }
    // The colors list of the examples: an int key, a 30-letter name, a
    // remark and a kind taken from the professions.
    void addColors(frm_BasisAddNewList& f) {
        // The fields go in as key, name, then the two plain ones, which fixes their list rows as 1
        // to 4; many tests address them by those numbers. A failing ASSERT leaves only this
        // helper, so the calling test would carry on with a partial design.
        for (const auto& d :
             {fieldDesign("colorId", 2, 0, 1, "K"), fieldDesign("colorName", 1, 30, 2, "Name"),
              fieldDesign("remark", 1, 100, 0, "Remark"), fieldDesign("kind", 2, 0, 0, "Kind")})
            ASSERT_TRUE(f.AddField(d));
        // Control type 2 goes with the lookup settings: a select statement, the column that
        // supplies the value and the column that supplies the text shown.
        auto kind = f.Fields().Find(QStringLiteral("kind"));
        kind->CtlType = 2;
        kind->sqlselect = QString::fromLatin1(kProfessionSql_ListDesignerTest);
        kind->ValueField = QStringLiteral("prof_id");
        kind->DescrField = QStringLiteral("prof_name");
        f.Fields().Find(QStringLiteral("colorName"))->LabelTextRtl = QStringLiteral("rtl");
        // Setting the list name by code also fills the table name, so tests that set no table name
        // of their own work on t_colors.
        f.txt_list_name->setText(QStringLiteral("colors"));
    }
    // Gives the table's single definition row, or an empty list when there is none; tests use the
    // empty result to show that nothing was recorded.
    QStringList tableRow(const QString& table) {
        return plainRows(QStringLiteral("SELECT [TABLE], table_description, PrimaryKeyField, "
                                        "DescriptionField, Incrementation, managed, allow_edit, "
                                        "allow_design, allow_delete, table_role FROM t_table_defs "
                                        "WHERE [TABLE]='%1'")
                             .arg(table));
    }
    // Compares without regard to case, so the answer does not depend on how the engine spells the
    // names it reports.
    bool tableExists(const QString& table) {
        return db().tables().contains(table, Qt::CaseInsensitive);
    }
    // A member, so its counts start afresh with each test but add up over the forms opened within
    // one test.
    HostDouble host;
};
TALLYBOOK_DB_ENGINES(NewListTest);

TEST_P(NewListTest, TableNameFollowsTheListNameUntilTyped) {
    frm_BasisAddNewList* f = openNew();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tallybook basis - Create new list"));
    // Real key presses are used because the link between the two names reacts to editing: "colors"
    // gives "t_colors".
    QTest::keyClicks(f->txt_list_name, QStringLiteral("colors"));
    EXPECT_EQ(f->txt_table_name->text(), QStringLiteral("t_colors"));
    QTest::keyClicks(f->txt_table_name, QStringLiteral("2"));
    // The 2 typed by hand ended the link, so the extra x in the list name leaves "t_colors2"
    // alone.
    QTest::keyClicks(f->txt_list_name, QStringLiteral("x"));
    EXPECT_EQ(f->txt_table_name->text(), QStringLiteral("t_colors2"));
    // Emptying the table name restores the link. The next key rebuilds it from the whole list
    // name, x included, hence "t_colorsxy".
    f->txt_table_name->clear();
    QTest::keyClicks(f->txt_list_name, QStringLiteral("y"));
    EXPECT_EQ(f->txt_table_name->text(), QStringLiteral("t_colorsxy"));
}

TEST_P(NewListTest, AddOffersKeyThenNameThenInfo) {
    frm_BasisAddNewList* f = openNew();
    // The role is what the dialog should propose by itself: 1 while there is no key, 2 once there
    // is a key but no name, 0 when both exist. An empty name marks the step that cancels.
    struct Step {
        const char* role;
        const char* name;
        int type;
    } steps[] = {{"1", "colorId", 2}, {"2", "colorName", 1}, {"0", "", 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.role);
        // Registered before the trigger below, because the dialog opens inside that trigger.
        // Capturing the step by reference is fine as the callback runs while the step is still in
        // scope.
        answerFieldDialog([&s](frm_BasisAddNewField& dialog) {
            EXPECT_EQ(dialog.cb_role_in_list->Id().toString(), QString::fromLatin1(s.role));
            if (!*s.name) {
                dialog.cmdCancel->click();
                return;
            }
            dialog.txt_field_name->setText(QString::fromLatin1(s.name));
            dialog.cmdOk->click();
        });
        f->toolbarButton(QStringLiteral("ADD"))->trigger();
    }
    // Only two rows, since the third dialog was cancelled. The test typed nothing but names, so
    // the int type, the nvarchar type and the length 50 are the dialog's own proposals.
    EXPECT_EQ(shownRows(*f->lv_fields),
              (QStringList{"colorId|key|int|", "colorName|description|nvarchar|50"}));
    // Accepting the key field in the dialog also records its name on the form, and the key is then
    // of kind 1, the numbering kind, without the test choosing it.
    EXPECT_EQ(f->PrimaryKeyField, QStringLiteral("colorId"));
    EXPECT_EQ(f->PkIncrementType(), 1);
}

TEST_P(NewListTest, NamesDifferingOnlyInCaseAreRefused) {
    frm_BasisAddNewList* f = openNew();
    // Color and color differ in type, length and role, so the name alone causes the refusal. The
    // failed add must leave both the collection and the visible list at one entry; if they drifted
    // apart, a row would stand for no design.
    EXPECT_TRUE(f->AddField(fieldDesign("Color", 2, 0, 1)));
    EXPECT_FALSE(f->AddField(fieldDesign("color", 1, 10, 0)));
    EXPECT_EQ(boxes().lastText(),
              QStringLiteral("This key is already associated with an element of this collection"));
    EXPECT_EQ(f->Fields().Count(), 1);
    EXPECT_EQ(f->lv_fields->ListItems().Count(), 1);
}

TEST_P(NewListTest, TableStatementOfTheColorsExample) {
    // The key and the name are passed apart from the other fields, which puts them first in the
    // statement whatever order the design has.
    const auto columns = frm_BasisAddNewList::TableColumns(
        QStringLiteral("t_colors"), *fieldDesign("colorId", 2, 0, 1),
        *fieldDesign("colorName", 1, 30, 2), {fieldDesign("remark", 1, 100, 0)});
    // The final true is what adds IDENTITY(1,1) to the key. The key and name come out NOT NULL and
    // the remark NULL, by role and not by a flag on the design.
    EXPECT_EQ(DbWorksText::CreateTable(QStringLiteral("t_colors"), columns,
                                       QStringLiteral("colorId"), true),
              QStringLiteral("CREATE TABLE t_colors (colorId int NOT NULL IDENTITY(1,1), "
                             "CONSTRAINT pk_t_colors_colorId PRIMARY KEY (colorId), colorName "
                             "nvarchar (30) NOT NULL, remark nvarchar (100) NULL)"));
}

TEST_P(NewListTest, CreateListWritesTheTableAndItsRowsForEachKeyKind) {
    // The increment kind is stored with the table and also decides the width of the key's column
    // in the list: kind 0 gives 1200, kinds 1 and 2 give 0, which hides it.
    struct Case {
        int increment;
        const char* keyWidth;
    } cases[] = {{0, "1200"}, {1, "0"}, {2, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.increment);
        // Each kind gets its own table, t_colors0 to t_colors2, because creating a table that
        // already exists is refused.
        const QString table = QStringLiteral("t_colors%1").arg(c.increment);
        frm_BasisAddNewList* f = openNew();
        addColors(*f);
        f->txt_table_name->setText(table);
        f->setPkIncrementType(c.increment);
        // "Allow Nulls" has no say: key and name NOT NULL, the others NULL.
        f->Fields().Find(QStringLiteral("remark"))->NotNull = true;
        f->cmdCreateList->click();
        // The message is streamed so that a failure shows what the form complained about.
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
        EXPECT_TRUE(IsUnloaded(f));
        // The host is shared by the three passes and each success reloads it once. The kinds run
        // 0, 1, 2, so the running total is the kind plus one.
        EXPECT_EQ(host.reloads, c.increment + 1);
        EXPECT_EQ(tableRow(table),
                  QStringList{table + QStringLiteral("|colors|colorId|colorName|%1|1|1|1|1|<null>")
                                          .arg(c.increment)});
        const QString width = QString::fromLatin1(c.keyWidth);
        // ORDNO runs 1 to 4 from the key on, while ColumnNo starts at 1 with the name because the
        // key is not shown in the list. Required is 1 for the key and name only, even though
        // remark was marked NotNull. A plain field without a lookup stores empty text in
        // sql_select, where the key and name store null.
        EXPECT_EQ(plainRows(QString::fromLatin1(kFieldRowColumns), {Variant(table)}),
                  (QStringList{
                      "colorId|<null>|1|1|2|1|1|Key|<null>|0|<null>|Key|" + width +
                          "|<null>|<null>|<null>|<null>",
                      "colorName|30|2|1|1|1|1|Name|rtl|1|1|Name|2000|<null>|<null>|<null>|<null>",
                      "remark|100|3|1|1|0|1|Remark||1|2|Remark|2000||<null>||",
                      QStringLiteral("kind|<null>|4|2|2|0|1|Kind||1|3|Kind|2000|") +
                          QString::fromLatin1(kProfessionSql_ListDesignerTest) +
                          "|<null>|prof_id|prof_name",
                  }));
        // Lower-cased because engines may report column names in their own case; the order still
        // has to be key, name, then the rest.
        QStringList lower;
        for (const QString& column : db().columns(table))
            lower << column.toLower();
        EXPECT_EQ(lower, (QStringList{"colorid", "colorname", "remark", "kind"}));
        // Only the table is filled in here. The markers for columns and values stay in the text,
        // and the two-argument calls below fill them together.
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table);
        // With kind 1 the database numbers the row itself, so the insert leaves the key out and
        // reads back 1. The other kinds need the key supplied. Either way a row with key 1 exists
        // for the duplicate check that follows.
        if (c.increment == 1) {
            exec(insert.arg(QStringLiteral("colorName"), QStringLiteral("'red'")));
            EXPECT_EQ(rows(QStringLiteral("SELECT colorId FROM %1").arg(table)), QStringList{"1"});
        } else {
            exec(insert.arg(QStringLiteral("colorId, colorName"), QStringLiteral("1, 'red'")));
        }
        EXPECT_ANY_THROW(
            exec(insert.arg(QStringLiteral("colorId, colorName"), QStringLiteral("1, 'again'"))));
        // Key 7 is unused, so the null name is the reason for the refusal.
        EXPECT_ANY_THROW(
            exec(insert.arg(QStringLiteral("colorId, colorName"), QStringLiteral("7, Null"))));
        // Remark accepts Null although its design was marked NotNull above, which confirms in the
        // real table that the flag is ignored.
        exec(insert.arg(QStringLiteral("colorId, colorName, remark, kind"),
                        QStringLiteral("8, 'blue', Null, Null")));
    }
}

TEST_P(NewListTest, CreateListRefusesAnIncompleteDesign) {
    // Each design breaks one rule, so the expected message names the rule that stopped it. The
    // identity case has both a key and a name, since a missing role would be reported instead.
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<clsFieldDesign>> fields;
        int increment;
        const char* message;
    } cases[] = {
        {"no key",
         {fieldDesign("colorName", 1, 30, 2)},
         0,
         "One field must be defined as key field"},
        {"no name",
         {fieldDesign("colorId", 2, 0, 1)},
         0,
         "One field must be defined as name field"},
        {"text key with identity",
         {fieldDesign("code", 1, 5, 1), fieldDesign("colorName", 1, 30, 2)},
         1,
         "The data type of primary key field don't support identity, table creation failed"},
        {"two keys",
         {fieldDesign("colorId", 2, 0, 1), fieldDesign("colorName", 1, 30, 2),
          fieldDesign("otherId", 2, 0, 1)},
         0,
         "Only one field can be the key field; these fields have that role: colorId, otherId"},
        {"two names",
         {fieldDesign("colorId", 2, 0, 1), fieldDesign("colorName", 1, 30, 2),
          fieldDesign("title", 1, 30, 2)},
         0,
         "Only one field can be the name field; these fields have that role: colorName, title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, as the check below compares the whole list of messages and would
        // also fail on one left from the previous case.
        boxes().clear();
        frm_BasisAddNewList* f = openNew();
        // Fields go straight into the collection, bypassing AddField, so the refusals seen here
        // come from the Create List button alone.
        for (const auto& d : c.fields)
            f->Fields().Add(d, d->FieldName);
        f->txt_list_name->setText(QStringLiteral("colors"));
        f->setPkIncrementType(c.increment);
        f->cmdCreateList->click();
        EXPECT_EQ(boxes().texts(), QStringList{QString::fromLatin1(c.message)});
        // A refused design keeps its form open, so the user can correct it, and leaves neither a
        // table nor a definition row.
        EXPECT_FALSE(IsUnloaded(f));
        EXPECT_FALSE(tableExists(QStringLiteral("t_colors")));
        EXPECT_TRUE(tableRow(QStringLiteral("t_colors")).isEmpty());
    }
    EXPECT_EQ(host.reloads, 0);
}

TEST_P(NewListTest, UnsafeNamesAreRefusedBeforeAnythingRuns) {
    // Taken before any form opens, so the comparison at the end covers both cases.
    const QStringList before = intactTables();
    // One bad name per case: the first has a bad table name with good fields, the second a good
    // table name with a quote in the name field. Both kinds of name end up in statement text, so
    // both have to be checked before one is run.
    struct Case {
        const char* table;
        const char* field;
    } cases[] = {{"x; DROP TABLE T_LINKS", "colorName"}, {"t_colors", "a'b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        boxes().clear();
        frm_BasisAddNewList* f = openNew();
        f->Fields().Add(fieldDesign("colorId", 2, 0, 1), QStringLiteral("colorId"));
        f->Fields().Add(fieldDesign(c.field, 1, 30, 2), QString::fromLatin1(c.field));
        f->txt_table_name->setText(QString::fromLatin1(c.table));
        f->cmdCreateList->click();
        // An ASSERT, because the next line reads the last message and means nothing without one.
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("is not valid")));
        EXPECT_FALSE(IsUnloaded(f));
    }
    EXPECT_EQ(intactTables(), before);
    // The pattern 'x%' covers the first case and t_colors the second, so one count shows that
    // neither was recorded.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_table_defs WHERE [TABLE] LIKE 'x%' OR "
                                  "[TABLE]='t_colors'")),
              QStringList{"0"});
}

TEST_P(NewListTest, AnExistingTableIsNotTouched) {
    frm_BasisAddNewList* f = openNew();
    addColors(*f);
    // This table is already there with three field rows. Finding three afterwards shows that the
    // four colors fields were neither added to them nor put in their place.
    f->txt_table_name->setText(QStringLiteral("t_typed"));
    f->cmdCreateList->click();
    EXPECT_EQ(boxes().texts(), QStringList{"The table already exist in the database"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_field_defs WHERE [TABLE]='t_typed'")),
              QStringList{"3"});
}

TEST_P(NewListTest, AFailedRowLeavesNothingAndTheListCanBeCreatedAgain) {
    // Makes the row for remark fail. It is third in the design, behind the key and the name, so
    // the failure has to undo more than its own row.
    refuseFieldRow(QStringLiteral("remark"));
    frm_BasisAddNewList* f = openNew();
    addColors(*f);
    f->cmdCreateList->click();
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("refused")));
    // The form stays open with its design, which is what allows the second attempt below to use
    // the same object.
    EXPECT_FALSE(IsUnloaded(f));
    EXPECT_FALSE(tableExists(QStringLiteral("t_colors")));
    EXPECT_TRUE(tableRow(QStringLiteral("t_colors")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_field_defs WHERE [TABLE]='t_colors'")),
              QStringList{"0"});
    EXPECT_EQ(host.reloads, 0);

    // Clicking again without touching the form only works if the first attempt left no table
    // behind, as an existing table would be refused.
    allowFieldRows();
    boxes().clear();
    f->cmdCreateList->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    EXPECT_TRUE(tableExists(QStringLiteral("t_colors")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_field_defs WHERE [TABLE]='t_colors'")),
              QStringList{"4"});
    EXPECT_EQ(host.reloads, 1);
}

TEST_P(NewListTest, DoubleClickedRowOpensTheFieldDialogOnItsDesign) {
    frm_BasisAddNewList* f = openNew();
    addColors(*f);
    // A renamed field keeps its row text, so its row finds no design.
    f->Fields().Find(QStringLiteral("remark"))->FieldName = QStringLiteral("note");
    // Row 2 still matches its design and opens for editing. Row 3 still says remark while its
    // design is now called note, so the dialog opens without a mode and with an empty name.
    struct Case {
        int row;
        int mode;
        const char* name;
    } cases[] = {{2, frm_BasisAddNewField::modeEdit, "colorName"},
                 {3, frm_BasisAddNewField::modeNone, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        answerFieldDialog([&c](frm_BasisAddNewField& dialog) {
            EXPECT_EQ(dialog.mode(), c.mode);
            EXPECT_EQ(dialog.txt_field_name->text(), QString::fromLatin1(c.name));
            if (c.mode == frm_BasisAddNewField::modeEdit) {
                dialog.txt_field_len->setText(QStringLiteral("40"));
            } else {
                // The dialog came up blank, so it gets a name and both types before OK. The answer
                // is still turned down with a message instead of becoming a new field.
                dialog.txt_field_name->setText(QStringLiteral("x"));
                dialog.cb_field_type->setId(Variant(int32_t(2)));
                dialog.cb_ctl_type->setId(Variant(int32_t(1)));
            }
            dialog.cmdOk->click();
        });
        f->CallEditSelectedField(f->lv_fields->ListItems().Item(Variant(c.row)));
    }
    // The new length is visible in the row at once. The single message belongs to row 3, so the
    // edit of row 2 raised none.
    EXPECT_EQ(shownRows(*f->lv_fields)[1], QStringLiteral("colorName|description|nvarchar|40"));
    EXPECT_EQ(boxes().texts(), QStringList{"There is no field to update."});
}

// The rows' text with the role their design holds (or "-" for a row whose
// text names no design), after the row's icon.
QStringList roles(frm_BasisAddNewList& f) {
    // Reads "text|icon|role", with "!" added when the design is marked NotNull. Showing the icon
    // next to the role exposes a change that reached the design but not the row, or the other way
    // round.
    QStringList out;
    ListItems& rows = f.lv_fields->ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        ListItem* row = rows.Item(Variant(i));
        const auto design = f.FieldByName(row->Text());
        out << row->Text() + QLatin1Char('|') + row->SmallIcon().toString() + QLatin1Char('|') +
                   (design ? QString::number(design->ListRole) + (design->NotNull ? "!" : "")
                           : QStringLiteral("-"));
    }
    return out;
}

void selectRows(ListViewCtl& list, std::initializer_list<int> rows) {
    // Selecting a row adds to the selection, so the old one is cleared first; otherwise rows from
    // an earlier step would take the role too.
    list.clearSelection();
    for (int row : rows)
        list.ListItems().Item(Variant(row))->setSelected(true);
}

TEST_P(NewListTest, MarkingTheSelectedRowsMovesTheirRole) {
    frm_BasisAddNewList* f = openNew();
    addColors(*f);
    // The steps build on each other, so each expected list starts from the one before. Marking a
    // row also sets its NotNull, which is why remark gets "!" with the key and keeps it as the
    // name. The fields added by addColors carry no such mark.
    struct Step {
        std::initializer_list<int> rows;
        bool key;
        QStringList expected;
    } steps[] = {
        // The remark takes the key: the old key is a plain field again.
        {{3},
         true,
         {"colorId|field|0", "colorName|description|2", "remark|key|1!", "kind|field|0"}},
        // The key becomes the name: the old name is a plain field.
        {{3},
         false,
         {"colorId|field|0", "colorName|field|0", "remark|description|2!", "kind|field|0"}},
        // Two rows at once both take the key; Create List refuses them later.
        {{1, 4},
         true,
         {"colorId|key|1!", "colorName|field|0", "remark|description|2!", "kind|key|1!"}},
    };
    for (const Step& s : steps) {
        selectRows(*f->lv_fields, s.rows);
        if (s.key)
            f->SetSelectedAsKey();
        else
            f->SetSelectedAsName();
        EXPECT_EQ(roles(*f), s.expected);
    }
    // The form allows two keys while marking and refuses them only here, naming the fields in
    // design order.
    f->cmdCreateList->click();
    EXPECT_EQ(boxes().lastText(), QStringLiteral("Only one field can be the key field; these "
                                                 "fields have that role: colorId, kind"));
    EXPECT_FALSE(tableExists(QStringLiteral("t_colors")));
}

TEST_P(NewListTest, RemovingTheSelectedFieldTakesItsDesignAndRow) {
    frm_BasisAddNewList* f = openNew();
    addColors(*f);
    // A field renamed in the dialog keeps its old text in the list and its
    // place in the fields: its row still removes it. Of two selected rows
    // only the first goes.
    f->FieldByName(QStringLiteral("kind"))->FieldName = QStringLiteral("sort");
    // Selected as 4 then 3, yet row 3 is the one removed: the first row means the first by
    // position in the list, not by order of selection.
    selectRows(*f->lv_fields, {4, 3});
    f->toolbarButton(QStringLiteral("DELETE"))->trigger();
    // Kind has moved up to row 3 and its design is still found under that name although its
    // FieldName is now sort, so the lookup goes by the name it was added under.
    EXPECT_EQ(roles(*f), (QStringList{"colorId|key|1", "colorName|description|2", "kind|field|0"}));
    EXPECT_FALSE(f->FieldByName(QStringLiteral("remark")));
    EXPECT_EQ(f->Fields().Count(), 3);
    selectRows(*f->lv_fields, {3});
    f->RemoveSelectedField();
    EXPECT_EQ(roles(*f), (QStringList{"colorId|key|1", "colorName|description|2"}));
    EXPECT_EQ(f->Fields().Count(), 2);

    // A row whose text names no field stays, and why is shown.
    f->lv_fields->ListItems().Add(Variant(), Variant(), QStringLiteral("stray"));
    // Two fields are left, so the stray row is number 3. The counts below stay at three rows and
    // two fields, showing that neither side changed.
    selectRows(*f->lv_fields, {3});
    f->RemoveSelectedField();
    EXPECT_EQ(boxes().lastText(),
              QStringLiteral("The list has no field named \"stray\"; nothing was removed."));
    EXPECT_EQ(f->lv_fields->ListItems().Count(), 3);
    EXPECT_EQ(f->Fields().Count(), 2);

    // With no selection the form asks for one and removes nothing; it does not fall back on some
    // default row.
    f->lv_fields->clearSelection();
    f->RemoveSelectedField();
    EXPECT_EQ(boxes().lastText(), QStringLiteral("Select the field to remove in the list first."));
    EXPECT_EQ(f->lv_fields->ListItems().Count(), 3);
}

TEST_P(NewListTest, ShowFieldRolesListsEveryDesign) {
    frm_BasisAddNewList* f = openNew();
    // Called before any field is added to cover the empty list, which gets its own message instead
    // of an empty box.
    f->ShowFieldRoles();
    EXPECT_EQ(boxes().lastText(), QStringLiteral("The list has no fields yet."));
    addColors(*f);
    f->ShowFieldRoles();
    EXPECT_EQ(boxes().lastText(), QStringLiteral("field name: colorId field role: key field\n"
                                                 "field name: colorName field role: name field\n"
                                                 "field name: remark field role: no role\n"
                                                 "field name: kind field role: no role"));
}

TEST_P(NewListTest, TheToolbarAndTheRightButtonMenuReachTheRowOperations) {
    frm_BasisAddNewList* f = openNew();
    addColors(*f);
    // Nothing is selected after addColors, so the button asks for a row instead of opening a
    // dialog; no dialog answer is registered for it.
    f->toolbarButton(QStringLiteral("EDIT"))->trigger();
    EXPECT_EQ(boxes().lastText(), QStringLiteral("Select the field to edit in the list first."));

    selectRows(*f->lv_fields, {2});
    answerFieldDialog([](frm_BasisAddNewField& dialog) {
        EXPECT_EQ(dialog.mode(), frm_BasisAddNewField::modeEdit);
        EXPECT_EQ(dialog.txt_field_name->text(), QStringLiteral("colorName"));
        dialog.cmdCancel->click();
    });
    f->toolbarButton(QStringLiteral("EDIT"))->trigger();

    // A right click on a row pops the menu up with the row's operations.
    QMenu* menu = f->FieldMenu();
    // The click goes to the viewport, and visualRect gives the row's place in the viewport's own
    // coordinates, so no conversion is needed.
    const QRect second =
        f->lv_fields->visualRect(f->lv_fields->indexOf(f->lv_fields->ListItems().Item(Variant(2))));
    QTest::mouseClick(f->lv_fields->viewport(), Qt::RightButton, {}, second.center());
    // The menu may appear only after events have been processed, so the test waits for it instead
    // of checking straight after the click.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    // Separators are skipped and disabled entries get " (off)", so one comparison covers the
    // wording, the order and that all five are enabled.
    QStringList shown;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            shown << a->text() + (a->isEnabled() ? "" : " (off)");
    EXPECT_EQ(shown, (QStringList{"Edit Field", "Set As Key Field", "Set As Name Field",
                                  "Remove Field", "Show Field Roles"}));
    menu->findChild<QAction*>(QStringLiteral("mnuSetKey"))->trigger();
    // Hidden before the second click; a menu still open would satisfy the next wait at once and
    // prove nothing.
    menu->hide();
    EXPECT_EQ(roles(*f)[1], QStringLiteral("colorName|key|1!"));

    // Over empty space nothing is selected: only the roles are offered.
    f->lv_fields->clearSelection();
    // Five pixels above the bottom edge of the viewport, below the four rows.
    QTest::mouseClick(f->lv_fields->viewport(), Qt::RightButton, {},
                      QPoint(5, f->lv_fields->viewport()->height() - 5));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("mnuRemoveField"))->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("mnuShowRoles"))->isEnabled());
    menu->hide();
}

class ExistingListTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the statements below would run on a database that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The column names and roles match the definition rows added next: a is the key, b the
        // name and c a plain field.
        exec(QStringLiteral("CREATE TABLE t_abc (a int NOT NULL, b nvarchar(20) NOT NULL, c int "
                            "NULL, CONSTRAINT pk_t_abc_a PRIMARY KEY (a))"));
        addTableRow(QStringLiteral("t_abc"), QStringLiteral("a"), QStringLiteral("b"), 0);
        addFieldRow(QStringLiteral("t_abc"), QStringLiteral("a"), 1, 1, 2, 1, 0, 0);
        addFieldRow(QStringLiteral("t_abc"), QStringLiteral("b"), 2, 1, 1, 1, 1, 1, 20);
        // Field c has order number 5 and list column 3, leaving gaps on purpose for the numbering
        // tests: new fields must follow the highest numbers, 6 and 4, and not the count of fields.
        addFieldRow(QStringLiteral("t_abc"), QStringLiteral("c"), 5, 1, 2, 0, 1, 3);
        boxes().clear();
    }
    frmBasisDesignList* openExisting(const QString& table) {
        // Kept in the fixture and not in a local, because the form's argument carries only a raw
        // pointer and the form goes on using the object after this function returns.
        dataObject = std::make_shared<clsDataObject>();
        dataObject->Init(table, clsDataObject::modeDesign);
        const auto post = [](const char* arg, QObject* value) {
            QueueOpenArg(std::make_shared<clsOpenArgItem>(
                clsOpenArgItem{QStringLiteral("frmBasisDesignList"), QString::fromLatin1(arg),
                               Variant(value), false}));
        };
        // Both arguments are queued under the form's name before the form is made, so that they
        // are waiting when it loads.
        post("objDataObject", dataObject.get());
        post("callForm", &host);
        auto* f = new frmBasisDesignList;
        f->show();
        return f;
    }
    // Gives the rows numbered above a limit, so a test can pass 5, the highest number seeded, and
    // see only what the form added. The limit arrives as text and is bound as a number.
    QStringList newRows(const QString& table, const QString& after) {
        return plainRows(QStringLiteral("SELECT [FIELD], ORDNO, ColumnNo, Required, Enabled, "
                                        "ShowInList, ColumnWidth FROM t_field_defs WHERE "
                                        "[TABLE]=? AND ORDNO > ? ORDER BY ORDNO"),
                         {Variant(table), Variant(after.toInt())});
    }
    QStringList columnsLower(const QString& table) {
        QStringList out;
        for (const QString& c : db().columns(table))
            out << c.toLower();
        return out;
    }
    std::shared_ptr<clsDataObject> dataObject;
    HostDouble host;
};
TALLYBOOK_DB_ENGINES(ExistingListTest);

TEST_P(ExistingListTest, ShowsTheFieldsByRoleAndOffersAnAdditionalField) {
    frmBasisDesignList* f = openExisting(QStringLiteral("t_abc"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tallybook Basis - Design Existing List"));
    EXPECT_EQ(f->txt_table_name->text(), QStringLiteral("t_abc"));
    EXPECT_FALSE(f->txt_table_name->isEnabled());
    EXPECT_EQ(f->txt_list_name->text(), QStringLiteral("t_abc"));
    EXPECT_EQ(shownRows(*f->lv_fields),
              (QStringList{"a|key|int|", "b|description|nvarchar|20", "c|field|int|"}));
    // The table already has its key and name, so the role offered is 0 from the first added field
    // on.
    answerFieldDialog([](frm_BasisAddNewField& dialog) {
        EXPECT_EQ(dialog.cb_role_in_list->Id().toString(), QStringLiteral("0"));
        dialog.cmdCancel->click();
    });
    f->toolbarButton(QStringLiteral("ADD"))->trigger();
    // Editing the list name leaves the table name alone.
    QTest::keyClicks(f->txt_list_name, QStringLiteral("x"));
    EXPECT_EQ(f->txt_table_name->text(), QStringLiteral("t_abc"));
}

TEST_P(ExistingListTest, NewFieldsAreNumberedOnAndARefusedColumnStopsOnlyItself) {
    frmBasisDesignList* f = openExisting(QStringLiteral("t_abc"));
    // The table already has a column c, yet AddField takes it; the clash shows up only when the
    // column is created. The name E is refused at once because e was added just before.
    ASSERT_TRUE(f->AddField(fieldDesign("c", 2, 0, 0)));
    ASSERT_TRUE(f->AddField(fieldDesign("d", 2, 0, 0, "D")));
    ASSERT_TRUE(f->AddField(fieldDesign("e", 1, 10, 0, "E")));
    EXPECT_FALSE(f->AddField(fieldDesign("E", 1, 10, 0)));
    EXPECT_EQ(boxes().lastText(), QStringLiteral("the field already exist"));
    boxes().clear();
    f->cmdCreateList->click();
    // The first message is the database's own error and the second names the field. The form then
    // goes on with d and e, and closes.
    ASSERT_EQ(boxes().texts().size(), 2);
    EXPECT_EQ(boxes().texts()[1], QStringLiteral("The field c creation failed"));
    // The refused c uses up no number, so d directly follows the stored c with order 6 and column
    // 4.
    EXPECT_EQ(newRows(QStringLiteral("t_abc"), QStringLiteral("5")),
              (QStringList{"d|6|4|0|1|1|2000", "e|7|5|0|1|1|2000"}));
    EXPECT_EQ(columnsLower(QStringLiteral("t_abc")), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(IsUnloaded(f));
    // The list name was not edited, so the host hears of no new caption.
    EXPECT_TRUE(host.captions.isEmpty());
}

TEST_P(ExistingListTest, AFailedRowTakesItsColumnBackAndAGoAgainDoesTheRest) {
    // Here the column itself can be created and its definition row is what fails, unlike the
    // refused column in the test above.
    refuseFieldRow(QStringLiteral("e"));
    frmBasisDesignList* f = openExisting(QStringLiteral("t_abc"));
    for (const char* name : {"d", "e", "g"})
        ASSERT_TRUE(f->AddField(fieldDesign(name, 2, 0, 0)));
    f->cmdCreateList->click();
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("refused")));
    EXPECT_FALSE(IsUnloaded(f));
    // Column e was taken back and g was never tried, since a failed row stops the run. Only d,
    // finished before it, remains.
    EXPECT_EQ(columnsLower(QStringLiteral("t_abc")), (QStringList{"a", "b", "c", "d"}));
    // The finished d has left the pending fields. If it stayed, the next click would try to create
    // its column a second time.
    EXPECT_EQ(f->NewFields().Count(), 2);

    allowFieldRows();
    boxes().clear();
    f->cmdCreateList->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    // The second attempt goes on from d, with e at 7 and 5 and g at 8 and 6, just as if nothing
    // had failed.
    EXPECT_EQ(newRows(QStringLiteral("t_abc"), QStringLiteral("5")),
              (QStringList{"d|6|4|0|1|1|2000", "e|7|5|0|1|1|2000", "g|8|6|0|1|1|2000"}));
    EXPECT_EQ(columnsLower(QStringLiteral("t_abc")), (QStringList{"a", "b", "c", "d", "e", "g"}));
}

TEST_P(ExistingListTest, RecordedChangesStoreOnlyWhatChanged) {
    frmBasisDesignList* f = openExisting(QStringLiteral("t_abc"));
    const QString sql = QStringLiteral("SELECT [FIELD], ControlType, LabelTxt20, LabelTxt20Rtl, "
                                       "sql_select, ValueField, DescrField, ColumnCaption FROM "
                                       "t_field_defs WHERE [TABLE]='t_abc' ORDER BY ORDNO");
    // The stored rows are read first and compared in full, so a change to a field or column that
    // was not edited would show up too.
    const QStringList before = rows(sql);
    struct Edit {
        int row;
        const char* label;
    } edits[] = {{3, "Count of c"}, {2, ""}};
    for (const Edit& e : edits) {
        answerFieldDialog([&e](frm_BasisAddNewField& dialog) {
            dialog.txt_field_label->setText(QString::fromLatin1(e.label));
            dialog.cmdOk->click();
        });
        f->CallEditSelectedField(f->lv_fields->ListItems().Item(Variant(e.row)));
    }
    f->cmdCreateList->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    // Index 2 is field c, third by order number. Only its label differs, and its column caption
    // stays c. The edit of b with an empty label leaves that row as it was.
    QStringList expected = before;
    expected[2] = QStringLiteral("c|1|Count of c|<null>|<null>|<null>|<null>|c");
    EXPECT_EQ(rows(sql), expected);
}

TEST_P(ExistingListTest, OnlyAChangedListNameIsStoredAndReported) {
    // An unchanged name and an empty one both leave the stored name alone and tell the host
    // nothing. Only a real change is stored and reported, as "table=new name".
    struct Case {
        const char* name;
        const char* stored;
        QStringList captions;
    } cases[] = {
        {"t_abc", "t_abc", {}},
        {"", "t_abc", {}},
        {"Letters", "Letters", {"t_abc=Letters"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.captions.clear();
        frmBasisDesignList* f = openExisting(QStringLiteral("t_abc"));
        f->txt_list_name->setText(QString::fromLatin1(c.name));
        f->cmdCreateList->click();
        EXPECT_EQ(host.captions, c.captions);
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT table_description FROM t_table_defs WHERE [TABLE]='t_abc'")),
                  QStringList{QString::fromLatin1(c.stored)});
        // Puts the stored name back so that each case starts from t_abc, whatever the one before
        // it wrote.
        exec(QStringLiteral("UPDATE t_table_defs SET table_description='t_abc' WHERE "
                            "[TABLE]='t_abc'"));
    }
}

TEST_P(ExistingListTest, AMissingTableLeavesTheListEmpty) {
    // Only the table goes; its definition rows stay. So the form has to look at the database
    // itself and not list fields from the definitions.
    exec(QStringLiteral("DROP TABLE t_abc"));
    frmBasisDesignList* f = openExisting(QStringLiteral("t_abc"));
    EXPECT_EQ(boxes().texts(), QStringList{"The table is not exist in the database"});
    EXPECT_EQ(f->lv_fields->ListItems().Count(), 0);
}

TEST_P(ExistingListTest, AFieldAddedToTheDocumentDataIsACustomFieldOfTheCard) {
    frmBasisDesignList* f = openExisting(QStringLiteral("T_LINKS"));
    EXPECT_EQ(f->txt_list_name->text(), QStringLiteral("Document Data"));
    // The links have their key and name columns: a new field is additional.
    answerFieldDialog([](frm_BasisAddNewField& dialog) {
        EXPECT_EQ(dialog.cb_role_in_list->Id().toString(), QStringLiteral("0"));
        dialog.txt_field_name->setText(QStringLiteral("shelf"));
        dialog.cb_field_type->setId(Variant(int32_t(1)));
        dialog.txt_field_len->setText(QStringLiteral("15"));
        dialog.txt_field_label->setText(QStringLiteral("Shelf"));
        dialog.cmdOk->click();
    });
    f->toolbarButton(QStringLiteral("ADD"))->trigger();
    f->cmdCreateList->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    // The column was added through the list designer but has to be visible to the card's field
    // store as well, which is checked first by column and then by definition.
    EXPECT_TRUE(
        CustomFieldStore::CustomColumns().contains(QStringLiteral("shelf"), Qt::CaseInsensitive));
    bool found = false;
    // The names are compared without case, as the store may return them in another case. The flag
    // is needed because the checks inside the loop would pass unnoticed if no field matched.
    for (const CustomFieldDef& def : CustomFieldStore::LoadFields())
        if (def.Field.compare(QStringLiteral("shelf"), Qt::CaseInsensitive) == 0) {
            found = true;
            EXPECT_TRUE(def.Described);
            EXPECT_EQ(def.Label, QStringLiteral("Shelf"));
            EXPECT_EQ(def.Length, 15);
        }
    EXPECT_TRUE(found);
    // Writing to the column and reading it back shows that it really exists in T_LINKS and is not
    // just described there.
    exec(QStringLiteral("UPDATE T_LINKS SET shelf='top' WHERE LINK_ID=1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT shelf FROM T_LINKS")), QStringList{"top"});
}

} // namespace

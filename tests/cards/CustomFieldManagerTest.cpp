/*
 * Drives the custom field form, and in one test the store beneath it, against a real database and
 * checks the outcome in the form, in the columns of T_LINKS and in the descriptions kept in
 * t_field_defs. Tests of the form call open first, then pick a listed field with select or start
 * one with typeNewField, and press a button. Messages are collected by boxes(), so an empty list
 * of texts after a save means that nothing was refused. Texts pile up there until cleared, which
 * is why tests clear them before checking a new step.
 */
#include "CardsDbTest.h"

#include "app/cards/CustomFieldStore.h"
#include "app/cards/FieldDefs.h"
#include "app/cards/clsList1.h"
#include "app/cards/clsListBuffer.h"
#include "app/cards/frmManageCustomFields.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListItems.h"
#include "app/widgets/ListViewCtl.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

// The manager over an upgraded database, whose links carry the custom
// columns doc_author, teudat_z and profession (described in that order) and
// the renamed owner column UserName.
class CustomFieldManagerTest : public CardsDbTest {
protected:
    // The form goes before the base fixture is torn down, so it never outlives what that fixture
    // set up. Resetting an empty pointer does nothing, so a test that never called open() passes
    // through here as well.
    void TearDown() override {
        form.reset();
        F_ACTIVEX::Unload();
        CardsDbTest::TearDown();
    }
    // A second call destroys the earlier form, so a reference from the first call must not be used
    // after it. The helpers below dereference form without a check and need this call first.
    frmManageCustomFields& open() {
        form = std::make_unique<frmManageCustomFields>();
        form->show();
        return *form;
    }
    QStringList listed() const {
        QStringList out;
        // The list items count from 1, so the loop includes Count() itself. The index travels as a
        // number in a Variant, which picks by position.
        const ListItems& items = form->lvDataFields->ListItems();
        for (int i = 1; i <= items.Count(); ++i)
            out << items.Item(Variant(i))->Text();
        return out;
    }
    void select(const QString& field) {
        ListItem* item = form->lvDataFields->FindItem(field);
        // A fatal assertion in a helper leaves only the helper. If the field is missing, the
        // failure is recorded here and the calling test goes on with whatever was selected before.
        ASSERT_NE(item, nullptr) << field.toStdString();
        form->lvDataFields->setSelectedItem(item);
        // Selecting and filling the editor are two explicit steps, so the helper does not rely on
        // the selection alone to show the field.
        form->ShowField(item);
    }
    // Fills the editor for a new field.
    void typeNewField(const QString& name, int type, int length, const QString& label) {
        // New is pressed before the boxes are filled, so nothing it resets can overwrite the
        // values typed here. The control type and the check boxes stay as New leaves them; a test
        // that needs others sets them after this call.
        form->btnNew->click();
        form->txtFieldName->setText(name);
        form->cbFieldType->setId(Variant(int32_t(type)));
        form->txtLength->setValue(length);
        form->txtLabel->setText(label);
    }
    // The comparison is case-sensitive, so the name has to be spelled as the database reports it,
    // for example UserName and not username.
    bool hasColumn(const QString& name) const { return columns("T_LINKS").contains(name); }
    // Reads the definitions from the database at each call, in their stored order. A column
    // without a description, such as UserName, is missing here although the form lists it, so this
    // list can be shorter than listed().
    QStringList describedLinkFields() {
        QStringList out;
        for (const auto& f : ReadFieldDefs(QStringLiteral("T_LINKS"), false))
            out << f->DataField;
        return out;
    }
    // Empty until open() is called.
    std::unique_ptr<frmManageCustomFields> form;
};
// Supplies the engines as test parameters. Without an instantiation the TEST_P bodies below would
// not run.
TALLYBOOK_DB_ENGINES(CustomFieldManagerTest);

TEST_P(CustomFieldManagerTest, ListsTheNonStandardColumnsInCardOrder) {
    frmManageCustomFields& f = open();
    EXPECT_EQ(f.windowTitle(), "Custom Data Fields");
    // The owner column differs from the standard name in letter case only.
    EXPECT_EQ(listed(), (QStringList{"doc_author", "teudat_z", "profession", "UserName"}));
    EXPECT_EQ(f.lvDataFields->ColumnHeaders().Item(Variant(1))->Text(), "Field Name");
    // teudat_z stands for a plain text column: its name and type are fixed once the column exists,
    // while its length is shown as stored.
    select("teudat_z");
    EXPECT_EQ(f.txtFieldName->text(), "teudat_z");
    EXPECT_TRUE(f.txtFieldName->isReadOnly()) << "an existing column keeps its name";
    EXPECT_FALSE(f.cbFieldType->Enabled());
    EXPECT_EQ(f.cbFieldType->Id().toString(), "1");
    EXPECT_EQ(f.txtLength->value(), 12);
    select("profession");
    // Control type 2 is a list, and it is what makes the query box usable. The key field comes
    // from the stored description.
    EXPECT_EQ(f.cbControlType->Id().toString(), "2");
    EXPECT_EQ(f.txtValueField->text(), "prof_id");
    EXPECT_TRUE(f.txtListSql->isEnabled());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(CustomFieldManagerTest, ANewFieldBecomesAColumnAndADescribedFieldOfTheCard) {
    frmManageCustomFields& f = open();
    typeNewField("case_no", 1, 30, "Case No");
    // Set after typeNewField, because that helper presses New.
    f.chkRequired->setChecked(true);
    f.btnSave->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    EXPECT_TRUE(hasColumn("case_no"));
    // The new field lands behind the last described field and still before UserName, which has no
    // description and therefore no place of its own.
    EXPECT_EQ(listed(),
              (QStringList{"doc_author", "teudat_z", "profession", "case_no", "UserName"}));
    EXPECT_EQ(f.txtFieldName->text(), "case_no");
    EXPECT_TRUE(f.txtFieldName->isReadOnly());

    // What the card's field panel reads.
    const auto fields = ReadFieldDefs(QStringLiteral("T_LINKS"), false);
    // This must stop the test on a mismatch, because fields.back() below is undefined for an empty
    // vector.
    ASSERT_EQ(describedLinkFields(),
              (QStringList{"doc_author", "teudat_z", "profession", "case_no"}));
    const auto& added = fields.back();
    EXPECT_EQ(added->LabelText, "Case No");
    EXPECT_EQ(added->MaxLength, 30);
    EXPECT_EQ(added->FieldType, 1);
    // The test never chose a control type or touched Enabled, so 1 and true are what a new field
    // starts with. Required was ticked by hand above.
    EXPECT_EQ(added->CtlType, 1);
    EXPECT_TRUE(added->Required);
    EXPECT_TRUE(added->Enabled);

    // The column holds what a link stores, up to its length.
    exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, case_no) "
                        "VALUES (1, 1, 'doc', 'A-17')"));
    EXPECT_EQ(rows("SELECT case_no FROM T_LINKS"), QStringList{"A-17"});

    // Other types make columns of their kind.
    typeNewField("due_date", 3, 1, "Due");
    f.btnSave->click();
    typeNewField("amount", 5, 1, "");
    f.btnSave->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    // There is no WHERE clause because the table holds just the one row inserted above. The values
    // are bound, so no date or decimal format of an engine comes into play.
    exec(QStringLiteral("UPDATE T_LINKS SET due_date=?, amount=?"),
         {Variant(QDateTime(QDate(2026, 12, 1), QTime(0, 0))), Variant(12.5)});
    EXPECT_EQ(rows("SELECT amount FROM T_LINKS"), QStringList{"12.5"});
    EXPECT_EQ(ReadFieldDefs(QStringLiteral("T_LINKS"), false).back()->LabelText, "amount")
        << "a field without a label is labelled by its name";
}

TEST_P(CustomFieldManagerTest, BadNamesAreRefusedBeforeAnyStatement) {
    frmManageCustomFields& f = open();
    // The whole column list is kept, so a statement that slipped through would show up whatever
    // column it touched.
    const QStringList before = columns("T_LINKS");
    struct Case {
        QString name;
        QString message;
    };
    // One case per rule: a forbidden character, a leading digit, no name, a standard name, a name
    // in use, and 51 characters where 50 are allowed. "username" and "TEUDAT_Z" differ from the
    // real columns in letter case only, so both lookups have to ignore case.
    const Case cases[] = {
        {"x; DROP TABLE T_LINKS",
         "Invalid field name \"x; DROP TABLE T_LINKS\": use letters, digits and _ only, not "
         "starting with a digit"},
        {"1abc", "Invalid field name \"1abc\": use letters, digits and _ only, not starting with "
                 "a digit"},
        {"", "Please enter the field name"},
        {"username", "\"username\" is a standard field of the links"},
        {"TEUDAT_Z", "The field \"TEUDAT_Z\" exists already"},
        {QString(51, QLatin1Char('n')), "The field name may have at most 50 characters"},
    };
    for (const Case& c : cases) {
        boxes().clear();
        typeNewField(c.name, 1, 20, "x");
        // A line edit cuts text that is longer than its limit. The limit is raised and the name
        // set again, so that the 51 characters reach the check on saving whole.
        f.txtFieldName->setMaxLength(100);
        f.txtFieldName->setText(c.name);
        f.btnSave->click();
        // Comparing the full list demands exactly one message, so a second check firing for the
        // same name would fail the test.
        EXPECT_EQ(boxes().texts(), QStringList{c.message}) << c.name.toStdString();
    }
    EXPECT_EQ(columns("T_LINKS"), before);
    // The three are doc_author, teudat_z and profession, as before the attempts.
    EXPECT_EQ(describedLinkFields().size(), 3);
}

TEST_P(CustomFieldManagerTest, AListFieldNeedsAReadOnlyQueryWithItsColumns) {
    frmManageCustomFields& f = open();
    typeNewField("color", 2, 1, "Color");
    // Control type 2 turns the new field into a list, which brings the rules for query, key and
    // text field into force. It follows typeNewField, which presses New.
    f.cbControlType->setId(Variant(int32_t(2)));
    // Each row breaks one rule while the rest stays plausible: no query, a statement that is no
    // SELECT, a function that is not allowed, a column the query does not return, and a text field
    // that is no column name. In the fourth row only "nope" is missing, yet the message names both
    // fields.
    const struct {
        const char* sql;
        const char* key;
        const char* text;
        const char* message;
    } refused[] = {
        {"", "prof_id", "prof_name", "A list field needs its list query, key field and text field"},
        {"delete from t_profession", "prof_id", "prof_name",
         "Only a single SELECT statement that reads data is allowed here."},
        // Runs on one engine only: named, so the designer knows what to change.
        {"select prof_id, group_concat(prof_name) as prof_name from t_profession group by "
         "prof_id",
         "prof_id", "prof_name",
         "Only a single SELECT statement that reads data is allowed here. The function "
         "group_concat is not one of those a list or report may call: they are the ones that "
         "give the same results on the database file and on a database server (see the "
         "program's README)."},
        {"select prof_id, prof_name from t_profession", "prof_id", "nope",
         "The list query has no column \"prof_id\" or \"nope\""},
        {"select prof_id, prof_name from t_profession", "prof_id", "name; drop",
         "The key field and the text field are column names of the query"},
    };
    for (const auto& r : refused) {
        boxes().clear();
        f.txtListSql->setText(r.sql);
        f.txtValueField->setText(r.key);
        f.txtDescrField->setText(r.text);
        f.btnSave->click();
        EXPECT_EQ(boxes().texts(), QStringList{r.message}) << r.sql;
    }
    // The editor still holds the unsaved field "color" after the refusals, and the save further
    // down creates it.
    EXPECT_FALSE(hasColumn("color"));

    // The two rows take the two branches of the IIf below. Row 1 has a name and gives "CLERK" & "
    // #" & "1". Row 2 has Null, which Nz turns into an empty text, and Mid adds "none" between the
    // brackets.
    exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (1, 'Clerk')"));
    exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (2, Null)"));
    boxes().clear();
    // The file engine's functions, the same on the server.
    const QString sql = QStringLiteral(
        "select prof_id, IIf(IsNull(prof_name) = 0, UCase(prof_name) & ' #' & CStr(prof_id), "
        "'(' & Nz(prof_name) & Mid('none', 0, 4) & ')') as prof_name from t_profession");
    // Hands over query, key field and text field in one call, in place of the three boxes filled
    // by hand in the loop above.
    f.ReceiveFieldListSql(sql, "prof_id", "prof_name");
    EXPECT_EQ(f.ListSql(), sql);
    f.btnSave->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    EXPECT_TRUE(hasColumn("color"));
    // Lists are cached under table, dot and column. The save alone put this one there, as the test
    // runs no preload.
    const auto cached = gListBuffer().GetListObject("T_LINKS.color");
    ASSERT_TRUE(cached) << "the card's list editors find the list in the cache";
    EXPECT_EQ(cached->getText(Variant(1)), "CLERK #1");
    EXPECT_EQ(cached->getText(Variant(2)), "(none)");
}

TEST_P(CustomFieldManagerTest, AnExistingFieldIsDescribedAgainAndReordered) {
    frmManageCustomFields& f = open();
    select("teudat_z");
    f.txtLabel->setText("ID number");
    f.chkShowInList->setChecked(false);
    f.btnSave->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    // The columns of a row are joined with "|". A yes/no column reads back as the text False on
    // both kinds of database.
    EXPECT_EQ(rows("SELECT LabelTxt20, ShowInList FROM t_field_defs WHERE [FIELD]='teudat_z'"),
              QStringList{"ID number|False"});

    // A described field moves past its neighbour.
    select("profession");
    f.btnUp->click();
    EXPECT_EQ(listed(), (QStringList{"doc_author", "profession", "teudat_z", "UserName"}));
    EXPECT_EQ(describedLinkFields(), (QStringList{"doc_author", "profession", "teudat_z"}));
    // The selection follows the moved field, so the button can be pressed again without choosing
    // it anew. Of the next two presses the first takes profession to the top, and the second finds
    // no neighbour above and changes nothing.
    EXPECT_EQ(f.lvDataFields->SelectedItem()->Text(), "profession");
    f.btnUp->click();
    f.btnUp->click();
    EXPECT_EQ(describedLinkFields(), (QStringList{"profession", "doc_author", "teudat_z"}));

    // An undescribed column gets its place once it is saved.
    select("teudat_z");
    // teudat_z is now the last described field, so its only neighbour below is UserName. That
    // column has no stored order to swap with, hence the message and the unchanged list.
    f.btnDown->click();
    EXPECT_EQ(boxes().lastText(), "Save the field first to give it a place on the card");
    EXPECT_EQ(listed().last(), "UserName");
}

// A column and its description go in together: a description row that
// cannot be written takes the new column back with it.
TEST_P(CustomFieldManagerTest, AFieldWhoseDescriptionCannotBeWrittenLeavesNoColumn) {
    // Without ColumnWidth the description row cannot be written, while T_LINKS can still be
    // altered. The failure therefore falls on the description and not on the column.
    exec(QStringLiteral("ALTER TABLE t_field_defs DROP COLUMN ColumnWidth"));
    // The store is called directly, without the form and its checks. The members not set here keep
    // their defaults.
    CustomFieldDef def;
    def.Field = QStringLiteral("case_no");
    def.Length = 30;
    EXPECT_FALSE(CustomFieldStore::AddField(def));
    // The failure is reported once, not once for each of the two parts. Described stays false
    // below, so the caller's object does not claim a row that was never kept.
    EXPECT_EQ(boxes().boxes().size(), 1U);
    EXPECT_FALSE(hasColumn("case_no"));
    EXPECT_FALSE(def.Described);
    EXPECT_EQ(rows("SELECT Count(*) FROM t_field_defs WHERE [FIELD]='case_no'"), QStringList{"0"});
}

TEST_P(CustomFieldManagerTest, RemovingDropsTheColumnAndItsDescription) {
    frmManageCustomFields& f = open();
    select("teudat_z");
    // Sets the reply to the coming question before the click that raises it. With Cancel the
    // column has to survive.
    boxes().answer(vbCancel);
    f.btnRemove->click();
    EXPECT_TRUE(hasColumn("teudat_z"));
    boxes().answer(vbOK);
    f.btnRemove->click();
    EXPECT_EQ(boxes().lastText(),
              "The field \"teudat_z\" and every value stored in it will be deleted, continue?");
    EXPECT_FALSE(hasColumn("teudat_z"));
    EXPECT_EQ(listed(), (QStringList{"doc_author", "profession", "UserName"}));
    EXPECT_EQ(describedLinkFields(), (QStringList{"doc_author", "profession"}));

    // The owner column is a standard one, whatever its letter case.
    boxes().clear();
    select("UserName");
    // OK is prepared on purpose: if the form asked instead of refusing, the column would be
    // dropped and the last check would fail.
    boxes().answer(vbOK);
    f.btnRemove->click();
    EXPECT_EQ(boxes().lastText(), "\"UserName\" cannot be removed");
    EXPECT_TRUE(hasColumn("UserName"));
}

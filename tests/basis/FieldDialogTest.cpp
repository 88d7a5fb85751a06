/*
 * Checks the dialog that adds or edits one field of a list, and the picker that supplies a list
 * statement for it. A dialog test queues open arguments, sets boxes, presses a button and then
 * reads what DesignerDouble recorded, which message came last and whether the form unloaded. Edits
 * are also checked on the design object itself, since dialog and test share it. The picker tests
 * do the same with a ReceiverDouble as the form that gets the answer. Refused statements are run
 * against a real database, so table counts before and after show that nothing was changed.
 */
#include "DesignerFixture.h"

#include "app/basis/frmGetListSelect.h"
#include "app/basis/frm_BasisAddNewField.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ComboCtl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

const char* const kSorry = "sorry, provided sql expression not pass validation";
// Compared character for character with what the forms build for t_profession: key and name
// column, rows with a name only, sorted by name. It also serves as a statement that passes the
// check.
const char* const kProfessionSql =
    "select prof_id,prof_name from t_profession where prof_name is not null order by prof_name";

// Statements that change data or schema, in every place a list statement is
// typed.
const char* const kHarmfulSql[] = {
    "DELETE FROM T_LINKS",
    "DELETE FROM t_profession",
    "SELECT 1; DROP TABLE t_profession",
    "SELECT * INTO t_x FROM T_LINKS",
};

// Unlike fieldDesign, this fills the list statement and its two columns and uses control type 2,
// so an edit test can tell a kept value from a changed one. Only type 1 gets a length, 30; other
// types get 0.
std::shared_ptr<clsFieldDesign> storedDesign(const char* name, int type, int role) {
    auto d = std::make_shared<clsFieldDesign>();
    d->FieldName = QString::fromLatin1(name);
    d->FieldType = type;
    d->MaxLength = type == 1 ? 30 : 0;
    d->ListRole = role;
    d->CtlType = 2;
    d->LabelText = QStringLiteral("Old label");
    d->sqlselect = QString::fromLatin1(kProfessionSql);
    d->ValueField = QStringLiteral("prof_id");
    d->DescrField = QStringLiteral("prof_name");
    return d;
}

using FieldDialogTest = DesignerTest;
TALLYBOOK_DB_ENGINES(FieldDialogTest);

// Each row gives a role and the state the dialog must open in. For example, "key" must choose role
// 1 and type 2, hide the length, offer increment 1 and lock the nulls box, while "name" must
// choose type 1 with length 50.
TEST_P(FieldDialogTest, AddModeStartsFromTheRoleTheDesignerAsksFor) {
    struct Case {
        const char* role;
        Variant chosenRole;
        Variant type;
        bool lengthShown;
        const char* length;
        bool incrementEnabled;
        Variant increment;
        bool nullsEnabled;
    } cases[] = {
        {"key", Variant("1"), Variant("2"), false, "", true, Variant("1"), false},
        {"name", Variant("2"), Variant("1"), true, "50", false, Variant(), true},
        {"info", Variant("0"), Variant("2"), false, "", false, Variant(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), c.role);
        EXPECT_EQ(f->mode(), frm_BasisAddNewField::modeAdd);
        // Both sides are compared as text, so it does not matter which type of value the combo box
        // holds for its id.
        EXPECT_EQ(f->cb_role_in_list->Id().toString(), c.chosenRole.toString());
        EXPECT_EQ(f->cb_field_type->Id().toString(), c.type.toString());
        // isVisibleTo asks whether the box would show if the dialog did, so the check does not
        // need the dialog on screen.
        EXPECT_EQ(f->txt_field_len->isVisibleTo(f), c.lengthShown);
        if (c.lengthShown) {
            EXPECT_EQ(f->txt_field_len->text(), QString::fromLatin1(c.length));
            EXPECT_EQ(f->lblFieldLen->text(), QStringLiteral("Length:"));
        }
        EXPECT_EQ(f->cb_increment_type->Enabled(), c.incrementEnabled);
        EXPECT_EQ(f->cb_increment_type->Id().toString(), c.increment.toString());
        EXPECT_FALSE(f->chkAllowNulls->isChecked());
        EXPECT_EQ(f->chkAllowNulls->isEnabled(), c.nullsEnabled);
        EXPECT_EQ(f->cb_ctl_type->Id().toString(), QStringLiteral("1"));
        EXPECT_EQ(f->cmdOk->text(), QStringLiteral("Add Field"));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Tallybook Basis - Data field configuration"));
        // Every argument posted for the dialog was taken.
        EXPECT_TRUE(TakeOpenArgs(QStringLiteral("frm_BasisAddNewField")).isEmpty());
        // This only posts the deletion; the flush in TearDown carries out what is still pending.
        f->deleteLater();
    }
}

// Each row breaks one rule and names the message expected for it. A length of 0, -5, "abc" or
// nothing must give the same message for a text field, and type 5 needs a number of digits in the
// same box.
TEST_P(FieldDialogTest, ChecksRefuseWithTheirMessageAndHandNothingOver) {
    // The designer has its key and name field from the start. Only the rows that ask for the role
    // "key" or "name" run into that; the "info" rows go on to the checks of name and length.
    designer->key = storedDesign("id", 2, 1);
    designer->name = storedDesign("title", 1, 2);
    struct Case {
        const char* what;
        const char* role;
        const char* name;
        int type;
        const char* length;
        const char* sql;
        const char* message;
    } cases[] = {
        {"second key", "key", "code", 2, "", "", "only one key field can be defined"},
        {"second name", "name", "label", 1, "20", "", "only one description field can be defined"},
        {"no name", "info", "", 2, "", "", "please write field name"},
        {"length 0", "info", "note", 1, "0", "", "text field must have field length"},
        {"no length", "info", "note", 1, "", "", "text field must have field length"},
        {"letters", "info", "note", 1, "abc", "", "text field must have field length"},
        {"negative", "info", "note", 1, "-5", "", "text field must have field length"},
        {"no digits", "info", "price", 5, "", "",
         "decimal field must have a number of digits after point"},
        {"lettered digits", "info", "price", 5, "two", "",
         "decimal field must have a number of digits after point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), c.role);
        fillAndOk(*f, QString::fromLatin1(c.name), c.type, QString::fromLatin1(c.length),
                  QString::fromLatin1(c.sql));
        EXPECT_EQ(boxes().lastText(), QString::fromLatin1(c.message));
        // The list is not cleared between rows, so a design handed over by one row would fail the
        // later ones too.
        EXPECT_TRUE(designer->added.empty());
        // A refused dialog must stay open with its boxes, so that the user can correct the entry.
        EXPECT_FALSE(IsUnloaded(f));
        f->deleteLater();
    }
}

// The names fail for a quote, a semicolon with spaces, a leading digit and a space. The type needs
// no length, so the name is the only thing to refuse.
TEST_P(FieldDialogTest, NamesThatAreNotPlainIdentifiersAreRefusedAtOnce) {
    for (const char* name : {"a'b", "x; DROP TABLE T_LINKS", "1st", "two words"}) {
        SCOPED_TRACE(name);
        boxes().clear();
        frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("info"));
        fillAndOk(*f, QString::fromLatin1(name), 2, QString());
        // Exactly one message is expected, and it must quote the name. The assert comes first so
        // that the text is read only if there is a message.
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().contains(QString::fromLatin1(name)));
        EXPECT_TRUE(designer->added.empty());
        f->deleteLater();
    }
}

TEST_P(FieldDialogTest, ListStatementsThatChangeDataAreRefusedWhenTyped) {
    // Taken before any statement is tried, and compared after the last one: a refusal message
    // alone would not prove that the statement was never run.
    const QStringList before = intactTables();
    for (const char* sql : kHarmfulSql) {
        SCOPED_TRACE(sql);
        boxes().clear();
        frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("info"));
        // Name and type are valid here, so the message can only be about the statement.
        fillAndOk(*f, QStringLiteral("kind"), 2, QString(), QString::fromLatin1(sql));
        EXPECT_EQ(boxes().lastText(), QString::fromLatin1(kSorry));
        EXPECT_TRUE(designer->added.empty());
        f->deleteLater();
    }
    EXPECT_EQ(intactTables(), before);
}

// The length box feeds two members. For type 1 it is the length, with halves rounded to the even
// neighbour: 12.5 gives 12 and 13.5 gives 14. For type 5 it is the scale, so "3" gives DecmScale 3
// and MaxLength 0. Type 2 leaves both at 0.
TEST_P(FieldDialogTest, AddedDesignCarriesTheBoxes) {
    struct Case {
        int type;
        const char* length;
        int16_t maxLength;
        int16_t scale;
    } cases[] = {
        {1, "12.5", 12, 0},
        {1, "13.5", 14, 0},
        {5, "3", 0, 3},
        {2, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The same double serves all rows, so the earlier design must go before the count of one
        // is checked.
        designer->added.clear();
        frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("info"));
        // These boxes are set before fillAndOk because that call ends by pressing OK.
        f->chkAllowNulls->setChecked(true);
        f->cb_ctl_type->setId(Variant(int32_t(2)));
        f->txt_field_label_rtl->setText(QStringLiteral("rtl"));
        f->txt_key_field->setText(QStringLiteral("prof_id"));
        f->txt_name_field->setText(QStringLiteral("prof_name"));
        fillAndOk(*f, QStringLiteral("kind"), c.type, QString::fromLatin1(c.length),
                  QString::fromLatin1(kProfessionSql));
        ASSERT_EQ(designer->added.size(), 1u);
        const clsFieldDesign& d = *designer->added[0];
        EXPECT_EQ(d.FieldName, QStringLiteral("kind"));
        EXPECT_EQ(d.FieldType, c.type);
        EXPECT_EQ(d.MaxLength, c.maxLength);
        EXPECT_EQ(d.DecmScale, c.scale);
        EXPECT_EQ(d.ListRole, 0);
        EXPECT_FALSE(d.NotNull);
        EXPECT_EQ(d.CtlType, 2);
        // No label was set, so the design takes the field name for it.
        EXPECT_EQ(d.LabelText, QStringLiteral("kind"));
        EXPECT_EQ(d.LabelTextRtl, QStringLiteral("rtl"));
        EXPECT_EQ(d.sqlselect, QString::fromLatin1(kProfessionSql));
        EXPECT_EQ(d.ValueField, QStringLiteral("prof_id"));
        EXPECT_EQ(d.DescrField, QStringLiteral("prof_name"));
        EXPECT_TRUE(IsUnloaded(f));
        // The field has the role "info", and only a key field may set the designer's primary key.
        EXPECT_TRUE(designer->primaryKeyField.isEmpty());
    }
}

TEST_P(FieldDialogTest, RefusedDesignKeepsTheDialogOpen) {
    // AddField records the design before it returns false. One entry in added therefore means the
    // design was offered, not that it was taken.
    designer->accept = false;
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("key"));
    fillAndOk(*f, QStringLiteral("id"), 2, QString());
    EXPECT_EQ(designer->added.size(), 1u);
    EXPECT_FALSE(IsUnloaded(f));
    // The key may be set only after the designer has accepted the field; otherwise a refusal would
    // leave it with a key it does not have.
    EXPECT_TRUE(designer->primaryKeyField.isEmpty());
}

TEST_P(FieldDialogTest, AddedKeySetsTheDesignersKeyAndIncrement) {
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("key"));
    // 2 differs from the dialog's starting choice of 1 and from the double's 0, so the last check
    // proves that the chosen value arrived.
    f->cb_increment_type->setId(Variant(int32_t(2)));
    fillAndOk(*f, QStringLiteral("colorId"), 2, QString());
    ASSERT_EQ(designer->added.size(), 1u);
    // Nobody touched the nulls box: a key field must come out as NotNull by itself.
    EXPECT_TRUE(designer->added[0]->NotNull);
    EXPECT_EQ(designer->primaryKeyField, QStringLiteral("colorId"));
    EXPECT_EQ(designer->increment, 2);
}

// Real key events are sent because the dialog has to notice typing in the label. The name grows
// from "col" to "color" to "colors"; the label follows to "col", stays at "colX" once X is typed,
// and follows again after it has been emptied.
TEST_P(FieldDialogTest, NameIsCopiedIntoTheLabelUntilTheLabelIsTyped) {
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("info"));
    QTest::keyClicks(f->txt_field_name, QStringLiteral("col"));
    EXPECT_EQ(f->txt_field_label->text(), QStringLiteral("col"));
    QTest::keyClicks(f->txt_field_label, QStringLiteral("X"));
    QTest::keyClicks(f->txt_field_name, QStringLiteral("or"));
    EXPECT_EQ(f->txt_field_label->text(), QStringLiteral("colX"));
    f->txt_field_label->selectAll();
    QTest::keyClick(f->txt_field_label, Qt::Key_Delete);
    QTest::keyClicks(f->txt_field_name, QStringLiteral("s"));
    // The whole name is copied, not just the new letter, so the label catches up with what was
    // typed while it was on its own.
    EXPECT_EQ(f->txt_field_label->text(), QStringLiteral("colors"));
}

// An edit treats two kinds of value differently. The length is written straight into the design,
// while label, control type and list keep their stored values and the new ones go into the
// Changed_ members. There -1 or an empty text means that nothing changed.
TEST_P(FieldDialogTest, EditRecordsPresentationChangesAndChangesTheRestInPlace) {
    const auto d = storedDesign("kind", 1, 0);
    // First edit: a new label, a new length; the list stays.
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("edit"), QString(), d);
    EXPECT_EQ(f->mode(), frm_BasisAddNewField::modeEdit);
    EXPECT_EQ(f->cmdOk->text(), QStringLiteral("Update Field"));
    EXPECT_EQ(f->txt_field_len->text(), QStringLiteral("30"));
    EXPECT_EQ(f->txt_list_sql->toPlainText(), QString::fromLatin1(kProfessionSql));
    f->txt_field_label->setText(QStringLiteral("New label"));
    f->txt_field_len->setText(QStringLiteral("40"));
    f->cmdOk->click();
    ASSERT_EQ(designer->updated.size(), 1u);
    // This compares pointers: the designer must get the same object that was opened, not a copy.
    EXPECT_EQ(designer->updated[0], d);
    EXPECT_TRUE(IsUnloaded(f));
    EXPECT_TRUE(d->DesignChanged);
    EXPECT_EQ(d->MaxLength, 40);
    EXPECT_EQ(d->LabelText, QStringLiteral("Old label"));
    EXPECT_EQ(d->Changed_LabelText, QStringLiteral("New label"));
    EXPECT_EQ(d->Changed_CtlType, -1);
    EXPECT_TRUE(d->Changed_sqlselect.isEmpty());
    EXPECT_TRUE(d->Changed_ValueField.isEmpty());

    // Second edit: the recorded label shows, the list as stored.
    f = openFieldDialog(QStringLiteral("edit"), QString(), d);
    EXPECT_EQ(f->txt_field_label->text(), QStringLiteral("New label"));
    EXPECT_EQ(f->txt_list_sql->toPlainText(), QString::fromLatin1(kProfessionSql));
    EXPECT_EQ(f->txt_key_field->text(), QStringLiteral("prof_id"));
    EXPECT_EQ(f->txt_name_field->text(), QStringLiteral("prof_name"));
    f->cb_ctl_type->setId(Variant(int32_t(1)));
    f->cmdOk->click();
    // The stored control type stays 2 beside the recorded 1, just as the label did in the first
    // edit.
    EXPECT_EQ(d->Changed_CtlType, 1);
    EXPECT_EQ(d->CtlType, 2);
}

TEST_P(FieldDialogTest, EditingTheKeyShowsAndSetsTheIncrement) {
    // The double starts at 0, so it is set to 2 to show that the dialog reads the increment from
    // the designer.
    designer->increment = 2;
    const auto d = storedDesign("id", 2, 1);
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("edit"), QString(), d);
    EXPECT_EQ(f->cb_increment_type->Id().toString(), QStringLiteral("2"));
    // 0 is a valid choice and must reach the designer, not be taken for an empty box.
    f->cb_increment_type->setId(Variant(int32_t(0)));
    f->cmdOk->click();
    EXPECT_EQ(designer->primaryKeyField, QStringLiteral("id"));
    EXPECT_EQ(designer->increment, 0);
}

// Cancel is tried in both modes. In edit mode the design is shared with the test, so it must stay
// untouched until OK; not even a Changed_ member may be filled.
TEST_P(FieldDialogTest, CancelLeavesDesignerAndDesignAlone) {
    const auto d = storedDesign("kind", 1, 0);
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("edit"), QString(), d);
    f->txt_field_label->setText(QStringLiteral("typed"));
    f->cb_ctl_type->setId(Variant(int32_t(1)));
    f->cmdCancel->click();
    EXPECT_TRUE(IsUnloaded(f));
    EXPECT_TRUE(designer->updated.empty());
    EXPECT_FALSE(d->DesignChanged);
    EXPECT_TRUE(d->Changed_LabelText.isEmpty());
    f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("info"));
    f->txt_field_name->setText(QStringLiteral("typed"));
    f->cmdCancel->click();
    EXPECT_TRUE(designer->added.empty());
}

// One dialog is used for both steps. The empty name is refused first and leaves it open; with the
// name "x" the checks pass, and only then does the missing mode give its message and close the
// dialog.
TEST_P(FieldDialogTest, WithoutModeTheChecksRunThenItSaysThereIsNoField) {
    frm_BasisAddNewField* f = openFieldDialog(QString(), QString());
    EXPECT_EQ(f->mode(), frm_BasisAddNewField::modeNone);
    f->cb_ctl_type->setId(Variant(int32_t(1)));
    fillAndOk(*f, QString(), 2, QString());
    EXPECT_EQ(boxes().lastText(), QStringLiteral("please write field name"));
    EXPECT_FALSE(IsUnloaded(f));
    fillAndOk(*f, QStringLiteral("x"), 2, QString());
    EXPECT_EQ(boxes().lastText(), QStringLiteral("There is no field to update."));
    EXPECT_TRUE(IsUnloaded(f));
    EXPECT_TRUE(designer->added.empty());
    EXPECT_TRUE(designer->updated.empty());
}

// Choosing an existing list fills the statement and both column boxes from that list's definition.
// The second half relies on the first: the values of t_profession must still be there after a list
// that has nothing to propose is chosen.
TEST_P(FieldDialogTest, ExistingListProposesItsStatement) {
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("info"));
    f->cb_existing_lists->setId(Variant(QStringLiteral("t_profession")));
    EXPECT_EQ(f->txt_list_sql->toPlainText(), QString::fromLatin1(kProfessionSql));
    EXPECT_EQ(f->txt_key_field->text(), QStringLiteral("prof_id"));
    EXPECT_EQ(f->txt_name_field->text(), QStringLiteral("prof_name"));
    // A list without a name column proposes nothing: the boxes stay.
    exec(QStringLiteral("UPDATE t_table_defs SET DescriptionField='' WHERE [TABLE]='t_typed'"));
    f->cb_existing_lists->setId(Variant(QStringLiteral("t_typed")));
    EXPECT_EQ(f->txt_list_sql->toPlainText(), QString::fromLatin1(kProfessionSql));
    EXPECT_EQ(f->txt_key_field->text(), QStringLiteral("prof_id"));
}

TEST_P(FieldDialogTest, ThePickerAnswersThroughTheOpenArgument) {
    frm_BasisAddNewField* f = openFieldDialog(QStringLiteral("addnew"), QStringLiteral("info"));
    // Queued before the click, because the click does not return until the picker is closed. A
    // failed assert in here leaves only the lambda, not the test.
    later([] {
        frmGetListSelect* picker = loaded<frmGetListSelect>("frmGetListSelect");
        ASSERT_NE(picker, nullptr);
        picker->cb_existing_lists->setId(Variant(QStringLiteral("t_profession")));
        picker->cbOk->click();
    });
    // The picker has answered by the time this returns, so the boxes can be read at once.
    f->cmd_input_list->click();
    EXPECT_EQ(f->txt_list_sql->toPlainText(), QString::fromLatin1(kProfessionSql));
    EXPECT_EQ(f->txt_key_field->text(), QStringLiteral("prof_id"));
    EXPECT_EQ(f->txt_name_field->text(), QStringLiteral("prof_name"));
    // The close box sends nothing.
    f->txt_key_field->setText(QStringLiteral("kept"));
    // "SELECT 1" and "kept" are there to give a wrong answer away: if closing sent anything, the
    // statement or the key box would change.
    later([] {
        frmGetListSelect* picker = loaded<frmGetListSelect>("frmGetListSelect");
        ASSERT_NE(picker, nullptr);
        picker->txt_list_sql->setPlainText(QStringLiteral("SELECT 1"));
        picker->close();
    });
    f->cmd_input_list->click();
    EXPECT_EQ(f->txt_key_field->text(), QStringLiteral("kept"));
    EXPECT_EQ(f->txt_list_sql->toPlainText(), QString::fromLatin1(kProfessionSql));
}

// The receiver is a member of the fixture, so it lives until after TearDown and outlasts each
// picker that points to it.
class PickerTest : public DesignerTest {
protected:
    frmGetListSelect* openPicker(QObject* callForm) {
        // Queued before the constructor runs, since the picker looks for its CallForm argument as
        // it opens.
        QueueOpenArg(std::make_shared<clsOpenArgItem>(
            clsOpenArgItem{QStringLiteral("frmGetListSelect"), QStringLiteral("CallForm"),
                           Variant(callForm), false}));
        return new frmGetListSelect;
    }
    ReceiverDouble receiver;
};
TALLYBOOK_DB_ENGINES(PickerTest);

// The whole path without a refusal: choosing a list fills four boxes, and OK sends the statement
// and the two columns once. The receiver joins them with bars, so the entry ends in
// |prof_id|prof_name.
TEST_P(PickerTest, ChosenListFillsTheBoxesAndOkHandsThemOver) {
    frmGetListSelect* p = openPicker(&receiver);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Build Sql select expression for the field"));
    EXPECT_EQ(p->CallForm(), &receiver);
    p->cb_existing_lists->setId(Variant(QStringLiteral("t_profession")));
    EXPECT_EQ(p->txt_list_sql->toPlainText(), QString::fromLatin1(kProfessionSql));
    EXPECT_EQ(p->txt_table_name->text(), QStringLiteral("t_profession"));
    EXPECT_EQ(p->txt_key_field->text(), QStringLiteral("prof_id"));
    EXPECT_EQ(p->txt_name_field->text(), QStringLiteral("prof_name"));
    p->cbOk->click();
    EXPECT_EQ(receiver.answers, QStringList{QString::fromLatin1(kProfessionSql) +
                                            QStringLiteral("|prof_id|prof_name")});
    EXPECT_TRUE(IsUnloaded(p));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// No open argument is queued here; the receiver is set after the picker is shown, and OK must
// still find it.
TEST_P(PickerTest, CallFormSetDirectlyOnAModelessPickerGetsTheAnswer) {
    auto* p = new frmGetListSelect;
    p->show();
    p->setCallForm(&receiver);
    p->txt_list_sql->setPlainText(QStringLiteral("SELECT code, name FROM t_typed"));
    p->cbOk->click();
    // A statement that runs is taken even with empty column boxes.
    EXPECT_EQ(receiver.answers, QStringList{QStringLiteral("SELECT code, name FROM t_typed||")});
}

TEST_P(PickerTest, OffersExactlyTheManagedLists) {
    // One list is taken out of management before the picker opens, so the test has something that
    // must be missing from the offer.
    exec(QStringLiteral("UPDATE t_table_defs SET managed=0 WHERE [TABLE]='t_typed'"));
    frmGetListSelect* p = openPicker(&receiver);
    QStringList offered;
    for (const auto& item : p->cb_existing_lists->Items())
        offered << item->key + QLatin1Char('=') + item->Text;
    QStringList expected = rows(QStringLiteral(
        "SELECT [TABLE], table_description FROM t_table_defs WHERE managed<>0 ORDER BY [TABLE]"));
    // rows separates columns with a bar, while the offered entries were built with an equals sign.
    expected.replaceInStrings(QStringLiteral("|"), QStringLiteral("="));
    EXPECT_EQ(offered, expected);
    // Two empty lists would also be equal; this makes sure that something was offered.
    EXPECT_TRUE(offered.contains(QStringLiteral("T_AUTHORS=AUTHORS")));
    EXPECT_FALSE(offered.join(QLatin1Char(',')).contains(QStringLiteral("t_typed=")));
}

TEST_P(PickerTest, ListWithoutNameColumnProposesNothing) {
    exec(QStringLiteral("UPDATE t_table_defs SET DescriptionField='' WHERE [TABLE]='t_typed'"));
    frmGetListSelect* p = openPicker(&receiver);
    // Text typed beforehand shows whether the choice overwrites the box or leaves it alone.
    p->txt_list_sql->setPlainText(QStringLiteral("mine"));
    p->cb_existing_lists->setId(Variant(QStringLiteral("t_typed")));
    EXPECT_EQ(p->txt_list_sql->toPlainText(), QStringLiteral("mine"));
    EXPECT_TRUE(p->txt_table_name->text().isEmpty());
}

// Besides the statements that change data, a SELECT from a table that does not exist and an empty
// text must be refused. One picker takes them all, which works only because it stays open after
// each refusal.
TEST_P(PickerTest, StatementsThatChangeDataOrDoNotRunAreRefused) {
    const QStringList before = intactTables();
    frmGetListSelect* p = openPicker(&receiver);
    QStringList refused(std::begin(kHarmfulSql), std::end(kHarmfulSql));
    refused << QStringLiteral("SELECT nothing FROM t_none") << QString();
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        boxes().clear();
        p->txt_list_sql->setPlainText(sql);
        p->cbOk->click();
        // The boxes are cleared for each statement, so this counts the two messages of one
        // refusal; only the wording of the last is checked.
        EXPECT_EQ(boxes().texts().size(), 2);
        EXPECT_EQ(boxes().lastText(), QString::fromLatin1(kSorry));
        EXPECT_FALSE(IsUnloaded(p));
    }
    EXPECT_TRUE(receiver.answers.isEmpty());
    EXPECT_EQ(intactTables(), before);
}

} // namespace

/*
 * Drives the add and update dialogs of clsDataObject against a test database, the way a user
 * would: open, type into editors, click OK or Cancel, or close the window. Each test opens a data
 * object through openAdd or openUpdate, reaches the dialog through the object's instance member,
 * and then checks several places that must agree: the status on the data object, the message boxes
 * raised, whether the dialog is still there, and the rows in the table. Metadata in t_field_defs
 * steers the dialogs, so some tests change it before opening one.
 */
#include "BasisDbTest.h"
#include "DialogDriver.h"

#include "app/basis/clsDataObject.h"
#include "app/basis/frmAddDataObject.h"
#include "app/basis/frmListDataObject.h"
#include "app/basis/frmUpdDataObject.h"
#include "app/cards/clsListBuffer.h"
#include "app/foundation/ValueConversions.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

using namespace DialogDriver;

// The expected values below rest on the base fixture's rows: t_typed holds A1 and O'Neil,
// t_profession holds 1 Baker and 2 Clerk. A change to those rows shifts the next keys (3) and the
// row lists compared here.
class DataObjectDialogTest : public BasisDbTest {
protected:
    void SetUp() override {
        BasisDbTest::SetUp();
        // Has to come after the base setup and before the first openAdd or openUpdate of a test.
        UseDataObjectDialogs();
    }
    void TearDown() override {
        // Dialogs left open by a test, such as a refused one, go first, while what the base
        // fixture set up still exists.
        deleteDialogs();
        BasisDbTest::TearDown();
    }

    // A data object of the table with its add dialog open.
    std::shared_ptr<clsDataObject> openAdd(const QString& table) {
        // The caller must hold on to the returned object: the dialog is found through its instance
        // member, and the outcome is read from its status after the click.
        auto obj = std::make_shared<clsDataObject>();
        // The load call below takes no table or mode, so Init has to supply them first.
        obj->Init(table, clsDataObject::modeAdd);
        obj->LoadDataAddInterface();
        return obj;
    }
    // The key is a Variant because key types differ by table: a number for t_profession, the text
    // A1 for t_typed.
    std::shared_ptr<clsDataObject> openUpdate(const QString& table, const Variant& key) {
        auto obj = std::make_shared<clsDataObject>();
        obj->Init(table, clsDataObject::modeUpdate);
        obj->LoadDataUpdInterface(key);
        return obj;
    }
    frmAddDataObject* addDialog(const clsDataObject& obj) {
        // The cast yields null for a missing instance as well as for one of another class, which
        // is why callers assert the result before using it.
        return qobject_cast<frmAddDataObject*>(obj.frmAddDataObjectInstance.data());
    }
    frmUpdDataObject* updDialog(const clsDataObject& obj) {
        return qobject_cast<frmUpdDataObject*>(obj.frmUpdDataObjectInstance.data());
    }
    // Sorting by code makes two snapshots comparable as plain lists; a row reads like
    // "A1|Apple|3", with Null written as <null>.
    QStringList typedRows() {
        return rows(QStringLiteral("SELECT code, name, qty FROM t_typed ORDER BY code"));
    }
};

// Both fields allow 10 characters, so 10 must pass and 11 must be refused. With both values too
// long only one message appears, for code, which shows that checking stops at the first offending
// field.
TEST_P(DataObjectDialogTest, LengthCheckNamesTheFirstLongFieldInPanelOrder) {
    const QString ten = QStringLiteral("ABCDEFGHIJ");
    const QString eleven = QStringLiteral("ABCDEFGHIJK");
    const struct {
        const char* name;
        QString code;
        QString text;
        const char* refusedField; // none: stored
    } cases[] = {
        {"ten characters each are stored", ten, ten, nullptr},
        {"both long: the key comes first", eleven, eleven, "code"},
        {"the name alone", QStringLiteral("B2"), eleven, "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what an earlier case stored, leaving the two rows of the fixture, so the snapshot
        // on the next line starts from the same state each time.
        exec(QStringLiteral("DELETE FROM t_typed WHERE code NOT IN ('A1', 'O''Neil')"));
        const QStringList before = typedRows();
        boxes().clear();
        const auto obj = openAdd(QStringLiteral("t_typed"));
        // A QPointer turns null when the dialog is deleted, so it can still be tested after a
        // successful OK has closed it.
        QPointer<frmAddDataObject> dialog = addDialog(*obj);
        ASSERT_TRUE(dialog);
        type(*dialog, QStringLiteral("code"), c.code);
        type(*dialog, QStringLiteral("name"), c.text);
        dialog->btnOk->click();
        if (!c.refusedField) {
            EXPECT_EQ(obj->AddNewStatus(), clsDataObject::statusDone);
            EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
            EXPECT_EQ(
                rows(QStringLiteral("SELECT name FROM t_typed WHERE code=?"), {Variant(c.code)}),
                QStringList{c.text});
            // Closing may finish only in the event loop; the check below accepts either a deleted
            // dialog or a hidden one.
            QApplication::processEvents();
            EXPECT_FALSE(dialog && dialog->isVisible()) << "the dialog closes";
            continue;
        }
        // The trailing blank belongs to the text, as the whole message is compared.
        const QString message =
            QStringLiteral("the size of value in field %1 exceeds 10 characters ")
                .arg(QString::fromLatin1(c.refusedField));
        EXPECT_EQ(boxes().texts(), QStringList{message});
        // The dialog keeps the same text that the box showed, so the two must stay in step.
        EXPECT_EQ(dialog->LastValidationMessage, message);
        EXPECT_EQ(obj->AddNewStatus(), clsDataObject::statusOpen);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(typedRows(), before);
        // A refused dialog stays open, so the case removes it itself before the next one opens.
        delete dialog.data();
    }
}

// A Null LENGTH in the metadata switches the dialog's own length check off; only the column's size
// then limits the text.
TEST_P(DataObjectDialogTest, FieldWithoutLengthTakesAnyLengthTheColumnHolds) {
    exec(QStringLiteral("UPDATE t_field_defs SET [LENGTH]=NULL WHERE [TABLE]='t_profession' AND "
                        "[FIELD]='prof_name'"));
    const auto obj = openAdd(QStringLiteral("t_profession"));
    frmAddDataObject* dialog = addDialog(*obj);
    ASSERT_TRUE(dialog);
    // Twenty characters is double the limit that the length test meets, yet no box may appear.
    const QString twenty(20, QLatin1Char('w'));
    type(*dialog, QStringLiteral("prof_name"), twenty);
    dialog->btnOk->click();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    EXPECT_EQ(obj->AddNewStatus(), clsDataObject::statusDone);
    // Keys 1 and 2 are taken, so the new row is found under 3.
    EXPECT_EQ(rows(QStringLiteral("SELECT prof_name FROM t_profession WHERE prof_id=3")),
              QStringList{twenty});
}

// Covers three sources of a new key: the user types it, the database assigns it, or the dialog
// counts on from the largest. In each case the data object must know the final key after the save,
// not just the table.
TEST_P(DataObjectDialogTest, KeysByIncrementCodeAndEmptyEditorsAsNull) {
    const struct {
        const char* name;
        const char* table;
        const char* key;
        const char* typedKey; // typed by the user, or none
        const char* expectedKey;
        const char* check;
    } cases[] = {
        {"typed", "t_typed", "code", "C3", "C3",
         "SELECT code, name, qty FROM t_typed WHERE code='C3'"},
        {"identity read back", "t_ident", "id", nullptr, "3",
         "SELECT id, name, qty FROM t_ident WHERE id=3"},
        {"Autonext after the largest", "t_profession", "prof_id", nullptr, "3",
         "SELECT prof_id, prof_name, salary FROM t_profession WHERE prof_id=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto obj = openAdd(QString::fromLatin1(c.table));
        frmAddDataObject* dialog = addDialog(*obj);
        ASSERT_TRUE(dialog);
        QLineEdit* keyEditor = editor(*dialog, QString::fromLatin1(c.key));
        ASSERT_TRUE(keyEditor);
        // The editor is open for input only where the user supplies the key; otherwise it is
        // disabled and shows "Auto" in place of a number not yet known.
        EXPECT_EQ(keyEditor->isEnabled(), c.typedKey != nullptr);
        if (c.typedKey)
            type(*dialog, QString::fromLatin1(c.key), QString::fromLatin1(c.typedKey));
        else
            EXPECT_EQ(keyEditor->text(), QStringLiteral("Auto"));
        // The name column differs by table (name or prof_name), so it is taken from the data
        // object's description field.
        const QString nameField = obj->DescriptionField;
        type(*dialog, nameField, QStringLiteral("New"));
        dialog->btnOk->click();
        EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
        ASSERT_EQ(obj->AddNewStatus(), clsDataObject::statusDone);
        // For t_ident the number exists only after the insert, so finding 3 here proves it was
        // read back into the field.
        EXPECT_EQ(NzString(obj->DataFieldValue(QString::fromLatin1(c.key))),
                  QString::fromLatin1(c.expectedKey));
        // The third column was never typed into. For the typed case the row must read
        // "C3|New|<null>", so an empty editor means Null and not 0 or an empty text.
        EXPECT_EQ(rows(QString::fromLatin1(c.check)),
                  QStringList{QString::fromLatin1(c.expectedKey) + QStringLiteral("|New|<null>")})
            << "the empty number editor stores Null";
    }
}

// The cases build on each other: the first empties t_profession, and the second puts only key 41
// into it, so the next keys are 1 and 42.
TEST_P(DataObjectDialogTest, AutonextGivesOneOnAnEmptyTableAndFortyTwoAfterFortyOne) {
    const struct {
        const char* name;
        const char* prepare;
        int32_t expected;
    } cases[] = {
        {"empty table", "DELETE FROM t_profession", 1},
        {"largest 41", "INSERT INTO t_profession (prof_id, prof_name) VALUES (41, 'Mason')", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromLatin1(c.prepare));
        const auto obj = openAdd(QStringLiteral("t_profession"));
        frmAddDataObject* dialog = addDialog(*obj);
        ASSERT_TRUE(dialog);
        // Asking for the next key must not use it up: the OK click below still has to store the
        // same number.
        EXPECT_EQ(dialog->GetNextKeyValue(), c.expected);
        type(*dialog, QStringLiteral("prof_name"), QStringLiteral("Added"));
        dialog->btnOk->click();
        ASSERT_EQ(obj->AddNewStatus(), clsDataObject::statusDone)
            << boxes().lastText().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT prof_id FROM t_profession WHERE prof_name='Added'")),
                  QStringList{QString::number(c.expected)});
        // Without this the second case would find two rows named Added, with keys 1 and 42, and
        // its comparison would fail.
        exec(QStringLiteral("DELETE FROM t_profession WHERE prof_name='Added'"));
    }
}

// Here the metadata lets the value through and the database is the one to refuse it. The failed
// insert must leave the table and the dialog as they were, so that the user can correct one field
// and press OK again.
TEST_P(DataObjectDialogTest, ValueTheColumnRefusesStoresNothingAndKeepsTheDialog) {
    const struct {
        const char* name;
        const char* metadata;
        const char* field;
        QString value;
    } cases[] = {
        {"eleven characters into a column of ten whose field has no length",
         "UPDATE t_field_defs SET [LENGTH]=NULL WHERE [TABLE]='t_typed' AND [FIELD]='name'", "name",
         QStringLiteral("ABCDEFGHIJK")},
        {"letters into a whole-number column",
         "UPDATE t_field_defs SET fieldType=1 WHERE [TABLE]='t_typed' AND [FIELD]='qty'", "qty",
         QStringLiteral("many")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Metadata has to change before the dialog opens. The change stays for the rest of the
        // loop, which does no harm because each case alters a different field.
        exec(QString::fromLatin1(c.metadata));
        const QStringList before = typedRows();
        boxes().clear();
        const auto obj = openAdd(QStringLiteral("t_typed"));
        QPointer<frmAddDataObject> dialog = addDialog(*obj);
        ASSERT_TRUE(dialog);
        // The other fields get valid values first; in the first case the name Zed is then
        // overwritten by the long text, so just one field is at fault.
        type(*dialog, QStringLiteral("code"), QStringLiteral("Z9"));
        type(*dialog, QStringLiteral("name"), QStringLiteral("Zed"));
        type(*dialog, QString::fromLatin1(c.field), c.value);
        dialog->btnOk->click();
        EXPECT_EQ(boxes().texts(),
                  QStringList{QStringLiteral(
                      "data update error, possibly field is too small to hold data")});
        EXPECT_EQ(typedRows(), before) << "no part of the row is stored";
        EXPECT_EQ(obj->AddNewStatus(), clsDataObject::statusOpen);
        ASSERT_TRUE(dialog && dialog->isVisible());
        // Mended, the same dialog stores the row.
        type(*dialog, QString::fromLatin1(c.field), QStringLiteral("7"));
        // The correction "7" suits both cases: it is a short enough name and also a whole number
        // for qty.
        dialog->btnOk->click();
        EXPECT_EQ(obj->AddNewStatus(), clsDataObject::statusDone)
            << boxes().lastText().toStdString();
        // Exactly one row shows that the refused attempt left nothing behind and the second stored
        // the row once.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_typed WHERE code='Z9'")),
                  QStringList{QStringLiteral("1")});
        // Frees the key Z9, which the next case types again.
        exec(QStringLiteral("DELETE FROM t_typed WHERE code='Z9'"));
    }
}

// OK acts under scenario 1, the one the dialogs open with. Under scenario 2 a click must neither
// save, close, change the status nor raise a box.
TEST_P(DataObjectDialogTest, ScenarioOtherThanOneLeavesOkIdle) {
    const auto add = openAdd(QStringLiteral("t_profession"));
    const auto upd = openUpdate(QStringLiteral("t_profession"), Variant(int32_t(1)));
    // Both dialogs go through their common base class, since the button and the scenario are
    // handled alike here.
    DataObjectDialogBase* dialogs[] = {addDialog(*add), updDialog(*upd)};
    for (DataObjectDialogBase* dialog : dialogs) {
        ASSERT_TRUE(dialog);
        // Called again on an open dialog, this replaces the scenario set when it was opened.
        dialog->InitDataInterface(QStringLiteral("t_profession"), 2);
        type(*dialog, QStringLiteral("prof_name"), QStringLiteral("Idle"));
        dialog->btnOk->click();
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(add->AddNewStatus(), clsDataObject::statusOpen);
    EXPECT_EQ(upd->UpdateStatus(), clsDataObject::statusOpen);
    EXPECT_EQ(rows(QStringLiteral("SELECT prof_id, prof_name FROM t_profession ORDER BY prof_id")),
              (QStringList{QStringLiteral("1|Baker"), QStringLiteral("2|Clerk")}));
    EXPECT_TRUE(boxes().boxes().empty());
}

// Leaving by the window's close box must count the same as Cancel, in both dialogs: the status
// becomes cancelled and typed text is dropped.
TEST_P(DataObjectDialogTest, CancelAndTheCloseBoxWriteCancelled) {
    const struct {
        const char* name;
        bool add;
        bool closeBox;
    } cases[] = {{"add, Cancel", true, false},
                 {"add, close box", true, true},
                 {"update, Cancel", false, false},
                 {"update, close box", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto obj = c.add ? openAdd(QStringLiteral("t_profession"))
                               : openUpdate(QStringLiteral("t_profession"), Variant(int32_t(2)));
        // The two branches have different pointer types, so one is cast to the shared base to give
        // the conditional a common type.
        QPointer<DataObjectDialogBase> dialog =
            c.add ? static_cast<DataObjectDialogBase*>(addDialog(*obj)) : updDialog(*obj);
        ASSERT_TRUE(dialog);
        type(*dialog, QStringLiteral("prof_name"), QStringLiteral("Dropped"));
        if (c.closeBox)
            dialog->close();
        else
            dialog->btnCancel->click();
        EXPECT_EQ(c.add ? obj->AddNewStatus() : obj->UpdateStatus(),
                  clsDataObject::statusCancelled);
        // Qt holds back deferred deletions until the event loop runs them; sending them here
        // destroys the dialog now, and the QPointer turns null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog) << "a closed dialog is gone";
    }
    // One check after the loop covers all four cases, because none of them may have written
    // "Dropped" anywhere.
    EXPECT_EQ(rows(QStringLiteral("SELECT prof_id, prof_name FROM t_profession ORDER BY prof_id")),
              (QStringList{QStringLiteral("1|Baker"), QStringLiteral("2|Clerk")}));
}

// A save refused for one field must not cost the user the others: salary 500 survives the refusal
// and is stored by the second OK.
TEST_P(DataObjectDialogTest, FailedSaveKeepsTheDialogAndWhatWasTyped) {
    const auto obj = openUpdate(QStringLiteral("t_profession"), Variant(int32_t(1)));
    frmUpdDataObject* dialog = updDialog(*obj);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(editor(*dialog, QStringLiteral("prof_name"))->text(), QStringLiteral("Baker"));
    type(*dialog, QStringLiteral("salary"), QStringLiteral("500"));
    // Emptying the name is what makes the first OK fail, as prof_name needs a value.
    type(*dialog, QStringLiteral("prof_name"), QString());
    dialog->btnOk->click();
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("You must provide valid prof_name")});
    EXPECT_EQ(obj->UpdateStatus(), clsDataObject::statusOpen);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(editor(*dialog, QStringLiteral("salary"))->text(), QStringLiteral("500"));
    type(*dialog, QStringLiteral("prof_name"), QStringLiteral("Bakers"));
    dialog->btnOk->click();
    EXPECT_EQ(obj->UpdateStatus(), clsDataObject::statusDone);
    // Both edits arrive together, the salary from before the refusal and the name from after it.
    EXPECT_EQ(rows(QStringLiteral("SELECT prof_name, salary FROM t_profession WHERE prof_id=1")),
              QStringList{QStringLiteral("Bakers|500")});
}

// An update that finds no row must be reported and must not turn into an insert. The row may be
// missing from the start (key 99) or vanish while the dialog is open (key 2).
TEST_P(DataObjectDialogTest, RowThatIsGoneOpensWithItsKeyAndOkSaysSo) {
    const struct {
        const char* name;
        int32_t key;
        bool deleteAfterOpening;
    } cases[] = {{"missing before the dialog opens", 99, false},
                 {"deleted while the dialog is open", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        const auto obj = openUpdate(QStringLiteral("t_profession"), Variant(c.key));
        // The loss is known at opening only in the first case; in the second the status is still
        // open, and OK is the first to notice.
        EXPECT_EQ(obj->UpdateStatus(),
                  c.deleteAfterOpening ? clsDataObject::statusOpen : clsDataObject::statusNotFound);
        frmUpdDataObject* dialog = updDialog(*obj);
        ASSERT_TRUE(dialog) << "the dialog opens also for a missing row";
        // With no row to read, the key shown must come from the one passed to openUpdate.
        EXPECT_EQ(editor(*dialog, QStringLiteral("prof_id"))->text(), QString::number(c.key));
        if (c.deleteAfterOpening)
            exec(QStringLiteral("DELETE FROM t_profession WHERE prof_id=?"), {Variant(c.key)});
        type(*dialog, QStringLiteral("prof_name"), QStringLiteral("Ghost"));
        dialog->btnOk->click();
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("no longer")))
            << boxes().lastText().toStdString();
        EXPECT_TRUE(dialog->isVisible());
        // Ghost must not turn up under any key, neither as a changed row nor as a new one.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_profession WHERE prof_name='Ghost'")),
                  QStringList{QStringLiteral("0")});
        // Cancel still works after the failed save and overwrites the earlier status, including
        // statusNotFound.
        dialog->btnCancel->click();
        EXPECT_EQ(obj->UpdateStatus(), clsDataObject::statusCancelled);
    }
}

// Both dialogs share the panel layout, but not the source of their value lists.
TEST_P(DataObjectDialogTest, PanelsAreLaidOutAndFedAsEachDialogNeeds) {
    const auto add = openAdd(QStringLiteral("t_profession"));
    const auto upd = openUpdate(QStringLiteral("t_profession"), Variant(int32_t(1)));
    frmAddDataObject* a = addDialog(*add);
    frmUpdDataObject* u = updDialog(*upd);
    ASSERT_TRUE(a && u);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Add data object"));
    EXPECT_EQ(u->windowTitle(), QStringLiteral("Update Data Object Item"));
    for (DataObjectDialogBase* d :
         {static_cast<DataObjectDialogBase*>(a), static_cast<DataObjectDialogBase*>(u)}) {
        // Labels run from 50 to 2050, so the inputs starting at 2200 leave a gap of 150; changing
        // one number means checking the others.
        EXPECT_EQ(d->objFieldPanel->LabelsLeft(), 50);
        EXPECT_EQ(d->objFieldPanel->LabelsWidth(), 2000);
        EXPECT_EQ(d->objFieldPanel->InputFieldsLeft(), 2200);
        EXPECT_EQ(d->objFieldPanel->InputFieldsWidth(), 4000);
        EXPECT_EQ(d->TableName(), QStringLiteral("t_profession"));
        EXPECT_EQ(d->Scenario(), 1);
        // Panel and data object must hold the same field collection, otherwise typed values would
        // not reach the object that saves them.
        EXPECT_EQ(d->objFieldPanel->InputFieldsCollection(), d->DataObject->Fields())
            << "the panel edits the data object's own fields";
    }
    // The update dialog uses the application-wide list buffer, whereas the add dialog must have a
    // different one.
    EXPECT_EQ(u->objFieldPanel->ListBuffer(), gListBuffer().colGrandList());
    EXPECT_NE(a->objFieldPanel->ListBuffer(), gListBuffer().colGrandList());
    // The second data object is a temporary, which lives until the comparison is done; the first
    // is still held by add, so two live dialogs are compared.
    EXPECT_NE(add->frmAddDataObjectInstance,
              openAdd(QStringLiteral("t_profession"))->frmAddDataObjectInstance)
        << "a new dialog each time";
}

// Skips the OK button and calls the two steps behind an insert directly. An identity column has to
// be missing from the statement, while an Autonext key such as prof_id is listed and bound like
// the other fields.
TEST_P(DataObjectDialogTest, InsertStatementLeavesTheIdentityOutAndRunsBound) {
    const struct {
        const char* table;
        const char* name;
        const char* statement;
        const char* check;
    } cases[] = {
        {"t_ident", "name", "INSERT INTO t_ident (name,qty) VALUES (?,?)",
         "SELECT id, name FROM t_ident WHERE name='It''s'"},
        {"t_profession", "prof_name",
         "INSERT INTO t_profession (prof_id,prof_name,license,salary) VALUES (?,?,?,?)",
         "SELECT prof_id, prof_name FROM t_profession WHERE prof_name='It''s'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const auto obj = openAdd(QString::fromLatin1(c.table));
        frmAddDataObject* dialog = addDialog(*obj);
        ASSERT_TRUE(dialog);
        // The apostrophe would end a quoted SQL literal early; it arrives intact because the value
        // travels as a parameter and not in the text.
        type(*dialog, QString::fromLatin1(c.name), QStringLiteral("It's"));
        const ado::SqlCondition insert = dialog->BuildInsertStatement();
        EXPECT_EQ(insert.text, QString::fromLatin1(c.statement));
        EXPECT_TRUE(dialog->ExecuteStatement(insert)) << boxes().lastText().toStdString();
        // Both tables already used keys 1 and 2, so the row gets 3 by either route.
        EXPECT_EQ(rows(QString::fromLatin1(c.check)), QStringList{QStringLiteral("3|It's")});
        // The table does not exist, so the call must return false and raise one box instead of
        // throwing.
        EXPECT_FALSE(
            dialog->ExecuteStatement({QStringLiteral("INSERT INTO t_nothing (a) VALUES (1)"), {}}));
        EXPECT_EQ(boxes().boxes().size(), 1u) << "a failure is told";
        // The next case expects exactly one box of its own.
        boxes().clear();
    }
}

// An update dialog can also store its fields as a further row. Changed editors give N1 and Null,
// the untouched name is carried over from A1, and A1 itself stays as it was.
TEST_P(DataObjectDialogTest, AppendRecordStoresTheFieldsAsANewRow) {
    const auto obj = openUpdate(QStringLiteral("t_typed"), Variant("A1"));
    frmUpdDataObject* dialog = updDialog(*obj);
    ASSERT_TRUE(dialog);
    type(*dialog, QStringLiteral("code"), QStringLiteral("N1"));
    type(*dialog, QStringLiteral("qty"), QString());
    // Called directly, as no button is clicked for it here.
    dialog->AppendRecord();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    EXPECT_EQ(typedRows(),
              (QStringList{QStringLiteral("A1|Apple|3"), QStringLiteral("N1|Apple|<null>"),
                           QStringLiteral("O'Neil|Irish|1")}));
    // A key already there: told, and nothing more is stored.
    dialog->AppendRecord();
    // N1 exists by now, so the repeated insert breaks the key; the count of three rows shows
    // nothing was added or replaced.
    EXPECT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(typedRows().size(), 3);
}

// TEST_P only defines parameterized tests; they run once the suite is instantiated with its
// database engines.
TALLYBOOK_DB_ENGINES(DataObjectDialogTest);

} // namespace

/*
 * Runs clsDataObject against real tables and reads them back with SQL, so each result is checked
 * in the database as well as on the object. One suite repeats its tests over three tables whose
 * keys are made in different ways; the other covers single cases such as quotes in values, damaged
 * metadata, letter case and dialogs. The usual path is an Init for a table and mode, a Load by
 * key, changed field values, then Save or Add. Message boxes are collected by the fixture and pile
 * up within a test, so their count and last text are part of what is expected.
 */
#include "BasisDbTest.h"

#include "app/basis/BasisMetadata.h"
#include "app/basis/DataObjectDialogs.h"
#include "app/basis/clsDataObject.h"

#include <QSignalSpy>

#include <memory>

namespace {

// Returns an object with its fields described but no row loaded. It lives in a shared_ptr because
// the dialog test expects the dialog to be handed this same pointer.
std::shared_ptr<clsDataObject> made(const QString& table, int32_t mode) {
    auto obj = std::make_shared<clsDataObject>();
    obj->Init(table, mode);
    return obj;
}

// The three ways a list numbers its rows, each over a list of the fixture.
struct KeyKind {
    // Goes into the failure trace, so a failed check tells which table it was for.
    const char* name;
    const char* table;
    const char* key;
    const char* nameField;
    const char* numberField;
    // Must be the key of a seeded row whose name column holds existingName; the loading tests
    // depend on the pair.
    Variant existingKey;
    const char* existingName;
    // Must match no row, so that Load has to fail on the search and not on the value itself.
    Variant unknownKey;
    // Put over the loaded key before Save. It must be free in the table, or the save would meet a
    // duplicate key.
    Variant newKey;
    // The text the key field holds right after Init in add mode, before anything is typed.
    const char* addModeValue;
    bool addModeEnabled;
    // Save writes a changed key into the row.
    bool keyWritten;
};

// Identity and Autonext look alike to the user, with "Auto" and a disabled key, but differ on
// Save: 77 set over key 1 leaves the Identity row at 1 and renumbers the Autonext row to 77.
const KeyKind kKinds[] = {
    {"Typed", "t_typed", "code", "name", "qty", Variant("A1"), "Apple", Variant("ZZ"),
     Variant("B2"), "", true, true},
    {"Identity", "t_ident", "id", "name", "qty", Variant(int32_t(1)), "First", Variant(int32_t(99)),
     Variant(int32_t(77)), "Auto", false, false},
    {"Autonext", "t_profession", "prof_id", "prof_name", "salary", Variant(int32_t(1)), "Baker",
     Variant(int32_t(99)), Variant(int32_t(77)), "Auto", false, true},
};

// The current kind is an index into kKinds, and the helpers build table and field names from it,
// so one test body serves every table.
class DataObjectKeyTest : public BasisDbTest {
protected:
    const KeyKind& kind() const { return kKinds[m_kind]; }
    QString table() const { return QString::fromLatin1(kind().table); }
    QString key() const { return QString::fromLatin1(kind().key); }
    QString nameField() const { return QString::fromLatin1(kind().nameField); }
    QString numberField() const { return QString::fromLatin1(kind().numberField); }
    // key|name of every row, in key order.
    QStringList allRows() {
        // Each row comes back as one string with its columns joined by a bar, such as "A1|Apple",
        // so two snapshots can be compared as plain lists. The key is %1 and is filled in twice,
        // as column and as sort order.
        return rows(
            QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(key(), nameField(), table()));
    }
    // Runs the body once for each kind within a single test. An ASSERT that fails inside the body
    // returns from the lambda only, so the remaining kinds still run. Each kind has its own table,
    // so changes made for one don't reach the next.
    void forEachKind(const std::function<void()>& test) {
        // The loop leaves m_kind one past the end of kKinds, so kind() and the name helpers may be
        // used only inside the body.
        for (m_kind = 0; m_kind < std::size(kKinds); ++m_kind) {
            SCOPED_TRACE(kind().name);
            test();
            // Lets the next kind count its boxes from zero; the tests expect exact numbers.
            boxes().clear();
        }
    }

private:
    size_t m_kind = 0;
};

TEST_P(DataObjectKeyTest, AddModeMarksTheKeyByHowItIsMade) {
    forEachKind([&] {
        const auto obj = made(table(), clsDataObject::modeAdd);
        const auto k = obj->DataFieldObject(key());
        // Stops this kind here if the field is absent, since the checks below go through the
        // pointer.
        ASSERT_TRUE(k);
        EXPECT_EQ(k->Value, Variant(QString::fromLatin1(kind().addModeValue)));
        EXPECT_EQ(k->Enabled != 0, kind().addModeEnabled);
        EXPECT_TRUE(k->PrimaryKey && k->Required);
        EXPECT_EQ(obj->PrimaryKey, key());
        EXPECT_EQ(obj->DescriptionField, nameField());
        // Other modes leave a typed key editable and a made key read-only.
        const auto edit = made(table(), clsDataObject::modeUpdate);
        EXPECT_EQ(edit->DataFieldObject(key())->Enabled != 0, kind().addModeEnabled);
        // Without a Load the key has no value in update mode; the "Auto" text belongs to add mode.
        EXPECT_TRUE(edit->DataFieldValue(key()).isEmpty());
        EXPECT_TRUE(boxes().boxes().empty());
    });
}

// Load has three outcomes here: an empty or null key changes nothing, an unknown key changes only
// the key field, and a known key fills the row. None of them shows a box, so a caller learns of a
// failure from the return value alone.
TEST_P(DataObjectKeyTest, LoadFindsTheRowByItsKeyOnly) {
    forEachKind([&] {
        const auto obj = made(table(), clsDataObject::modeUpdate);
        // A marker value: if a failed Load cleared or overwrote the fields, this text would be
        // gone.
        obj->setDataFieldValue(nameField(), Variant("untouched"));
        EXPECT_FALSE(obj->Load(Variant()));
        EXPECT_FALSE(obj->Load(Variant::null()));
        EXPECT_EQ(obj->DataFieldValue(nameField()), Variant("untouched"));
        EXPECT_TRUE(obj->DataFieldValue(key()).isEmpty());

        // The key stays in its field although no row has it, 99 for the Identity table for
        // instance. The dialog test depends on the same behaviour to open with the missing key
        // filled in.
        EXPECT_FALSE(obj->Load(kind().unknownKey));
        EXPECT_EQ(obj->DataFieldValue(key()), kind().unknownKey);
        EXPECT_EQ(obj->DataFieldValue(nameField()), Variant("untouched"));

        ASSERT_TRUE(obj->Load(kind().existingKey));
        EXPECT_EQ(obj->DataFieldValue(nameField()).toString(),
                  QString::fromLatin1(kind().existingName));
        // After a successful Load the old and current values agree in every field, so a later
        // difference means an edit.
        for (const auto& f : *obj->Fields())
            EXPECT_EQ(f->OldValue, f->Value) << f->DataField.toStdString();
        EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    });
}

// The row is looked up by the key it was loaded with, not by the one now in the field. For
// Autonext, key 1 is loaded and 77 is set; a search for 77 would find nothing and the save would
// fail.
TEST_P(DataObjectKeyTest, SaveWritesTheRowFoundByTheLoadedKey) {
    forEachKind([&] {
        const auto obj = made(table(), clsDataObject::modeUpdate);
        ASSERT_TRUE(obj->Load(kind().existingKey));
        obj->setDataFieldValue(nameField(), Variant("Changed"));
        obj->setDataFieldValue(key(), kind().newKey);
        ASSERT_TRUE(obj->Save()) << boxes().lastText().toStdString();
        // The key the row should have afterwards: the new one where Save writes keys, otherwise
        // the loaded one.
        const Variant stored = kind().keyWritten ? kind().newKey : kind().existingKey;
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3='Changed'")
                           .arg(key(), table(), nameField())),
                  QStringList{stored.toString()});
        // Reads the row again, so the name checked next comes from the table and not from the
        // value set above.
        EXPECT_TRUE(obj->Load(stored));
        EXPECT_EQ(obj->DataFieldValue(nameField()), Variant("Changed"));
    });
}

TEST_P(DataObjectKeyTest, RefusedValueLeavesTheRowAsItWas) {
    forEachKind([&] {
        const QStringList before = allRows();
        const auto obj = made(table(), clsDataObject::modeUpdate);
        ASSERT_TRUE(obj->Load(kind().existingKey));
        // Past the field's own checks, to the column's.
        obj->setDataFieldValue(nameField(), Variant("Changed"));
        // Declaring the number field as text lets "letters" through the object's validation, so it
        // is the database column that refuses it.
        obj->DataFieldObject(numberField())->FieldType = clsField::typeString;
        obj->setDataFieldValue(numberField(), Variant("letters"));
        EXPECT_FALSE(obj->Save());
        EXPECT_EQ(boxes().boxes().size(), 1u);
        // The new name was acceptable by itself, yet it must not be stored either: a refused save
        // changes no column.
        EXPECT_EQ(allRows(), before);

        // Takes the bad number away, so the next refusal can only come from the name.
        obj->setDataFieldValue(numberField(), Variant::null());
        // With a limit of 0 the field doesn't object to 40 characters, which leaves the refusal to
        // the column.
        obj->DataFieldObject(nameField())->MaxLength = 0;
        obj->setDataFieldValue(nameField(), Variant(QString(40, QLatin1Char('x'))));
        EXPECT_FALSE(obj->Save());
        EXPECT_EQ(allRows(), before);

        obj->setDataFieldValue(nameField(), Variant(QString(40, QLatin1Char('x'))));
        EXPECT_FALSE(obj->Add());
        EXPECT_EQ(allRows(), before) << "no row appended";
        // One box for each refused call: two saves and one add.
        EXPECT_EQ(boxes().boxes().size(), 3u);
    });
}

// Here the field definitions are left as they are, so a missing required value and a non-number
// are caught by the object with its own messages, in contrast to the test above.
TEST_P(DataObjectKeyTest, ValidationStopsSaveBeforeTheDatabase) {
    forEachKind([&] {
        const QStringList before = allRows();
        const auto obj = made(table(), clsDataObject::modeUpdate);
        ASSERT_TRUE(obj->Load(kind().existingKey));
        obj->setDataFieldValue(nameField(), Variant::null());
        EXPECT_FALSE(obj->Save());
        // The message ends with the field's name, for example "You must provide valid prof_name"
        // for Autonext.
        EXPECT_EQ(boxes().lastText(), QStringLiteral("You must provide valid ") + nameField());
        // The name must be valid again, or its message would appear instead of the one for the
        // number.
        obj->setDataFieldValue(nameField(), Variant("ok"));
        obj->setDataFieldValue(numberField(), Variant("many"));
        EXPECT_FALSE(obj->Save());
        EXPECT_EQ(boxes().lastText(), QStringLiteral("The value is not valid number"));
        EXPECT_EQ(allRows(), before);
    });
}

TALLYBOOK_DB_ENGINES(DataObjectKeyTest);

// Holds the cases that need one particular table, so they name tables and fields directly and
// don't loop over the kinds.
class DataObjectTest : public BasisDbTest {};

// Covers a single quote in the key and a double quote in a value; both must reach the database and
// come back unchanged.
TEST_P(DataObjectTest, TypedTextKeyWithAQuoteLoadsAndSaves) {
    const auto obj = made(QStringLiteral("t_typed"), clsDataObject::modeUpdate);
    ASSERT_TRUE(obj->Load(Variant("O'Neil")));
    EXPECT_EQ(obj->DataFieldValue(QStringLiteral("name")), Variant("Irish"));
    obj->setDataFieldValue(QStringLiteral("name"), Variant("Eire\"s"));
    ASSERT_TRUE(obj->Save());
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM t_typed WHERE code=?"), {Variant("O'Neil")}),
              QStringList{QStringLiteral("Eire\"s")});

    // Searches by a column other than the key, and the key field is filled from the row found.
    ASSERT_TRUE(obj->LoadByUniqueKey(QStringLiteral("name"), Variant("Eire\"s"), 1));
    EXPECT_EQ(obj->DataFieldValue(QStringLiteral("code")), Variant("O'Neil"));
    // Unlike Load, which leaves the fields alone for an empty key, this search clears them all
    // when the value is empty.
    EXPECT_FALSE(obj->LoadByUniqueKey(QStringLiteral("name"), Variant(QString()), 1));
    for (const auto& f : *obj->Fields())
        EXPECT_TRUE(f->Value.isNull()) << "an empty value clears every field";
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
}

// A1 is already the key of the Apple row. The save carries a new name as well, and neither value
// may be stored: O'Neil keeps both its key and the name Irish.
TEST_P(DataObjectTest, ChangedTypedKeyOntoAnotherRowIsRefusedWhole) {
    const auto obj = made(QStringLiteral("t_typed"), clsDataObject::modeUpdate);
    ASSERT_TRUE(obj->Load(Variant("O'Neil")));
    obj->setDataFieldValue(QStringLiteral("code"), Variant("A1"));
    obj->setDataFieldValue(QStringLiteral("name"), Variant("Dup"));
    EXPECT_FALSE(obj->Save());
    EXPECT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(rows(QStringLiteral("SELECT code, name FROM t_typed ORDER BY code")),
              (QStringList{QStringLiteral("A1|Apple"), QStringLiteral("O'Neil|Irish")}));
}

TEST_P(DataObjectTest, SaveOfARowDeletedMeanwhileIsFalseWithoutABox) {
    const auto obj = made(QStringLiteral("t_profession"), clsDataObject::modeUpdate);
    ASSERT_TRUE(obj->Load(Variant(int32_t(2))));
    // Removes the row behind the object's back, so the loaded key no longer matches anything when
    // Save runs.
    exec(QStringLiteral("DELETE FROM t_profession WHERE prof_id=2"));
    EXPECT_FALSE(obj->Save());
    EXPECT_TRUE(boxes().boxes().empty());
    // Also shows that Save doesn't put the deleted row back.
    EXPECT_EQ(rows(QStringLiteral("SELECT prof_id FROM t_profession")),
              QStringList{QStringLiteral("1")});
}

TEST_P(DataObjectTest, AddNumbersTheKeyAfterTheLargest) {
    const auto autonext = made(QStringLiteral("t_profession"), clsDataObject::modeUpdate);
    autonext->ClearFieldValues();
    // Add must not use this value: 1 is taken, and the new row gets 3, one more than the largest
    // key.
    autonext->setDataFieldValue(QStringLiteral("prof_id"), Variant(int32_t(1)));
    autonext->setDataFieldValue(QStringLiteral("prof_name"), Variant("Cook"));
    ASSERT_TRUE(autonext->Add()) << boxes().lastText().toStdString();
    // The number given to the row is also written back into the field, so the caller can read the
    // new key from the object.
    EXPECT_EQ(autonext->DataFieldValue(QStringLiteral("prof_id")), Variant(int32_t(3)));
    // The license was never set, and is stored as a null, which the row text shows as "<null>".
    EXPECT_EQ(rows(QStringLiteral("SELECT prof_id, prof_name, license FROM t_profession "
                                  "WHERE prof_id=3")),
              QStringList{QStringLiteral("3|Cook|<null>")});

    const auto identity = made(QStringLiteral("t_ident"), clsDataObject::modeUpdate);
    identity->ClearFieldValues();
    identity->setDataFieldValue(QStringLiteral("id"), Variant(int32_t(1)));
    identity->setDataFieldValue(QStringLiteral("name"), Variant("Third"));
    ASSERT_TRUE(identity->Add()) << boxes().lastText().toStdString();
    // The preset id of 1 is ignored here too. Only the table is checked for the number, not the
    // object's key field.
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM t_ident WHERE name='Third'")),
              QStringList{QStringLiteral("3")});
}

TEST_P(DataObjectTest, SeedRowsBecomeFieldsWithTheirMembers) {
    const auto obj = made(QStringLiteral("t_profession"), clsDataObject::modeDesign);
    EXPECT_TRUE(obj->DataFieldDefsloaded);
    EXPECT_EQ(obj->listName, QStringLiteral("profession"));
    EXPECT_EQ(obj->Incrementation, 2);
    EXPECT_TRUE(obj->ManagedList);
    // The loops and lookups below rely on these four fields, so a different count ends the test.
    ASSERT_EQ(obj->Fields()->Count(), 4);
    QStringList order;
    for (const auto& f : *obj->Fields())
        order << f->DataField;
    EXPECT_EQ(order, (QStringList{QStringLiteral("prof_id"), QStringLiteral("prof_name"),
                                  QStringLiteral("license"), QStringLiteral("salary")}));

    const auto name = obj->DataFieldObject(QStringLiteral("prof_name"));
    // Expected values are kept as text, with numbers converted, so that members of different types
    // fit in one table and one loop.
    struct Member {
        const char* member;
        QString got;
        QString want;
    };
    // A label with an arrow names the metadata column that feeds a differently named member. Flags
    // that are on read -1 here, not 1.
    const Member members[] = {
        {"DataField", name->DataField, "prof_name"},
        {"tblName", name->tblName, "t_profession"},
        {"listName", name->listName(), "t_profession.prof_name"},
        {"MaxLength <- LENGTH", QString::number(name->MaxLength), "25"},
        {"PanelOrderNo <- ORDNO", QString::number(name->PanelOrderNo), "2"},
        {"CtlType <- ControlType", QString::number(name->CtlType), "1"},
        {"FieldType <- fieldType", QString::number(name->FieldType), "1"},
        {"Required", QString::number(name->Required), "-1"},
        {"Enabled", QString::number(name->Enabled), "-1"},
        {"Locked", QString::number(name->Locked), "0"},
        {"Visible", QString::number(name->Visible), "-1"},
        {"Default (Null)", name->Default, ""},
        {"LabelText <- LabelTxt20", name->LabelText, "prof_name"},
        {"LabelTextRtl <- LabelTxt20Rtl", name->LabelTextRtl, QStringLiteral("מקצוע")},
        {"ShowInList", QString::number(name->ShowInList), "-1"},
        {"ColumnNo", QString::number(name->ColumnNo), "1"},
        {"ColumnCaption", name->ColumnCaption, "prof_name"},
        {"ColumnWidth", QString::number(name->ColumnWidth), "2000"},
        {"sqlselect (Null)", name->sqlselect, ""},
    };
    for (const Member& m : members)
        EXPECT_EQ(m.got, m.want) << m.member;

    const auto key = obj->DataFieldObject(QStringLiteral("prof_id"));
    EXPECT_EQ(key->MaxLength, 0) << "a Null LENGTH reads 0";
    EXPECT_EQ(key->ColumnNo, 0) << "a Null ColumnNo reads 0";
    EXPECT_TRUE(key->AutoNextId && !key->Identity && key->PrimaryKey && !key->Enabled);

    const auto links = made(QStringLiteral("T_LINKS"), clsDataObject::modeDesign);
    const auto profession = links->DataFieldObject(QStringLiteral("profession"));
    ASSERT_TRUE(profession);
    EXPECT_EQ(profession->sqlselect, QStringLiteral("select prof_id,prof_name from t_profession "
                                                    "where prof_name is not null order by "
                                                    "prof_name"));
    // The value and description fields are the two columns of the select above, in that order.
    EXPECT_EQ(profession->ValueField, QStringLiteral("prof_id"));
    EXPECT_EQ(profession->DescrField, QStringLiteral("prof_name"));
    EXPECT_EQ(profession->CtlType, clsField::ctlCombo);

    const auto authors = BasisMetadata::ReadTableDef(QStringLiteral("T_AUTHORS"));
    ASSERT_TRUE(authors);
    EXPECT_EQ(authors->role(), BasisMetadata::roleAuthors) << "the text 3 reads as 3";
    EXPECT_TRUE(authors->isSystemTable());
    const auto professions = BasisMetadata::ReadTableDef(QStringLiteral("t_profession"));
    ASSERT_TRUE(professions);
    EXPECT_FALSE(professions->isSystemTable()) << "a Null role marks a user list";
    // An unknown table gives an empty result and, as the last check shows, no message box.
    EXPECT_FALSE(BasisMetadata::ReadTableDef(QStringLiteral("t_nothing")));
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(DataObjectTest, NamesAndNumbersOfFieldsAsTheObjectGivesThem) {
    const auto obj = made(QStringLiteral("t_typed"), clsDataObject::modeUpdate);
    obj->setDataFieldValue(QStringLiteral("name"), Variant("x"));
    EXPECT_EQ(obj->DataFieldValue(QStringLiteral("name")), Variant("x"));
    EXPECT_TRUE(obj->DataFieldValue(QStringLiteral("NAME")).isEmpty()) << "names are exact";
    EXPECT_FALSE(obj->DataFieldObject(QStringLiteral("Name")));
    // Setting a name that matches no field is silently ignored, so the value under the exact name
    // stays "x".
    obj->setDataFieldValue(QStringLiteral("NAME"), Variant("y"));
    EXPECT_EQ(obj->DataFieldValue(QStringLiteral("name")), Variant("x"));
    EXPECT_EQ(obj->GetNextFieldOrderNo(), 4);
    EXPECT_EQ(obj->GetNextFieldColumnNo(), 3);
    // Without Init there are no fields, and both numberings start at 1.
    clsDataObject empty;
    EXPECT_EQ(empty.GetNextFieldOrderNo(), 1);
    EXPECT_EQ(empty.GetNextFieldColumnNo(), 1);
}

TEST_P(DataObjectTest, ShowInListIsTrueForAnyNumberButZero) {
    exec(QStringLiteral("CREATE TABLE t_show (k int NOT NULL, a int NULL, b int NULL, c int "
                        "NULL, d int NULL, CONSTRAINT pk_t_show PRIMARY KEY (k))"));
    addTableRow(QStringLiteral("t_show"), QStringLiteral("k"), QStringLiteral("a"), 0);
    const struct {
        const char* field;
        Variant show;
        bool shown;
    } cases[] = {{"a", Variant(int32_t(-1)), true},
                 {"b", Variant(int32_t(1)), true},
                 {"c", Variant(int32_t(0)), false},
                 {"d", Variant::null(), false}};
    // Numbers the four field rows from 1 to 4. The key column k gets no field row, and the
    // definitions still count as loaded.
    int ord = 1;
    for (const auto& c : cases)
        addFieldRow(QStringLiteral("t_show"), QString::fromLatin1(c.field), ord++, 1, 2, 0, c.show,
                    0);
    const auto obj = made(QStringLiteral("t_show"), clsDataObject::modeUpdate);
    // A null ShowInList is accepted and reads as not shown, while a null Required, in the next
    // test, ends the loading.
    ASSERT_TRUE(obj->DataFieldDefsloaded);
    for (const auto& c : cases)
        EXPECT_EQ(obj->DataFieldObject(QString::fromLatin1(c.field))->ShowInList != 0, c.shown)
            << c.field;
}

// Field rows are taken in order: k is kept, a has the null and stops the reading, and b is never
// reached although its own row is valid.
TEST_P(DataObjectTest, NullRequiredStopsTheFieldsWhereItStands) {
    exec(QStringLiteral("CREATE TABLE t_bad (k int NOT NULL, a int NULL, b int NULL)"));
    addTableRow(QStringLiteral("t_bad"), QStringLiteral("k"), QStringLiteral("a"), 2);
    addFieldRow(QStringLiteral("t_bad"), QStringLiteral("k"), 1, 1, 2, 1, 0, 0);
    addFieldRow(QStringLiteral("t_bad"), QStringLiteral("a"), 2, 1, 2, Variant::null(), 1, 1);
    addFieldRow(QStringLiteral("t_bad"), QStringLiteral("b"), 3, 1, 2, 0, 1, 2);
    const auto obj = made(QStringLiteral("t_bad"), clsDataObject::modeUpdate);
    EXPECT_FALSE(obj->DataFieldDefsloaded);
    ASSERT_EQ(obj->Fields()->Count(), 1);
    // Item counts from 1, so this is the first field.
    EXPECT_EQ(obj->Fields()->Item(1)->DataField, QStringLiteral("k"));
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("Invalid use of Null")));
}

TEST_P(DataObjectTest, TableWithoutItsRowLoadsAndSavesNothing) {
    // Only the table's own definition goes; its field rows remain, which is why values can still
    // be set below while the object knows no primary key.
    exec(QStringLiteral("DELETE FROM t_table_defs WHERE [TABLE]='t_typed'"));
    const auto obj = made(QStringLiteral("t_typed"), clsDataObject::modeUpdate);
    EXPECT_TRUE(obj->PrimaryKey.isEmpty());
    EXPECT_FALSE(obj->Load(Variant("A1")));
    EXPECT_FALSE(obj->HaveValidId());
    obj->setDataFieldValue(QStringLiteral("code"), Variant("N1"));
    obj->setDataFieldValue(QStringLiteral("name"), Variant("New"));
    EXPECT_FALSE(obj->Save());
    EXPECT_FALSE(obj->Add());
    // Load, Save and Add were each refused by now, and three boxes have been shown.
    EXPECT_EQ(boxes().boxes().size(), 3u);
    EXPECT_EQ(rows(QStringLiteral("SELECT code FROM t_typed ORDER BY code")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("O'Neil")}));
}

TEST_P(DataObjectTest, FieldsFindTheirColumnsInAnyLetterCaseAndAMissingOneIsTold) {
    // The definition now says NAME while the column is still called name. Columns are matched in
    // any case, but callers must use the exact defined name on the object.
    exec(QStringLiteral("UPDATE t_field_defs SET [FIELD]='NAME' WHERE [TABLE]='t_typed' AND "
                        "[FIELD]='name'"));
    const auto obj = made(QStringLiteral("t_typed"), clsDataObject::modeUpdate);
    ASSERT_TRUE(obj->Load(Variant("A1"))) << boxes().lastText().toStdString();
    EXPECT_EQ(obj->DataFieldValue(QStringLiteral("NAME")), Variant("Apple"));
    obj->setDataFieldValue(QStringLiteral("NAME"), Variant("Pear"));
    ASSERT_TRUE(obj->Save()) << boxes().lastText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM t_typed WHERE code='A1'")),
              QStringList{QStringLiteral("Pear")});
    EXPECT_TRUE(boxes().boxes().empty());

    // Describes a column that t_typed doesn't have.
    addFieldRow(QStringLiteral("t_typed"), QStringLiteral("colour"), 4, 1, 1, 0, 0, 0);
    // A new object is made after the field row is added, so its Init sees the extra field.
    const auto missing = made(QStringLiteral("t_typed"), clsDataObject::modeUpdate);
    EXPECT_FALSE(missing->Load(Variant("A1")));
    ASSERT_EQ(boxes().boxes().size(), 1u);
    // With no old values kept, the object has no loaded row that a later Save could take as its
    // target.
    EXPECT_TRUE(missing->DataFieldOldValue(QStringLiteral("NAME")).isEmpty())
        << "a row read in part is not taken as loaded";
}

TEST_P(DataObjectTest, NamesThatAreNotPlainRunNothing) {
    addTableRow(QStringLiteral("x; DROP TABLE T_LINKS"), QStringLiteral("id"),
                QStringLiteral("name"), 0);
    addFieldRow(QStringLiteral("x; DROP TABLE T_LINKS"), QStringLiteral("id"), 1, 1, 2, 1, 0, 0);
    const auto bad = made(QStringLiteral("x; DROP TABLE T_LINKS"), clsDataObject::modeUpdate);
    // Init succeeds even with this name, since it is only a value in the metadata search. The
    // refusal comes at Load, where the name would have to stand in the SQL text.
    EXPECT_EQ(bad->PrimaryKey, QStringLiteral("id")) << "the metadata is read by a bound name";
    EXPECT_FALSE(bad->Load(Variant(int32_t(1))));
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("x; DROP TABLE T_LINKS")));

    // A key column name with a quote, described as such.
    exec(QStringLiteral("UPDATE t_table_defs SET PrimaryKeyField=? WHERE [TABLE]='t_typed'"),
         {Variant("co'de")});
    // The field definition must follow the renamed key, or the object would have no field matching
    // its primary key.
    exec(QStringLiteral("UPDATE t_field_defs SET [FIELD]=? WHERE [TABLE]='t_typed' AND "
                        "[FIELD]='code'"),
         {Variant("co'de")});
    const auto quoted = made(QStringLiteral("t_typed"), clsDataObject::modeUpdate);
    EXPECT_FALSE(quoted->Load(Variant("A1")));
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("co'de")));
    // A COUNT query gives one result row whatever the table holds, so the size of 1 shows that the
    // query ran, not how many links there are.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_LINKS")).size(), 1)
        << "T_LINKS is still there";
}

// A dialog that records what the data object asked of it.
class RecordingDialog : public QObject, public IDataObjectDialog {
public:
    QObject* asObject() override { return this; }
    // Keeps the data object alive for as long as this dialog exists.
    void setDataObject(const std::shared_ptr<clsDataObject>& o) override { dataObject = o; }
    void InitDataInterface(const QString& t, int32_t s) override {
        table = t;
        scenario = s;
    }
    // Only notes the call; no window is opened.
    void Show() override { shown = true; }
    std::shared_ptr<clsDataObject> dataObject;
    QString table;
    int32_t scenario = 0;
    bool shown = false;
};

TEST_P(DataObjectTest, DialogsOpenOnTheObjectAndStatusesAreHeard) {
    // The test owns the dialogs. The factory hands out plain pointers that are good only until
    // this vector is cleared.
    std::vector<std::unique_ptr<RecordingDialog>> dialogs;
    std::vector<DataObjectDialogKind> kinds;
    // The factory installed here refers to local variables, so the previous one has to be put back
    // before the test returns.
    const DataObjectDialogFactory previous =
        SetDataObjectDialogFactory([&](DataObjectDialogKind k) -> IDataObjectDialog* {
            kinds.push_back(k);
            dialogs.push_back(std::make_unique<RecordingDialog>());
            return dialogs.back().get();
        });
    const auto obj = made(QStringLiteral("t_profession"), clsDataObject::modeUpdate);
    // Attached after Init, so it counts only the signals of the calls below.
    QSignalSpy updates(obj.get(), &clsDataObject::UpdateStatusChanged);
    obj->LoadDataUpdInterface(Variant(int32_t(42)));
    EXPECT_EQ(obj->UpdateStatus(), clsDataObject::statusNotFound) << "at once, for a missing row";
    ASSERT_EQ(updates.size(), 2);
    // The second signal carries the final status, 2 for a row that wasn't found.
    EXPECT_EQ(updates.at(1).at(0).toInt(), 2);
    // Ensures there is a dialog before the checks below index into the vector.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(kinds.back(), DataObjectDialogKind::Update);
    EXPECT_EQ(dialogs[0]->dataObject, obj);
    EXPECT_EQ(dialogs[0]->table, QStringLiteral("t_profession"));
    EXPECT_EQ(dialogs[0]->scenario, 1);
    EXPECT_TRUE(dialogs[0]->shown) << "the dialog opens with the key filled in";
    EXPECT_EQ(obj->DataFieldValue(QStringLiteral("prof_id")), Variant(int32_t(42)));
    EXPECT_EQ(obj->frmUpdDataObjectInstance, dialogs[0].get());

    // The same object can be opened again, and a key that exists replaces the earlier not-found
    // status.
    obj->LoadDataUpdInterface(Variant(int32_t(1)));
    EXPECT_EQ(obj->UpdateStatus(), clsDataObject::statusOpen);

    QSignalSpy adds(obj.get(), &clsDataObject::AddNewStatusChanged);
    obj->LoadDataAddInterface();
    EXPECT_EQ(kinds.back(), DataObjectDialogKind::Add);
    EXPECT_EQ(obj->frmAddDataObjectInstance, dialogs.back().get());
    obj->setAddNewStatus(clsDataObject::statusDone);
    // One signal came from opening the add dialog and the other from the status set above.
    ASSERT_EQ(adds.size(), 2);
    EXPECT_EQ(adds.at(1).at(0).toInt(), 1);
    SetDataObjectDialogFactory(previous);
    // Destroys the dialogs while obj still holds the data object. Left to the end of the test, obj
    // would go first and a dialog's pointer would be the last one to it.
    dialogs.clear();
    EXPECT_TRUE(boxes().boxes().empty());
}

TALLYBOOK_DB_ENGINES(DataObjectTest);

} // namespace

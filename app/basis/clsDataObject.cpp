/*
 * Holds one table row in memory as fields with a current and an old value, and moves it between
 * the database and the dialogs. Init builds the fields first and then marks the key among them,
 * which loading, saving and adding depend on. A successful load copies the current values to the
 * old ones; Save finds its row by the key's old value, so it needs a load before it, while Add
 * takes the new key from the store. An AppError in these paths ends as a message and a false
 * result.
 */
#include "clsDataObject.h"

#include "DataObjectStore.h"

#include "BasisLog.h"
#include "BasisMetadata.h"
#include "DataObjectDialogs.h"

#include "app/data/LockWait.h"
#include "app/data/clsDbWorks.h"
#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>

using namespace BasisMetadata;

namespace {

// Marked noreturn because the default branch of keyParam ends in it without returning a value.
// Load, loadRow, Save and Add catch the error and show its text.
[[noreturn]] void fail(const QString& text) {
    throw AppError(5, text, QStringLiteral("clsDataObject"));
}

// The bound value of a key looked up by the field's type: text for 1, a
// number for 2; any other type cannot be looked up.
Variant keyParam(const QString& column, int32_t fieldType, const Variant& value) {
    switch (fieldType) {
    case clsField::typeString:
        return Variant(NzString(value));
    case clsField::typeInteger:
        // Tested before converting, so that a text such as "abc" ends in a message instead of
        // being looked up as some number.
        if (!value.isNumeric())
            fail(QStringLiteral("The value \"%1\" of %2 is not a number.")
                     .arg(NzString(value), column));
        return Variant(static_cast<int64_t>(value.toLongLong()));
    default:
        fail(QStringLiteral("The column %1 is neither text nor a whole number: a row cannot be "
                            "found by it.")
                 .arg(column));
    }
}

} // namespace

// The member is set before the signal goes out, so a slot that reads AddNewStatus sees the new
// value. The signal is sent also when the status has not changed.
void clsDataObject::setAddNewStatus(int32_t status) {
    m_addNewStatus = status;
    emit AddNewStatusChanged(status);
}

void clsDataObject::setUpdateStatus(int32_t status) {
    m_updateStatus = status;
    emit UpdateStatusChanged(status);
}

// A null list becomes an empty one, because the other methods walk m_fields without a null check.
void clsDataObject::setFields(std::shared_ptr<FieldCollection> fields) {
    m_fields = fields ? std::move(fields) : std::make_shared<FieldCollection>();
}

// Takes the first match if a column is listed twice. The result is null for an unknown name, so
// callers have to test it before use.
std::shared_ptr<clsField> clsDataObject::DataFieldObject(const QString& fieldName) const {
    for (const auto& f : *m_fields)
        if (f->DataField == fieldName)
            return f;
    return nullptr;
}

Variant clsDataObject::DataFieldValue(const QString& fieldName) const {
    const auto f = DataFieldObject(fieldName);
    return f ? f->Value : Variant();
}

// An unknown name is ignored without an error, so a misspelled column loses its value silently.
void clsDataObject::setDataFieldValue(const QString& fieldName, const Variant& value) {
    if (const auto f = DataFieldObject(fieldName))
        f->Value = value;
}

Variant clsDataObject::DataFieldOldValue(const QString& fieldName) const {
    const auto f = DataFieldObject(fieldName);
    return f ? f->OldValue : Variant();
}

void clsDataObject::setDataFieldOldValue(const QString& fieldName, const Variant& value) {
    if (const auto f = DataFieldObject(fieldName))
        f->OldValue = value;
}

// Gaps are not filled: orders 3, 7 and 5 give 8. With no fields the search stays at 0 and the
// result is 1.
int16_t clsDataObject::GetNextFieldOrderNo() const {
    int32_t largest = 0;
    for (const auto& f : *m_fields)
        largest = std::max<int32_t>(largest, f->PanelOrderNo);
    return static_cast<int16_t>(largest + 1);
}

int16_t clsDataObject::GetNextFieldColumnNo() const {
    int32_t largest = 0;
    for (const auto& f : *m_fields)
        largest = std::max<int32_t>(largest, f->ColumnNo);
    return static_cast<int16_t>(largest + 1);
}

// The order counts: LoadTableDefinitions marks the key among the fields read just before, and uses
// the mode to choose the key's starting value.
void clsDataObject::Init(const QString& tableName, int32_t mode) {
    TableName = tableName;
    m_mode = mode;
    LoadCustomFieldDefinitions(TableName);
    LoadTableDefinitions(TableName);
}

void clsDataObject::LoadCustomFieldDefinitions(const QString& tableName) {
    try {
        // A new collection rather than an emptied one: whoever copied the pointer from Fields
        // keeps the former fields unchanged.
        m_fields = std::make_shared<FieldCollection>();
        ForEachFieldRow(tableName, [&](const FieldRow& row) {
            auto f = std::make_shared<clsField>();
            // Each list caches its value lists under its own name.
            f->tblName = tableName;
            f->DataField = row.text("FIELD");
            f->FieldType = row.number("fieldType");
            f->Required = row.truth("Required") ? vbTrue : vbFalse;
            f->Default = row.text("Default");
            f->MaxLength = static_cast<int16_t>(row.number("LENGTH"));
            f->CtlType = row.number("ControlType");
            f->LabelText = row.text("LabelTxt20");
            f->LabelTextRtl = row.text("LabelTxt20Rtl");
            f->sqlselect = row.text("sql_select");
            f->ValueField = row.text("ValueField");
            f->DescrField = row.text("DescrField");
            const bool enabled = row.truth("Enabled");
            f->Enabled = enabled ? vbTrue : vbFalse;
            f->Locked = enabled ? vbFalse : vbTrue;
            f->PanelOrderNo = static_cast<int16_t>(row.number("ORDNO"));
            f->ShowInList = row.number("ShowInList") != 0 ? vbTrue : vbFalse;
            f->ColumnNo = row.number("ColumnNo");
            f->ColumnCaption = row.text("ColumnCaption");
            f->ColumnWidth = row.number("ColumnWidth");
            // Derived from the control type alone; a field is invisible only when its type is the
            // hidden one.
            f->Visible = f->CtlType != clsField::ctlHidden ? vbTrue : vbFalse;
            m_fields->Add(std::move(f));
        });
        // An error while reading the rows jumps past this line to the handler.
        DataFieldDefsloaded = true;
    } catch (const AppError& e) {
        qCWarning(lcBasis) << "field definitions of" << tableName << ":" << e.Description();
        MsgBox(e.Description());
    }
}

void clsDataObject::LoadTableDefinitions(const QString& tableName) {
    try {
        const std::optional<TableDef> def = ReadTableDef(tableName);
        // Without a definition the table's properties and the key flags stay as they were, and no
        // message is shown.
        if (!def)
            return;
        listName = def->tableDescription;
        PrimaryKey = def->primaryKeyField;
        Incrementation = def->incrementation;
        // A Null here ends the method with a message before the loop below, so no field gets
        // marked as the key.
        if (def->descriptionFieldRaw.isEmptyOrNull())
            throw AppError(94, QStringLiteral("Invalid use of Null (DescriptionField)"),
                           QStringLiteral("t_table_defs"));
        DescriptionField = def->descriptionField;
        ManagedList = def->managed;
        for (const auto& f : *m_fields) {
            if (f->DataField != def->primaryKeyField)
                continue;
            f->PrimaryKey = vbTrue;
            f->Required = vbTrue;
            // The flags decide how WriteFieldsToRecord treats the key: one that is only Identity
            // is left out of the cells, any other is written. An unlisted setting leaves both
            // flags as they are.
            switch (Incrementation) {
            case incNone:
                f->Identity = vbFalse;
                f->AutoNextId = vbFalse;
                break;
            case incIdentity:
                f->Identity = vbTrue;
                f->AutoNextId = vbFalse;
                break;
            case incAutonext:
                f->Identity = vbFalse;
                f->AutoNextId = vbTrue;
                break;
            default:
                break;
            }
            const bool generated = f->Identity || f->AutoNextId;
            if (generated)
                f->Enabled = vbFalse;
            // When adding, this overrides the Enabled setting from the metadata: a generated key
            // shows "Auto" and is disabled, a key to be typed starts blank and enabled. Add later
            // replaces the value with the key the store returns.
            if (m_mode == modeAdd) {
                f->Enabled = generated ? vbFalse : vbTrue;
                f->Value = generated ? Variant(QStringLiteral("Auto")) : Variant(QString());
            }
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void clsDataObject::openDialog(bool add) {
    const DataObjectDialogFactory& make = dataObjectDialogFactory();
    // Two cases end in the message below: no factory is installed, or the factory makes no dialog
    // of this kind.
    IDataObjectDialog* dialog =
        make ? make(add ? DataObjectDialogKind::Add : DataObjectDialogKind::Update) : nullptr;
    if (!dialog) {
        MsgBox(add ? QStringLiteral("The add dialog is not available.")
                   : QStringLiteral("The update dialog is not available."),
               vbExclamation);
        return;
    }
    (add ? frmAddDataObjectInstance : frmUpdDataObjectInstance) = dialog->asObject();
    // The object must be owned by a shared_ptr, or lock() gives null and the dialog is handed
    // nothing to work on. The object is passed before InitDataInterface, and the dialog is shown
    // last.
    dialog->setDataObject(weak_from_this().lock());
    dialog->InitDataInterface(TableName, 1);
    dialog->Show();
}

void clsDataObject::LoadDataAddInterface() {
    // Reset before the dialog opens, so that the outcome of an earlier one is not taken for the
    // outcome of this one.
    setAddNewStatus(statusOpen);
    openDialog(true);
}

void clsDataObject::LoadDataUpdInterface(const Variant& keyValue) {
    setUpdateStatus(statusOpen);
    // Not found covers each way Load can fail: an empty key, a missing row, and an error already
    // shown to the user.
    if (!Load(keyValue))
        setUpdateStatus(statusNotFound);
    // The dialog opens also for a row that is gone, with the key filled in.
    openDialog(false);
}

// Stops at the first field that fails, so the user sees one message at a time; fields after it are
// not validated by this call.
bool clsDataObject::ValidateDataFields() {
    for (const auto& f : *m_fields) {
        if (!f->ValidateValue()) {
            MsgBox(f->MsgWhyNotValid);
            return false;
        }
    }
    return true;
}

// Judges the first field marked as key and ignores the rest. Without such a field the result is
// false and no message appears.
bool clsDataObject::HaveValidId() {
    for (const auto& f : *m_fields) {
        if (!f->PrimaryKey)
            continue;
        if (f->ValidateValue())
            return true;
        MsgBox(f->MsgWhyNotValid);
        return false;
    }
    return false;
}

// Only the current values become Null. The old values stay, and with them the key by which Save
// finds the row.
void clsDataObject::ClearFieldValues() {
    for (const auto& f : *m_fields)
        f->Value = Variant::null();
}

// Returns a field or raises an error, never null, so callers use the result unchecked but have to
// call it inside a try block.
std::shared_ptr<clsField> clsDataObject::keyField() const {
    if (PrimaryKey.isEmpty())
        fail(QStringLiteral("No key field is configured for the table %1.").arg(TableName));
    auto f = DataFieldObject(PrimaryKey);
    if (!f)
        fail(QStringLiteral("The key field %1 of the table %2 is not among its fields.")
                 .arg(PrimaryKey, TableName));
    return f;
}

std::optional<Variant> clsDataObject::keyOf(const QString& column, int32_t fieldType,
                                            const Variant& value) const {
    // SQL cannot bind table and column names as parameters the way it binds values, so both names
    // are checked before they go to the store.
    if (!CheckName(QStringLiteral("table"), TableName) ||
        !CheckName(QStringLiteral("column"), column))
        return std::nullopt;
    return keyParam(column, fieldType, value);
}

bool clsDataObject::loadRow(const QString& column, int32_t fieldType, const Variant& value) {
    try {
        const std::optional<Variant> key = keyOf(column, fieldType, value);
        if (!key)
            return false;
        DataObjectStore store;
        const std::optional<DataRow> row = store.FindRow(TableName, column, *key);
        if (!row || !ReadFieldsFromRecord(*row))
            return false;
        // Runs only after each field was read, so a failed load leaves the old values, and the key
        // Save looks for, from the load before.
        for (const auto& f : *m_fields)
            f->OldValue = f->Value;
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

bool clsDataObject::Load(const Variant& keyValue) {
    if (keyValue.isEmptyOrNull())
        return false;
    // Set before the lookup, so the key field holds the requested key even when no row is found.
    setDataFieldValue(PrimaryKey, keyValue);
    // loadRow handles its own errors; this block is for keyField, which raises when no key is
    // configured or the key is not among the fields.
    try {
        return loadRow(PrimaryKey, keyField()->FieldType, keyValue);
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

bool clsDataObject::LoadByUniqueKey(const QString& fieldName, const Variant& fieldValue,
                                    int32_t fieldType) {
    // A missing value empties the fields without a query, whereas Load leaves them untouched when
    // given an empty key.
    if (IsMissingValue(fieldValue)) {
        ClearFieldValues();
        return false;
    }
    setDataFieldValue(fieldName, fieldValue);
    return loadRow(fieldName, fieldType, fieldValue);
}

void clsDataObject::WriteFieldsToRecord(DataRow& row) const {
    for (const auto& f : *m_fields) {
        // The database numbers an identity column itself, so it is kept out of updates and appends
        // alike.
        if (f->Identity && !f->AutoNextId)
            continue;
        row.set(f->DataField, BlankToNull(f->Value));
    }
}

bool clsDataObject::ReadFieldsFromRecord(const DataRow& row) {
    try {
        // Values are replaced one by one: after a failure the fields before the missing column
        // hold the new row and the others their former values.
        for (const auto& f : *m_fields)
            f->Value = row.value(f->DataField);
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

bool clsDataObject::Save() {
    // Cleared first so that the flag speaks of this call alone. It turns true only when the write
    // ran without an error but matched no row, which lets a caller tell a vanished row from a
    // refused value.
    SaveFoundNoRow = false;
    if (!ValidateDataFields())
        return false;
    try {
        const auto key = keyField();
        // The old key finds the row while the cells carry the current one. A row loaded with key 5
        // and changed to 7 is thus searched as 5 and, unless the key is an identity, written with
        // 7.
        const std::optional<Variant> oldKey = keyOf(PrimaryKey, key->FieldType, key->OldValue);
        if (!oldKey)
            return false;
        DataObjectStore store;
        DataRow cells;
        WriteFieldsToRecord(cells);
        // A refused value leaves the whole row as it was; a lock held
        // elsewhere asks Retry or Cancel, the dialog keeping what was typed.
        bool found = false;
        // The result tells whether the write went through, found whether it met a row. The lambda
        // can run again after a retry and sets found anew each time.
        if (!WriteAskingAfterLockWaits(QStringLiteral("the row"), [&] {
                found = store.UpdateRow(TableName, PrimaryKey, *oldKey, cells);
            }))
            return false;
        if (!found) {
            SaveFoundNoRow = true;
            return false;
        }
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

int32_t clsDataObject::GetNextKeyValue() {
    return GetNextTableId(TableName, PrimaryKey);
}

bool clsDataObject::Add() {
    if (!ValidateDataFields())
        return false;
    try {
        const auto key = keyField();
        // Same test as in keyOf, which cannot serve here because there is no key value to look up
        // yet.
        if (!CheckName(QStringLiteral("table"), TableName) ||
            !CheckName(QStringLiteral("column"), PrimaryKey))
            return false;
        // Numbered with the row: a deleted row's key is never given again.
        DataObjectStore store;
        DataRow cells;
        WriteFieldsToRecord(cells);
        // Replaces a placeholder such as "Auto", so the caller can read the new key from the
        // object. The old values are not set here: load the row before calling Save on it.
        key->Value = store.AppendRow(TableName, cells, QString(), PrimaryKey);
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

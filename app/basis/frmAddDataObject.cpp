/*
 * Inserts one row into a described table from the values held by the dialog's fields. Ok runs the
 * length check and then AddRecord, and the dialog finishes with statusDone after both succeed; a
 * failed step returns false and leaves it open with what was typed. The table's increment code
 * decides the key's path: an identity key is left out of the row and read back, an autonext key is
 * counted while the row is stored, and any other key goes in as its field holds it.
 */
#include "frmAddDataObject.h"

#include "DataObjectStore.h"

#include "BasisLog.h"
#include "BasisMetadata.h"
#include "clsDataObject.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/data/LockWait.h"
#include "app/data/SqlGuards.h"
#include "app/data/clsDbWorks.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

using namespace BasisMetadata;

namespace {

const DataObjectDialogBase::Geometry kGeometry = {
    "Add data object", 7905, 3960, 15, 15, 6795, 3930,
};

const QString kTooSmall = QStringLiteral("data update error, possibly field is too small to hold "
                                         "data");

} // namespace

frmAddDataObject::frmAddDataObject() : DataObjectDialogBase(kGeometry, false) {
    setObjectName(QStringLiteral("frmAddDataObject"));
}

// Without a data object there is nothing to mark, and the status is dropped silently.
void frmAddDataObject::WriteStatus(int32_t status) {
    if (DataObject)
        DataObject->setAddNewStatus(status);
}

void frmAddDataObject::OkClicked() {
    if (!ValidateFieldLengths())
        return;
    if (AddRecord())
        Finish(clsDataObject::statusDone);
}

bool frmAddDataObject::ValidateFieldLengths() {
    try {
        const QString key = DataObject ? DataObject->PrimaryKey : QString();
        const int32_t increment = DataObject ? DataObject->Incrementation : 0;
        // A generated key is replaced or left out at the insert, so the length of whatever its
        // field shows does not matter.
        const bool generatedKey = increment == incIdentity || increment == incAutonext;
        for (const auto& f : *fields()) {
            if (generatedKey && f->DataField == key)
                continue;
            // A length of 0 or less sets no limit.
            if (f->FieldType != clsField::typeString || f->MaxLength <= 0)
                continue;
            // The limit itself is allowed: with MaxLength 10, ten characters pass and eleven stop
            // the check at this field.
            if (NzString(f->Value).length() <= f->MaxLength)
                continue;
            // The text is kept in LastValidationMessage before the box opens, so it can still be
            // read after the box is closed.
            LastValidationMessage = QStringLiteral("the size of value in field ") + f->DataField +
                                    QStringLiteral(" exceeds ") + QString::number(f->MaxLength) +
                                    QStringLiteral(" characters ");
            MsgBox(LastValidationMessage);
            return false;
        }
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

// The number is not reserved. For an autonext key AddRecord has the store count again as the row
// goes in, and that result replaces this one.
int32_t frmAddDataObject::GetNextKeyValue() {
    return GetNextTableId(Variant(TableName()),
                          Variant(DataObject ? DataObject->PrimaryKey : QString()));
}

// Gives the fields flagged AutoNextId a number to show before the insert, setting both the value
// and the displayed text so that the two agree.
void frmAddDataObject::PrepareInsert() {
    for (const auto& f : *fields()) {
        if (!f->AutoNextId)
            continue;
        f->Value = Variant(GetNextKeyValue());
        QString text = NzString(f->Value);
        f->setText(text);
    }
}

void frmAddDataObject::WriteFieldsToRecord(DataRow& row) {
    const QString key = DataObject ? DataObject->PrimaryKey : QString();
    const bool identity = DataObject && DataObject->Incrementation == incIdentity;
    for (const auto& f : *fields()) {
        // Only an identity key is skipped. An autonext key is still written to the row here, and
        // AppendRow gets its name as well so that it can count it.
        if (identity && f->DataField == key)
            continue;
        row.set(f->DataField, BlankToNull(f->Value));
    }
}

bool frmAddDataObject::AddRecord() {
    try {
        if (!DataObject)
            throw AppError(91, QStringLiteral("The dialog has no data object."));
        const QString key = DataObject->PrimaryKey;
        if (!CheckName(QStringLiteral("table"), TableName()))
            return false;
        // The key field is looked up before anything is stored, because the stored key is written
        // back into it after the insert.
        const auto keyField = DataObject->DataFieldObject(key);
        if (!keyField)
            throw AppError(91, QStringLiteral("The key field %1 of the table %2 is not among its "
                                              "fields.")
                                   .arg(key, TableName()));
        // An automatic number is counted with the row, past any shown before.
        const bool counted = DataObject->Incrementation == incAutonext;
        if (counted && !SqlGuards::IsIdentifier(key))
            return false;
        DataObjectStore store;
        DataRow cells;
        WriteFieldsToRecord(cells);
        const bool identity = DataObject->Incrementation == incIdentity;
        Variant stored;
        // A lock held elsewhere asks Retry or Cancel, the dialog keeping
        // what was typed.
        if (!WriteAskingAfterLockWaits(QStringLiteral("the new row"), [&] {
                // At most one of the two names is filled. For a key ID, identity passes "ID" and
                // an empty name, autonext an empty name and "ID", and a typed key two empty names.
                stored = store.AppendRow(TableName(), cells, identity ? key : QString(),
                                         counted ? key : QString());
            }))
            return false;
        // A typed key keeps the value its field already has; the other two kinds show the number
        // that was really stored.
        if (identity || counted)
            keyField->Value = stored;
        return true;
    } catch (const RefusedValue& e) {
        // Nothing of a refused row is stored.
        qCWarning(lcBasis) << "add to" << TableName() << ": column" << e.column
                           << "refused its value:" << e.Description();
        // Both codes are compared as signed 32-bit numbers, whatever integer type each is declared
        // with. Only the multiple-step error gets the fixed text; other refusals show their own
        // description.
        MsgBox(static_cast<int32_t>(e.Number()) == static_cast<int32_t>(ado::errMultipleStep)
                   ? kTooSmall
                   : e.Description());
        return false;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

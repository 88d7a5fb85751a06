/*
 * Saves edits made to one row, with the data object doing the real work. OkClicked asks the object
 * to save itself and closes the dialog through Finish only when that succeeds. AppendRecord is a
 * separate path that copies every field into a new row for the store, without the object's own
 * Save.
 */
#include "frmUpdDataObject.h"

#include "DataObjectStore.h"

#include "BasisMetadata.h"
#include "clsDataObject.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

using namespace BasisMetadata;

namespace {

const DataObjectDialogBase::Geometry kGeometry_frmUpdDataObject = {
    "Update Data Object Item", 7905, 4005, 30, 15, 6810, 3975,
};

} // namespace

frmUpdDataObject::frmUpdDataObject() : DataObjectDialogBase(kGeometry_frmUpdDataObject, true) {
    setObjectName(QStringLiteral("frmUpdDataObject"));
}

void frmUpdDataObject::WriteStatus(int32_t status) {
    if (DataObject)
        DataObject->setUpdateStatus(status);
}

void frmUpdDataObject::OkClicked() {
    try {
        // This error, like one thrown by Save, is caught below, so its text is shown and the
        // dialog stays open.
        if (!DataObject)
            throw AppError(91, QStringLiteral("The dialog has no data object."));
        // A row that was not found when the dialog opened was never loaded.
        const bool loaded = !DataObject->DataFieldOldValue(DataObject->PrimaryKey).isEmpty();
        if (loaded && DataObject->Save()) {
            Finish(clsDataObject::statusDone);
            return;
        }
        // When Save fails though the row exists, no message is added here.
        if (!loaded || DataObject->SaveFoundNoRow)
            MsgBox(QStringLiteral("This row is no longer in the list %1: it was deleted or its "
                                  "key was changed meanwhile. Nothing was saved.")
                       .arg(DataObject->listName.isEmpty() ? TableName() : DataObject->listName));
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void frmUpdDataObject::WriteFieldsToRecord(DataRow& row) {
    // Each field is keyed by its DataField, so two fields with the same DataField would target one
    // column.
    for (const auto& f : *fields())
        row.set(f->DataField, BlankToNull(f->Value));
}

void frmUpdDataObject::AppendRecord() {
    try {
        if (!CheckName(QStringLiteral("table"), TableName()))
            return;
        DataObjectStore store;
        DataRow cells;
        WriteFieldsToRecord(cells);
        store.AppendRow(TableName(), cells);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

#include "frmUpdDataObject.h"

#include "BasisMetadata.h"
#include "clsDataObject.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/data/ConnectionErrors.h"
#include "app/data/clsConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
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
        if (!DataObject)
            throw AppError(91, QStringLiteral("The dialog has no data object."));
        // A row that was not found when the dialog opened was never loaded.
        const bool loaded = !DataObject->DataFieldOldValue(DataObject->PrimaryKey).isEmpty();
        if (loaded && DataObject->Save()) {
            Finish(clsDataObject::statusDone);
            return;
        }
        if (!loaded || DataObject->SaveFoundNoRow)
            MsgBox(QStringLiteral("This row is no longer in the list %1: it was deleted or its "
                                  "key was changed meanwhile. Nothing was saved.")
                       .arg(DataObject->listName.isEmpty() ? TableName() : DataObject->listName));
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void frmUpdDataObject::WriteFieldsToRecord(ado::Recordset& rs) {
    for (const auto& f : *fields())
        rs[f->DataField] = BlankToNull(f->Value);
}

void frmUpdDataObject::AppendRecord() {
    try {
        if (!CheckName(QStringLiteral("table"), TableName()))
            return;
        clsConnect cn;
        ConnectActive(cn);
        ado::Recordset rs = cn.OpenTableDirect(TableName(), ado::adOpenKeyset);
        RequireOpen(rs);
        rs.AddNew();
        try {
            WriteFieldsToRecord(rs);
        } catch (const AppError&) {
            rs.CancelUpdate();
            throw;
        }
        rs.Update();
        rs.Close();
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

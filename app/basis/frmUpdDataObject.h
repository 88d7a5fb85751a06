#pragma once

#include "DataObjectDialogBase.h"

// Changes one row of a described table: "Ok" lets the data object validate
// and save its fields into the row it was loaded from. The dialog stays open
// when that fails, and says so when the row is gone.
class frmUpdDataObject : public DataObjectDialogBase {
    Q_OBJECT
public:
    frmUpdDataObject();

    // Every field's value into its column of the row, blanks as Null.
    void WriteFieldsToRecord(DataRow& row);
    // Appends a row with every field to the table; errors are shown.
    void AppendRecord();

protected:
    void OkClicked() override;
    void WriteStatus(int32_t status) override;
};

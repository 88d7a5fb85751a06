#pragma once

#include "DataObjectDialogBase.h"

#include <QString>

#include <cstdint>

// Adds one row to a described table: the user fills the data object's fields
// and "Ok" checks their lengths and inserts the row through an updatable
// recordset, its key by the table's increment code (typed; left to the
// database and read back; the largest key plus one). A value the database
// refuses stores nothing and keeps the dialog open.
class frmAddDataObject : public DataObjectDialogBase {
    Q_OBJECT
public:
    frmAddDataObject();

    // The message of the last failed length check.
    QString LastValidationMessage;

    // False after the message naming the first text field, in panel order,
    // whose value is longer than its length; a generated key is not checked.
    bool ValidateFieldLengths();
    // Inserts the row; false after a message, with nothing stored.
    bool AddRecord();
    // The table's largest key plus one, 1 for an empty table.
    int32_t GetNextKeyValue();

protected:
    void OkClicked() override;
    void WriteStatus(int32_t status) override;
    void PrepareInsert() override;

private:
    // The fields' values for the new row; an identity key is left to the
    // database.
    void WriteFieldsToRecord(DataRow& row);
};

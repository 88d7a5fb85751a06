#pragma once

#include "app/cards/FieldCollection.h"
#include "app/cards/clsField.h"

#include "platform/core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct DataRow;

// One record of a table described by the basis list metadata: the table's
// fields with their definitions, current and loaded values. It loads a row by
// its key or another unique column, validates, writes the loaded row back,
// appends rows, and opens the add and update dialogs on itself. Make it with
// std::make_shared: the dialogs keep it alive while they are open.
class clsDataObject : public QObject, public std::enable_shared_from_this<clsDataObject> {
    Q_OBJECT
public:
    enum Mode : int32_t { modeAdd = 1, modeUpdate = 2, modeDesign = 3 };
    // Outcomes of the dialogs.
    enum Status : int32_t {
        statusOpen = 0,
        statusDone = 1,
        statusNotFound = 2,
        statusCancelled = 3
    };

    QString TableName;
    // The list's display name.
    QString listName;
    QString PrimaryKey;
    QString DescriptionField;
    int32_t Incrementation = 0;
    bool ManagedList = false;
    QPointer<QObject> frmAddDataObjectInstance;
    QPointer<QObject> frmUpdDataObjectInstance;
    // True once every field row was read.
    bool DataFieldDefsloaded = false;
    // Set by the last Save: no row had the key it was loaded with.
    bool SaveFoundNoRow = false;

    int32_t AddNewStatus() const { return m_addNewStatus; }
    void setAddNewStatus(int32_t status);
    int32_t UpdateStatus() const { return m_updateStatus; }
    void setUpdateStatus(int32_t status);

    const std::shared_ptr<FieldCollection>& Fields() const { return m_fields; }
    void setFields(std::shared_ptr<FieldCollection> fields);
    // By the exact, case-sensitive column name; Empty when there is none.
    Variant DataFieldValue(const QString& fieldName) const;
    void setDataFieldValue(const QString& fieldName, const Variant& value);
    Variant DataFieldOldValue(const QString& fieldName) const;
    void setDataFieldOldValue(const QString& fieldName, const Variant& value);
    std::shared_ptr<clsField> DataFieldObject(const QString& fieldName) const;
    // The largest ORDNO (ColumnNo) of the fields, at least 0, plus one.
    int16_t GetNextFieldOrderNo() const;
    int16_t GetNextFieldColumnNo() const;

    // Binds the object to a table and a mode and reads its definitions.
    void Init(const QString& tableName, int32_t mode);
    // Errors are shown; the fields read before one stay.
    void LoadCustomFieldDefinitions(const QString& tableName);
    void LoadTableDefinitions(const QString& tableName);
    void LoadDataAddInterface();
    void LoadDataUpdInterface(const Variant& keyValue);
    // Every field must pass its validation; the first failure is shown.
    bool ValidateDataFields();
    bool HaveValidId();
    void ClearFieldValues();
    // Loads the row whose key equals the value.
    bool Load(const Variant& keyValue);
    // Loads the row whose column holds the value (type 1 text, 2 number).
    bool LoadByUniqueKey(const QString& fieldName, const Variant& fieldValue, int32_t fieldType);
    // Writes the fields into the row found by the key it was loaded with. A
    // column that refuses its value cancels the whole change.
    bool Save();
    // Appends a row keyed with the table's largest key plus one.
    bool Add();

signals:
    void AddNewStatusChanged(int32_t status);
    void UpdateStatusChanged(int32_t status);

private:
    int32_t GetNextKeyValue();
    // A new add (or update) dialog on this object, shown without waiting.
    void openDialog(bool add);
    // The fields' values to be written into the row.
    void WriteFieldsToRecord(DataRow& row) const;
    // False after a message when the row lacks a field's column.
    bool ReadFieldsFromRecord(const DataRow& row);
    // The bound value of a key column looked up by value; none after a
    // message when the names are not plain.
    std::optional<Variant> keyOf(const QString& column, int32_t fieldType,
                                 const Variant& value) const;
    // Loads the row and marks its values as loaded; errors are shown.
    bool loadRow(const QString& column, int32_t fieldType, const Variant& value);
    std::shared_ptr<clsField> keyField() const;

    std::shared_ptr<FieldCollection> m_fields = std::make_shared<FieldCollection>();
    int32_t m_mode = 0;
    int32_t m_addNewStatus = 0;
    int32_t m_updateStatus = 0;
};

#pragma once

#include "BasisListDesigner.h"
#include "FieldDesignCollection.h"

#include <QString>

#include <cstdint>

class clsDbWorks;

// Creates a new basis list: its fields are collected through the field
// dialog, then "Create List" makes the table and its metadata rows together
// and tells the management window (frmCallForm) to read its lists again.
class frm_BasisAddNewList : public BasisListDesigner {
    Q_OBJECT
public:
    explicit frm_BasisAddNewList(QWidget* owner = nullptr);

    FieldDesignCollection& Fields() { return m_fields; }
    QString PrimaryKeyField;

    bool AddField(const std::shared_ptr<clsFieldDesign>& design) override;
    void setPrimaryKeyField(const QString& fieldName) override { PrimaryKeyField = fieldName; }
    int32_t PkIncrementType() const override { return m_pkIncrementType; }
    void setPkIncrementType(int32_t type) override { m_pkIncrementType = type; }

    void cmdCreateList_Click() override;

    // The table's columns: the key with its constraint, the name, then the
    // additional fields, key and name NOT NULL, the others NULL.
    static std::vector<clsFieldDesign>
    TableColumns(const QString& table, const clsFieldDesign& key, const clsFieldDesign& name,
                 const std::vector<std::shared_ptr<clsFieldDesign>>& others);

protected:
    std::vector<std::shared_ptr<clsFieldDesign>> EditableDesigns() override {
        return m_fields.Designs();
    }

private:
    // The table with its rows in one transaction; false after a message.
    bool WriteList(clsDbWorks& works, const QString& table, const clsFieldDesign& key,
                   const clsFieldDesign& name,
                   const std::vector<std::shared_ptr<clsFieldDesign>>& others);

    FieldDesignCollection m_fields;
    int32_t m_pkIncrementType = 0;
};

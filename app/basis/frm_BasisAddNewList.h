#pragma once

#include "BasisListDesigner.h"
#include "FieldDesignCollection.h"

#include <QString>

#include <cstdint>

class BasisListStore;
class ListItem;
class QMenu;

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

    // The operations on the rows selected in the field list; the toolbar's
    // EDIT and DELETE and the list's right-button menu reach them.
    // The list's selected row, or none.
    ListItem* SelectedRow() const;
    // The design under that name (any letter case), or none.
    std::shared_ptr<clsFieldDesign> FieldByName(const QString& name) const;
    // Every selected row takes the role (key 1, name 2), its design becomes
    // NOT NULL; every other row that showed the role becomes an additional
    // field.
    void SetSelectedAsKey() { markSelected(1); }
    void SetSelectedAsName() { markSelected(2); }
    // The first selected row and its design go; a row whose text names no
    // design stays, and why is shown.
    void RemoveSelectedField();
    // One box: each design's name and role, a line each.
    void ShowFieldRoles();
    // The right-button menu of the field list.
    QMenu* FieldMenu() const { return m_fieldMenu; }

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
    void markSelected(int32_t role);
    void buildFieldMenu();

    // The table with its rows in one transaction; false after a message.
    bool WriteList(BasisListStore& store, const QString& table, const clsFieldDesign& key,
                   const clsFieldDesign& name,
                   const std::vector<std::shared_ptr<clsFieldDesign>>& others);

    FieldDesignCollection m_fields;
    int32_t m_pkIncrementType = 0;
    QMenu* m_fieldMenu = nullptr;
};

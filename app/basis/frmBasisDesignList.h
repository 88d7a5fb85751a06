#pragma once

#include "BasisListDesigner.h"
#include "FieldDesignCollection.h"

#include <memory>

class BasisListStore;
class clsDataObject;

// Redesigns a basis list that exists: shows its fields by role, adds new
// columns (each with its metadata row, together), stores the presentation
// changes the field dialog recorded, and renames the list. It takes the
// open arguments "objDataObject" (the list's data object, initialised for
// design) and "callForm" (an IBasisListsHost).
class frmBasisDesignList : public BasisListDesigner {
    Q_OBJECT
public:
    explicit frmBasisDesignList(QWidget* owner = nullptr);

    const std::shared_ptr<clsDataObject>& DataObject() const { return m_dataObject; }
    FieldDesignCollection& NewFields() { return m_newFields; }

    std::shared_ptr<clsFieldDesign> key_field() override;
    std::shared_ptr<clsFieldDesign> name_field() override;
    bool AddField(const std::shared_ptr<clsFieldDesign>& design) override;
    void setPrimaryKeyField(const QString& fieldName) override;
    int32_t PkIncrementType() const override;
    void setPkIncrementType(int32_t type) override;

    void LoadDataObjectDesign();
    // "Update design".
    void cmdCreateList_Click() override;

protected:
    std::vector<std::shared_ptr<clsFieldDesign>> EditableDesigns() override;

private:
    // One new column with its row; false when the column was refused.
    bool CreateNewField(BasisListStore& store, const QString& table,
                        const std::shared_ptr<clsFieldDesign>& design);
    // A stand-in for a key or name column that has no row of its own.
    std::shared_ptr<clsFieldDesign> namedOnly(const QString& fieldName, int32_t role);

    std::shared_ptr<clsDataObject> m_dataObject;
    FieldDesignCollection m_newFields;
};

#pragma once

#include "clsDataObject.h"

#include "app/cards/FieldCollection.h"
#include "app/cards/clsField.h"
#include "app/cards/clsList1.h"
#include "app/cards/clsListBuffer.h"
#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

class ComboCtl;
class ListViewCtl;

// The rows of one basis list in a list view: one item per row keyed
// "L" & key, its text the field of column 1 as stored, its sub-items the
// other shown fields, a Combo field's key shown as its text.
class clsDataObjectList {
public:
    // The cache TranslateId looks keys up in; none unless a caller sets it.
    std::shared_ptr<clsListBuffer> objListBuffer;
    // The list zzzLoadToComboCtlWithBuffer loads and shows.
    std::shared_ptr<clsList1> objList;
    std::shared_ptr<FieldCollection> InputFields = std::make_shared<FieldCollection>();
    QString TableName;
    // Empty when the table has no t_table_defs row.
    QString PrimaryKey;
    int32_t Incrementation = 0;
    // The data object the list window is adding or editing.
    std::shared_ptr<clsDataObject> CurObject;

    // Reads the table's field rows and its key; errors are shown.
    void Init(const QString& tableName);
    // By the exact column name; none when there is no such field.
    std::shared_ptr<clsField> InputFieldObject(const QString& fieldName) const;
    // The number of fields shown in the list.
    int32_t ColumnCount() const;
    std::shared_ptr<clsField> ColumnField(int16_t columnNo) const;
    // Report view with small icons and a header per shown field (headers
    // already there stay); Combo fields load their value lists.
    void ConfigureListView(ListViewCtl& lv);
    // Fills the list with every row of the table, in the order of the named
    // columns, limited by the caller's condition: the first page at once, the
    // rest in slices from the event loop (SlicedListFill; the list's fill
    // still running stops first). Problems are shown; the items added before
    // one stay.
    void LoadToListView(ListViewCtl& lv, const QString& order,
                        const ado::SqlCondition& condition = {});
    // The key's text in the cached list of the field; "" without one.
    QString TranslateId(const Variant& key, const clsField& field) const;
    // Reads the fields of any table whose value list keys on this list's key.
    void GetForeignUsageOfItemKey();
    void zzzLoadToComboCtl(ComboCtl& cbCtl);
    void zzzLoadToComboCtlWithBuffer(ComboCtl& cbCtl);

private:
    void LoadFieldDefinitions();
    void LoadUniqueKeyDefinitions();
};

#pragma once

#include "app/data/clsDbWorks.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QString>

#include <memory>
#include <vector>

class clsFieldDesign;

// One managed list as read from its t_table_defs row.
struct ManagedListRow {
    QString table;
    QString primaryKey;
    QString description;
    Variant tableRole;
    Variant allowEdit;
    Variant allowDesign;
    Variant allowDelete;
};

// The tables of the basis lists and their rows in t_table_defs and
// t_field_defs, on one connection to the active database. Each change to a
// table goes together with its rows, or not at all. Database errors reach
// the caller as AppError.
class BasisListStore {
public:
    // Connects; a failure reaches the caller.
    BasisListStore();

    // Exact letter case; views and system tables count.
    bool TableExists(const QString& table);
    // The lists the management window shows, in its order.
    std::vector<ManagedListRow> ManagedLists();

    // Makes a new list: the table from its columns (key first, then name,
    // then the others), its t_table_defs row and the t_field_defs rows in
    // fieldRows (the values of FieldRow's columns, in order). False, with
    // nothing stored, when the table cannot be made.
    bool CreateList(const QString& table, const QString& listName,
                    const std::vector<clsFieldDesign>& columns, const QString& nameField,
                    int32_t incrementation, const std::vector<ado::Params>& fieldRows);

    // A new column of the list with its t_field_defs row from the design.
    // False, with nothing stored, when the column cannot be made.
    bool AddField(const QString& table, const clsFieldDesign& design);

    // Writes the changed parts of the changed designs and, when listName is
    // not empty, the list's new name. True when a row took the new name.
    bool StoreDesignChanges(const QString& table,
                            const std::vector<std::shared_ptr<clsFieldDesign>>& designs,
                            const QString& listName);

    // Runs the statements that delete a list; the last drops its table and
    // is left out when there is no such table. True when it dropped one.
    bool DeleteList(const QString& table, const std::vector<ado::SqlCondition>& statements);

private:
    clsDbWorks m_works;
};

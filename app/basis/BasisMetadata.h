#pragma once

#include "platform/ado/Recordset.h"
#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class clsConnect;

// The metadata of the basis lists: one t_table_defs row per described table,
// one t_field_defs row per described column. Every statement that reads or
// writes them is here; table and field names are bound values, never text.
namespace BasisMetadata {

// How a new row gets its key (t_table_defs.Incrementation).
enum IncrementCode : int32_t { incNone = 0, incIdentity = 1, incAutonext = 2 };
// t_table_defs.table_role: a system table's role; a user list has none.
enum TableRole : int32_t {
    roleUserList = 0,
    roleLinks = 1,
    roleFileTypes = 2,
    roleAuthors = 3,
    roleKeys = 4,
};
// The designers' role of a field: the key, the name, or an additional field.
enum ListRole : int32_t { listRoleNone = 0, listRoleKey = 1, listRoleName = 2 };

// The statements, with a '?' for each table or field name.
namespace Sql {
QString FieldRowsOfTable(); // [TABLE]=?, in ORDNO order
QString TableRow();         // [TABLE]=?
QString LinksCustomFields();
QString ManagedTables();
QString FieldsKeyedOn();   // [ValueField]=?
QString EmptyTableDefs();  // an empty recordset to append table rows to
QString EmptyFieldDefs();  // the same for field rows
QString OneFieldRow();     // [TABLE]=? and [FIELD]=?
QString DeleteFieldRows(); // [TABLE]=?
QString DeleteTableRow();  // [TABLE]=?
} // namespace Sql

// The statements that delete a list: its field rows, its table row, then the
// table itself. None when the table name is not a plain name.
std::optional<std::vector<ado::SqlCondition>> DeleteListStatements(const QString& table);

// Conversions of the metadata columns: a Null text reads "", a Null or
// non-numeric number reads 0, and a Null truth value is an error (94).
QString MetaText(const Variant& v);
int32_t MetaNumber(const Variant& v);
bool MetaTruth(const Variant& v, const QString& column);

// One row of t_field_defs as a reader sees it.
class FieldRow {
public:
    explicit FieldRow(const ado::Recordset& rs) : m_rs(rs) {}
    QString text(const char* column) const;
    int32_t number(const char* column) const;
    // Raises 94 "Invalid use of Null" for a Null.
    bool truth(const char* column) const;
    Variant value(const char* column) const;

private:
    const ado::Recordset& m_rs;
};

// Reads the field rows of a table in ORDNO order, one call per row. An error
// (a Null truth value, a database failure) reaches the caller after the rows
// before it were handed over.
void ForEachFieldRow(const QString& table, const std::function<void(const FieldRow&)>& take);

// The t_table_defs row of a table.
struct TableDef {
    QString table;
    QString primaryKeyField;
    QString descriptionField;
    Variant descriptionFieldRaw; // Null when the row names no name field
    QString tableDescription;
    // The role as a number; Null for a list made by users.
    Variant tableRole;
    int32_t incrementation = 0;
    bool managed = false;
    bool allowEdit = false;
    bool allowDesign = false;
    bool allowDelete = false;

    bool isSystemTable() const { return !tableRole.isEmptyOrNull(); }
    int32_t role() const { return isSystemTable() ? MetaNumber(tableRole) : roleUserList; }
};
// None when the table has no row; errors reach the caller.
std::optional<TableDef> ReadTableDef(const QString& table);

// The values the new-list designer writes into a field row by its role:
// position is the field's place from 1 among all fields (key 1, name 2,
// additional 3, 4, ...).
struct FieldRowConvention {
    int32_t ordNo = 0;
    int32_t controlType = 0; // 0: as designed
    bool required = false;
    bool enabled = true;
    QString labelText; // empty: as designed
    bool showInList = false;
    Variant columnNo; // Null for the key
    QString columnCaption;
    int32_t columnWidth = 0;
};
FieldRowConvention ConventionFor(ListRole role, int32_t position, const QString& designedLabel,
                                 int32_t incrementation);

// A plain table or column name; otherwise a message naming it and false.
bool CheckName(const QString& what, const QString& name);
// A name for a new table or column: a plain name that is no keyword of
// either engine; otherwise a message naming it and false.
bool CheckNewName(const QString& what, const QString& name);

} // namespace BasisMetadata

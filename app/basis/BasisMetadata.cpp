/*
 * Holds the SQL for t_table_defs and t_field_defs, turns their rows into typed values and works
 * out what a new field row starts with. The two readers each open a connection of their own, bind
 * the table name and call RequireOpen before they touch the recordset. Field rows are handed out
 * one at a time through a callback, while a table row comes back as one struct. FieldRow sends its
 * reads through the Meta conversions, so Null is treated alike for each column of a kind.
 */
#include "BasisMetadata.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/SqlGuards.h"
#include "app/data/clsConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

namespace BasisMetadata {

namespace Sql {
QString FieldRowsOfTable() {
    return QStringLiteral("SELECT * FROM t_field_defs WHERE [TABLE]=? ORDER BY ORDNO");
}
QString TableRow() {
    return QStringLiteral("SELECT * FROM t_table_defs WHERE [TABLE]=?");
}
QString LinksCustomFields() {
    return QStringLiteral("SELECT * FROM t_field_defs WHERE [TABLE]='T_LINKS' ORDER BY ORDNO");
}
QString ManagedTables() {
    return QStringLiteral("select * from t_table_defs where managed<>0 order by [TABLE]");
}
QString FieldsKeyedOn() {
    return QStringLiteral("SELECT * FROM t_field_defs WHERE [ValueField]=?");
}
QString EmptyTableDefs() {
    return QStringLiteral("select * from t_table_defs where [TABLE] is Null");
}
QString EmptyFieldDefs() {
    return QStringLiteral("select * from t_field_defs where [TABLE] is Null");
}
QString OneFieldRow() {
    return QStringLiteral("select * from t_field_defs where [TABLE]=? and [FIELD]=?");
}
QString DeleteFieldRows() {
    return QStringLiteral("delete from t_field_defs where [TABLE]=?");
}
QString DeleteTableRow() {
    return QStringLiteral("delete from t_table_defs where [TABLE]=?");
}
} // namespace Sql

std::optional<std::vector<ado::SqlCondition>> DeleteListStatements(const QString& table) {
    // A table name in DROP TABLE cannot be a bound value and is joined into the text below, so it
    // has to pass this check first. A refused name yields no statements at all, not even the two
    // deletes.
    if (!SqlGuards::IsIdentifier(table))
        return std::nullopt;
    // BasisListStore::DeleteList takes the last entry for the drop, so the order must stay.
    return std::vector<ado::SqlCondition>{
        {Sql::DeleteFieldRows(), {Variant(table)}},
        {Sql::DeleteTableRow(), {Variant(table)}},
        {QStringLiteral("DROP TABLE ") + table, {}},
    };
}

QString MetaText(const Variant& v) {
    return NzString(v);
}

// NzDouble supplies the 0 for Null or non-numeric input; the result then passes through a 64-bit
// integer before it is narrowed to 32 bits.
int32_t MetaNumber(const Variant& v) {
    return static_cast<int32_t>(Variant(NzDouble(v)).toLongLong());
}

bool MetaTruth(const Variant& v, const QString& column) {
    // The column name serves the message only: a Null in Required reads "Invalid use of Null
    // (Required)".
    if (v.isEmptyOrNull())
        throw AppError(94, QStringLiteral("Invalid use of Null (") + column + QLatin1Char(')'),
                       QStringLiteral("t_field_defs"));
    return ToBoolean(v) != 0;
}

QString FieldRow::text(const char* column) const {
    return MetaText(value(column));
}

int32_t FieldRow::number(const char* column) const {
    return MetaNumber(value(column));
}

bool FieldRow::truth(const char* column) const {
    return MetaTruth(value(column), QString::fromLatin1(column));
}

Variant FieldRow::value(const char* column) const {
    return m_rs[column].Value();
}

// The message tells the user that nothing was run, so callers have to make this check before their
// first statement.
bool CheckName(const QString& what, const QString& name) {
    if (SqlGuards::IsIdentifier(name))
        return true;
    MsgBox(QStringLiteral("The %1 name \"%2\" is not valid: use letters, digits and _ only, not "
                          "starting with a digit. Nothing was run.")
               .arg(what, name),
           vbExclamation);
    return false;
}

// The plain-name check runs first and shows its own message, so a refused name brings up one
// message, not two.
bool CheckNewName(const QString& what, const QString& name) {
    if (!CheckName(what, name))
        return false;
    if (SqlGuards::IsNewName(name))
        return true;
    MsgBox(SqlGuards::KeywordRefusal(what, name), vbExclamation);
    return false;
}

void ForEachFieldRow(const QString& table, const std::function<void(const FieldRow&)>& take) {
    clsConnect cn;
    ConnectActive(cn);
    cn.sql = Sql::FieldRowsOfTable();
    ado::Recordset rs = cn.OpenRecordset(ado::adOpenForwardOnly, {Variant(table)});
    RequireOpen(rs);
    // One object serves for all rows: it refers to the recordset and reads whichever row that
    // stands on. The callback must not keep it, as both end with this function.
    const FieldRow row(rs);
    for (; !rs.Eof(); rs.MoveNext())
        take(row);
}

std::optional<TableDef> ReadTableDef(const QString& table) {
    clsConnect cn;
    ConnectActive(cn);
    cn.sql = Sql::TableRow();
    ado::Recordset rs = cn.OpenRecordset(ado::adOpenForwardOnly, {Variant(table)});
    RequireOpen(rs);
    if (rs.Eof())
        return std::nullopt;
    TableDef def;
    def.table = MetaText(rs["TABLE"].Value());
    def.primaryKeyField = MetaText(rs["PrimaryKeyField"].Value());
    // The raw value is kept as well because MetaText makes a Null and an empty name look the same.
    def.descriptionFieldRaw = rs["DescriptionField"].Value();
    def.descriptionField = MetaText(def.descriptionFieldRaw);
    def.tableDescription = MetaText(rs["table_description"].Value());
    const Variant role = rs["table_role"].Value();
    // Null has to survive here, since isSystemTable tests for it; MetaNumber alone would turn it
    // into 0 and make a user list count as a system table.
    def.tableRole = role.isEmptyOrNull() ? Variant::null() : Variant(MetaNumber(role));
    def.incrementation = MetaNumber(rs["Incrementation"].Value());
    def.managed = ToBoolean(rs["managed"].Value()) != 0;
    def.allowEdit = ToBoolean(rs["allow_edit"].Value()) != 0;
    def.allowDesign = ToBoolean(rs["allow_design"].Value()) != 0;
    def.allowDelete = ToBoolean(rs["allow_delete"].Value()) != 0;
    return def;
}

FieldRowConvention ConventionFor(ListRole role, int32_t position, const QString& designedLabel,
                                 int32_t incrementation) {
    FieldRowConvention c;
    c.ordNo = position;
    c.columnWidth = 2000;
    c.labelText = designedLabel;
    c.columnCaption = designedLabel;
    switch (role) {
    case listRoleKey:
        c.controlType = 1;
        c.required = true;
        c.labelText = QStringLiteral("Key");
        c.columnCaption = QStringLiteral("Key");
        c.showInList = false;
        c.columnNo = Variant::null();
        // The key column is 1200 wide with incNone and has width 0 with incIdentity or
        // incAutonext.
        c.columnWidth = incrementation == incNone ? 1200 : 0;
        break;
    case listRoleName:
        c.controlType = 1;
        c.required = true;
        c.showInList = true;
        c.columnNo = Variant(int32_t(1));
        break;
    default:
        c.showInList = true;
        // The position counts the key but the column number does not. The name is column 1, so the
        // first additional field, at position 3, gets column 2 and the next, at position 4, gets
        // column 3.
        c.columnNo = Variant(position - 1);
        break;
    }
    return c;
}

} // namespace BasisMetadata

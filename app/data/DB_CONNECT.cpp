/*
 * Looks up and changes the schema of a database, with a local cDbConnect per operation that is
 * released on return. The look-ups and most changes turn an AppError into false plus a log note,
 * so false can mean a failed connection as well as a missing object. CreateTableFromDefs shows the
 * error instead, and WidenTextColumn and ColumnToText let it through to the caller. The statement
 * texts come from DdlText, and both text conversions share replaceWithTextColumn.
 */
#include "DB_CONNECT.h"

#include "DdlText.h"
#include "cDbConnect.h"

#include "DataLog.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

bool ColumnExists(const QString& dbPath, const QString& table, const QString& column) {
    try {
        cDbConnect db;
        db.Connect(dbPath);
        // The query serves only for its field list, so the answer is the same for an empty table
        // and no row is stepped through.
        ado::Recordset rs =
            db.OpenSQLRS(QStringLiteral("SELECT * FROM ") + table, ado::adOpenForwardOnly);
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.Fields(i).Name() == column)
                return true;
        return false;
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

bool TableExists(const QString& dbPath, const QString& table) {
    try {
        cDbConnect db;
        db.Connect(dbPath);
        ado::Recordset rs = db.CNJET.OpenSchema(ado::adSchemaTables);
        // The schema result has a row per table; the walk stops at the first exact match.
        for (; !rs.Eof(); rs.MoveNext())
            if (rs["TABLE_NAME"].Value().toString() == table)
                return true;
        return false;
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

bool IndexExists(const QString& dbPath, const QString& table, const QString& index) {
    try {
        cDbConnect db;
        db.Connect(dbPath);
        ado::Recordset rs = db.CNJET.OpenSchema(ado::adSchemaIndexes);
        // Both names must match in the same row: an index of that name on another table does not
        // count.
        for (; !rs.Eof(); rs.MoveNext())
            if (rs["TABLE_NAME"].Value().toString().compare(table, Qt::CaseInsensitive) == 0 &&
                rs["INDEX_NAME"].Value().toString().compare(index, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

bool IsTextType(const QString& typeName) {
    return DdlText::IsTextType(typeName);
}

bool AddColumn(const QString& dbPath, const QString& table, const QString& column,
               const QString& typeName, const Variant& size, const Variant& defaultValue) {
    return ExecuteOnDatabase(dbPath,
                             DdlText::AddColumn(table, column, typeName, size, defaultValue));
}

bool RenameColumn(const QString& dbPath, const QString& table, const QString& oldColumn,
                  const QString& newColumn, const QString& typeName, const Variant& size,
                  const Variant& defaultValue) {
    try {
        cDbConnect db;
        db.Connect(dbPath);
        // The order protects the values: the new column must exist before the copy, and the old
        // one goes last. If the copy throws, the drop is never reached and the old column is still
        // there.
        db.CNJET.Execute(DdlText::AddColumn(table, newColumn, typeName, size, defaultValue));
        db.CNJET.Execute(DdlText::CopyColumn(table, newColumn, oldColumn));
        db.CNJET.Execute(DdlText::DropColumn(table, oldColumn));
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

Variant CreateTableFromDefs(const QString& dbPath, const QString& table,
                            const ColumnDefList& defs) {
    try {
        cDbConnect db;
        db.Connect(dbPath);
        db.CNJET.Execute(DdlText::CreateTable(table, defs));
        return Variant(true);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
        return Variant(false);
    }
}

namespace {

// What describeColumn reports: the ADO type code, which isTextType tests, and the defined size,
// which WidenTextColumn compares.
struct ColumnShape {
    int type = 0;
    long width = 0;
};

// The column's type code and width, read from an empty result.
ColumnShape describeColumn(cDbConnect& db, const QString& table, const QString& column) {
    ado::Recordset rs;
    // The condition is true for no row, yet the result still describes its columns, so the size of
    // the table does not matter.
    rs.Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"), db.CNJET,
            ado::adOpenStatic, ado::adLockReadOnly);
    const ado::Field f = rs.Fields(column);
    // Copied into plain values while the recordset is open, so the result does not depend on it
    // after Close.
    ColumnShape shape{f.Type(), f.DefinedSize()};
    rs.Close();
    return shape;
}

// Puts a text column of `size` in the place of `column`, its values copied
// as text through a spare column; one transaction.
void replaceWithTextColumn(cDbConnect& db, const QString& table, const QString& column,
                           int16_t size) {
    // For a column Notes the spare is Notes_wide. The table must not have a column of that name
    // already, or the first statement fails.
    const QString spare = column + QStringLiteral("_wide");
    const Variant n(int32_t{size});
    // Begun before the first statement, so all six belong to it; an error in any of them leaves
    // the function before Commit.
    ado::Transaction trans(db.CNJET);
    // The values travel twice because the name becomes free only when the old column is dropped.
    // For Notes: add Notes_wide, fill it, drop Notes, add Notes in the new size, fill it from
    // Notes_wide, drop Notes_wide. Each drop must follow the copy that saves its values.
    db.CNJET.Execute(DdlText::AddColumn(table, spare, QStringLiteral("TEXT"), n, Variant()));
    db.CNJET.Execute(DdlText::CopyColumn(table, spare, column));
    db.CNJET.Execute(DdlText::DropColumn(table, column));
    db.CNJET.Execute(DdlText::AddColumn(table, column, QStringLiteral("TEXT"), n, Variant()));
    db.CNJET.Execute(DdlText::CopyColumn(table, column, spare));
    db.CNJET.Execute(DdlText::DropColumn(table, spare));
    trans.Commit();
}

// Tests an ADO type code, unlike the global IsTextType, which tests a type name from a DDL
// statement.
bool isTextType(int type) {
    switch (type) {
    case ado::adBSTR:
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adLongVarChar:
    case ado::adVarWChar:
    case ado::adLongVarWChar:
        return true;
    default:
        return false;
    }
}

} // namespace

void WidenTextColumn(const QString& dbPath, const QString& table, const QString& column,
                     int16_t size) {
    cDbConnect db;
    db.Connect(dbPath);
    // With size 100, a column of width 255 is left alone and one of width 50 is rebuilt. Only the
    // width is compared, not the type.
    if (describeColumn(db, table, column).width >= size)
        return;
    replaceWithTextColumn(db, table, column, size);
}

bool IsTextColumn(const QString& dbPath, const QString& table, const QString& column) {
    try {
        cDbConnect db;
        db.Connect(dbPath);
        return isTextType(describeColumn(db, table, column).type);
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

void ColumnToText(const QString& dbPath, const QString& table, const QString& column,
                  int16_t size) {
    cDbConnect db;
    db.Connect(dbPath);
    // There is no look at the present type or width, so even a column that is already text of this
    // size is rebuilt.
    replaceWithTextColumn(db, table, column, size);
}

// Each call has a connection of its own, so several calls cannot be joined in one transaction;
// replaceWithTextColumn keeps to a single connection for that reason.
bool ExecuteOnDatabase(const QString& dbPath, const QString& sql) {
    try {
        cDbConnect db;
        db.Connect(dbPath);
        db.CNJET.Execute(sql);
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

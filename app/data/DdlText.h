#pragma once

#include "ColumnDef.h"

#include <QString>

// The statement texts of the DDL helpers, kept apart from their execution so
// that the exact texts can be checked without a database.
namespace DdlText {

// True for exactly "VARCHAR", "CHAR", "NVARCHAR" and "TEXT".
bool IsTextType(const QString& typeName);

// ALTER TABLE t ADD COLUMN c type[(size)] null[ DEFAULT d]
QString AddColumn(const QString& table, const QString& column, const QString& typeName,
                  const Variant& size, const Variant& defaultValue);
// UPDATE t SET new=old
QString CopyColumn(const QString& table, const QString& newColumn, const QString& oldColumn);
// ALTER TABLE t DROP COLUMN c
QString DropColumn(const QString& table, const QString& column);
// CREATE TABLE t (definitions)
QString CreateTable(const QString& table, const ColumnDefList& defs);

} // namespace DdlText

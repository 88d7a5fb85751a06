#pragma once

#include "ColumnDef.h"

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// Schema look-ups and changes on the database named by its path (a server
// provider ignores the path and reaches the server database). Each call opens
// and releases its own connection. Names are used as given; callers pass the
// program's own names, never outside input.

// Exact, case-sensitive column name of the table.
bool ColumnExists(const QString& dbPath, const QString& table, const QString& column);
// Exact, case-sensitive table name, views and system tables included.
bool TableExists(const QString& dbPath, const QString& table);
// `index` is one of `table`'s indexes (names in any letter case).
bool IndexExists(const QString& dbPath, const QString& table, const QString& index);
bool IsTextType(const QString& typeName);
bool AddColumn(const QString& dbPath, const QString& table, const QString& column,
               const QString& typeName, const Variant& size, const Variant& defaultValue);
// Adds the new column, copies the old one into it and drops the old one.
bool RenameColumn(const QString& dbPath, const QString& table, const QString& oldColumn,
                  const QString& newColumn, const QString& typeName, const Variant& size,
                  const Variant& defaultValue);
// Shows the database's description and returns false when the table cannot
// be created.
Variant CreateTableFromDefs(const QString& dbPath, const QString& table, const ColumnDefList& defs);
// Makes a text column hold at least `size` characters, keeping its values and
// its name (it moves to the end of the table). Nothing happens when the column
// is wide enough already; the change is one transaction, so a failure leaves
// the table as it was. Errors reach the caller.
void WidenTextColumn(const QString& dbPath, const QString& table, const QString& column,
                     int16_t size);
// The column holds text (false when it or its table is missing).
bool IsTextColumn(const QString& dbPath, const QString& table, const QString& column);
// Makes a column a text column of `size` characters, keeping its values as
// their text and its name (it moves to the end of the table); one
// transaction, so a failure leaves the table as it was. Errors reach the
// caller.
void ColumnToText(const QString& dbPath, const QString& table, const QString& column, int16_t size);
bool ExecuteOnDatabase(const QString& dbPath, const QString& sql);

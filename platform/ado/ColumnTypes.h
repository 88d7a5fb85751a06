#pragma once

#include "Engine.h"
#include "SqlTokenizer.h"

#include <QString>

namespace ado {

// The kinds of column both dialects' type names come down to.
enum class ColumnKind {
    Unknown,
    Text,
    LongText,
    Boolean,
    Byte,
    SmallInt,
    Int,
    BigInt,
    Single,
    Double,
    Decimal,
    Currency,
    DateTime,
    Binary,
    Guid,
    Counter,
};

struct ColumnType {
    ColumnKind kind = ColumnKind::Unknown;
    int size = 0;      // text length
    int precision = 0; // decimals
    int scale = 0;
    QString written; // the type as the statement wrote it, for unknown kinds
};

namespace ColumnTypes {

// A type name as a DDL statement writes it ("TEXT", "nvarchar", "COUNTER"),
// with the numbers between its parentheses.
ColumnType fromDdl(const QString& name, const std::vector<int>& args, SqlDialect dialect);
// Fills the type code, defined size, precision and scale a recordset reports.
void describe(const ColumnType& type, ColumnInfo* info);
bool isText(ColumnKind kind);

} // namespace ColumnTypes

} // namespace ado

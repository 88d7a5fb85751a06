/*
 * Maps the type names of DDL statements to column kinds, and those kinds to the type code, size,
 * precision and scale a recordset reports. fromDdl() looks the name up in one table and settles
 * length and decimals from the numbers in parentheses; describe() takes that result, copies the
 * kind's row from a second table and lays the declared values over it. The tables meet only in
 * ColumnKind, so a new kind needs a row in both. Nothing here raises an error: an unlisted name
 * stays Unknown and is reported as text of size 255.
 */
#include "ColumnTypes.h"

#include <array>

namespace ado::ColumnTypes {

namespace {

struct TypeName {
    // Kept in upper case, because fromDdl() upper-cases the written name before it compares.
    const char* name;
    ColumnKind kind;
};

// Type names of both dialects (and a few common synonyms).
constexpr std::array kTypeNames{
    TypeName{"TEXT", ColumnKind::Text},
    TypeName{"VARCHAR", ColumnKind::Text},
    TypeName{"NVARCHAR", ColumnKind::Text},
    TypeName{"CHAR", ColumnKind::Text},
    TypeName{"NCHAR", ColumnKind::Text},
    TypeName{"CHARACTER", ColumnKind::Text},
    TypeName{"STRING", ColumnKind::Text},
    TypeName{"ALPHANUMERIC", ColumnKind::Text},
    TypeName{"VARCHAR2", ColumnKind::Text},
    TypeName{"MEMO", ColumnKind::LongText},
    TypeName{"LONGTEXT", ColumnKind::LongText},
    TypeName{"LONGCHAR", ColumnKind::LongText},
    TypeName{"NOTE", ColumnKind::LongText},
    TypeName{"NTEXT", ColumnKind::LongText},
    TypeName{"CLOB", ColumnKind::LongText},
    TypeName{"BIT", ColumnKind::Boolean},
    TypeName{"YESNO", ColumnKind::Boolean},
    TypeName{"LOGICAL", ColumnKind::Boolean},
    TypeName{"LOGICAL1", ColumnKind::Boolean},
    TypeName{"BOOLEAN", ColumnKind::Boolean},
    TypeName{"BOOL", ColumnKind::Boolean},
    TypeName{"BYTE", ColumnKind::Byte},
    TypeName{"TINYINT", ColumnKind::Byte},
    TypeName{"INTEGER1", ColumnKind::Byte},
    TypeName{"SMALLINT", ColumnKind::SmallInt},
    TypeName{"SHORT", ColumnKind::SmallInt},
    TypeName{"INTEGER2", ColumnKind::SmallInt},
    TypeName{"INT", ColumnKind::Int},
    TypeName{"INTEGER", ColumnKind::Int},
    TypeName{"LONG", ColumnKind::Int},
    TypeName{"INTEGER4", ColumnKind::Int},
    TypeName{"INT4", ColumnKind::Int},
    TypeName{"BIGINT", ColumnKind::BigInt},
    TypeName{"INT8", ColumnKind::BigInt},
    TypeName{"REAL", ColumnKind::Single},
    TypeName{"SINGLE", ColumnKind::Single},
    TypeName{"FLOAT4", ColumnKind::Single},
    TypeName{"IEEESINGLE", ColumnKind::Single},
    TypeName{"FLOAT", ColumnKind::Double},
    TypeName{"DOUBLE", ColumnKind::Double},
    TypeName{"FLOAT8", ColumnKind::Double},
    TypeName{"IEEEDOUBLE", ColumnKind::Double},
    TypeName{"NUMBER", ColumnKind::Double},
    TypeName{"DECIMAL", ColumnKind::Decimal},
    TypeName{"NUMERIC", ColumnKind::Decimal},
    TypeName{"DEC", ColumnKind::Decimal},
    TypeName{"MONEY", ColumnKind::Currency},
    TypeName{"CURRENCY", ColumnKind::Currency},
    TypeName{"SMALLMONEY", ColumnKind::Currency},
    TypeName{"DATETIME", ColumnKind::DateTime},
    TypeName{"DATE", ColumnKind::DateTime},
    TypeName{"TIME", ColumnKind::DateTime},
    TypeName{"TIMESTAMP", ColumnKind::DateTime},
    TypeName{"SMALLDATETIME", ColumnKind::DateTime},
    TypeName{"DATETIME2", ColumnKind::DateTime},
    TypeName{"BINARY", ColumnKind::Binary},
    TypeName{"VARBINARY", ColumnKind::Binary},
    TypeName{"IMAGE", ColumnKind::Binary},
    TypeName{"LONGBINARY", ColumnKind::Binary},
    TypeName{"OLEOBJECT", ColumnKind::Binary},
    TypeName{"GENERAL", ColumnKind::Binary},
    TypeName{"BLOB", ColumnKind::Binary},
    TypeName{"BYTEA", ColumnKind::Binary},
    TypeName{"GUID", ColumnKind::Guid},
    TypeName{"UNIQUEIDENTIFIER", ColumnKind::Guid},
    TypeName{"COUNTER", ColumnKind::Counter},
    TypeName{"AUTOINCREMENT", ColumnKind::Counter},
    TypeName{"AUTONUMBER", ColumnKind::Counter},
    TypeName{"SERIAL", ColumnKind::Counter},
};

// Type code, defined size and precision reported for each kind.
struct KindInfo {
    ColumnKind kind;
    int type;
    // Replaced by describe() for Text, which reports the declared length.
    long size;
    int precision;
};

// The binary row below doubles this and adds 2, giving 1073741822, which still fits a 32-bit long.
constexpr long kLongTextSize = 536870910;

// One row for each ColumnKind, Unknown included. Without its row a kind would leave type, size,
// precision and scale as the caller had them.
constexpr std::array kKindInfo{
    KindInfo{ColumnKind::Text, adVarWChar, 255, 255},
    KindInfo{ColumnKind::LongText, adLongVarWChar, kLongTextSize, 255},
    KindInfo{ColumnKind::Boolean, adBoolean, 2, 255},
    KindInfo{ColumnKind::Byte, adUnsignedTinyInt, 1, 3},
    KindInfo{ColumnKind::SmallInt, adSmallInt, 2, 5},
    KindInfo{ColumnKind::Int, adInteger, 4, 10},
    KindInfo{ColumnKind::Counter, adInteger, 4, 10},
    KindInfo{ColumnKind::BigInt, adBigInt, 8, 19},
    KindInfo{ColumnKind::Single, adSingle, 4, 7},
    KindInfo{ColumnKind::Double, adDouble, 8, 15},
    KindInfo{ColumnKind::Decimal, adNumeric, 19, 18},
    KindInfo{ColumnKind::Currency, adCurrency, 8, 19},
    KindInfo{ColumnKind::DateTime, adDate, 8, 255},
    KindInfo{ColumnKind::Binary, adLongVarBinary, kLongTextSize * 2 + 2, 255},
    KindInfo{ColumnKind::Guid, 72, 16, 255},
    KindInfo{ColumnKind::Unknown, adVarWChar, 255, 255},
};

} // namespace

// Unknown gives false here, although describe() reports it with the same type code as Text.
bool isText(ColumnKind kind) {
    return kind == ColumnKind::Text || kind == ColumnKind::LongText;
}

// Only Text sets a size and only Decimal sets precision and scale; other kinds keep the zeros of
// ColumnType, and describe() takes their figures from its table. The name must match a table entry
// whole, in any letter case.
ColumnType fromDdl(const QString& name, const std::vector<int>& args, SqlDialect dialect) {
    ColumnType t;
    t.written = name;
    const QString upper = name.toUpper();
    for (const auto& n : kTypeNames)
        if (upper == QLatin1String(n.name))
            t.kind = n.kind;
    switch (t.kind) {
    case ColumnKind::Text:
        // A length decides first, so TEXT(50) is Text of size 50 in any dialect, and only a TEXT
        // without one goes on to the dialect check. A length of 0 or less counts as none.
        if (!args.empty() && args[0] > 0) {
            t.size = args[0];
        } else if (upper == QLatin1String("TEXT") && dialect == SqlDialect::TSql) {
            t.kind = ColumnKind::LongText; // the server's TEXT is the long text
        } else {
            // Without a length CHAR and NCHAR get size 1, while VARCHAR and NVARCHAR get 255.
            // Those two must be ruled out by name because they end in CHAR as well.
            t.size = upper.endsWith(QLatin1String("CHAR")) && upper != QLatin1String("VARCHAR") &&
                             upper != QLatin1String("NVARCHAR")
                         ? 1
                         : 255;
        }
        break;
    case ColumnKind::Decimal:
        // DECIMAL(10,2) gives precision 10 and scale 2, NUMERIC(8) gives 8 and 0, and a bare DEC
        // gives 18 and 0.
        t.precision = args.empty() ? 18 : args[0];
        t.scale = args.size() > 1 ? args[1] : 0;
        break;
    default:
        break;
    }
    return t;
}

void describe(const ColumnType& type, ColumnInfo* info) {
    for (const auto& k : kKindInfo) {
        if (k.kind != type.kind)
            continue;
        info->type = k.type;
        info->definedSize = k.size;
        info->precision = k.precision;
        // The starting value for every kind; only Decimal and Currency put their own scale in its
        // place below.
        info->scale = 255;
        break;
    }
    switch (type.kind) {
    case ColumnKind::Text:
        info->definedSize = type.size > 0 ? type.size : 255;
        break;
    case ColumnKind::Decimal:
        info->precision = type.precision;
        info->scale = type.scale;
        break;
    case ColumnKind::Currency:
        info->scale = 4;
        break;
    case ColumnKind::Byte:
    case ColumnKind::SmallInt:
    case ColumnKind::Int:
    case ColumnKind::Counter:
    case ColumnKind::BigInt:
    case ColumnKind::Single:
    case ColumnKind::Double:
        info->scale = 255;
        break;
    default:
        break;
    }
    // Counter and Int share type code, size and precision, so this flag is what tells them apart.
    // It is written for other kinds too, which clears an earlier true.
    info->autoIncrement = type.kind == ColumnKind::Counter;
}

} // namespace ado::ColumnTypes

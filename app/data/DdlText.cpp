/*
 * Builds the SQL texts for schema changes and runs none of them. Names, type names and defaults
 * are inserted exactly as passed, without quoting, so a default that is a text must bring its own
 * quotes.
 */
#include "DdlText.h"

#include "app/foundation/ValueConversions.h"

namespace DdlText {

// The comparison is case-sensitive, which is why CreateTable converts the type name to upper case
// first.
bool IsTextType(const QString& typeName) {
    return typeName == QLatin1String("VARCHAR") || typeName == QLatin1String("CHAR") ||
           typeName == QLatin1String("NVARCHAR") || typeName == QLatin1String("TEXT");
}

QString AddColumn(const QString& table, const QString& column, const QString& typeName,
                  const Variant& size, const Variant& defaultValue) {
    QString sql = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column +
                  QLatin1Char(' ') + typeName;
    // Table Docs, column Title, type TEXT and size 50 give "ALTER TABLE Docs ADD COLUMN Title
    // TEXT(50) null"; without a size the parentheses are left out.
    if (HasValue(size))
        sql += QLatin1Char('(') + size.toString() + QStringLiteral(") null");
    else
        sql += QStringLiteral(" null");
    if (HasValue(defaultValue))
        sql += QStringLiteral(" DEFAULT ") + defaultValue.toString();
    return sql;
}

QString CopyColumn(const QString& table, const QString& newColumn, const QString& oldColumn) {
    // There is no WHERE clause, so the copy covers every row.
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + newColumn +
           QLatin1Char('=') + oldColumn;
}

QString DropColumn(const QString& table, const QString& column) {
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN ") + column;
}

QString CreateTable(const QString& table, const ColumnDefList& defs) {
    QString columns;
    for (size_t i = 0; i < defs.size(); ++i) {
        const ColumnDef& d = defs[i];
        columns += d.Name + QLatin1Char(' ') + d.TypeName;
        // Qualified: the global IsTextType would also be found through QString.
        if (DdlText::IsTextType(d.TypeName.toUpper()))
            columns += QStringLiteral(" (") + QString::number(d.Size) + QLatin1Char(')');
        columns += d.NotNull != 0 ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        if (HasValue(d.DefaultValue))
            columns += QStringLiteral(" DEFAULT ") + d.DefaultValue.toString();
        // Only -1 makes an identity column, whereas NotNull and IsKey accept any nonzero value.
        if (d.IsIdentity == -1)
            columns += QStringLiteral(" IDENTITY(1,1)");
        // The key is a constraint of its own in the list and can span several columns through
        // KeyColumns. As a table has one primary key, only one definition may set IsKey.
        if (d.IsKey != 0)
            columns += QStringLiteral(", CONSTRAINT ") + d.KeyName +
                       QStringLiteral(" PRIMARY KEY (") + d.KeyColumns + QLatin1Char(')');
        if (i + 1 < defs.size())
            columns += QStringLiteral(", ");
    }
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + columns +
           QLatin1Char(')');
}

} // namespace DdlText

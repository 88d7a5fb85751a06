#include "KeyCounter.h"

#include "SqlGuards.h"

#include "platform/ado/Connection.h"
#include "platform/ado/RowReader.h"
#include "platform/core/AppError.h"

#include <algorithm>

namespace {

int64_t readNumber(const ado::Connection& cn, const QString& sql, const ado::Params& values = {}) {
    ado::RowReader rows(cn, sql, values);
    if (!rows.Next() || rows.IsNull(0))
        return 0;
    return rows.Value(0).toLongLong();
}

} // namespace

namespace KeyCounter {

QString TableName() {
    return QStringLiteral("T_KEY_COUNTERS");
}

int32_t Take(ado::Connection& cn, const QString& table, const QString& column, int32_t count) {
    if (!SqlGuards::IsIdentifier(table) || !SqlGuards::IsIdentifier(column) || count < 1)
        throw AppError(5, QStringLiteral("No key can be counted for \"%1.%2\".").arg(table, column),
                       QStringLiteral("KeyCounter.Take"));
    const ado::Params name{Variant(table.toUpper())};
    // The row is made if missing, then written: that holds it (the file
    // engine the whole database) until the caller's transaction ends, so two
    // programs adding at once never read the same counter. Two making the
    // first row at once: the later insert waits for the earlier one and
    // then leaves the row to it.
    cn.Execute(QStringLiteral("INSERT INTO T_KEY_COUNTERS (TABLE_NAME, LAST_KEY) VALUES (?, 0) "
                              "ON CONFLICT (TABLE_NAME) DO NOTHING"),
               name);
    cn.Execute(QStringLiteral("UPDATE T_KEY_COUNTERS SET LAST_KEY=LAST_KEY WHERE TABLE_NAME=?"),
               name);
    const int64_t counted = readNumber(
        cn, QStringLiteral("SELECT LAST_KEY FROM T_KEY_COUNTERS WHERE TABLE_NAME=?"), name);
    const int64_t stored =
        readNumber(cn, QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table));
    const int64_t first = std::max(counted, stored) + 1;
    const int64_t last = first + count - 1;
    if (last > INT32_MAX)
        throw AppError(6, QStringLiteral("The keys of \"%1\" are used up.").arg(table),
                       QStringLiteral("KeyCounter.Take"));
    cn.Execute(QStringLiteral("UPDATE T_KEY_COUNTERS SET LAST_KEY=? WHERE TABLE_NAME=?"),
               {Variant(static_cast<int32_t>(last)), name.front()});
    return static_cast<int32_t>(first);
}

QStringList SeedStatements(const QStringList& tableAndColumn) {
    QStringList out;
    for (const QString& pair : tableAndColumn) {
        const QString table = pair.section(QLatin1Char('.'), 0, 0);
        const QString column = pair.section(QLatin1Char('.'), 1, 1);
        out << QStringLiteral("INSERT INTO T_KEY_COUNTERS (TABLE_NAME, LAST_KEY) SELECT '%1', "
                              "COALESCE(MAX(%2), 0) FROM %3")
                   .arg(table.toUpper(), column, table);
    }
    return out;
}

} // namespace KeyCounter

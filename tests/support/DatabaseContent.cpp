/*
 * Dumps each user table as text and sorts last, since a plain SELECT promises no row order.
 */
#include "DatabaseContent.h"

QStringList DatabaseContent(const EngineDatabase& db) {
    QStringList out;
    for (const QString& table : db.tables())
        for (const QString& row : db.rows(QStringLiteral("SELECT * FROM ") + table))
            out << table + QStringLiteral(": ") + row;
    out.sort();
    return out;
}

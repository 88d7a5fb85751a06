#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace ado {
class Connection;
}

// The highest key handed out per table, kept in the same database as the
// table: a deleted row's key is never handed out again, so a key a window
// holds names its own row or none.
namespace KeyCounter {

// The table that keeps the counters.
QString TableName();

// Takes `count` new keys of `table`'s key `column` on cn and returns the
// first; the others follow it. Called inside the transaction that adds the
// rows: the counter and the rows are stored together, or neither. The keys
// lie past both the counter and the largest key stored, so rows added
// without the counter are never met again. Names are plain identifiers;
// database errors are thrown as AppError.
int32_t Take(ado::Connection& cn, const QString& table, const QString& column, int32_t count = 1);

// The statements that give an existing database its counters, each table at
// its largest key stored: every key handed out before is passed over.
QStringList SeedStatements(const QStringList& tableAndColumn);

} // namespace KeyCounter

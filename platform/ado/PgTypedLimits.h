#pragma once

#include <QStringList>

namespace ado {

// The statements that make, in the database's own schema, the checks that
// keep a statement of a user's within the program's value length limit
// (kTypedValueBytes) on the server: Replace, || and Concat of texts end the
// statement there instead of growing a value on to the server's own limit.
// A read-only transaction looks in the schema before the server's catalogue,
// so that || and Concat reach these. Safe to run again.
const QStringList& pgTypedLimitFunctions();

// A statement of a user's as the server's read-only session runs it (sent
// is the text the rewrite made): each String_Agg also counts the bytes of
// the value it makes, in an aggregate of the schema's beside it, which ends
// the statement once that passes the limit, rather than after the whole
// value was made. Refuses a recursive WITH wherever it stands.
QString pgTypedStatement(const QString& sent);

} // namespace ado

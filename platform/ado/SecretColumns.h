#pragma once

#include <QString>

#include <span>

namespace ado {

// A column of the program's tables that holds a secret.
struct SecretColumn {
    const char* table;
    const char* column;
};

// The columns statements users write never read, on either engine: the
// file's authorizer refuses them and the server's reader has no privilege
// on them.
std::span<const SecretColumn> secretColumns();

// The secret column that table.column names (any letter case), or null.
const SecretColumn* secretColumn(const QString& table, const QString& column);

} // namespace ado

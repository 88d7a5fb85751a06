#include "SecretColumns.h"

#include <iterator>

namespace ado {

namespace {

// Users' password hashes, and the role password the permits table keeps.
const SecretColumn kSecretColumns[] = {
    {"T_USERS", "UserPwd"},
    {"T_UserPermits", "PermitPwd"},
};

} // namespace

std::span<const SecretColumn> secretColumns() {
    return kSecretColumns;
}

const SecretColumn* secretColumn(const QString& table, const QString& column) {
    for (const SecretColumn& c : kSecretColumns)
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace ado

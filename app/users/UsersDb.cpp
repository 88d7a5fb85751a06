/*
 * Opens the users code's database connection and prepares ids for binding.
 */
#include "UsersDb.h"

#include "app/data/cDbConnect.h"

ado::Connection OpenUsersDb() {
    return cDbConnect::OpenMainOrRaise(QStringLiteral("Users"));
}

Variant KeyParam(const Variant& id) {
    if (id.isNumeric())
        return Variant(id.toInt());
    return id;
}

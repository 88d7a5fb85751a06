#include "UsersDb.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"

#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"

ado::Connection OpenUsersDb() {
    cDbConnect db;
    if (!db.Connect(gDbPath).toBool())
        throw AppError(ado::errObjectClosed, QStringLiteral("Database connection failed"),
                       QStringLiteral("Users"));
    return db.CNJET;
}

Variant KeyParam(const Variant& id) {
    if (id.isNumeric())
        return Variant(id.toInt());
    return id;
}

#include "ProgramDatabase.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/foundation/RegistrySettings.h"

void SupplyTables(const EngineDatabase& db, SuppliedDatabase which) {
    db.execAll(SuppliedTableStatements(which, db.isServer()));
}

void UseAsMainDatabase(const EngineDatabase& db) {
    const ado::ConnectionParams& p = db.params();
    if (db.isServer()) {
        RegSetOleDbProvider(p.provider);
        RegSetServerName(p.port.isEmpty() ? p.server : p.server + QLatin1Char(',') + p.port);
        RegSetSqlDbName(p.database);
        RegSetSqlUserName(p.user);
    } else {
        RegSetOleDbProvider(kInstalledProvider);
        RegSetDbLocation(db.path());
    }
    InitConnectionConstants();
    gDbPath = GetDbLocation();
}

/*
 * Makes databases ready for the program's own code and points its settings at them. Two makers,
 * one for the main database and one for the log, supply the tables and run the schema upgrade;
 * they are registered as templates at static initialisation. CreateUpgradedDatabase() then copies
 * the fitting template instead of upgrading anew for each test.
 */
#include "ProgramDatabase.h"

#include "DatabaseTemplate.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/cDbConnect.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"

#include <QDir>

void SupplyTables(const EngineDatabase& db, SuppliedDatabase which) {
    db.execAll(SuppliedTableStatements(which, db.isServer()));
}

void UseAsMainDatabase(const EngineDatabase& db) {
    const ado::ConnectionParams& p = db.params();
    if (db.isServer()) {
        RegSetOleDbProvider(p.provider);
        // Server and port share one setting: server "/tmp/pg" with port "5433" becomes
        // "/tmp/pg,5433", and without a port the name stands alone.
        RegSetServerName(p.port.isEmpty() ? p.server : p.server + QLatin1Char(',') + p.port);
        RegSetSqlDbName(p.database);
        RegSetSqlUserName(p.user);
    } else {
        RegSetOleDbProvider(kInstalledProvider);
        RegSetDbLocation(db.path());
    }
    InitConnectionConstants();
    // ConnectAsTheProgram() connects with gDbPath, so this function has to run before it.
    gDbPath = GetDbLocation();
}

bool ConnectAsTheProgram() {
    cDbConnect db;
    return db.Connect(gDbPath).toBool();
}

namespace {

// Gives an empty string on success, else the reason. The upgrade can fail in two ways: it returns
// false when it stops, or returns true and lists the steps that failed.
QString upgrade() {
    QStringList failed;
    if (!UpgradeDatabaseSchema(&failed))
        return QStringLiteral("the schema upgrade stopped");
    if (!failed.isEmpty())
        return QStringLiteral("the schema upgrade failed at ") + failed.join(QStringLiteral(", "));
    return QString();
}

// Both run in a maker process of their own, on the program's start values.
QString makeMain(const EngineDatabase& db) {
    LOAD_DEFALT();
    SupplyTables(db);
    UseAsMainDatabase(db);
    return upgrade();
}

// The upgrade reaches the log through a main database beside it.
QString makeLog(const EngineDatabase& db) {
    LOAD_DEFALT();
    SupplyTables(db, SuppliedDatabase::Log);
    // This database must outlive the upgrade, which connects through it, so it stays a local of
    // this function until upgrade() has returned.
    EngineDatabase main;
    main.create(DbEngine::File, QDir(qEnvironmentVariable("TALLYBOOK_HOME")).filePath("main.db"));
    SupplyTables(main);
    RegSetLogLocation(db.path());
    UseAsMainDatabase(main);
    return upgrade();
}

const DatabaseTemplate kMain{"main", makeMain};
const DatabaseTemplate kLog{"log", makeLog};
// Exists for the effect of its initialiser. kMain and kLog must stay defined above it, as objects
// in one source file are initialised in order.
[[maybe_unused]] const bool kAdded = database_template::add(kMain) && database_template::add(kLog);

} // namespace

void CreateUpgradedDatabase(EngineDatabase& db, DbEngine engine, const QString& filePath,
                            SuppliedDatabase which) {
    if (which == SuppliedDatabase::Log && engine == DbEngine::Server)
        throw AppError(ado::errGeneric,
                       QStringLiteral("the server keeps its log in the main database"));
    database_template::copyTo(db, which == SuppliedDatabase::Main ? kMain : kLog, engine, filePath);
}

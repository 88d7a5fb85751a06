#pragma once

// The two database engines a benchmark runs on: a fresh upgraded main
// database file, and, when a test server is set (TALLYBOOK_PG_HOST, _PORT,
// _USER), a fresh database installed on it and dropped again at the end.

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionParams.h"

#include <QString>
#include <QUuid>

struct BenchEngine {
    bool server = false;
    ado::ConnectionParams params;
    QString dbPath;
};

// Points the program's connection settings at the engine.
inline void UseBenchEngine(const BenchEngine& e) {
    ResetConnectionGlobals();
    const ado::ConnectionParams& p = e.params;
    if (e.server) {
        RegSetOleDbProvider(p.provider);
        RegSetServerName(p.port.isEmpty() ? p.server : p.server + QLatin1Char(',') + p.port);
        RegSetSqlDbName(p.database);
        RegSetSqlUserName(p.user);
    } else {
        RegSetOleDbProvider(kInstalledProvider);
        RegSetDbLocation(e.dbPath);
    }
    InitConnectionConstants();
    gDbPath = GetDbLocation();
}

// A new main database file in dir, upgraded, in use.
inline void PrepareBenchFile(BenchEngine& e, const QString& dir) {
    e.dbPath = dir + QStringLiteral("/tallybook.db");
    CreateSuppliedDatabaseFile(e.dbPath, SuppliedDatabase::Main);
    UseBenchEngine(e);
    UpgradeDatabaseSchema();
    e.params.provider = kInstalledProvider;
    e.params.dataSource = e.dbPath;
}

inline ado::ConnectionParams BenchServerAdmin() {
    ado::ConnectionParams admin;
    admin.provider = QStringLiteral("SQLOLEDB");
    admin.server = qEnvironmentVariable("TALLYBOOK_PG_HOST");
    admin.port = qEnvironmentVariable("TALLYBOOK_PG_PORT");
    admin.user = qEnvironmentVariable("TALLYBOOK_PG_USER");
    admin.database = QStringLiteral("postgres");
    return admin;
}

// A new database installed on the test server, in use; false without one.
inline bool PrepareBenchServer(BenchEngine& e) {
    if (qEnvironmentVariable("TALLYBOOK_PG_HOST").isEmpty())
        return false;
    e.server = true;
    e.params = BenchServerAdmin();
    e.params.database =
        QStringLiteral("tb_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ado::Connection cn;
    cn.Open(BenchServerAdmin());
    cn.Execute(QStringLiteral("CREATE DATABASE ") + e.params.database);
    UseBenchEngine(e);
    return InstallServerDatabase();
}

// Both engines made and filled alike; the server only when one is set (the
// result tells whether it was).
template <typename Engine, typename Fill>
bool PrepareBenchEngines(Engine& file, Engine& server, const QString& dir, Fill fill) {
    PrepareBenchFile(file, dir);
    fill(file);
    if (!PrepareBenchServer(server))
        return false;
    fill(server);
    return true;
}

inline void DropBenchServer(const BenchEngine& e) {
    if (!e.server)
        return;
    ado::Connection cn;
    cn.Open(BenchServerAdmin());
    cn.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + e.params.database +
               QStringLiteral(" WITH (FORCE)"));
}

#pragma once

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <QTemporaryDir>

// A fresh, upgraded main database file in a temporary home, which the
// program reaches through its connection settings. The first call makes it;
// later calls give the same path.
inline QString BenchDatabasePath() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    LOAD_DEFALT();
    path = dir.filePath(QStringLiteral("bench.db"));
    CreateSuppliedDatabaseFile(path, SuppliedDatabase::Main);
    RegSetDbLocation(path);
    RegSetOleDbProvider(kInstalledProvider);
    gDbPath = path;
    gOleDbProvider = kInstalledProvider;
    UpgradeDatabaseSchema();
    return path;
}

// A connection of the benchmark's own, outside the code measured.
inline ado::Connection OpenBenchDatabase(const QString& path) {
    ado::Connection cn;
    cn.setProvider(kInstalledProvider);
    cn.Open(QStringLiteral(";Data Source=") + path);
    return cn;
}

#pragma once

#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <QTemporaryDir>

// The program's home in a temporary folder, with an upgraded main database
// file that the program reaches through its settings. Made once per program;
// returns the file's path.
inline QString BenchMainDatabase() {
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

// A connection of the data layer to that file, for filling it.
inline void OpenBenchMainDatabase(ado::Connection& cn) {
    cn.setProvider(kInstalledProvider);
    cn.Open(QStringLiteral(";Data Source=") + BenchMainDatabase());
}

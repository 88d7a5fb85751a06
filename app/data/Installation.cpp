#include "Installation.h"

#include "ConnectionGlobals.h"
#include "dbUpdate.h"

#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Connection.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QFileInfo>

const QString kInstalledProvider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");

QString DefaultMainDatabasePath() {
    return AppPaths::home() + QStringLiteral("/tallybook.db");
}

QString DefaultLogDatabasePath() {
    return AppPaths::home() + QStringLiteral("/tallybook-log.db");
}

namespace {

void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

} // namespace

bool CreateSuppliedDatabaseFile(const QString& path, SuppliedDatabase database) {
    if (QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("The database file ") + path + QStringLiteral(" exists already"),
               vbExclamation);
        return false;
    }
    // Built under a temporary name, so that a failure leaves no half-made file.
    const QString building = path + QStringLiteral(".new");
    removeDatabaseFiles(building);
    try {
        ado::Connection::CreateDatabaseFile(building);
        {
            ado::Connection cn;
            cn.setProvider(kInstalledProvider);
            cn.Open(QStringLiteral(";Data Source=") + building);
            for (const QString& statement : SuppliedTableStatements(database, false))
                cn.Execute(statement);
            cn.Close();
        }
        if (!QFile::rename(building, path))
            throw AppError(ado::errGeneric, QStringLiteral("Cannot create ") + path);
        return true;
    } catch (const AppError& e) {
        removeDatabaseFiles(building);
        MsgBox(QStringLiteral("Cannot create the database ") + path + QStringLiteral(": ") +
                   e.Description(),
               vbExclamation);
        return false;
    }
}

bool InstallDatabasesIfNeeded() {
    // A site on a server database has no files to create.
    if (IsSqlProvider(RegGetOleDbProvider()))
        return true;
    struct Database {
        QString configured;
        QString path;
        SuppliedDatabase which;
        bool (*store)(const QString&);
    } databases[] = {
        {RegGetDbLocation(), DefaultMainDatabasePath(), SuppliedDatabase::Main, RegSetDbLocation},
        {GetLogLocation(), DefaultLogDatabasePath(), SuppliedDatabase::Log, RegSetLogLocation},
    };
    bool created = false;
    for (const Database& db : databases) {
        if (!db.configured.isEmpty())
            continue;
        if (!QFileInfo::exists(db.path)) {
            if (!CreateSuppliedDatabaseFile(db.path, db.which))
                return false;
            created = true;
        }
        db.store(db.path);
    }
    if (RegGetOleDbProvider().isEmpty())
        RegSetOleDbProvider(kInstalledProvider);
    if (!created)
        return true;

    // Bring the new files to the current schema with the settings just made.
    const QString savedPath = gDbPath;
    const QString savedProvider = gOleDbProvider;
    gDbPath = GetDbLocation();
    gOleDbProvider = RegGetOleDbProvider();
    const bool upgraded = UpgradeDatabaseSchema();
    gDbPath = savedPath;
    gOleDbProvider = savedProvider;
    return upgraded;
}

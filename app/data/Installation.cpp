#include "Installation.h"

#include "ConnectionGlobals.h"
#include "cDbConnect.h"
#include "dbUpdate.h"

#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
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

namespace {

// The tables of the database (no views, no system tables).
QStringList userTables(const ado::Connection& cn) {
    QStringList out;
    ado::Recordset rs = cn.OpenSchema(ado::adSchemaTables);
    for (; !rs.Eof(); rs.MoveNext())
        if (rs["TABLE_TYPE"].Value().toString() == QLatin1String("TABLE"))
            out << rs["TABLE_NAME"].Value().toString();
    return out;
}

} // namespace

bool InstallServerDatabase() {
    if (!IsSqlProvider(gOleDbProvider)) {
        MsgBox(QStringLiteral("The provider \"") + gOleDbProvider +
                   QStringLiteral("\" is not a database server provider"),
               vbExclamation);
        return false;
    }
    const QString where =
        QStringLiteral("\"") + gSqlDatabaseName + QStringLiteral("\" on ") + gSqlServerName;
    {
        cDbConnect db;
        if (!db.Connect(QString()).toBool())
            return false;
        try {
            const QStringList tables = userTables(db.CNJET);
            // A database prepared by another road may give its names in lower case.
            const bool ours = tables.contains(QStringLiteral("CHECK"), Qt::CaseInsensitive);
            if (!ours && !tables.isEmpty()) {
                MsgBox(QStringLiteral("The database ") + where +
                           QStringLiteral(" holds other tables; the program's tables are made "
                                          "only in an empty database."),
                       vbExclamation);
                return false;
            }
            if (!ours) {
                db.CNJET.BeginTrans();
                try {
                    for (const QString& statement :
                         SuppliedTableStatements(SuppliedDatabase::Main, true))
                        db.CNJET.Execute(statement);
                    db.CNJET.CommitTrans();
                } catch (const AppError&) {
                    if (db.CNJET.inTransaction())
                        db.CNJET.RollbackTrans();
                    throw;
                }
            }
        } catch (const AppError& e) {
            MsgBox(QStringLiteral("Cannot create the tables in the database ") + where +
                       QStringLiteral(": ") + e.Description(),
                   vbExclamation);
            return false;
        }
    }
    return UpgradeDatabaseSchema();
}

#include "Installation.h"

#include "ConnectionGlobals.h"
#include "cDbConnect.h"
#include "dbUpdate.h"

#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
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
    // An installation is complete only when every step was done.
    QStringList failed;
    const bool upgraded = UpgradeDatabaseSchema(&failed) && failed.isEmpty();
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

// Why the database with these tables cannot be prepared, as the end of a
// sentence that names it; empty when it can (it is empty or the program's).
QString refusal(const QStringList& tables) {
    if (tables.isEmpty() || tables.contains(QStringLiteral("CHECK")))
        return QString();
    const QStringList ours = SuppliedTableNames(SuppliedDatabase::Main, true);
    bool sameNames = false;
    for (const QString& table : tables) {
        for (const QString& name : ours) {
            if (table.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Names in another letter case come from a database made by hand,
            // which the upgrade cannot bring up to date.
            if (table != name)
                return QStringLiteral(" was not prepared by this command (its table names are "
                                      "not written as the program writes them). Prepare an "
                                      "empty database with this command.");
            sameNames = true;
        }
    }
    if (sameNames)
        return QStringLiteral(" holds the program's tables but not the table CHECK: a previous "
                              "installation did not finish. Drop and recreate the database, "
                              "then run the command again.");
    return QStringLiteral(" holds other tables; the program's tables are made only in an empty "
                          "database.");
}

// Whether the database orders and compares texts as the file does: by
// the characters' codes ('B' before 'a', 'Z' before 'ä'), capitals and
// small letters of every script alike where case does not count.
bool ordersAsTheFile(const ado::Connection& cn) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT CASE WHEN 'B' < 'a' AND 'Z' < '\u00e4' AND '\u00c4' ILIKE "
                           "'\u00e4' THEN 1 ELSE 0 END AS ok"),
            cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    return !rs.Eof() && rs["ok"].Value().toInt() == 1;
}

// Runs the statements on the configured server database, all or none.
bool executeAll(const QStringList& statements, const QString& where) {
    cDbConnect db;
    if (!db.Connect(QString()).toBool())
        return false;
    try {
        ado::Transaction transaction(db.CNJET);
        for (const QString& statement : statements)
            db.CNJET.Execute(statement);
        transaction.Commit();
        return true;
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("Cannot create the tables in the database ") + where +
                   QStringLiteral(": ") + e.Description(),
               vbExclamation);
        return false;
    }
}

// Statements users write run as the database's reader login; without it
// they are refused while the rest of the program works, so the installation
// goes on and says so.
void makeReaderRole(const QString& where) {
    cDbConnect db;
    if (!db.Connect(QString()).toBool())
        return;
    try {
        db.CNJET.MakeReaderRole();
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("The reader login of the database ") + where +
                   QStringLiteral(" was not made: ") + e.Description() +
                   QStringLiteral("\nList queries and reports cannot run until it is. A "
                                  "login that may create roles makes it by running this "
                                  "command again."),
               vbExclamation);
    }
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
    bool fresh = false;
    {
        cDbConnect db;
        if (!db.Connect(QString()).toBool())
            return false;
        try {
            const QStringList tables = userTables(db.CNJET);
            const QString why = refusal(tables);
            if (!why.isEmpty()) {
                MsgBox(QStringLiteral("The database ") + where + why, vbExclamation);
                return false;
            }
            fresh = tables.isEmpty();
            if (!ordersAsTheFile(db.CNJET)) {
                const QString how =
                    QStringLiteral(" sorts and compares texts by a language's rules ('\u00e4' "
                                   "before 'B'), where lists and reports on the file go by "
                                   "the characters' codes. Create the database with the "
                                   "locale C.UTF-8: createdb -O ") +
                    gSqlUserName + QStringLiteral(" --template=template0 --locale=C.UTF-8 ") +
                    gSqlDatabaseName;
                if (fresh) {
                    MsgBox(QStringLiteral("The database ") + where + how, vbExclamation);
                    return false;
                }
                // One prepared before keeps its data; it is upgraded and says so.
                MsgBox(QStringLiteral("The database ") + where + how +
                           QStringLiteral(", and move the data there (pg_dump and "
                                          "pg_restore). This one is upgraded as it is."),
                       vbExclamation);
            }
        } catch (const AppError& e) {
            MsgBox(QStringLiteral("Cannot read the tables of the database ") + where +
                       QStringLiteral(": ") + e.Description(),
                   vbExclamation);
            return false;
        }
    }
    // "CHECK" marks a finished installation, so it is made last: a run that
    // stops before then leaves a database that the next run refuses.
    QStringList supplied = SuppliedTableStatements(SuppliedDatabase::Main, true);
    supplied.removeAll(CheckTableStatement());
    if (fresh && !executeAll(supplied, where))
        return false;
    QStringList failed;
    if (!UpgradeDatabaseSchema(&failed) || !failed.isEmpty()) {
        MsgBox(QStringLiteral("The upgrade of the database ") + where +
                   QStringLiteral(" did not complete; the program does not use it."),
               vbExclamation);
        return false;
    }
    if (fresh && !executeAll({CheckTableStatement()}, where))
        return false;
    makeReaderRole(where);
    return true;
}

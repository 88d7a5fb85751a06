/*
 * Opens the configured database at start-up, searches the provider list when that fails, and
 * judges whether a file or a server database can be used. Each judgement opens a connection of its
 * own. The search at start-up goes through OpenCheckTable, which shows boxes, while the refusal
 * functions show nothing and return a sentence, where empty text means no objection. Both ways
 * take a table CHECK that opens as the sign of the program's own database. The paths share gDbPath
 * and the provider list, which FillProviderList must fill before it is read.
 */
#include "StartupConnection.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "DatabaseSession.h"
#include "JetPassword.h"
#include "cDbConnect.h"
#include "dbUpdate.h"

#include "DataLog.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A database that opens but holds none of the program's tables (an empty
// file, another program's database) would fail every action: refused here,
// naming it.
bool holdsTheProgramsTables(cDbConnect& db) {
    // A server database is prepared by the installation command, which
    // refuses one that is not the program's.
    if (IsSqlProvider(db.Provider))
        return true;
    // WHERE 1=0 returns no rows, so the statements test only that the tables and their key columns
    // exist, whatever the tables' size. Either one failing is enough to refuse the database.
    try {
        db.CNJET.Execute(QStringLiteral("SELECT FOLDER_ID FROM T_FOLDERS WHERE 1=0"));
        db.CNJET.Execute(QStringLiteral("SELECT LINK_ID FROM T_LINKS WHERE 1=0"));
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcData);
    }
    MsgBox(QStringLiteral("The database file %1 is empty or is not a Tallybook database: it has "
                          "no folder or link table. Choose the program's database.")
               .arg(QDir::toNativeSeparators(gDbPath)),
           vbExclamation, ui::AppTitle());
    return false;
}

} // namespace

bool ConnectAtStartup(int16_t searchProvider) {
    // The session is brought to the stored place before the first connection, so that the attempt
    // below runs with the stored settings and not with earlier ones.
    if (const DatabaseSession::Place stored = DatabaseSession::Stored();
        DatabaseSession::InUse() != stored)
        DatabaseSession::Renew(stored);
    {
        // The inner block ends this connection object before the search opens the same file with
        // other providers. A database that connects but lacks the tables returns false from here,
        // without a search.
        cDbConnect db;
        if (db.Connect(gDbPath).toBool())
            return holdsTheProgramsTables(db);
    }
    if (searchProvider == 0)
        return false;
    DatabaseSession::Place found = DatabaseSession::InUse();
    // Only the provider is replaced in the copy of the place in use, so its other settings go
    // unchanged into Renew below.
    found.provider = FindWorkingProvider(gDbPath, gOleDbProvider);
    if (found.provider.isEmpty()) {
        MsgBox(LangText(99), vbOKOnly, ui::AppTitle());
        return false;
    }
    MsgBox(QStringLiteral("Found Existing '") + found.provider + QStringLiteral("' Provider"),
           vbOKOnly);
    RegSetOleDbProvider(found.provider);
    DatabaseSession::Renew(found);
    return true;
}

namespace {

// A connection object that will connect with these settings.
void useSettings(cDbConnect& db, const QString& provider, const QString& server,
                 const QString& database, const QString& user, const QString& password) {
    db.Provider = provider;
    db.Server = server;
    db.DatabaseName = database;
    db.User = user;
    db.Password = password;
}

// The program's databases, of either engine, hold the table "CHECK".
bool checkTableOpens(const ado::Connection& cn) {
    // adCmdTableDirect takes the text as a table's name and not as SQL, so the reserved word CHECK
    // needs no brackets here. Whatever error the opening raises counts as "no such table".
    try {
        ado::Recordset rs;
        rs.Open(QStringLiteral("CHECK"), cn, ado::adOpenKeyset, ado::adLockOptimistic,
                ado::adCmdTableDirect);
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

} // namespace

bool TestSqlConnection(const QString& provider, const QString& server, const QString& database,
                       const QString& user, const QString& password) {
    cDbConnect db;
    useSettings(db, provider, server, database, user, password);
    return db.Connect(gDbPath).toBool();
}

bool TestProviderConnection(const QString& provider) {
    cDbConnect db;
    // Only the provider is set; the other settings stay as a new cDbConnect has them.
    db.Provider = provider;
    return db.Connect(gDbPath).toBool();
}

bool TestDatabase(const QString& path, const QString& provider) {
    // A failure shows a message box, because OpenCheckTable does; DatabaseRefusal is the silent
    // counterpart.
    return OpenCheckTable(provider, path);
}

QString DatabaseRefusal(const QString& path, const QString& provider) {
    const QString shown = QDir::toNativeSeparators(path);
    // The file is examined before a provider is tried, so that the sentence names the plain cause.
    // The order matters: a folder also exists, and QFileInfo gives size 0 for a missing file as
    // well as for an empty one.
    if (path.trimmed().isEmpty())
        return QStringLiteral("No database file is chosen.");
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a database file.").arg(shown);
    if (!info.exists())
        return QStringLiteral("The database file %1 does not exist.").arg(shown);
    if (info.size() == 0)
        return QStringLiteral("The database file %1 is empty: it holds no database.").arg(shown);
    ado::Connection cn;
    try {
        cn = OpenJetTestConnection(provider, path);
    } catch (const AppError& e) {
        // A server provider gets this sentence whatever the error was, since a file path means
        // nothing to it.
        if (IsErrorNumber(e, ado::errProviderNotFound) || IsSqlProvider(provider))
            return QStringLiteral("The provider \"%1\" does not open database files.")
                .arg(provider);
        return QStringLiteral("The database file %1 cannot be opened: %2")
            .arg(shown, e.Description());
    }
    if (checkTableOpens(cn))
        return NewerSchemaRefusal(cn, shown);
    return QStringLiteral("The file %1 is not a Tallybook database: it has no table CHECK.")
        .arg(shown);
}

QString ServerDatabaseRefusal(const QString& provider, const QString& server,
                              const QString& database, const QString& user,
                              const QString& password) {
    cDbConnect db;
    useSettings(db, provider, server, database, user, password);
    const QString shown =
        QStringLiteral("The database \"%1\" on the server %2").arg(database, server);
    // The path is empty because the server and database name set above say where to connect.
    if (!db.Connect(QString()).toBool())
        return shown + QStringLiteral(" cannot be reached.");
    if (checkTableOpens(db.CNJET))
        return NewerSchemaRefusal(db.CNJET, QStringLiteral("\"%1\" on %2").arg(database, server));
    return shown + QStringLiteral(" is not prepared for Tallybook: it has no table CHECK. "
                                  "Prepare it with \"tallybook --install-server-database\".");
}

QString NewerFileRefusal(const QString& path, const QString& provider) {
    try {
        ado::Connection cn = OpenJetTestConnection(provider, path);
        return NewerSchemaRefusal(cn, QDir::toNativeSeparators(path));
    } catch (const AppError&) {
        // The connection's own test tells of a file that does not open.
        noteSwallowed(lcData);
        // Empty text here covers both a file that does not open and one whose version is accepted,
        // so a caller must not take it as proof that the file opens.
        return QString();
    }
}

QString NewerServerRefusal(const QString& provider, const QString& server, const QString& database,
                           const QString& user, const QString& password) {
    cDbConnect db;
    useSettings(db, provider, server, database, user, password);
    if (!db.Connect(QString()).toBool())
        return QString();
    return NewerSchemaRefusal(db.CNJET, QStringLiteral("\"%1\" on %2").arg(database, server));
}

QString FindWorkingProviderQuietly(const QString& path) {
    FillProviderList();
    // The list is read from index 1 and ends at the first empty name: with "", "A", "B", "", "C"
    // only A and B are tried.
    for (int i = 1; i < gProviderNames.size() && !gProviderNames[i].isEmpty(); ++i)
        if (DatabaseRefusal(path, gProviderNames[i]).isEmpty())
            return gProviderNames[i];
    return QString();
}

// The second argument is ignored, so the provider configured now gets no preference over the
// list's order. Each provider that fails shows its box before the next is tried.
QString FindWorkingProvider(const QString& path, const QString&) {
    FillProviderList();
    for (int i = 1; i < gProviderNames.size(); ++i) {
        if (gProviderNames[i].isEmpty())
            return QString();
        if (TestDatabase(path, gProviderNames[i]))
            return gProviderNames[i];
    }
    return QString();
}

ado::Connection OpenJetTestConnection(const QString& provider, const QString& source) {
    ado::Connection cn;
    cn.setProvider(provider);
    // The password travels inside the connection string as a Jet property; the user and password
    // arguments of Open stay empty.
    cn.Open(QStringLiteral(";Data Source=") + source +
                QStringLiteral(";Jet OLEDB:Database Password=") + BuildJetTestPassword().toString(),
            QString(), QString(), -1);
    return cn;
}

bool OpenCheckTable(const QString& provider, const QString& source) {
    try {
        ado::Connection cn = OpenJetTestConnection(provider, source);
        ado::Recordset rs;
        rs.Open(QStringLiteral("CHECK"), cn, ado::adOpenKeyset, ado::adLockOptimistic,
                ado::adCmdTableDirect);
        return true;
    } catch (const AppError& e) {
        // A missing CHECK table or a refused password means that the file is not the program's,
        // and gets its own box; other errors are shown as they came.
        if (IsErrorNumber(e, ado::errTableNotFound) || IsErrorNumber(e, ado::errLoginFailed))
            ShowInvalidDatabaseBox(source);
        else
            ShowGenericErrorBoxes(e);
        return false;
    }
}

Variant BuildJetTestPassword() {
    return Variant(JetDatabasePassword());
}

void CloseRecordsetIfOpen(ado::Recordset& rs) {
    // ADO raises an error when a closed recordset is closed, so the state is asked first and a
    // second call does nothing.
    if (rs.State() != ado::adStateClosed)
        rs.Close();
}

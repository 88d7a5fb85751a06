/*
 * Opens the program's database from the global connection settings and runs table and SQL reads on
 * it. The constructor copies the globals into fields, Connect picks the file or the server road by
 * provider, and both roads open the same CNJET, which OpenTABLE and OpenSQLRS then read through.
 * Connect must therefore succeed before either of them is called. MainOpener stands apart: it
 * packs the settings into a function that opens a connection of its own and raises on failure.
 */
#include "cDbConnect.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "JetPassword.h"

#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

cDbConnect::cDbConnect()
    : Driver(QStringLiteral("{SQL Server}")), Server(gSqlServerName), Provider(gOleDbProvider),
      DatabaseName(gSqlDatabaseName), User(gSqlUserName), Password(gSqlUserPwd),
      AutoTranslate(QStringLiteral("AutoTranslate=No")), Regional(QStringLiteral("Regional=Yes")) {}

ado::Connection cDbConnect::OpenMainOrRaise(const QString& source) {
    cDbConnect db;
    if (!db.Connect(gDbPath).toBool())
        throw AppError(ado::errObjectClosed, QStringLiteral("Database connection failed"), source);
    return db.CNJET;
}

std::function<ado::Connection()> cDbConnect::MainOpener() {
    // The settings, and for a file its path and password, are read here and captured by value, so
    // the returned function touches no globals and later changes to them do not reach it.
    const cDbConnect now;
    const bool server = IsSqlProvider(now.Provider);
    const QString provider = now.Provider;
    const QString source = server ? ServerConnectionString(now.Driver, now.Server, now.DatabaseName)
                                  : QStringLiteral(";Data Source=") + gDbPath +
                                        QStringLiteral(";Jet OLEDB:Database Password=") +
                                        JetDatabasePassword();
    const QString user = server ? now.User : QString();
    const QString password = server ? now.Password : QString();
    // A missing server is noted now but raised when the returned function runs, so the error
    // reaches whoever opens the connection.
    const bool noServer = server && now.Server.isEmpty();
    return [=] {
        if (noServer)
            throw AppError(ado::errObjectClosed,
                           QStringLiteral("No server is set for the database connection."));
        ado::Connection cn;
        cn.setProvider(provider);
        cn.Open(source, user, password, -1);
        return cn;
    };
}

Variant cDbConnect::Connect(const QString& DbName) {
    // DbName is captured by reference, so the callbacks must run before Connect returns.
    return ConnectByProvider(
        Provider, [this] { return SqlConnect(); }, [this, &DbName] { return JetConnect(DbName); });
}

bool cDbConnect::JetConnect(const QString& path) {
    try {
        CNJET.setProvider(Provider);
        CNJET.Open(QStringLiteral(";Data Source=") + path +
                       QStringLiteral(";Jet OLEDB:Database Password=") + JetDatabasePassword(),
                   QString(), QString(), -1);
        return true;
    } catch (const AppError& e) {
        ReportConnectError(e, ConnectRoad::FileOfDbConnect, path);
        return false;
    }
}

bool cDbConnect::SqlConnect() {
    // Tested before CNJET is touched, so a refusal leaves the connection as it was.
    if (Server.isEmpty()) {
        MsgBox(QStringLiteral("please define server for sql connection in program options"),
               vbOKOnly);
        return false;
    }
    try {
        CNJET.setProvider(Provider);
        CNJET.Open(ServerConnectionString(Driver, Server, DatabaseName), User, Password, -1);
        return true;
    } catch (const AppError& e) {
        ReportConnectError(e, ConnectRoad::ServerOfDbConnect);
        return false;
    }
}

ado::Recordset cDbConnect::OpenTABLE(const QString& T_NAME, const Variant& where, int CursorType,
                                     const ado::Params& params, const QString& columns) {
    ado::Recordset rs;
    try {
        rs.setCursorType(CursorType);
        rs.setLockType(ado::adLockOptimistic);
        // Without a filter the table is opened directly by name, and `params` and `columns` play
        // no part. With T_NAME "T" and where "id = ?" the text becomes "SELECT * FROM T WHERE id =
        // ?", and params supplies the value.
        const bool filtered = HasValue(where) && !where.toString().isEmpty();
        if (filtered)
            rs.Open(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + T_NAME +
                        QStringLiteral(" WHERE ") + where.toString(),
                    CNJET, params, -1, -1, ado::adCmdUnknown);
        else
            rs.Open(T_NAME, CNJET, -1, -1, ado::adCmdTableDirect);
    } catch (const AppError& e) {
        if (IsErrorNumber(e, ado::errTableNotFound)) {
            ShowInvalidDatabaseBox();
            rs.MarkFollowsFailure();
        }
    }
    return rs;
}

ado::Recordset cDbConnect::OpenSQLRS(const QString& sql, int CursorType,
                                     const ado::Params& params) {
    ado::Recordset rs;
    try {
        rs.setCursorType(CursorType);
        rs.setLockType(ado::adLockOptimistic);
        rs.Open(sql, CNJET, params, -1, -1, ado::adCmdUnknown);
    } catch (const AppError& e) {
        // A missing table brings two boxes: the error's own description, then the invalid database
        // notice.
        ShowDescriptionBox(e);
        if (IsErrorNumber(e, ado::errTableNotFound))
            ShowInvalidDatabaseBox();
        // Reported once here; using the closed recordset says nothing more.
        rs.MarkFollowsFailure();
    }
    return rs;
}

void cDbConnect::CloseConnection() {
    // The state test makes a second call, or a call after a failed connect, do nothing.
    if (CNJET.State() == ado::adStateOpen)
        CNJET.Close();
}

// Refreshes the fields alone; a connection already open keeps its old settings until the next
// Connect.
void cDbConnect::reloadConnectionParams() {
    Provider = gOleDbProvider;
    Driver = QStringLiteral("{SQL Server}");
    Server = gSqlServerName;
    DatabaseName = gSqlDatabaseName;
    User = gSqlUserName;
    Password = gSqlUserPwd;
}

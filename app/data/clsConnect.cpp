/*
 * Connects to the database a descriptor names and runs the statement text held in `sql`. Connect
 * chooses the road by the descriptor's provider, the chosen road validates the descriptor and
 * copies its settings into the fields, and then opens Conn. Callers set `sql` before asking for a
 * recordset or calling ExecuteSql. The recordset methods show their errors in a box and return the
 * recordset closed, while the Execute methods let errors pass to the caller.
 */
#include "clsConnect.h"

#include "TypedStatementWait.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"

// These values from the globals are starting values; SqlConnect and JetConnect replace the ones
// they use with the descriptor's.
clsConnect::clsConnect()
    : Provider(gOleDbProvider), Driver(QStringLiteral("{SQL Server}")), Server(gSqlServerName),
      DbName(gSqlDatabaseName), User(gSqlUserName), Password(gSqlUserPwd),
      AutoTranslate(QStringLiteral("AutoTranslate=No")), Regional(QStringLiteral("Regional=Yes")) {}

Variant clsConnect::Connect(const clsConnectPlug& objPlug) {
    return ConnectByProvider(
        objPlug.Provider, [this, &objPlug] { return SqlConnect(objPlug); },
        [this, &objPlug] { return JetConnect(objPlug); });
}

bool clsConnect::JetConnect(const clsConnectPlug& objPlug) {
    // Validate shows its own message, and the return comes before any field is changed, so a
    // refused descriptor leaves the earlier settings in place.
    if (!objPlug.Validate())
        return false;
    try {
        Provider = objPlug.Provider;
        DbPath = objPlug.JetDbPath;
        DbPwd = objPlug.JetDbPwd;
        Conn.setProvider(Provider);
        Conn.Open(QStringLiteral(";Data Source=") + DbPath +
                      QStringLiteral(";Jet OLEDB:Database Password=") + DbPwd,
                  QString(), QString(), -1);
        return true;
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
        return false;
    }
}

bool clsConnect::SqlConnect(const clsConnectPlug& objPlug) {
    if (!objPlug.Validate())
        return false;
    try {
        Provider = objPlug.Provider;
        Driver = QStringLiteral("{SQL Server}");
        Server = objPlug.SqlServerName;
        DbName = objPlug.SqlDatabaseName;
        User = objPlug.SqlUserName;
        Password = objPlug.SqlUserPwd;
        Conn.setProvider(Provider);
        // The connection string is set as a property, so Open gets an empty source, with the user
        // and password passed apart from the string.
        Conn.setConnectionString(ServerConnectionString(Driver, Server, DbName));
        Conn.Open(QString(), User, Password, -1);
        return true;
    } catch (const AppError& e) {
        ReportConnectError(e, ConnectRoad::ServerOfConnect);
        return false;
    }
}

ado::Recordset clsConnect::OpenRecordset(int CursorType, const ado::Params& params) {
    ado::Recordset rs;
    try {
        rs.setCursorType(CursorType);
        rs.setLockType(ado::adLockOptimistic);
        rs.Open(sql, Conn, params, -1, -1, ado::adCmdUnknown);
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
    }
    return rs;
}

ado::Recordset clsConnect::OpenReadOnlyRecordset(int CursorType, const ado::Params& params) {
    ado::Recordset rs;
    try {
        // The first function cancels the statement running on Conn and the second does the open.
        // Both refer to this call's objects, so neither may outlive it.
        WaitForTypedStatement([this] { Conn.Cancel(); },
                              [&] { rs.OpenReadOnly(sql, Conn, params, CursorType); });
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
    }
    return rs;
}

ado::Recordset clsConnect::OpenTableDirect(const QString& T_NAME, int CursorType) {
    ado::Recordset rs;
    try {
        rs.setCursorType(CursorType);
        rs.setLockType(ado::adLockOptimistic);
        rs.Open(T_NAME, Conn, -1, -1, ado::adCmdTableDirect);
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
    }
    return rs;
}

void clsConnect::CloseConnection() {
    Conn.Close();
}

void clsConnect::Execute(const QString& cmdText, int32_t& RecordsAffected, int32_t Options,
                         const ado::Params& params) {
    // Options of 0 stands for no choice and is passed on as -1, as in ExecuteSql.
    const long affected = Conn.Execute(cmdText, params, Options != 0 ? Options : -1);
    // The caller's starting value is a switch: with 0 it stays 0 even if five rows change, with 1
    // it becomes 5. ExecuteSql has no such switch and overwrites the value.
    if (RecordsAffected != 0)
        RecordsAffected = static_cast<int32_t>(affected);
}

void clsConnect::Execute(const QString& cmdText, const ado::Params& params) {
    Conn.Execute(cmdText, params, -1);
}

void clsConnect::ExecuteSql(int32_t& RecordsAffected, int32_t Options, const ado::Params& params) {
    RecordsAffected = static_cast<int32_t>(Conn.Execute(sql, params, Options != 0 ? Options : -1));
}

#pragma once

#include "clsConnectPlug.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// The connection of the list, data-object and report code: connects from a
// descriptor and carries the SQL of its next recordset or command in `sql`.
class clsConnect {
public:
    clsConnect();

    ado::Connection Conn;
    QString DbPath;
    QString DbPwd;
    QString Provider;
    QString Driver;
    QString Server;
    QString DbName;
    QString User;
    QString Password;
    QString AutoTranslate;
    Variant Regional;
    QString sql;

    // True on success, an empty value on failure.
    Variant Connect(const clsConnectPlug& objPlug);
    bool JetConnect(const clsConnectPlug& objPlug);
    bool SqlConnect(const clsConnectPlug& objPlug);
    // A recordset on `sql` ('?' markers bound to params); closed on failure.
    ado::Recordset OpenRecordset(int CursorType, const ado::Params& params = {});
    // The same for a statement that may only read (one a user wrote): a
    // statement that would change anything fails and changes nothing.
    ado::Recordset OpenReadOnlyRecordset(int CursorType, const ado::Params& params = {});
    ado::Recordset OpenTableDirect(const QString& T_NAME, int CursorType);
    // Closes without looking first: closing a connection that is not open
    // raises the error to the caller.
    void CloseConnection();
    // Runs a statement; a non-zero RecordsAffected receives the count.
    void Execute(const QString& cmdText, int32_t& RecordsAffected, int32_t Options,
                 const ado::Params& params = {});
    void Execute(const QString& cmdText, const ado::Params& params = {});
    // Runs the text in `sql`; RecordsAffected receives the count.
    void ExecuteSql(int32_t& RecordsAffected, int32_t Options, const ado::Params& params = {});
};

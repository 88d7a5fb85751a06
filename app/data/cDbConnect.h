#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/Variant.h"

#include <QString>

#include <functional>

// The connection of one operation. Takes the connection settings from the
// globals when it is created; reports its own failures in message boxes.
class cDbConnect {
public:
    cDbConnect();

    ado::Connection CNJET;
    QString Driver;
    QString Server;
    QString Provider;
    QString DatabaseName;
    QString User;
    QString Password;
    QString AutoTranslate;
    Variant Regional;

    // True on success, an empty value on failure. DbName is the database
    // file; a server provider ignores it and reaches the server database.
    Variant Connect(const QString& DbName);
    // The main database's connection for `source`; raises when it cannot be
    // opened (the failure's box was shown by Connect).
    static ado::Connection OpenMainOrRaise(const QString& source);
    // Opens the main database as Connect does, on any thread and without a
    // box: a failure raises. The settings are those of now.
    static std::function<ado::Connection()> MainOpener();
    bool JetConnect(const QString& path);
    bool SqlConnect();
    // A recordset on the table, filtered by `where` (a condition without the
    // word WHERE, with '?' markers bound to params) unless it is Null, empty
    // or the empty text. A failed open returns the closed recordset.
    // `columns` narrows a filtered read to the columns a caller uses.
    ado::Recordset OpenTABLE(const QString& T_NAME, const Variant& where, int CursorType,
                             const ado::Params& params = {},
                             const QString& columns = QStringLiteral("*"));
    ado::Recordset OpenSQLRS(const QString& sql, int CursorType, const ado::Params& params = {});
    // Closes the connection when it is open.
    void CloseConnection();
    void reloadConnectionParams();
};

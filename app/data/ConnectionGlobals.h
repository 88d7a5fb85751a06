#pragma once

#include "clsConnectPlug.h"

#include "platform/core/Variant.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

class clsConnect;

// Provider names for the provider lists; entries 1 to 5 once filled, 0 and 6
// empty (the empty entry 6 ends every walk).
extern QVector<QString> gProviderNames;
// Path of the main database file.
extern QString gDbPath;
// The configured provider name ("OLEDB Provider").
extern QString gOleDbProvider;
extern QString gSqlServerName;
extern QString gSqlDatabaseName;
extern QString gSqlUserName;
extern QString gSqlUserPwd;
// Kind of the database of the last successful connection: 0 none yet,
// 1 embedded file, 2 server.
extern int16_t gDbKind;
// The server descriptor, the file descriptor, and the one of the two that the
// configured provider selects (the same object, not a copy). Made anew with
// the settings at every renewal of the session (DatabaseSession).
extern std::shared_ptr<clsConnectPlug> gSqlPlug;
extern std::shared_ptr<clsConnectPlug> gJetPlug;
extern std::shared_ptr<clsConnectPlug> gActivePlug;
// Opens a connection on the active descriptor (made when missing).
void ConnectActive(clsConnect& cn);

// Re-creates gProviderNames with indexes 0 to 6.
void FillProviderList();
// True for "SQLOLEDB" and "MSDASQL" in any letter case.
bool IsSqlProvider(const QString& providerName);

// Runs the server or the file connect by the provider and, on success,
// records the kind in gDbKind. True, or an empty value on failure.
Variant ConnectByProvider(const QString& provider, const std::function<bool()>& serverConnect,
                          const std::function<bool()>& fileConnect);

// The connection part of the start-up constants: the session starts on the
// database the stored settings name (DatabaseSession::Renew).
void InitConnectionConstants();

// Back to the state before start-up.
void ResetConnectionGlobals();

// "driver=...;server=...;database=..." for a server connection. The user and
// the password are no part of it: they go to Open() as they are, so that no
// character of theirs is read as connection-string syntax.
QString ServerConnectionString(const QString& driver, const QString& server,
                               const QString& database);

#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// Connects at start-up; a non-zero flag searches the provider list when the
// configured provider fails, and stores the one that works.
bool ConnectAtStartup(int16_t searchProvider);
// Tests server settings (or, with a file provider, the file at gDbPath).
bool TestSqlConnection(const QString& provider, const QString& server, const QString& database,
                       const QString& user, const QString& password);
bool TestProviderConnection(const QString& provider);
// True when the database at path opens with provider and holds table "CHECK".
bool TestDatabase(const QString& path, const QString& provider);
// Why the file at path is not one of the program's databases for the
// provider, as a sentence that names it; empty when its table "CHECK" opens
// and no newer build brought it past this build's schema. Shows nothing.
QString DatabaseRefusal(const QString& path, const QString& provider);
// With server settings that connect: why their database is not the
// program's (no table "CHECK", a newer build's schema), as a sentence that
// names it; empty when it is.
QString ServerDatabaseRefusal(const QString& provider, const QString& server,
                              const QString& database, const QString& user,
                              const QString& password);
// Only the version's part of those: the sentence for a database file or a
// server database that a newer build brought past this build's schema,
// else empty (also when it does not open). Shows nothing.
QString NewerFileRefusal(const QString& path, const QString& provider);
QString NewerServerRefusal(const QString& provider, const QString& server, const QString& database,
                           const QString& user, const QString& password);
// The first provider of the list with which DatabaseRefusal finds nothing to
// say, or the empty text. Shows nothing.
QString FindWorkingProviderQuietly(const QString& path);
// The first provider of the list with which the database at path passes the
// test, or the empty text.
QString FindWorkingProvider(const QString& path, const QString& unused = QString());
// An open connection to the file at source; errors reach the caller.
ado::Connection OpenJetTestConnection(const QString& provider, const QString& source);
bool OpenCheckTable(const QString& provider, const QString& source);
Variant BuildJetTestPassword();
void CloseRecordsetIfOpen(ado::Recordset& rs);

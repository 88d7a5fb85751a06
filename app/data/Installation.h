#pragma once

#include "SuppliedTables.h"

#include <QString>

// The provider name a new installation configures (the embedded file engine).
extern const QString kInstalledProvider;
QString DefaultMainDatabasePath(); // $TALLYBOOK_HOME/tallybook.db
QString DefaultLogDatabasePath();  // $TALLYBOOK_HOME/tallybook-log.db

// First run: when "DB Location" is not set, creates the main database (unless
// a file is already there) and sets "DB Location"; the same for the log
// database and "Log"; sets "OLEDB Provider" when it is empty; then upgrades
// what it created. The one place that creates database files. False after a
// box that says what failed.
bool InstallDatabasesIfNeeded();

// Creates a database file at path with the supplied tables. The file appears
// only when every table was made; an existing file is never touched.
bool CreateSuppliedDatabaseFile(const QString& path, SuppliedDatabase database);

// Prepares the configured server database (gOleDbProvider must name a server
// provider; gSqlServerName, gSqlDatabaseName, gSqlUserName, gSqlUserPwd) for
// the program: an empty database gets the supplied tables, all or none; then
// the upgrade runs; only then is "CHECK" made, which marks the database as
// the program's; last the database's reader login (ado::Connection::
// MakeReaderRole) is made, or a box says why not and the installation still
// counts. A database with "CHECK" is only upgraded and given the login.
// Refused: one with the program's tables but no "CHECK" (an installation that
// did not finish), one whose table names differ from the program's in letter
// case, and one that holds other tables. False after a box that says what failed.
bool InstallServerDatabase();

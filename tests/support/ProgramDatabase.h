#pragma once

// For test programs that link the data subsystem: a database of either
// engine made ready for the program's own code.

#include "EngineDatabase.h"

#include "app/data/SuppliedTables.h"

// Creates the tables a new installation supplies, in their layout before the
// upgrade: the main database's (on the server with the opening log's table
// too), or the log database's.
void SupplyTables(const EngineDatabase& db, SuppliedDatabase which = SuppliedDatabase::Main);

// Points the program's settings and globals at db as its main database:
// "DB Location" or the server settings, "OLEDB Provider", gDbPath and the
// connection descriptors.
void UseAsMainDatabase(const EngineDatabase& db);

// Opens and closes one connection through the program's own connection
// class, as its start and its schema upgrade do: that tells the program which
// engine it runs on (gDbKind). False when the connection fails.
bool ConnectAsTheProgram();

// A new database (a file at filePath, or one on the test server) holding
// what SupplyTables and the schema upgrade leave in it: the supplied tables
// of `which` brought up to the current schema. Copied from a template made
// once for the code that makes it. A log database is a file only: on the
// server the log lies in the main database.
void CreateUpgradedDatabase(EngineDatabase& db, DbEngine engine, const QString& filePath,
                            SuppliedDatabase which = SuppliedDatabase::Main);

#pragma once

#include <QStringList>

// The tables a new installation supplies, in their layout before the schema
// upgrade (the upgrade adds and renames columns and creates the newer tables).
enum class SuppliedDatabase {
    Main, // folders, links, topics, texts, report definitions and "CHECK"
    Log,  // the opening log and "CHECK"
};

// CREATE TABLE statements for the embedded file engine (server = false) or
// for a server database (server = true, where the log table lies in the main
// database and link keys are filled by the database). "CHECK" comes last.
QStringList SuppliedTableStatements(SuppliedDatabase database, bool server);
// The statement that makes "CHECK", the table that marks the program's database.
QString CheckTableStatement();
// The names of the tables those statements make, as they write them.
QStringList SuppliedTableNames(SuppliedDatabase database, bool server);

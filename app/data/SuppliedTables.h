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
// database and link keys are filled by the database).
QStringList SuppliedTableStatements(SuppliedDatabase database, bool server);

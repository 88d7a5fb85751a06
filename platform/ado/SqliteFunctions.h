#pragma once

struct sqlite3;

namespace ado {

// Registers on a connection the functions and collations the program's SQL
// relies on: text compared without regard to case in every script
// ("JETNOCASE", and LIKE), dates compared by value ("JETDATE"), and the
// program's functions under "jet_" names. Returns the first SQLite result
// code that is not SQLITE_OK, else SQLITE_OK.
int registerSqliteFunctions(sqlite3* db);

} // namespace ado

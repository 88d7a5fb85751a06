#pragma once

struct sqlite3;

namespace ado {

class SqliteCallStop;

// Registers on a connection the functions and collations the program's SQL
// relies on: text compared without regard to case in every script
// ("JETNOCASE", and LIKE), dates compared by value ("JETDATE"), and the
// program's functions under "jet_" names. Returns the first SQLite result
// code that is not SQLITE_OK, else SQLITE_OK. A function whose one call may
// take long looks at stop, when given, and ends its statement when it is due;
// every function keeps its value within the connection's length limit.
int registerSqliteFunctions(sqlite3* db, const SqliteCallStop* stop = nullptr);

} // namespace ado

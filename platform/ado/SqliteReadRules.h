#pragma once

#include <QByteArray>
#include <QSet>

struct sqlite3;

namespace ado {

// What a statement a user wrote may do on a database file, told to SQLite
// itself while the statement is prepared: read the database's own tables
// and call the functions a list or report needs; nothing else (no other
// schema, no internal table, no pragma, no attach).
class SqliteReadRules {
public:
    // Reads the names of the database's tables and views, then holds db to
    // the rules until the object goes.
    explicit SqliteReadRules(sqlite3* db);
    ~SqliteReadRules();
    SqliteReadRules(const SqliteReadRules&) = delete;
    SqliteReadRules& operator=(const SqliteReadRules&) = delete;

private:
    static int authorize(void* rules, int action, const char* first, const char* second,
                         const char* database, const char* inner);

    sqlite3* m_db;
    QSet<QByteArray> m_tables; // lower case
};

} // namespace ado

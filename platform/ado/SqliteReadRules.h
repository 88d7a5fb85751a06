#pragma once

#include <QByteArray>
#include <QSet>

struct sqlite3;

namespace ado {

// What a statement a user wrote may do on a database file, told to SQLite
// itself while the statement is prepared: read the database's own tables
// but their secret columns, and call the functions a list or report needs;
// nothing else (no other schema, no internal table, no pragma, no attach).
class SqliteReadRules {
public:
    // The names of a connection's tables and views (lower case), kept from
    // one scope to the next and read again once the file's schema changed.
    class Tables {
    public:
        const QSet<QByteArray>& of(sqlite3* db);

    private:
        QSet<QByteArray> m_names;
        long long m_schemaVersion = -1; // of m_names; -1 before the first read
    };

    // Holds db to the rules, with the tables it names now, until the object goes.
    SqliteReadRules(sqlite3* db, Tables& tables);
    ~SqliteReadRules();
    SqliteReadRules(const SqliteReadRules&) = delete;
    SqliteReadRules& operator=(const SqliteReadRules&) = delete;

    // Whether the last statement refused on this thread was refused for a
    // recursive WITH; asking forgets it.
    static bool takeRecursionRefused() noexcept;

private:
    static int authorize(void* rules, int action, const char* first, const char* second,
                         const char* database, const char* inner);

    sqlite3* m_db;
    const QSet<QByteArray>& m_tables;
};

} // namespace ado

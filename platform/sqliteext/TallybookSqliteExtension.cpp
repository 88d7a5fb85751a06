// The program's collations and functions for the stock sqlite3 shell:
//   sqlite3 -cmd '.load build/app/tallybook-sqlite' tallybook.db
// The registration code is the program's own, compiled here once more with
// every SQLite call routed through the table the shell hands the extension.

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "platform/ado/SqliteFunctions.cpp"

extern "C" __attribute__((visibility("default"))) int
sqlite3_tallybooksqlite_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const int rc = ado::registerSqliteFunctions(db);
    if (rc != SQLITE_OK && errorMessage)
        *errorMessage =
            sqlite3_mprintf("tallybook-sqlite: registration failed: %s", sqlite3_errstr(rc));
    return rc;
}

/*
 * Runs a fixed query on the connection passed in, ignoring any result.
 */
#include <QLabel>
void fill(cDbConnect& db) {
    db.OpenSQLRS("SELECT 1", 0);
}

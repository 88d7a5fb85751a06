/*
 * Times a query through the bare client libraries: SQLite for a file, libpq for a server. Both
 * functions open their own connection, read the fields into native values or QStrings, add them to
 * a throwaway sum so that the reads have a use, and close everything again. The result is rows
 * times columns, Nulls included: 3 rows of 4 columns give 12.
 */
#include "RawScan.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace ado {

long long rawFileScan(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close_v2(db);
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    long long fields = 0;
    // A query that does not prepare gives 0 fields; -1 is kept for a file that does not open.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK) {
        const int n = sqlite3_column_count(st);
        long long sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(st, i);
                    break;
                case SQLITE_FLOAT:
                    sink += static_cast<long long>(sqlite3_column_double(st, i));
                    break;
                case SQLITE_TEXT: {
                    const QString s =
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i));
                    sink += s.size();
                    break;
                }
                default:
                    break;
                }
                ++fields;
            }
        }
        if (sink == -1)
            fields = 0; // keeps the reads from being optimised away
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return fields;
}

long long rawServerScan(const QString& host, const QString& port, const QString& user,
                        const QString& database, const QString& sql) {
    // Named variables, because the array below holds pointers into them until the connection is
    // made.
    const QByteArray h = host.toUtf8(), p = port.toUtf8(), u = user.toUtf8(), d = database.toUtf8();
    const char* keys[] = {"host", "port", "user", "dbname", "client_encoding", nullptr};
    // Runs parallel to the keys, up to the null key that ends both. A null value leaves libpq its
    // default for port or user.
    const char* values[] = {h.constData(),
                            p.isEmpty() ? nullptr : p.constData(),
                            u.isEmpty() ? nullptr : u.constData(),
                            d.constData(),
                            "UTF8",
                            nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // A failed connection still owns memory, so it is finished as well; PQfinish accepts null.
        PQfinish(conn);
        return -1;
    }
    PGresult* r =
        PQexecParams(conn, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    long long fields = -1;
    // A statement that returns no rows has another status and leaves the result at -1.
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        fields = 0;
        long long sink = 0;
        const int rows = PQntuples(r), columns = PQnfields(r);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < columns; ++c, ++fields)
                if (!PQgetisnull(r, row, c))
                    sink += QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c)).size();
        if (sink == -1)
            fields = 0;
    }
    PQclear(r);
    PQfinish(conn);
    return fields;
}

} // namespace ado

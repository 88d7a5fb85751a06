#include "RawScan.h"

#include <sqlite3.h>

namespace ado {

long long rawFileScan(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    long long fields = 0;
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

} // namespace ado

// The floor of a road's read: the program's statements run through the
// engines' own libraries inside this process, timed from after the
// connection is open and every statement is prepared (a process start, the
// extension's load, a schema's read and a session's start are the same for
// any program and are left out) to the last row's last cell read.
//   road_sql file DB EXTENSION STATEMENT [-- STATEMENT]...
//   road_sql server CONNINFO STATEMENT [-- STATEMENT]...
// A STATEMENT is its SQL text in the program's own dialect, followed by its
// parameters; it is rewritten for the engine by the program's own rewriter,
// as the program sends it, before the clock starts. On the file a
// parameter of digits alone is bound as a whole number, any other as a text;
// the server gets every one as a text of no stated type, as the program
// sends them. Prints the milliseconds, the rows read and a digit of the cells' sum.
// C++ rather than Python's modules: the same libraries the program links,
// and no object made per cell that the program does not make.
#include "platform/ado/PgEngine.h"
#include "platform/ado/SqliteEngine.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Statement {
    std::string sql;
    std::vector<std::string> params;
};

struct Figures {
    long long rows = 0;
    unsigned long long touched = 0;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "road_sql: %s\n", what.c_str());
    std::exit(1);
}

bool wholeNumber(const std::string& text) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() > 18)
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

using Clock = std::chrono::steady_clock;

double runFile(const char* path, const char* extension, const std::vector<Statement>& statements,
               Figures& figures) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path, &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(std::string("cannot open ") + path + ": " + sqlite3_errmsg(raw));
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    sqlite3_enable_load_extension(raw, 1);
    char* error = nullptr;
    if (sqlite3_load_extension(raw, extension, nullptr, &error) != SQLITE_OK)
        fail(std::string("cannot load ") + extension + ": " + (error ? error : "?"));
    std::vector<std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>> prepared;
    for (const Statement& s : statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, s.sql.c_str(), int(s.sql.size()), &st, nullptr) != SQLITE_OK)
            fail(std::string(sqlite3_errmsg(raw)) + " in: " + s.sql);
        prepared.emplace_back(st, sqlite3_finalize);
    }
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < statements.size(); ++i) {
        sqlite3_stmt* st = prepared[i].get();
        const std::vector<std::string>& params = statements[i].params;
        for (size_t p = 0; p < params.size(); ++p) {
            if (wholeNumber(params[p]))
                sqlite3_bind_int64(st, int(p + 1), std::atoll(params[p].c_str()));
            else
                sqlite3_bind_text(st, int(p + 1), params[p].c_str(), int(params[p].size()),
                                  SQLITE_STATIC);
        }
        const int columns = sqlite3_column_count(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++figures.rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    figures.touched += static_cast<unsigned long long>(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT:
                    figures.touched +=
                        static_cast<unsigned long long>(sqlite3_column_double(st, c));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    if (const unsigned char* text = sqlite3_column_text(st, c))
                        figures.touched += text[0] + unsigned(sqlite3_column_bytes(st, c));
                }
            }
        }
        if (rc != SQLITE_DONE)
            fail(std::string(sqlite3_errmsg(raw)) + " in: " + statements[i].sql);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double runServer(const char* conninfo, const std::vector<Statement>& statements, Figures& figures) {
    const std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdb(conninfo), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        fail(std::string("cannot connect: ") + PQerrorMessage(conn.get()));
    const auto checked = [&](PGresult* r, const std::string& sql) {
        const std::unique_ptr<PGresult, void (*)(PGresult*)> result(r, PQclear);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(std::string(PQresultErrorMessage(r)) + " in: " + sql);
        for (int row = 0; row < PQntuples(r); ++row) {
            ++figures.rows;
            for (int c = 0; c < PQnfields(r); ++c)
                if (!PQgetisnull(r, row, c))
                    figures.touched += static_cast<unsigned char>(PQgetvalue(r, row, c)[0]) +
                                       unsigned(PQgetlength(r, row, c));
        }
    };
    for (size_t i = 0; i < statements.size(); ++i) {
        const Statement& s = statements[i];
        const std::string name = "floor" + std::to_string(i);
        PGresult* r =
            PQprepare(conn.get(), name.c_str(), s.sql.c_str(), int(s.params.size()), nullptr);
        const std::unique_ptr<PGresult, void (*)(PGresult*)> result(r, PQclear);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(std::string(PQresultErrorMessage(r)) + " in: " + s.sql);
    }
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < statements.size(); ++i) {
        const Statement& s = statements[i];
        std::vector<const char*> values;
        for (const std::string& p : s.params)
            values.push_back(p.c_str());
        const std::string name = "floor" + std::to_string(i);
        checked(PQexecPrepared(conn.get(), name.c_str(), int(values.size()), values.data(), nullptr,
                               nullptr, 0),
                s.sql);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const bool file = argc > 1 && std::strcmp(argv[1], "file") == 0;
    const bool server = argc > 1 && std::strcmp(argv[1], "server") == 0;
    const int first = file ? 4 : 3;
    if ((!file && !server) || argc <= first) {
        std::fprintf(stderr, "usage: road_sql file DB EXTENSION SQL [PARAM...] [-- SQL ...]\n"
                             "       road_sql server CONNINFO SQL [PARAM...] [-- SQL ...]\n");
        return 2;
    }
    std::vector<Statement> statements(1);
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            statements.emplace_back();
        else if (statements.back().sql.empty())
            statements.back().sql = argv[i];
        else
            statements.back().params.emplace_back(argv[i]);
    }
    for (Statement& s : statements) {
        if (s.sql.empty())
            fail("a statement without its SQL");
        const QString sql = QString::fromStdString(s.sql);
        s.sql = (file ? ado::SqliteEngine::rewritten(sql) : ado::PgEngine::rewritten(sql))
                    .toStdString();
    }
    Figures figures;
    const double ms = file ? runFile(argv[2], argv[3], statements, figures)
                           : runServer(argv[2], statements, figures);
    // The cells' sum goes out too, so that no read of them is left out.
    std::printf("%.3f %lld %llu\n", ms, figures.rows, figures.touched % 10);
    return 0;
}

// The link search over 1,000,000 generated links, with a LIKE condition and
// a date range, on the file engine and (when a test server is set) on the
// server engine; prints the times side by side.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <QUuid>

#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

int linkCount() {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_LINKS");
    return n > 0 ? n : 1000000;
}

const QString kSelect =
    "SELECT T_LINKS.LINK_ID, T_LINKS.FOLDER_ID, T_FOLDERS.FOLDER_NAME, T_LINKS.NAME, T_LINKS.PATH, "
    "T_LINKS.DATE_OPEN, T_LINK_INDEX.KEY_ID, T_LINKS.USERNAME, T_LINKS.MACHINE, T_LINKS.SHARED "
    "FROM "
    "(T_FOLDERS RIGHT JOIN T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID) LEFT JOIN "
    "T_LINK_INDEX ON "
    "T_LINKS.LINK_ID = T_LINK_INDEX.LINK_ID";

struct Engine {
    ado::ConnectionParams params;
    bool server = false;
    QString search;
};

void fill(const Engine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    cn.Execute("CREATE TABLE T_FOLDERS (FOLDER_ID INT NOT NULL, CONSTRAINT pkFolders PRIMARY KEY "
               "(FOLDER_ID), FATHER_ID INT NULL, FOLDER_NAME nvarchar(255) NULL)");
    cn.Execute(
        "CREATE TABLE T_LINKS (LINK_ID INT NOT NULL, CONSTRAINT pkLinks PRIMARY KEY (LINK_ID), "
        "FOLDER_ID INT, NAME nvarchar(255), PATH nvarchar(2000), DATE_OPEN DATETIME, UserName "
        "nvarchar(25), MACHINE nvarchar(25), SHARED BIT)");
    cn.Execute("CREATE TABLE T_LINK_INDEX (LINK_ID INT, KEY_ID INT)");
    for (int f = 1; f <= 50; ++f)
        cn.Execute("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (?, ?)",
                   {int32_t(f), QStringLiteral("Folder %1").arg(f)});
    const QString date = e.server ? "timestamp '2024-01-01' + (i % 365) * interval '1 day'"
                                  : "DateAdd(d, i % 365, '2024/01/01 00:00')";
    cn.Execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, DATE_OPEN, UserName, MACHINE, "
               "SHARED) "
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "SELECT i, i % 50 + 1, 'Document ' || i, 'C:\\Docs\\f' || (i % 50) || '\\doc' || i "
               "|| '.doc', " +
                   date + ", 'user' || (i % 7), 'PC' || (i % 3), 0 FROM n",
               {int32_t(linkCount())});
    cn.Execute(
        "INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) SELECT LINK_ID, FOLDER_ID FROM T_LINKS WHERE "
        "FOLDER_ID < 5");
}

void runSearch(benchmark::State& state, const Engine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(kSelect + " WHERE " + e.search, cn, ado::adOpenForwardOnly, ado::adLockOptimistic);
        long rows = 0;
        for (; !rs.Eof(); rs.MoveNext())
            ++rows;
        state.counters["rows"] = double(rows);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    Engine file;
    file.params.provider = "Microsoft.Jet.OLEDB.4.0";
    file.params.dataSource = dir.path() + "/links.mdb";
    file.search = "(T_LINKS.NAME LIKE \"%ument 12%\") AND T_LINKS.DATE_OPEN>=#03-01-2024#  AND "
                  "T_LINKS.DATE_OPEN<=#03-31-2024# ";
    ado::Connection::CreateDatabaseFile(file.params.dataSource);
    fill(file);
    benchmark::RegisterBenchmark("LinkSearch/File",
                                 [&](benchmark::State& s) { runSearch(s, file); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);

    Engine server;
    server.server = true;
    QString database;
    if (!qEnvironmentVariable("TALLYBOOK_PG_HOST").isEmpty()) {
        server.params.provider = "SQLOLEDB";
        server.params.server = qEnvironmentVariable("TALLYBOOK_PG_HOST");
        server.params.port = qEnvironmentVariable("TALLYBOOK_PG_PORT");
        server.params.user = qEnvironmentVariable("TALLYBOOK_PG_USER");
        server.params.database = "postgres";
        database = "tb_bench_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        ado::Connection admin;
        admin.Open(server.params);
        admin.Execute("CREATE DATABASE " + database);
        server.params.database = database;
        server.search =
            "(T_LINKS.NAME LIKE '%ument 12%') AND Datediff(Minute,'2024/03/01 00:00',"
            "T_LINKS.DATE_OPEN)>=0 AND Datediff(Minute,'2024/03/31 23:59',T_LINKS.DATE_OPEN)<=0";
        fill(server);
        benchmark::RegisterBenchmark("LinkSearch/Server",
                                     [&](benchmark::State& s) { runSearch(s, server); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }

    TimeKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("link search over %d links: file %.1f ms, server %s\n", linkCount(),
                reporter.times["LinkSearch/File/iterations:3"],
                database.isEmpty()
                    ? "not run (no TALLYBOOK_PG_HOST)"
                    : QByteArray::number(reporter.times["LinkSearch/Server/iterations:3"], 'f', 1)
                          .append(" ms")
                          .constData());
    if (!database.isEmpty()) {
        ado::ConnectionParams admin = server.params;
        admin.database = "postgres";
        ado::Connection cn;
        cn.Open(admin);
        cn.Execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    }
    benchmark::Shutdown();
    return 0;
}

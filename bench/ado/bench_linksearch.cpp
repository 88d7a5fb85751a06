// The link search over 1,000,000 generated links, with a LIKE condition and
// a date range, on the file engine and (when a test server is set) on the
// server engine, each beside the same SELECT read raw through the engine's
// own client library; prints the times side by side. The tables carry the
// indexes the schema upgrade makes.
#include "platform/ado/Connection.h"
#include "platform/ado/RawScan.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <QUuid>

#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// An unset, unreadable, zero or negative setting gives the full million.
int linkCount() {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_LINKS");
    return n > 0 ? n : 1000000;
}

// Ten columns, a number runRaw divides by to turn fields into rows. The joins keep a link that has
// no folder or no index row, with nulls in those columns. A link with several index rows would
// come out once for each, but fill gives a link one at most.
const QString kSelect =
    "SELECT T_LINKS.LINK_ID, T_LINKS.FOLDER_ID, T_FOLDERS.FOLDER_NAME, T_LINKS.NAME, T_LINKS.PATH, "
    "T_LINKS.DATE_OPEN, T_LINK_INDEX.KEY_ID, T_LINKS.USERNAME, T_LINKS.MACHINE, T_LINKS.SHARED "
    "FROM "
    "(T_FOLDERS RIGHT JOIN T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID) LEFT JOIN "
    "T_LINK_INDEX ON "
    "T_LINKS.LINK_ID = T_LINK_INDEX.LINK_ID";

// One database and its conditions in the dialects of the two roads. The registered benchmarks hold
// an Engine by reference, so it must live until they have run.
struct Engine {
    ado::ConnectionParams params;
    bool server = false;
    QString search;
    // What the raw library is given, and on the server also the program's
    // own condition sent as it stands.
    QString rawSearch;
    QString rawProgramSearch;
};

// Expects an empty database, since it creates the tables itself. Both engines get the same tables
// and rows, and only the date expression differs.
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
    // Dates run from 1 January to 30 December 2024, all at midnight. In this leap year i % 365 =
    // 60 is 1 March and 90 is 31 March, so 31 of every 365 links fall in the searched month.
    const QString date = e.server ? "timestamp '2024-01-01' + (i % 365) * interval '1 day'"
                                  : "DateAdd(d, i % 365, '2024/01/01 00:00')";
    // In parts, so that no one statement runs into the server's time limit.
    constexpr int kPart = 100000;
    // The bounds are inclusive and the last part is cut to the count: with 250,000 links the parts
    // are 1 to 100,000, 100,001 to 200,000 and 200,001 to 250,000.
    for (int first = 1; first <= linkCount(); first += kPart)
        cn.Execute("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, DATE_OPEN, UserName, "
                   "MACHINE, SHARED) "
                   "WITH RECURSIVE n(i) AS (SELECT CAST(? AS INT) UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < ?) "
                   "SELECT i, i % 50 + 1, 'Document ' || i, 'C:\\Docs\\f' || (i % 50) || "
                   "'\\doc' || i || '.doc', " +
                       date + ", 'user' || (i % 7), 'PC' || (i % 3), 0 FROM n",
                   {int32_t(first), int32_t(std::min(linkCount(), first + kPart - 1))});
    // Folders are i % 50 + 1, so folders 1 to 4 hold 4 links in 50: 80,000 of a million links get
    // a key, and the others show a null KEY_ID.
    cn.Execute(
        "INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) SELECT LINK_ID, FOLDER_ID FROM T_LINKS WHERE "
        "FOLDER_ID < 5");
    // Made after the load, so that the inserts need not keep these indexes up to date row by row.
    for (const char* index : {"CREATE INDEX idxLinksFolder ON T_LINKS (FOLDER_ID)",
                              "CREATE INDEX idxLinksDateOpen ON T_LINKS (DATE_OPEN)",
                              "CREATE INDEX idxLinkIndexLink ON T_LINK_INDEX (LINK_ID)"})
        cn.Execute(QString::fromLatin1(index));
    // Gives the planner statistics on the fresh tables, without which it would choose its plans
    // from default guesses.
    if (e.server)
        cn.Execute("ANALYZE");
}

void runSearch(benchmark::State& state, const Engine& e) {
    // Opened once, outside the timed loop, so the time is that of the query and the walk over its
    // rows, not of connecting.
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

// The same SELECT through the engine's client library alone.
void runRaw(benchmark::State& state, const Engine& e, const QString& where) {
    // The file engine turns this right join into a left join of the same rows.
    QString select = kSelect;
    // Only the opening of the join is replaced. The ON condition that follows names both tables
    // and holds for either order.
    if (!e.server)
        select.replace("(T_FOLDERS RIGHT JOIN T_LINKS ON", "(T_LINKS LEFT JOIN T_FOLDERS ON");
    const QString sql = select + " WHERE " + where;
    long long fields = 0;
    for (auto _ : state)
        fields = e.server ? ado::rawServerScan(e.params.server, e.params.port, e.params.user,
                                               e.params.database, sql)
                          : ado::rawFileScan(e.params.dataSource, sql);
    // A negative count is how the scans report failure.
    if (fields < 0)
        state.SkipWithError("the raw query failed");
    // The scans count fields, and kSelect has ten columns, so 9,440 fields are 944 rows. The
    // divisor must change with the column list.
    state.counters["rows"] = double(fields) / 10;
}

// The library adds "/iterations:3" to the name because of Iterations(3), so the two must change
// together. A benchmark that did not run, for instance because of a filter, gives 0.
double timeOf(const std::map<std::string, double>& times, const std::string& name) {
    const auto it = times.find(name + "/iterations:3");
    return it == times.end() ? 0 : it->second;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Holds the file database and deletes it when main ends, so it must outlive the benchmarks.
    QTemporaryDir dir;
    Engine file;
    file.params.provider = "Microsoft.Jet.OLEDB.4.0";
    file.params.dataSource = dir.path() + "/links.mdb";
    // In a million links 11,111 names have a number that begins with 12, and with 31 days in 365
    // about 940 of them remain. The upper bound takes in 31 March because every stored time is
    // midnight.
    file.search = "(T_LINKS.NAME LIKE \"%ument 12%\") AND T_LINKS.DATE_OPEN>=#03-01-2024#  AND "
                  "T_LINKS.DATE_OPEN<=#03-31-2024# ";
    // The engine's date collation is not there for the raw library; the
    // stored form sorts the same as plain text.
    file.rawSearch = "T_LINKS.NAME LIKE '%ument 12%' AND T_LINKS.DATE_OPEN COLLATE BINARY >= "
                     "'2024-03-01 00:00:00' AND T_LINKS.DATE_OPEN COLLATE BINARY <= "
                     "'2024-03-31 00:00:00'";
    ado::Connection::CreateDatabaseFile(file.params.dataSource);
    fill(file);
    // The lambda only runs in RunSpecifiedBenchmarks further down and refers to file, which
    // therefore must stay unchanged and in scope until then.
    benchmark::RegisterBenchmark("LinkSearch/File",
                                 [&](benchmark::State& s) { runSearch(s, file); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("RawQuery/File",
                                 [&](benchmark::State& s) { runRaw(s, file, file.rawSearch); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);

    // Declared outside the block below because the lambdas registered there refer to it after the
    // block has ended.
    Engine server;
    server.server = true;
    // Stays empty when no server is set. The printing and the final drop both go by this.
    QString database;
    if (!qEnvironmentVariable("TALLYBOOK_PG_HOST").isEmpty()) {
        server.params.provider = "SQLOLEDB";
        server.params.server = qEnvironmentVariable("TALLYBOOK_PG_HOST");
        server.params.port = qEnvironmentVariable("TALLYBOOK_PG_PORT");
        server.params.user = qEnvironmentVariable("TALLYBOOK_PG_USER");
        server.params.database = "postgres";
        // A random name of its own for each run, so that runs on one server do not meet. Hex
        // digits and underscores need no quoting in the SQL.
        database = "tb_bench_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        ado::Connection admin;
        admin.Open(server.params);
        admin.Execute("CREATE DATABASE " + database);
        // Must come before fill, which would otherwise create the tables in the postgres database.
        server.params.database = database;
        server.search =
            "(T_LINKS.NAME LIKE '%ument 12%') AND Datediff(Minute,'2024/03/01 00:00',"
            "T_LINKS.DATE_OPEN)>=0 AND Datediff(Minute,'2024/03/31 23:59',T_LINKS.DATE_OPEN)<=0";
        server.rawProgramSearch =
            "T_LINKS.NAME LIKE '%ument 12%' AND tb_datediff('minute','2024/03/01 00:00',"
            "T_LINKS.DATE_OPEN)>=0 AND tb_datediff('minute','2024/03/31 23:59',T_LINKS.DATE_OPEN)"
            "<=0";
        // A half-open range on the bare column. As all dates are midnight, it picks the same rows
        // as the minute differences up to 23:59 above.
        server.rawSearch = "T_LINKS.NAME LIKE '%ument 12%' AND T_LINKS.DATE_OPEN >= "
                           "'2024-03-01 00:00' AND T_LINKS.DATE_OPEN < '2024-04-01 00:00'";
        fill(server);
        benchmark::RegisterBenchmark("LinkSearch/Server",
                                     [&](benchmark::State& s) { runSearch(s, server); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(
            "RawQuery/Server", [&](benchmark::State& s) { runRaw(s, server, server.rawSearch); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(
            "RawQueryProgramSql/Server",
            [&](benchmark::State& s) { runRaw(s, server, server.rawProgramSearch); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }

    TimeKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double fileSearch = timeOf(reporter.times, "LinkSearch/File");
    const double fileRaw = timeOf(reporter.times, "RawQuery/File");
    // The goals are only printed and do not change the exit code. A raw time of 0, from a
    // benchmark that did not run, gives ratio 0 instead of a division by zero.
    std::printf("link search over %d links (goal under 200 ms on both engines, file under 1.5x "
                "its raw query):\n  file:   %.1f ms, raw query %.1f ms, ratio %.2f\n",
                linkCount(), fileSearch, fileRaw, fileRaw > 0 ? fileSearch / fileRaw : 0.0);
    if (database.isEmpty()) {
        std::printf("  server: not run (no TALLYBOOK_PG_HOST)\n");
    } else {
        const double search = timeOf(reporter.times, "LinkSearch/Server");
        const double raw = timeOf(reporter.times, "RawQuery/Server");
        std::printf("  server: %.1f ms, raw query %.1f ms (plain timestamp comparisons), %.1f ms "
                    "(the date helper as the SQL names it), ratio %.2f\n",
                    search, raw, timeOf(reporter.times, "RawQueryProgramSql/Server"),
                    raw > 0 ? search / raw : 0.0);
    }
    if (!database.isEmpty()) {
        // The drop goes through the postgres database, since a server does not drop the database a
        // session is connected to. FORCE ends any sessions still open on it.
        ado::ConnectionParams admin = server.params;
        admin.database = "postgres";
        ado::Connection cn;
        cn.Open(admin);
        cn.Execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    }
    benchmark::Shutdown();
    return 0;
}

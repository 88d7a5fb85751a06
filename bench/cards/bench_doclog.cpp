// The opening log viewer over 1,000,000 log rows: the rows of one user in one
// month, listed by cDocLog.LoadDocLog as the Find button lists them, on the
// embedded file and (when a test server is set) on the server; beside each,
// the same query read raw through the data layer without filling a list. Then
// the write of a part of a run of new files' rows, with a connection of its
// own and through the connection kept for the run.
#include "app/cards/DocLogForm.h"
#include "app/cards/cDocLog.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>

#include "bench/SlicedFillTiming.h"
#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// An unset, unreadable, zero or negative setting gives the full million.
int rowCount() {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_LOG_ROWS");
    return n > 0 ? n : 1000000;
}

// Fifty users over four years, a row every seven minutes or so.
const QString kUser = QStringLiteral("user7");
// Day first, then month, as in the wide filter's 26-05-2021.
const QString kFrom = QStringLiteral("01-03-2023");
const QString kTo = QStringLiteral("31-03-2023");

// Besides the settings, it carries results: viewer stores its row counts and timings here, raw
// checks its own count against them, and printViewer prints them after the run.
struct Engine {
    bool server = false;
    QString logLocation;
    ado::ConnectionParams params; // the database that holds T_LOG
    QString provider;
    int rows = 0;
    SlicedFillTiming timing;
    int wideRows = 0;
    SlicedFillTiming wideTiming;
};

Engine g_file;
Engine g_server;
// Empty until prepareServer picks a name, which tells dropServer whether there may be something to
// drop.
QString g_serverDatabase;

void fill(const Engine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    // 2,103,840 minutes are the 1,461 days of 2021 to 2024. Rows step by 7 minutes and wrap round:
    // row 300,549 gives 2,103,843, which is 3 minutes past the start. As 7 does not divide the
    // span, no two of a million rows share a minute. A million rows pass over the span a little
    // more than three times.
    const QString date =
        e.server
            ? QStringLiteral("timestamp '2021-01-01' + ((i * 7) % 2103840) * interval '1 minute'")
            : QStringLiteral("DateAdd(n, (i * 7) % 2103840, '2021/01/01 00:00')");
    cn.Execute(
        QStringLiteral("INSERT INTO T_LOG (LOG_ID, LINK_ID, NAME, DATE_ID, SysUser, MACHINE, "
                       "PATH, NOTE) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < ?) "
                       "SELECT i, 0, 'doc' || i, ") +
            date +
            QStringLiteral(", 'user' || (i % 50), 'PC' || (i % 9), '/srv/docs/f' || (i % "
                           "40) || '/doc' || i || '.odt', NULL FROM n"),
        {Variant(int32_t(rowCount()))});
}

// The program's settings for the engine, as its start-up leaves them.
void useEngine(const Engine& e) {
    // The settings are shared by the whole program and benchmarks of both engines run in turn, so
    // each starts from a clean state. Otherwise the server's names would still be set when the
    // file's turn comes.
    ResetConnectionGlobals();
    RegSetLogLocation(e.logLocation);
    gOleDbProvider = e.provider;
    if (e.server) {
        // Host and port go into one name joined by a comma, as in "host,5432". Without a port the
        // host stands alone.
        gSqlServerName = e.params.port.isEmpty()
                             ? e.params.server
                             : e.params.server + QLatin1Char(',') + e.params.port;
        gSqlDatabaseName = e.params.database;
        gSqlUserName = e.params.user;
        gDbKind = 2;
    } else {
        gDbKind = 1;
    }
}

// The order matters: both files must exist and their locations be set before the schema upgrade,
// which takes no arguments and so relies on these settings. The rows come last, once the tables
// are in place.
void prepareFile(const QString& dir) {
    const QString main = dir + QStringLiteral("/tallybook.db");
    const QString log = dir + QStringLiteral("/tallybook-log.db");
    CreateSuppliedDatabaseFile(main, SuppliedDatabase::Main);
    CreateSuppliedDatabaseFile(log, SuppliedDatabase::Log);
    RegSetDbLocation(main);
    RegSetLogLocation(log);
    RegSetOleDbProvider(kInstalledProvider);
    InitConnectionConstants();
    gDbPath = main;
    UpgradeDatabaseSchema();
    g_file.logLocation = log;
    g_file.provider = kInstalledProvider;
    g_file.params.provider = kInstalledProvider;
    // The log file and not the main one, since fill and raw open these parameters directly to
    // reach T_LOG.
    g_file.params.dataSource = log;
    fill(g_file);
}

// Returns false when no server is set or the installation fails, and the server benchmarks are
// then not registered. After a failed installation the database name stays set, so dropServer
// still removes the database.
bool prepareServer() {
    if (qEnvironmentVariable("TALLYBOOK_PG_HOST").isEmpty())
        return false;
    ado::ConnectionParams admin;
    admin.provider = QStringLiteral("SQLOLEDB");
    admin.server = qEnvironmentVariable("TALLYBOOK_PG_HOST");
    admin.port = qEnvironmentVariable("TALLYBOOK_PG_PORT");
    admin.user = qEnvironmentVariable("TALLYBOOK_PG_USER");
    admin.database = QStringLiteral("postgres");
    g_serverDatabase =
        QStringLiteral("tb_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ado::Connection cn;
    cn.Open(admin);
    cn.Execute(QStringLiteral("CREATE DATABASE ") + g_serverDatabase);
    g_server.server = true;
    g_server.params = admin;
    g_server.params.database = g_serverDatabase;
    g_server.provider = admin.provider;
    g_server.logLocation = QStringLiteral("server");
    // Needed before InstallServerDatabase, which is given no connection and so must find the new
    // database through the settings.
    useEngine(g_server);
    if (!InstallServerDatabase())
        return false;
    fill(g_server);
    return true;
}

// Called once the results are printed. It connects to the postgres database, because a session
// cannot drop its own, and IF EXISTS covers a name that was chosen but never created.
void dropServer() {
    if (g_serverDatabase.isEmpty())
        return;
    ado::ConnectionParams admin = g_server.params;
    admin.database = QStringLiteral("postgres");
    ado::Connection cn;
    cn.Open(admin);
    cn.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + g_serverDatabase +
               QStringLiteral(" WITH (FORCE)"));
}

// One user's month, or (wide) every user's first 146 days: about a tenth of the log.
const ado::SqlCondition& filter(bool wide = false) {
    // Each filter is built once, so rawQuery's text and the values raw binds come from the same
    // object. At a million rows this one matches about 380 rows and the wide one about 120,000, as
    // the wrapped dates lie denser in the first months.
    static const ado::SqlCondition f = DocLogForm::BuildLogFilter(kFrom, kTo, kUser, QString());
    static const ado::SqlCondition all = DocLogForm::BuildLogFilter(
        QStringLiteral("01-01-2021"), QStringLiteral("26-05-2021"), QString(), QString());
    return wide ? all : f;
}

// The text holds placeholders for the values, so whoever runs it must bind the params of filter
// with the same wide flag. LOG_ID settles the order of rows with equal dates.
QString rawQuery(bool wide = false) {
    return QStringLiteral("SELECT DATE_ID, PATH, NAME, SysUser, MACHINE FROM T_LOG WHERE ") +
           filter(wide).text + QStringLiteral(" ORDER BY DATE_ID, LOG_ID");
}

void viewer(benchmark::State& state, Engine& e, bool wide) {
    useEngine(e);
    ListViewCtl list;
    // One header for each of the five columns rawQuery reads.
    for (int i = 0; i < 5; ++i)
        list.ColumnHeaders().Add();
    cDocLog log;
    // References into the engine, so that the figures outlive this call and reach raw and
    // printViewer.
    SlicedFillTiming& timing = wide ? e.wideTiming : e.timing;
    int& rows = wide ? e.wideRows : e.rows;
    for (auto _ : state) {
        timing.measure(list, [&] { log.LoadDocLog(list, filter(wide)); });
        rows = list.ListItems().Count();
    }
    state.counters["rows"] = rows;
    state.counters["first_page_ms"] = timing.firstPageMs;
    state.counters["blocked_ms"] = timing.blockedMs;
}

void raw(benchmark::State& state, const Engine& e, bool wide) {
    // Connects by the engine's own parameters and so needs no useEngine. The connection is opened
    // outside the timed loop.
    ado::Connection cn;
    cn.Open(e.params);
    long rows = 0;
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(rawQuery(wide), cn, filter(wide).params, ado::adOpenForwardOnly,
                ado::adLockReadOnly);
        rows = 0;
        for (; !rs.Eof(); rs.MoveNext())
            ++rows;
    }
    // Compares with the count the viewer left in the engine, so the viewer of the same width must
    // have run first. registerViewer registers them in that order.
    if (rows != (wide ? e.wideRows : e.rows))
        state.SkipWithError("the raw query and the viewer disagree");
    state.counters["rows"] = double(rows);
}

// A part of new files' rows as the main window writes it.
void writes(benchmark::State& state, const Engine& e, bool kept) {
    // AddRows is given no connection, so the settings decide which database is written.
    useEngine(e);
    std::vector<cDocLog::Row> rows;
    for (int i = 0; i < 64; ++i)
        rows.push_back({0, QStringLiteral("/home/ann/build/unit%1.o").arg(i),
                        Variant(QDateTime::currentDateTime()), kUser, QStringLiteral("PC1"),
                        QString()});
    cDocLog log;
    // With kept, one connection serves all the iterations. Without it, each AddRows opens its own,
    // and the difference between the two times is the cost of connecting.
    log.KeepOpen(kept);
    // Every pass adds the same 64 rows again, so 20 passes leave 1,280 more rows in the log.
    for (auto _ : state)
        if (!log.AddRows(rows))
            state.SkipWithError("the rows were not written");
    // Lets go of the kept connection, outside the timed loop.
    log.KeepOpen(false);
}

void registerViewer(const char* engine, Engine& e) {
    // The lambdas run long after this loop, so they take wide by value. The engine is taken by
    // reference, as its results must be seen later, and that holds because it is a global.
    for (const bool wide : {false, true}) {
        const QString part = wide ? QStringLiteral("/wide") : QString();
        benchmark::RegisterBenchmark(
            QStringLiteral("DocLogViewer/%1%2").arg(engine, part).toStdString().c_str(),
            [&e, wide](benchmark::State& s) { viewer(s, e, wide); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(
            QStringLiteral("RawQuery/%1%2").arg(engine, part).toStdString().c_str(),
            [&e, wide](benchmark::State& s) { raw(s, e, wide); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

// The keys must repeat the registered names with the library's suffix, as in
// "DocLogViewer/File/wide/iterations:3". The map is not const because looking up a missing name
// adds it with 0, which is then printed.
void printViewer(const char* engine, const Engine& e, std::map<std::string, double>& times) {
    for (const bool wide : {false, true}) {
        const std::string part = std::string(engine) + (wide ? "/wide" : "");
        const SlicedFillTiming& t = wide ? e.wideTiming : e.timing;
        std::printf("  %-12s %6d rows: viewer %.1f ms (first page %.1f ms, blocked at most "
                    "%.1f ms), raw query %.1f ms\n",
                    part.c_str(), wide ? e.wideRows : e.rows,
                    times["DocLogViewer/" + part + "/iterations:3"], t.firstPageMs, t.blockedMs,
                    times["RawQuery/" + part + "/iterations:3"]);
    }
}

void registerWrites(const char* engine, Engine& e) {
    for (const bool kept : {false, true}) {
        const std::string name =
            QStringLiteral("RowsWrite/%1/%2").arg(engine, kept ? "kept" : "own").toStdString();
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&e, kept](benchmark::State& s) { writes(s, e, kept); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is made, which picks its platform then. Offscreen lets the
    // list view run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    QApplication app(argc, argv);
    LOAD_DEFALT();
    prepareFile(dir.path());
    // Leaves the program set to the server. The file benchmarks are not disturbed, as viewer and
    // writes call useEngine themselves.
    const bool server = prepareServer();

    registerViewer("File", g_file);
    if (server)
        registerViewer("Server", g_server);
    // Registered after the viewers, so that the rows these add cannot change the log while the
    // viewer and the raw query are compared.
    registerWrites("File", g_file);
    if (server)
        registerWrites("Server", g_server);
    auto times = RunBenchmarksKeepingTimes(&argc, argv);
    // The query shows only placeholders, so its values are printed beside it.
    std::printf("query: %s\n  values: %s, %s, %s (the From and To days, the user)\n",
                qPrintable(rawQuery()), qPrintable(kFrom), qPrintable(kTo), qPrintable(kUser));
    std::printf("opening log of %d rows, one user and a month, and (wide) every user's first "
                "146 days; goal: first page and blocked under 300 ms:\n",
                rowCount());
    printViewer("File", g_file, times);
    if (server)
        printViewer("Server", g_server, times);
    else
        std::printf("  server: not run (no TALLYBOOK_PG_HOST)\n");
    std::printf("a write of 64 new files' rows, its own connection / the run's kept one:\n");
    std::printf("  file:   %.1f ms / %.1f ms\n", times["RowsWrite/File/own/iterations:20"],
                times["RowsWrite/File/kept/iterations:20"]);
    if (server)
        std::printf("  server: %.1f ms / %.1f ms\n", times["RowsWrite/Server/own/iterations:20"],
                    times["RowsWrite/Server/kept/iterations:20"]);
    // Called without looking at server, because a failed installation also leaves a database
    // behind. With no server set it returns at once.
    dropServer();
    return 0;
}

// A basis list of 100,000 rows (TALLYBOOK_BENCH_BASIS_ROWS sets another
// number) filled into its list view by clsDataObjectList.LoadToListView as its
// window fills it: a text column and a Combo column whose
// keys are translated through a 1,000-entry value list. Beside it, the same
// statement read raw through the data layer: the database's share of the
// fill; the rest is the view's. On the embedded file and, when a test server
// is set, on the server.
#include "app/basis/clsDataObjectList.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "bench/BenchEngines.h"
#include "bench/SlicedFillTiming.h"
#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

const int kRows = [] {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_BASIS_ROWS");
    return n > 0 ? n : 100000;
}();
constexpr int kCategories = 1000;

struct Engine : BenchEngine {
    int listed = 0;
    SlicedFillTiming timing;
    // The floor of the first page: the same query opened and its first
    // page's rows read through the data layer alone.
    double rawFirstPageMs = 0;
};

// The rows the first slice of the fill brings at least.
constexpr int kFirstPage = 200;

Engine g_file;
Engine g_server;

// The list table, its value list and their metadata rows.
void fill(const Engine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    const QStringList ddl = {
        QStringLiteral("CREATE TABLE t_big (id int NOT NULL, name nvarchar(30) NULL, cat int NULL, "
                       "CONSTRAINT pk_t_big PRIMARY KEY (id))"),
        QStringLiteral("CREATE TABLE t_cat (cat_id int NOT NULL, cat_name nvarchar(30) NULL, "
                       "CONSTRAINT pk_t_cat PRIMARY KEY (cat_id))"),
    };
    for (const QString& s : ddl)
        cn.Execute(s);
    const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                          "FROM n WHERE i < ?) ");
    cn.Execute(QStringLiteral("INSERT INTO t_cat (cat_id, cat_name) ") + series +
                   QStringLiteral("SELECT i, 'category ' || i FROM n"),
               {Variant(int32_t(kCategories))});
    cn.Execute(QStringLiteral("INSERT INTO t_big (id, name, cat) ") + series +
                   QStringLiteral("SELECT i, 'row ' || i, (i % ?) + 1 FROM n"),
               {Variant(int32_t(kRows)), Variant(int32_t(kCategories))});
    cn.Execute(QStringLiteral("INSERT INTO t_table_defs ([TABLE], PrimaryKeyField, "
                              "DescriptionField, table_description, Incrementation, managed) "
                              "VALUES ('t_big', 'id', 'name', 'big', 2, 1)"));
    const QString field = QStringLiteral(
        "INSERT INTO t_field_defs ([TABLE], [FIELD], ORDNO, ControlType, fieldType, Required, "
        "Enabled, ShowInList, ColumnNo, ColumnCaption, ColumnWidth, sql_select, ValueField, "
        "DescrField) VALUES ('t_big', ?, ?, ?, ?, 1, 1, ?, ?, ?, 2000, ?, ?, ?)");
    const Variant none = Variant::null();
    cn.Execute(field, {Variant("id"), Variant(int32_t(1)), Variant(int32_t(1)), Variant(int32_t(2)),
                       Variant(int32_t(0)), none, Variant("id"), none, none, none});
    cn.Execute(field,
               {Variant("name"), Variant(int32_t(2)), Variant(int32_t(1)), Variant(int32_t(1)),
                Variant(int32_t(1)), Variant(int32_t(1)), Variant("name"), none, none, none});
    cn.Execute(field, {Variant("cat"), Variant(int32_t(3)), Variant(int32_t(2)),
                       Variant(int32_t(2)), Variant(int32_t(1)), Variant(int32_t(2)),
                       Variant("cat"), Variant("select cat_id, cat_name from t_cat"),
                       Variant("cat_id"), Variant("cat_name")});
}

void useEngine(const Engine& e) {
    UseBenchEngine(e);
}

// The list window's road: the first page at once, the rest in slices from
// the event loop. Timed is the whole fill; the first page and the longest the
// event loop waited meanwhile are counters.
void listFill(benchmark::State& state, Engine& e) {
    useEngine(e);
    // Shown, as in its window: the view lays out the rows as they come.
    ListViewCtl lv;
    lv.resize(640, 480);
    lv.show();
    clsDataObjectList list;
    list.Init(QStringLiteral("t_big"));
    list.ConfigureListView(lv);
    SlicedFillTiming timing;
    for (auto _ : state) {
        timing.measure(lv, [&] { list.LoadToListView(lv, QStringLiteral("id")); });
        e.listed = lv.ListItems().Count();
    }
    if (e.listed != kRows)
        state.SkipWithError("the list did not show every row");
    state.counters["rows"] = e.listed;
    state.counters["first_page_ms"] = timing.firstPageMs;
    state.counters["blocked_ms"] = timing.blockedMs;
    e.timing = timing;
}

void raw(benchmark::State& state, Engine& e) {
    long rows = 0;
    e.rawFirstPageMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // A connection and a forward cursor of its own, as the fill opens them.
        ado::Connection cn;
        cn.Open(e.params);
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM t_big order by id"), cn, ado::adOpenForwardOnly,
                ado::adLockOptimistic);
        rows = 0;
        for (; !rs.Eof(); rs.MoveNext())
            if (++rows == kFirstPage)
                e.rawFirstPageMs = std::max(e.rawFirstPageMs, double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = double(rows);
}

void registerEngine(const char* name, Engine& e) {
    const std::string n(name);
    benchmark::RegisterBenchmark(("BasisListFill/" + n).c_str(),
                                 [&e](benchmark::State& s) { listFill(s, e); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("RawRead/" + n).c_str(), [&e](benchmark::State& s) { raw(s, e); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

void printEngine(const char* name, const Engine& e, std::map<std::string, double>& times) {
    const std::string n(name);
    const double fill = times["BasisListFill/" + n + "/iterations:3"];
    const double db = times["RawRead/" + n + "/iterations:3"];
    std::printf("  %-6s  %.1f ms in all (raw read %.1f ms); first page %.1f ms (raw first page "
                "%.1f ms), window blocked at most %.1f ms (goal: both under 300 ms)\n",
                name, fill, db, e.timing.firstPageMs, e.rawFirstPageMs, e.timing.blockedMs);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    QApplication app(argc, argv);
    LOAD_DEFALT();
    const bool server = PrepareBenchEngines(g_file, g_server, dir.path(), fill);
    registerEngine("File", g_file);
    if (server)
        registerEngine("Server", g_server);
    auto times = RunBenchmarksKeepingTimes(&argc, argv);
    std::printf("basis list of %d rows, a text and a Combo column (%d-entry value list):\n", kRows,
                kCategories);
    printEngine("File", g_file, times);
    if (server)
        printEngine("Server", g_server, times);
    else
        std::printf("  server: not run (no TALLYBOOK_PG_HOST)\n");
    DropBenchServer(g_server);
    return 0;
}

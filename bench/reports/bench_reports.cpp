// A report of 100,000 rows (five columns, two parameters, both valued) run
// by clsDataView.LoadToListView into the report list. Beside it, the same
// statement with its bound values read through the data layer (the
// database's share of the fill) and the same SELECT read by the layer's raw
// scan straight through the engine's library. On the embedded file and,
// when a test server is set, on the server.
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/reports/ReportListView.h"
#include "app/reports/clsDataView.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RawScan.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QTemporaryDir>

#include "bench/BenchEngines.h"
#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const int kRows = [] {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_REPORT_ROWS");
    return n > 0 ? n : 100000;
}();

const QString kView = QStringLiteral("big_report");
const QString kTemplate =
    QStringLiteral("SELECT id, name, cat, amount, opened FROM t_big WHERE id > 0"
                   "{ AND cat >= %cat_from}{ AND opened >= %from_date}");
// The same SELECT for the raw scans, which take no bound values. The
// engine's bare library lacks the layer's date comparison, and every row is
// later than the date condition, so that condition is left out: the rows
// and columns read are the same.
const QString kLiteralSql =
    QStringLiteral("SELECT id, name, cat, amount, opened FROM t_big WHERE id > 0 AND cat >= 1");

// A box would wait for a click nobody gives: its text goes to the error output.
class PrintingPresenter : public ui::Presenter {
public:
    int showMessage(const ui::MessageRequest& request) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return vbOK;
    }
    QString showInput(const ui::InputRequest&) override { return QString(); }
};

using Engine = BenchEngine;

Engine g_file;
Engine g_server;

// The report's table and definition rows.
void fill(const Engine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    cn.Execute(QStringLiteral("CREATE TABLE t_big (id int NOT NULL, name nvarchar(30) NULL, "
                              "cat int NULL, amount int NULL, opened datetime NULL, "
                              "CONSTRAINT pk_t_big PRIMARY KEY (id))"));
    cn.Execute(QStringLiteral("INSERT INTO t_big (id, name, cat, amount, opened) "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ?) SELECT i, 'row ' || i, (i % 50) + 1, i % 997, "
                              "'2008-03-01 00:00:00' FROM n"),
               {Variant(int32_t(kRows))});
    cn.Execute(QStringLiteral("INSERT INTO t_views (view_name, view_sql, key_field, "
                              "view_descr_30, view_group, view_no) VALUES (?, ?, 'id', 'big', "
                              "1, 1)"),
               {Variant(kView), Variant(kTemplate)});
    const char* columns[] = {"id", "name", "cat", "amount", "opened"};
    for (int i = 0; i < 5; ++i)
        cn.Execute(QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, ShowInList, "
                                  "ColumnNo, ColumnCaption, ColumnWidth, ORDNO) "
                                  "VALUES (?, ?, 1, ?, ?, 1500, ?)"),
                   {Variant(kView), Variant(columns[i]), Variant(int32_t(i + 1)),
                    Variant(columns[i]), Variant(int32_t(i + 1))});
}

void useEngine(const Engine& e) {
    UseBenchEngine(e);
    gDbKind = e.server ? 2 : 1;
}

std::shared_ptr<clsSqlParam> param(const char* name, int32_t type, const Variant& value,
                                   bool server) {
    auto p = std::make_shared<clsSqlParam>();
    p->param_name = Variant(name);
    p->FieldType = type;
    p->Value = value;
    p->param_type = Variant(int32_t(3));
    p->syntax = server ? clsSqlParam::syntaxServer : clsSqlParam::syntaxFile;
    return p;
}

void reportFill(benchmark::State& state, const Engine& e) {
    useEngine(e);
    ReportListView lv;
    clsDataView view;
    view.Init(kView);
    view.ConfigureListView(lv);
    int loaded = 0;
    for (auto _ : state) {
        view.ClearSqlParameters();
        view.AddSqlParameter(param("cat_from", clsSqlParam::typeWhole, Variant("1"), e.server));
        view.AddSqlParameter(
            param("from_date", clsSqlParam::typeDate, Variant("2000-01-01"), e.server));
        loaded = view.LoadToListView(lv, QString(), QString(), QStringLiteral("PROP"));
    }
    if (loaded != kRows)
        state.SkipWithError("the list did not show every row");
    state.counters["rows"] = loaded;
}

// The database part: the statement with its bound values through the layer,
// every field of every row read.
void databasePart(benchmark::State& state, const Engine& e) {
    useEngine(e);
    clsDataView view;
    view.Init(kView);
    view.AddSqlParameter(param("cat_from", clsSqlParam::typeWhole, Variant("1"), e.server));
    view.AddSqlParameter(
        param("from_date", clsSqlParam::typeDate, Variant("2000-01-01"), e.server));
    view.ParseSqlParameters();
    long rows = 0;
    for (auto _ : state) {
        ado::Connection cn;
        cn.Open(e.params);
        ado::Recordset rs;
        rs.Open(view.view_sql.text, cn, view.view_sql.params, ado::adOpenKeyset,
                ado::adLockOptimistic);
        std::vector<ado::Field> fields;
        for (int i = 0; i < rs.FieldCount(); ++i)
            fields.push_back(rs.Fields(i));
        rows = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++rows)
            for (const ado::Field& f : fields)
                benchmark::DoNotOptimize(f.Value());
    }
    if (rows != kRows)
        state.SkipWithError("the statement did not give every row");
    state.counters["rows"] = double(rows);
}

void rawScan(benchmark::State& state, const Engine& e) {
    long long fields = 0;
    for (auto _ : state)
        fields = e.server ? ado::rawServerScan(e.params.server, e.params.port, e.params.user,
                                               e.params.database, kLiteralSql)
                          : ado::rawFileScan(e.dbPath, kLiteralSql);
    if (fields != 5LL * kRows)
        state.SkipWithError(("the raw scan read " + std::to_string(fields) + " fields").c_str());
}

void registerEngine(const char* name, const Engine& e) {
    const std::string n(name);
    benchmark::RegisterBenchmark(("ReportFill/" + n).c_str(),
                                 [&e](benchmark::State& s) { reportFill(s, e); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("DatabasePart/" + n).c_str(),
                                 [&e](benchmark::State& s) { databasePart(s, e); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("RawScan/" + n).c_str(),
                                 [&e](benchmark::State& s) { rawScan(s, e); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

void printEngine(const char* name, std::map<std::string, double>& times) {
    const std::string n(name);
    const double fill = times["ReportFill/" + n + "/iterations:3"];
    const double db = times["DatabasePart/" + n + "/iterations:3"];
    const double raw = times["RawScan/" + n + "/iterations:3"];
    std::printf("  %-6s  %.1f ms in all: database part %.1f ms, list %.1f ms; raw scan of the "
                "same SELECT %.1f ms\n",
                name, fill, db, fill - db, raw);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    QApplication app(argc, argv);
    ui::setPresenter(std::make_unique<PrintingPresenter>());
    LOAD_DEFALT();
    const bool server = PrepareBenchEngines(g_file, g_server, dir.path(), fill);
    registerEngine("File", g_file);
    if (server)
        registerEngine("Server", g_server);
    auto times = RunBenchmarksKeepingTimes(&argc, argv);
    std::printf("report of %d rows, five columns, two parameters; goal under 1000 ms on the "
                "file:\n",
                kRows);
    printEngine("File", times);
    if (server)
        printEngine("Server", times);
    else
        std::printf("  server: not run (no TALLYBOOK_PG_HOST)\n");
    DropBenchServer(g_server);
    return 0;
}

// The report viewer on a report of 100,000 rows (five columns, one typed
// parameter): "Load Report" until the count shows, and "To Excel" until the
// workbook is saved, each with the longest time the event loop did not turn
// (a zero timer ticks at every turn). On the embedded file and, when a test
// server is set, on the server.
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/Module1.h"
#include "app/reports/ReportListView.h"
#include "app/reports/ctlParamPanel.h"
#include "app/reports/frmViewReport.h"
#include "platform/ado/Connection.h"
#include "platform/ui/MsgBox.h"
#include "tests/support/RecordingLauncher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/BenchEngines.h"
#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

// Each benchmark opens a fresh viewer on one engine, clicks a real button and keeps the worst
// stall that TurnWatch saw. main sets up the presenter, the launcher and the filled engines, then
// registers the pair of benchmarks per engine and runs them. The registered lambdas refer to the
// global engines, and the export check reads the global launcher's count, so these must stay alive
// until the run is over.
const int kRows = [] {
    // An unset or non-numeric variable reads as 0, so it falls back to 100000, as a negative
    // number does.
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_REPORT_ROWS");
    return n > 0 ? n : 100000;
}();

const QString kView = QStringLiteral("viewer_report");

class PrintingPresenter : public ui::Presenter {
public:
    // Answers OK at once, since offscreen nobody could click a box and the run would hang.
    int showMessage(const ui::MessageRequest& request) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return vbOK;
    }
    QString showInput(const ui::InputRequest&) override { return QString(); }
};

// Counts the workbooks shown; starts no program.
class CountingLauncher : public RecordingLauncher {
public:
    bool openUrl(const QUrl&) override {
        ++shown;
        return true;
    }
    int shown = 0;
};

BenchEngine g_file;
BenchEngine g_server;
// Not owned: main hands the launcher itself to desktop::setLauncher and keeps this pointer to read
// the count.
CountingLauncher* g_launcher = nullptr;

void fill(const BenchEngine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    cn.Execute(QStringLiteral("CREATE TABLE t_orders (order_id int NOT NULL, customer "
                              "nvarchar(30) NULL, region int NULL, total int NULL, placed "
                              "datetime NULL, CONSTRAINT pk_t_orders PRIMARY KEY (order_id))"));
    // The recursion counts i from 1 to kRows. Row 25 gets 'customer 25', region (25 % 20) + 1 = 6
    // and total 25. Regions thus run from 1 to 20, and a filter of region >= 1 keeps every row.
    cn.Execute(QStringLiteral("INSERT INTO t_orders (order_id, customer, region, total, placed) "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ?) SELECT i, 'customer ' || i, (i % 20) + 1, i % 991, "
                              "'2009-06-01 00:00:00' FROM n"),
               {Variant(int32_t(kRows))});
    cn.Execute(QStringLiteral("INSERT INTO t_views (view_name, view_sql, key_field, "
                              "view_descr_30, view_group, view_no) VALUES (?, ?, 'order_id', "
                              "'orders', 1, 1)"),
               {Variant(kView),
                Variant(QStringLiteral("SELECT order_id, customer, region, total, placed FROM "
                                       "t_orders WHERE order_id > 0{ AND region >= %region}"))});
    // The name 'region' must match the %region placeholder in the view's SQL above.
    cn.Execute(QStringLiteral("INSERT INTO t_view_params (view_name, param_name, ctl_type, "
                              "field_type, LabelTxt20, max_length, ctl_left, ctl_top, ctl_width, "
                              "ctl_height, lbl_left, lbl_top, lbl_width, lbl_height) VALUES (?, "
                              "'region', 1, 2, 'Region', 0, 1000, 30, 1200, 285, 50, 30, 900, "
                              "285)"),
               {Variant(kView)});
    const char* columns[] = {"order_id", "customer", "region", "total", "placed"};
    for (int i = 0; i < 5; ++i)
        cn.Execute(QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, ShowInList, "
                                  "ColumnNo, ColumnCaption, ColumnWidth, ORDNO) "
                                  "VALUES (?, ?, 1, ?, ?, 1500, ?)"),
                   {Variant(kView), Variant(columns[i]), Variant(int32_t(i + 1)),
                    Variant(columns[i]), Variant(int32_t(i + 1))});
}

// The longest stretch in which the event loop did not turn, while it runs.
class TurnWatch {
public:
    // The clock starts at zero together with m_last, so the wait before the first tick counts as a
    // stretch too.
    TurnWatch() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The closing turn() counts the time since the last tick. Without it, work that never went
    // back to the event loop would show no gap at all. Nanoseconds are divided by 1e6 to give
    // milliseconds.
    double stopMs() {
        turn();
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    // Ticks at 2, 5 and 90 ms give stretches of 2, 3 and 85 ms, so the longest is 85.
    void turn() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The engine is switched and the old viewer deleted before a new one is shown, so nothing carries
// over from the previous benchmark. The argument naming the report has to be queued before
// ShowViewer.
frmViewReport* openViewer(const BenchEngine& e) {
    UseBenchEngine(e);
    gDbKind = e.server ? 2 : 1;
    delete frmViewReport::Loaded();
    auto item = std::make_shared<clsOpenArgItem>();
    item->form_name = QStringLiteral("frmViewReport");
    item->arg_name = QStringLiteral("view_name");
    item->arg = Variant(kView);
    QueueOpenArg(item);
    frmViewReport* viewer = frmViewReport::ShowViewer(nullptr);
    viewer->order_by = QStringLiteral("order_id");
    auto* region =
        qobject_cast<QLineEdit*>(viewer->ctlViewParams->ParameterCollection()->front()->Ctl.data());
    // The lowest region there is: the condition is in use, yet all kRows rows still come back, as
    // loadReport's check expects.
    region->setText(QStringLiteral("1"));
    return viewer;
}

void loadReport(benchmark::State& state, const BenchEngine& e) {
    frmViewReport* viewer = openViewer(e);
    double gap = 0;
    for (auto _ : state) {
        TurnWatch watch;
        viewer->cmdLoadReport->click();
        gap = std::max(gap, watch.stopMs());
    }
    // Checked once after the timed loop, so it sees the last load only.
    if (viewer->lblItemCount->text() != QString::number(kRows))
        state.SkipWithError("the count did not show every row");
    state.counters["longest_gap_ms"] = gap;
}

void toExcel(benchmark::State& state, const BenchEngine& e) {
    frmViewReport* viewer = openViewer(e);
    // Fills the list before timing starts, so the export's time does not include the load.
    viewer->LoadView();
    double gap = 0;
    // The count runs on across engines, so only its growth during this benchmark is compared with
    // the iterations.
    const int before = g_launcher->shown;
    for (auto _ : state) {
        TurnWatch watch;
        viewer->cmdOutputToExcel->click();
        gap = std::max(gap, watch.stopMs());
    }
    if (g_launcher->shown - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a workbook was not saved");
    state.counters["longest_gap_ms"] = gap;
}

// The lambdas keep a reference to e and run later, so pass only an engine that outlives the run.
void registerEngine(const char* name, const BenchEngine& e) {
    const std::string n(name);
    benchmark::RegisterBenchmark(("LoadReport/" + n).c_str(),
                                 [&e](benchmark::State& s) { loadReport(s, e); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("ToExcel/" + n).c_str(),
                                 [&e](benchmark::State& s) { toExcel(s, e); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    QApplication app(argc, argv);
    ui::setPresenter(std::make_unique<PrintingPresenter>());
    auto launcher = std::make_unique<CountingLauncher>();
    // Taken before the move, which leaves the unique_ptr empty.
    g_launcher = launcher.get();
    desktop::setLauncher(std::move(launcher));
    LOAD_DEFALT();
    const bool server = PrepareBenchEngines(g_file, g_server, dir.path(), fill);
    registerEngine("File", g_file);
    if (server)
        registerEngine("Server", g_server);
    RunBenchmarksKeepingTimes(&argc, argv);
    std::printf("report viewer, %d rows: goals on the file: Load Report under 1000 ms, To Excel "
                "under 5000 ms, longest gap of the event loop during a load under 100 ms\n",
                kRows);
    if (!server)
        std::printf("  server: not run (no TALLYBOOK_PG_HOST)\n");
    // The last benchmark leaves its viewer loaded. It goes while QApplication still exists, as
    // widgets need it, and before the server's database is dropped.
    delete frmViewReport::Loaded();
    DropBenchServer(g_server);
    return 0;
}

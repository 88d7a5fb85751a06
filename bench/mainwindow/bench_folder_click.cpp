// A click on a folder of 100,000 links in the main window's tree, the whole
// road a user waits for: the list load, icons, the target check, column
// sizing, sorting, the status text, the marks of the heads with pages (every
// 100th link has one). Timed is the blocked time: the longest the event loop
// did not answer from the click on until the click's work ended (the target
// check pumps events between rows, so only its gaps count; it is watched for
// 1.5 s, then stopped).
// Beside it, the floor: the same query read raw by the data layer's
// yardstick. TALLYBOOK_BENCH_LINKS sets another number of links; the peak
// memory with the folder open is printed last.
#include "BenchProgramHome.h"

#include "app/docmodel/cLinkList.h"
#include "app/mainwindow/F_MAIN.h"
#include "app/widgets/SlicedListFill.h"
#include "app/widgets/TreeCtl.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RawScan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include "bench/BenchPages.h"
#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kLinks = [] {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_LINKS");
    return n > 0 ? n : 100000;
}();
constexpr int32_t kBigFolder = 1;
constexpr int32_t kSmallFolder = 2;

void fillDatabase() {
    ado::Connection cn;
    BenchProgramHome::OpenMainDatabase(cn);
    for (int32_t id : {kBigFolder, kSmallFolder})
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) "
                                  "VALUES (?, NULL, ?)"),
                   {Variant(id), Variant(QStringLiteral("Folder %1").arg(id))});
    // One statement: single inserts would take minutes.
    cn.Execute(
        QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, DATE_OPEN, UserName, "
                       "MACHINE) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < ?) SELECT i, CASE WHEN i <= 10 THEN ? ELSE ? END, "
                       "'Document ' || i, '/srv/docs/folder ' || (i % 50) || '/document ' || i || "
                       "'.doc', DateAdd(n, (i % 24) * 60 + i % 60, DateAdd(d, i % 365, "
                       "'2024/01/01 00:00')), 'user' || (i % 7), 'PC' || (i % 3) FROM n"),
        {Variant(int32_t(kLinks + 10)), Variant(kSmallFolder), Variant(kBigFolder)});
    AddBenchPages(cn, kLinks, kBigFolder);
    cn.Close();
}

F_MAIN* gWindow = nullptr;

// Clicks the folder's row in the tree as the mouse does.
void clickFolder(int32_t id) {
    QTreeWidget* view = gWindow->TV_FOLDERS->view();
    const QString name = QStringLiteral("Folder %1").arg(id);
    for (QTreeWidgetItem* i = view->topLevelItem(0); i; i = view->itemBelow(i)) {
        if (i->text(0) != name)
            continue;
        QWidget* viewport = view->viewport();
        const QPoint at = view->visualItemRect(i).center();
        const QPoint global = viewport->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        return;
    }
}

// The target check of 100,000 rows takes minutes while the window answers:
// after this long it is stopped, as a click elsewhere would.
constexpr qint64 kCheckWatchedNs = 1500 * 1000 * 1000LL;

// The longest time the event loop did not answer while `work` ran; a
// zero-interval timer answers at every pass of the loop.
template <typename Work> double longestBlockMs(Work work) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ping;
    ping.setInterval(0);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (now > kCheckWatchedNs)
            gWindow->O_LinkList().StopLinkCheck = true;
    });
    ping.start();
    clock.start();
    work();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

// The time is the blocked time of each click (manual time); the whole click,
// the target check that answers events included, is a counter.
void BM_ClickBigFolder(benchmark::State& state) {
    double whole = 0;
    for (auto _ : state) {
        clickFolder(kSmallFolder);
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        const double blocked = longestBlockMs([] {
            clickFolder(kBigFolder);
            QApplication::processEvents();
            // Until the last row is in: the list fills in slices.
            while (SlicedListFill::Of(gWindow->LV_LINKS->lvObj()))
                QApplication::processEvents();
        });
        whole += double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(blocked / 1e3);
        if (gWindow->LV_LINKS->ListItems().Count() != kLinks)
            state.SkipWithError("wrong number of rows");
    }
    state.counters["whole_ms"] = whole / double(state.iterations());
}
BENCHMARK(BM_ClickBigFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_RawQuery(benchmark::State& state) {
    const QString sql =
        QStringLiteral("SELECT * FROM T_LINKS WHERE (FOLDER_ID=%1) AND HeadPage Is Null")
            .arg(kBigFolder);
    for (auto _ : state)
        benchmark::DoNotOptimize(ado::rawFileScan(DefaultMainDatabasePath(), sql));
}
BENCHMARK(BM_RawQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

double peakMegabytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    BenchProgramHome home;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    fillDatabase();
    F_MAIN window(DefaultMainWindowServices());
    window.Form_Load();
    window.show();
    QApplication::processEvents();
    gWindow = &window;
    auto times = RunBenchmarksKeepingTimes(&argc, argv);
    const double click = times["BM_ClickBigFolder"];
    const double raw = times["BM_RawQuery"];
    if (raw > 0)
        std::printf("folder of %d links: click blocked %.1f ms, raw query %.1f ms, ratio %.2f "
                    "(goal <= 2.5); peak memory %.0f MB\n",
                    kLinks, click, raw, click / raw, peakMegabytes());
    gWindow = nullptr;
    return 0;
}

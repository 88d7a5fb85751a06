// Loading a folder of 100,000 links into the list control from a real
// database file. Four measurements: the whole load to its last row, its
// database part (the link list reading its records), its view part (the list
// filled from records read once), and the load's statement read raw by the
// data layer's yardstick (the same rows and columns).
// Beside them, the load's second query, which marks the heads with pages
// (every 100th link has one).
// Then the target check of the loaded folder (two computers' rows of three
// reached through the share root), and the share mapping of one row with the
// setting and mount table read per row against read once per check.
// TALLYBOOK_BENCH_LINKS sets another number of links; the peak memory of the
// loads is printed last.
#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/NetworkPaths.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RawScan.h"

#include <QApplication>

#include <malloc.h>

#include "bench/BenchPages.h"
#include "bench/TimeKeepingReporter.h"
#include "bench/docmodel/BenchDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

int linkCount() {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_LINKS");
    return n > 0 ? n : 100000;
}
const int kLinks = linkCount();
constexpr int32_t kFolder = 7;

QString databasePath() {
    static QString path;
    if (!path.isEmpty())
        return path;
    path = BenchDatabasePath();
    ado::Connection cn = OpenBenchDatabase(path);
    // One statement: a million single inserts would take minutes.
    cn.Execute(QStringLiteral(
                   "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, DATE_OPEN, UserName, "
                   "MACHINE) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < ?) SELECT i, ?, 'Document ' || i, '/srv/docs/folder ' || (i % 50) "
                   "|| '/document ' || i || '.doc', DateAdd(n, (i % 24) * 60 + i % 60, "
                   "DateAdd(d, i % 365, '2024/01/01 00:00')), 'user' || (i % 7), 'PC' || (i % 3) "
                   "FROM n"),
               {Variant(int32_t(kLinks)), Variant(kFolder)});
    AddBenchPages(cn, kLinks, kFolder);
    gUserRole = 1;
    return path;
}

// A list of the main window's six columns with its link list.
struct BenchList {
    lvPwCtl list;
    cLinkList links;
    BenchList() {
        for (int i = 0; i < 6; ++i)
            list.ColumnHeaders().Add();
        links.lvLinks = &list;
        links.lvClm_NO = 1;
    }
    // The folder's every row: a load fills in slices from the event loop,
    // which nothing here runs, and the marks and the check look for rows of
    // the whole folder.
    void loadWhole() {
        links.LoadListByFolder(Variant(kFolder));
        SlicedListFill::Complete(list.lvObj());
    }
};

void BM_LoadListByFolder(benchmark::State& state) {
    databasePath();
    lvPwCtl list;
    for (int i = 0; i < 6; ++i)
        list.ColumnHeaders().Add();
    // Sorted by the number column, as the main window's list.
    list.setSortKey(1);
    list.setSorted(true);
    cLinkList links;
    links.lvLinks = &list;
    links.lvClm_NO = 1;
    for (auto _ : state) {
        links.LoadListByFolder(Variant(kFolder));
        // To the last row in: its slices too, from the event loop as the
        // window runs them.
        while (SlicedListFill::Of(list.lvObj()))
            QCoreApplication::processEvents();
        if (list.ListItems().Count() != kLinks)
            state.SkipWithError("wrong number of rows");
    }
}

void BM_DatabasePart(benchmark::State& state) {
    databasePath();
    cLinkList links;
    for (auto _ : state) {
        const std::vector<LinkRecord> rows = links.ReadFolderRows(Variant(kFolder));
        if (rows.size() != size_t(kLinks))
            state.SkipWithError("wrong number of rows");
    }
}

void BM_ViewPart(benchmark::State& state) {
    databasePath();
    BenchList bench;
    lvPwCtl& list = bench.list;
    cLinkList& links = bench.links;
    const std::vector<LinkRecord> rows = links.ReadFolderRows(Variant(kFolder));
    for (auto _ : state) {
        links.FillList(rows);
        if (list.ListItems().Count() != kLinks)
            state.SkipWithError("wrong number of rows");
    }
}

void BM_RawQuery(benchmark::State& state) {
    const QString path = databasePath();
    // The load's own statement: the same rows and columns, in the same order.
    const QString sql = QStringLiteral("SELECT LINK_ID, [NO], NAME, PATH, DATE_OPEN, UserName, "
                                       "MACHINE FROM T_LINKS WHERE (FOLDER_ID=%1) AND HeadPage "
                                       "Is Null ORDER BY LINK_ID")
                            .arg(kFolder);
    for (auto _ : state)
        benchmark::DoNotOptimize(ado::rawFileScan(path, sql));
}

// The load's second query: the heads with pages, marked in the loaded list.
// Part of the whole load, not of the raw query.
void BM_MarkMultipage(benchmark::State& state) {
    databasePath();
    BenchList bench;
    bench.loadWhole();
    for (auto _ : state)
        bench.links.MarkMultipageDocuments(Variant(kFolder));
}

void BM_TargetCheck(benchmark::State& state) {
    databasePath();
    gComputerName = Variant("PC0");
    gCheckBrokenLinks = true;
    BenchList bench;
    cLinkList& links = bench.links;
    bench.loadWhole();
    for (auto _ : state) {
        links.CheckMarkLinkExistance();
        if (!links.FinishLinkCheck)
            state.SkipWithError("the check did not finish");
    }
}

const QString kRowPath = QStringLiteral("/srv/docs/folder 7/document 7.doc");

void BM_ShareMappingReadPerRow(benchmark::State& state) {
    gComputerName = Variant("PC0");
    for (auto _ : state)
        benchmark::DoNotOptimize(ToNetworkPath(kRowPath, QStringLiteral("PC1")));
}

void BM_ShareMappingReadOnce(benchmark::State& state) {
    gComputerName = Variant("PC0");
    const NetworkPaths share = NetworkPaths::Read();
    for (auto _ : state)
        benchmark::DoNotOptimize(share.ToNetworkPath(kRowPath, QStringLiteral("PC1")));
}

BENCHMARK(BM_LoadListByFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DatabasePart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewPart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MarkMultipage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TargetCheck)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShareMappingReadPerRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShareMappingReadOnce)->Unit(benchmark::kMicrosecond);

// Prints the runs as usual and keeps their times for the summary.
} // namespace

// Resident memory in MB from /proc/self/status ("VmRSS", "VmHWM").
double statusMegabytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::atof(line + n + 1);
    std::fclose(f);
    return kb / 1024.0;
}

// Starts the peak over from what the process holds now, so the peak printed
// is that of the loads, not of filling the database beforehand.
void resetPeakMemory() {
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    databasePath();
    resetPeakMemory();
    const double before = statusMegabytes("VmRSS");
    auto times = RunBenchmarksKeepingTimes(&argc, argv);
    const double total = times["BM_LoadListByFolder"];
    const double database = times["BM_DatabasePart"];
    const double view = times["BM_ViewPart"];
    const double raw = times["BM_RawQuery"];
    const double marks = times["BM_MarkMultipage"];
    if (total > 0 && database > 0 && view > 0 && raw > 0)
        std::printf("%d links: total %.0f ms (goal under 300 ms); database %.0f ms, view %.0f ms; "
                    "raw query %.0f ms; total / raw query %.2f (goal under 2.5)\n",
                    kLinks, total, database, view, raw, total / raw);
    if (total > 0 && raw > 0 && marks > 0)
        std::printf("of the total, the page marks' query %.0f ms; without it, total / raw query "
                    "%.2f\n",
                    marks, (total - marks) / raw);
    std::printf("peak memory while the benchmarks ran %.0f MB (%.0f MB held before them, with "
                "the database made); with --benchmark_filter=BM_LoadListByFolder this is what "
                "opening the folder takes (goal under 300 MB at 1,000,000 links)\n",
                statusMegabytes("VmHWM"), before);
    return 0;
}

/*
 * Drives a feeder run through the TWAIN layer into one TIFF or PDF file and reports the time per
 * page and the memory held. Each benchmark puts its own library in with twain::setLibrary, lets
 * feederRun write to a temporary directory, then puts the previous library back. A hook samples
 * the resident size in mid-run, and report turns the figures into counters. The figures are plain
 * variables overwritten by each pass, which suits the single iteration both benchmarks are
 * registered with.
 */
#include "platform/twain/SaneTwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/twain/TwainLibrary.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/ScriptedTwain.h"
#include "tests/support/TwainFeederRun.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

// Feeder runs into one multipage file, page after page: A4 grey pages at
// 300 dpi from the scripted library (the writers alone), and pages from
// SANE's test scanner (reading included). Time per page and memory: the
// resident size after 10 pages and after the last, and the process's peak.

namespace {

// A4 is 210 by 297 mm: 210 / 25.4 * 300 gives 2480 dots and 297 / 25.4 * 300 gives 3508.
constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;

double residentMiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field of statm is the resident size in pages, so 25,600 pages of 4096 bytes come
    // out as 100 MiB. An unreadable or short file gives 0.
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

double peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in KiB. It is the peak since the process started, so a later benchmark
    // also shows the peak of an earlier one.
    return double(u.ru_maxrss) / 1024.0;
}

// One run; the resident size after page 10.
int feederRun(const QString& path, int kind, double* residentAt10) {
    FeederRunHooks hooks;
    // Called during the run, so the pointer must stay valid until RunFeederToFile returns. A run
    // that never reports page 10 leaves the caller's value as it was.
    hooks.afterPage = [residentAt10](int pages) {
        if (pages == 10)
            *residentAt10 = residentMiB();
    };
    return RunFeederToFile(path, kind, 1, hooks).pages;
}

// Per page: the process's CPU time (image conversions run on Qt's thread
// pool; a busy machine stretches the wall clock) and wall time.
void report(benchmark::State& state, int pages, double wallSeconds, double at10, double atEnd) {
    // The library divides the pages by the measured CPU time and inverts the result: 50 pages in
    // 10 CPU seconds give 5, shown as 0.2 s per page.
    state.counters["cpu_s_per_page"] = benchmark::Counter(
        double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["wall_s_per_page"] = pages > 0 ? wallSeconds / pages : 0;
    state.counters["rss_10_MiB"] = at10;
    state.counters["rss_end_MiB"] = atEnd;
    state.counters["peak_MiB"] = peakMiB();
}

void BM_ScriptedFeederRun(benchmark::State& state) {
    const int kind = int(state.range(0));
    const int pageCount = int(state.range(1));
    QTemporaryDir dir;
    const QString path = dir.filePath(kind == twain::kMultipageTiff ? QStringLiteral("run.tif")
                                                                    : QStringLiteral("run.pdf"));
    double at10 = 0, atEnd = 0, wall = 0;
    int pages = 0;
    for (auto _ : state) {
        // The pages are fed before the library is moved away, as lib is empty afterwards. This
        // setup falls outside the wall clock below but inside the benchmark's own timing, and so
        // inside the CPU time per page.
        auto lib = std::make_unique<ScriptedTwain>();
        ScriptedTwain::PageSpec a4;
        a4.width = kA4Width;
        a4.height = kA4Height;
        a4.dpi = 300;
        lib->feed(a4, pageCount);
        auto previous = twain::setLibrary(std::move(lib));
        const auto started = std::chrono::steady_clock::now();
        pages = feederRun(path, kind, &at10);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Sampled before the previous library returns, so the scripted one is still installed.
        atEnd = residentMiB();
        twain::setLibrary(std::move(previous));
    }
    report(state, pages, wall, at10, atEnd);
    state.SetLabel(kind == twain::kMultipageTiff ? "TIFF" : "PDF");
}
// MeasureProcessCPUTime counts every thread of the process; without it the pool's work would be
// missing from the CPU figure.
BENCHMARK(BM_ScriptedFeederRun)
    ->Args({twain::kMultipageTiff, 50})
    ->Args({twain::kMultipagePdf, 50})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);

void BM_TestScannerFeederRun(benchmark::State& state) {
    const int kind = int(state.range(0));
    // An A4 area at 300 dpi, grey; the feeder holds ten sheets.
    SaneTestDevice device({{QStringLiteral("geometry_max"), QStringLiteral("300.0")},
                           {QStringLiteral("br_x"), QStringLiteral("210.0")},
                           {QStringLiteral("br_y"), QStringLiteral("297.0")},
                           {QStringLiteral("resolution"), QStringLiteral("300.0")},
                           {QStringLiteral("test-picture"), QStringLiteral("\"Grid\"")}});
    QTemporaryDir dir;
    const QString path = dir.filePath(kind == twain::kMultipageTiff ? QStringLiteral("run.tif")
                                                                    : QStringLiteral("run.pdf"));
    double at10 = 0, atEnd = 0, wall = 0;
    int pages = 0;
    for (auto _ : state) {
        auto previous = twain::setLibrary(std::make_unique<twain::SaneTwain>());
        const auto started = std::chrono::steady_clock::now();
        pages = feederRun(path, kind, &at10);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        atEnd = residentMiB();
        twain::setLibrary(std::move(previous));
    }
    // With exactly ten sheets the page 10 sample falls on the last page. Any other count marks the
    // run as failed, though its counters are still filled in.
    if (pages != 10)
        state.SkipWithError("the test scanner's feeder did not give ten sheets");
    report(state, pages, wall, at10, atEnd);
    state.SetLabel(kind == twain::kMultipageTiff ? "TIFF" : "PDF");
}
BENCHMARK(BM_TestScannerFeederRun)
    ->Arg(twain::kMultipageTiff)
    ->Arg(twain::kMultipagePdf)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed. A
    // platform already set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

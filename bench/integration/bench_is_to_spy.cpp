// The watcher's question for every new file: is its extension watched? Each
// call opens its own connection to the upgraded main database file, as the
// intake does, so the figure is the whole cost a new file pays.
#include "app/foundation/LangTable.h"
#include "app/integration/c_Extention.h"
#include "bench/BenchEngines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

constexpr int kCalls = 10000;

void runCalls(benchmark::State& state, bool holdAnother) {
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    LOAD_DEFALT();
    BenchEngine file;
    PrepareBenchFile(file, dir.path());
    // Watched and unwatched, in the letter cases file names bring.
    const std::array<Variant, 4> extensions = {
        Variant(QStringLiteral("doc")), Variant(QStringLiteral("PDF")),
        Variant(QStringLiteral("odt")), Variant(QStringLiteral("Jpg"))};
    ado::Connection other;
    if (holdAnother)
        other.Open(file.params);
    int watched = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        watched = 0;
        for (int i = 0; i < kCalls; ++i)
            watched += c_Extention().Is_ToSPY(extensions[size_t(i) % extensions.size()]) ? 1 : 0;
        state.counters["ms_per_call"] = double(clock.nsecsElapsed()) / 1e6 / kCalls;
    }
    if (watched != kCalls / 4 * 3)
        state.SkipWithError("wrong answers");
}

void BM_IsToSpyOwnConnectionEach(benchmark::State& state) {
    runCalls(state, false);
}
BENCHMARK(BM_IsToSpyOwnConnectionEach)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_IsToSpyWhileAnotherConnectionIsOpen(benchmark::State& state) {
    runCalls(state, true);
}
BENCHMARK(BM_IsToSpyWhileAnotherConnectionIsOpen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

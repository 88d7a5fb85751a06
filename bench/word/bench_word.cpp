// The attach poll idling with the word processor option on and no office
// answering: the program's CPU time over ten seconds of polling, the default
// state of a desktop without LibreOffice running.
#include "app/integration/MSwordSubClass.h"
#include "app/integration/clsWord.h"
#include "controls/msghook/Windows.h"
#include "platform/office/LibreOfficeWord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

namespace {

constexpr int kIdleMs = 10000;

// The program's CPU time, in percent of one core, over a start step and then
// kIdleMs of its event loop.
double cpuPercentIdling(const std::function<void()>& start) {
    const std::clock_t cpu0 = std::clock();
    QElapsedTimer wall;
    wall.start();
    start();
    QEventLoop idle;
    QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
    return 100.0 * cpuMs / double(wall.elapsed());
}

void BM_AttachPollIdlingWithoutAnOffice(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("TALLYBOOK_HOME", home.path().toUtf8());
    // A pipe no office listens on.
    qputenv("TALLYBOOK_WORD_PIPE",
            QByteArray("tallybook-bench-") +
                QByteArray::number(qint64(QCoreApplication::applicationPid())));
    double cpuPercent = 0;
    bool officeSeen = false;
    for (auto _ : state) {
        QWidget window;
        clsWord word(office::DefaultWordConnector());
        word.SetParent(msghook::HandleOf(&window));
        cpuPercent = cpuPercentIdling([&] {
            if (word.SubClassWordApplication())
                state.SkipWithError("an office answered: nothing to measure");
            officeSeen = word.WordWindowExists();
        });
        if (!MSwordSubClass::IsTimerRunning(msghook::HandleOf(&window),
                                            MSwordSubClass::TimerAttachPoll))
            state.SkipWithError("the poll stopped");
    }
    state.counters["cpu_percent_of_one_core"] = cpuPercent;
    // An office process of this user makes every tick ask its pipe.
    state.counters["office_process_seen"] = officeSeen ? 1 : 0;
}
BENCHMARK(BM_AttachPollIdlingWithoutAnOffice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The floor under the figure above: the same event loop woken by a 50 ms
// timer that does nothing (on a virtual machine a wake-up alone is costly).
void BM_BareTimerIdling(benchmark::State& state) {
    double cpuPercent = 0;
    for (auto _ : state) {
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &tick, [&tick] { tick.start(50); });
        cpuPercent = cpuPercentIdling([&tick] { tick.start(50); });
    }
    state.counters["cpu_percent_of_one_core"] = cpuPercent;
}
BENCHMARK(BM_BareTimerIdling)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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

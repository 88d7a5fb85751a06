// Small messages from this process to a receiving window of another process
// (this program started again as the receiver), each one a blocking send
// that waits for the receiver's acknowledgement.
#include "controls/interproc/InterProc.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kMessages = 10000;
// The receiver sets this as its window title and the sender passes it to SetTarget, so both
// processes must use the same text.
const QString kCaption = QStringLiteral("Benchmark Receiver");

// The body of the child process. It runs an event loop with no exit of its own, so it lasts until
// the parent kills it.
int receive() {
    QWidget window;
    window.setWindowTitle(kCaption);
    InterProc messenger;
    messenger.Start(&window);
    qint64 count = 0;
    QObject::connect(&messenger, &InterProc::DataReceived, [&] { ++count; });
    // The parent waits for any output, so this must come after Start. Without the flush the line
    // would stay in the pipe's buffer, since exec does not return, and the parent would give up
    // after 10 seconds.
    std::printf("READY\n");
    std::fflush(stdout);
    return QApplication::exec();
}

void BM_SmallMessagesToAnotherProcess(benchmark::State& state) {
    InterProc sender;
    sender.SetTarget(Variant(kCaption));
    sender.SetLongData(1);
    sender.SetStringData(QStringLiteral("/srv/docs/folder/report 2008.pdf"));
    int64_t delivered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            delivered += sender.Send();
    }
    // Send's results are summed, so three iterations of 10,000 messages must add up to exactly
    // 30,000.
    if (delivered != state.iterations() * kMessages)
        state.SkipWithError("a message was not delivered");
    state.SetItemsProcessed(delivered);
    state.counters["messages_per_second"] =
        benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmallMessagesToAnotherProcess)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tested before a runtime folder is made: the child keeps the XDG_RUNTIME_DIR it inherited, so
    // both processes share one folder.
    if (argc == 2 && QByteArray(argv[1]) == "--receive") {
        QApplication app(argc, argv);
        return receive();
    }
    QTemporaryDir run;
    qputenv("XDG_RUNTIME_DIR", run.path().toUtf8());
    QApplication app(argc, argv);
    QProcess receiver;
    receiver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--receive")});
    if (!receiver.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the receiver did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    receiver.kill();
    receiver.waitForFinished();
    return 0;
}

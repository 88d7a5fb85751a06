// What a thread hook adds to each delivery: 1,000,000 events sent to one
// widget without a hook and with one whose sink looks at every call. The
// hook should add under 20 %.
#include "controls/menuskin/cHookThunk.h"
#include "controls/msghook/HookApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Lies in the range Qt leaves to applications, so no event of Qt's own is counted by mistake.
const auto kEvent = static_cast<QEvent::Type>(QEvent::User + 11);
constexpr int kDeliveries = 1'000'000;

// Answers the test event with a bare count, so the time is nearly all delivery; everything else
// goes the normal way of a widget.
class Receiver : public QWidget {
public:
    bool event(QEvent* e) override {
        if (e->type() != kEvent)
            return QWidget::event(e);
        ++count;
        return true;
    }
    long count = 0;
};

// Reads the delivery record as a real sink does, and changes nothing.
class ReadingSink : public IHookSink {
public:
    // The last argument carries the delivery record's address as an integer. The arguments are
    // references that a sink could change; this one leaves them alone, so the event reaches the
    // widget as sent.
    void Before(bool&, intptr_t&, int32_t&, intptr_t&, intptr_t& l) override {
        seen += cHookThunk::CWPSTRUCT(l).message == static_cast<uint32_t>(kEvent);
    }
    void After(intptr_t&, int32_t, intptr_t, intptr_t) override {}
    long seen = 0;
};

// Both runs share this loop and build a new event per delivery, so the hook is the only difference
// between them.
void deliver(benchmark::State& state, bool hooked) {
    Receiver receiver;
    cHookThunk hook;
    auto sink = std::make_shared<ReadingSink>();
    if (hooked && !hook.Hook(cHookThunk::WH_CALLWNDPROC, sink)) {
        state.SkipWithError("no hook point");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kDeliveries; ++i) {
            QEvent e(kEvent);
            QCoreApplication::sendEvent(&receiver, &e);
        }
    }
    benchmark::DoNotOptimize(receiver.count);
    // Rate and invert together give time divided by events, in seconds: 3,000,000 events in 0.3 s
    // make 1e-7, which is 100 ns.
    state.counters["ns_per_event"] =
        benchmark::Counter(double(kDeliveries) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DeliveryWithoutHook(benchmark::State& state) {
    deliver(state, false);
}
void BM_DeliveryWithThreadHook(benchmark::State& state) {
    deliver(state, true);
}

BENCHMARK(BM_DeliveryWithoutHook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeliveryWithThreadHook)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    msghook::HookApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

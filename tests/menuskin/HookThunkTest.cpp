/*
 * Checks the hook that cHookThunk puts around event delivery. A test hooks a sink, sends a probe
 * event and then reads the counters of the sink and the receiver. Before runs ahead of the
 * receiver and may swallow the event; After runs behind it and may change the result. Delivery by
 * sendEvent is synchronous, so the counters are final when send() returns.
 */
#include "TallybookTest.h"

#include "controls/menuskin/cHookThunk.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <memory>

namespace {

// Lies above QEvent::User, in the range Qt leaves to applications, so it does not clash with the
// events Qt sends itself.
const auto kProbeEvent = static_cast<QEvent::Type>(QEvent::User + 7);

// Takes the probe events and counts them.
class Probe : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kProbeEvent)
            return QObject::event(e);
        ++received;
        // This true is what sendEvent answers when nothing in the hook changes the result.
        return true;
    }
    int received = 0;
};

// Reports only the calls for the probe; everything else the thread
// delivers passes untouched.
class ProbeSink : public IHookSink {
public:
    explicit ProbeSink(Probe* probe) : m_probe(probe) {}
    void Before(bool& handled, intptr_t& ret, int32_t& code, intptr_t& w, intptr_t& l) override {
        // l leads to the record of the delivery. Receiver and type are both compared, because the
        // hook sees the thread's other events as well.
        const menuskin::CWPSTRUCT record = cHookThunk::CWPSTRUCT(l);
        if (record.hwnd != m_probe || record.message != kProbeEvent)
            return;
        ++befores;
        if (before)
            before(handled, ret, code, w);
    }
    void After(intptr_t& ret, int32_t, intptr_t w, intptr_t l) override {
        const menuskin::CWPSTRUCT record = cHookThunk::CWPSTRUCT(l);
        if (record.hwnd != m_probe || record.message != kProbeEvent)
            return;
        afterWParam = w;
        afterResult = ret;
        ++afters;
        if (after)
            after(ret);
    }
    std::function<void(bool&, intptr_t&, int32_t&, intptr_t&)> before;
    std::function<void(intptr_t&)> after;
    int befores = 0;
    int afters = 0;
    // No test expects -1, so a value left at it shows that After was not called.
    intptr_t afterWParam = -1;
    intptr_t afterResult = -1;

private:
    Probe* m_probe;
};

class HookThunkTest : public TallybookTest {
protected:
    bool send() {
        QEvent e(kProbeEvent);
        return QCoreApplication::sendEvent(&probe, &e);
    }
    Probe probe;
    std::shared_ptr<ProbeSink> sink = std::make_shared<ProbeSink>(&probe);
    // Declared last and so destroyed first, which takes the hook away while the sink and the probe
    // still exist.
    cHookThunk hook;
};

TEST_F(HookThunkTest, EveryDeliveryPassesTheHook) {
    ASSERT_TRUE(hook.Hook(cHookThunk::WH_CALLWNDPROC, sink));
    EXPECT_EQ(hook.HookType(), cHookThunk::WH_CALLWNDPROC);
    EXPECT_TRUE(send());
    EXPECT_EQ(probe.received, 1);
    EXPECT_EQ(sink->befores, 1);
    EXPECT_EQ(sink->afters, 1);
    EXPECT_EQ(sink->afterResult, 1);
}

TEST_F(HookThunkTest, BeforeSwallowsTheEventWithAResult) {
    ASSERT_TRUE(hook.Hook(cHookThunk::WH_CALLWNDPROC, sink));
    sink->before = [](bool& handled, intptr_t& ret, int32_t&, intptr_t&) {
        handled = true;
        ret = 1;
    };
    // The receiver got nothing, so this true comes from the ret of 1 that Before set.
    EXPECT_TRUE(send());
    EXPECT_EQ(probe.received, 0);
    EXPECT_EQ(sink->afters, 0);
}

TEST_F(HookThunkTest, ChangesInBeforeAndAfterCarryOn) {
    ASSERT_TRUE(hook.Hook(cHookThunk::WH_CALLWNDPROC, sink));
    sink->before = [](bool&, intptr_t&, int32_t&, intptr_t& w) { w = 5; };
    sink->after = [](intptr_t& ret) { ret = 0; };
    // The receiver takes the event, After turns the result round.
    EXPECT_FALSE(send());
    EXPECT_EQ(probe.received, 1);
    // The 5 that Before wrote into w is what After receives.
    EXPECT_EQ(sink->afterWParam, 5);
}

TEST_F(HookThunkTest, HookAndUnhookAreRefusedWhenThereIsNothingToDo) {
    EXPECT_FALSE(hook.Unhook());
    // Only the hook on deliveries is known.
    EXPECT_FALSE(hook.Hook(5, sink));
    ASSERT_TRUE(hook.Hook(cHookThunk::WH_CALLWNDPROC, sink));
    // A second Hook keeps the first sink.
    auto other = std::make_shared<ProbeSink>(&probe);
    EXPECT_FALSE(hook.Hook(cHookThunk::WH_CALLWNDPROC, other));
    send();
    EXPECT_EQ(sink->befores, 1);
    EXPECT_EQ(other->befores, 0);
    EXPECT_TRUE(hook.Unhook());
    EXPECT_FALSE(hook.Unhook());
    // Reaches the probe without the hook: received rises to 2 while befores stays at 1.
    send();
    EXPECT_EQ(sink->befores, 1);
    EXPECT_EQ(probe.received, 2);
}

TEST_F(HookThunkTest, DestroyingTheObjectUnhooks) {
    {
        cHookThunk shortLived;
        ASSERT_TRUE(shortLived.Hook(cHookThunk::WH_CALLWNDPROC, sink));
        send();
    }
    send();
    EXPECT_EQ(sink->befores, 1);
    EXPECT_EQ(probe.received, 2);
    // An l of 0 gives an empty record instead of being followed.
    EXPECT_EQ(cHookThunk::CWPSTRUCT(0).hwnd, nullptr);
}

TEST_F(HookThunkTest, TheLastHookRunsFirstAndUnhookingInsideACallIsSafe) {
    ASSERT_TRUE(hook.Hook(cHookThunk::WH_CALLWNDPROC, sink));
    cHookThunk second;
    auto secondSink = std::make_shared<ProbeSink>(&probe);
    ASSERT_TRUE(second.Hook(cHookThunk::WH_CALLWNDPROC, secondSink));
    QStringList order;
    secondSink->before = [&](bool&, intptr_t&, int32_t&, intptr_t&) {
        order << QStringLiteral("second");
        second.Unhook();
    };
    sink->before = [&](bool&, intptr_t&, int32_t&, intptr_t&) { order << QStringLiteral("first"); };
    send();
    send();
    // The first send runs second, which unhooks itself, and then first; the later send finds just
    // first. After is not called on the sink that left during the call.
    EXPECT_EQ(order, (QStringList{"second", "first", "first"}));
    EXPECT_EQ(secondSink->afters, 0);
    EXPECT_EQ(probe.received, 2);
}

} // namespace

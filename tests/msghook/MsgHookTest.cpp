/*
 * Tests the hook that stands in front of a window's own message handling: what it reports before
 * and after a message, how a report can steer the message, and when hooking is refused or ends.
 * RecordingWindow notes what reaches the window, LoggedHook notes the reports, and both write to
 * the fixture's log, which therefore shows the order in which a message went in through the hooks
 * and came back out.
 */
#include "TallybookTest.h"

#include "controls/msghook/MsgHook.h"
#include "controls/msghook/Routines.h"
#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/WindowProc.h"
#include "controls/msghook/Windows.h"
#include "platform/core/AppError.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

using msghook::HandleOf;
using msghook::SendMessage;

// A window whose own handling records each message and answers with a
// result of its choice.
class RecordingWindow : public QWidget {
public:
    explicit RecordingWindow(QStringList* log) : m_log(log) {}
    // The window's result for a message. Being other than 0, it tells a message the window handled
    // from one that was cancelled without a result.
    intptr_t answer = 7;

protected:
    // Messages end here and do not reach QWidget; their result travels back inside the event.
    bool event(QEvent* e) override {
        if (e->type() != msghook::WindowMessageEvent::EventType())
            return QWidget::event(e);
        auto* m = static_cast<msghook::WindowMessageEvent*>(e);
        *m_log << QStringLiteral("own %1 %2 %3").arg(m->message).arg(m->wParam).arg(m->lParam);
        m->result = answer;
        return true;
    }

private:
    QStringList* m_log;
};

// A hook whose reports are logged under a name and then handed to optional
// test code.
struct LoggedHook {
    // The lambdas keep a pointer to this object, so it must stay where it was built. Each line is
    // logged before the test code runs: it shows the message or result as it was before that code
    // changed it.
    LoggedHook(const QString& name, QStringList* log) {
        QObject::connect(&hook, &MsgHook::BeforeMessage, &hook,
                         [=, this](uint32_t& m, intptr_t& w, intptr_t& l, intptr_t& r, bool& c) {
                             *log << name + QStringLiteral(" before %1").arg(m);
                             if (before)
                                 before(m, w, l, r, c);
                         });
        QObject::connect(&hook, &MsgHook::AfterMessage, &hook,
                         [=, this](uint32_t m, intptr_t, intptr_t, intptr_t& r) {
                             *log << name + QStringLiteral(" after %1 -> %2").arg(m).arg(r);
                             if (after)
                                 after(r);
                         });
    }
    MsgHook hook;
    std::function<void(uint32_t&, intptr_t&, intptr_t&, intptr_t&, bool&)> before;
    std::function<void(intptr_t&)> after;
};

// Gives the number of the AppError that f throws, or 0 when it throws nothing. Other exceptions
// pass through.
long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Source().isEmpty());
        return e.Number();
    }
    return 0;
}

class MsgHookTest : public TallybookTest {
protected:
    QStringList log;
};

// The hook started last sees a message first and its result last, so the reports nest around the
// window's own line.
TEST_F(MsgHookTest, HandlersChainInOrderAndComeOffOnlyInReverse) {
    RecordingWindow window(&log);
    const int32_t h = HandleOf(&window);
    msghook::WindowProcedure* const own = msghook::GetWindowProc(h);
    LoggedHook a(QStringLiteral("A"), &log), b(QStringLiteral("B"), &log);
    a.hook.StartSubclass(&window);
    b.hook.StartSubclass(h);
    EXPECT_EQ(a.hook.ObjRef(), &window);
    EXPECT_EQ(b.hook.ObjRef(), nullptr) << "a handle was passed";

    EXPECT_EQ(SendMessage(h, 1080, 3, 4), 7);
    const QStringList chained{"B before 1080", "A before 1080", "own 1080 3 4", "A after 1080 -> 7",
                              "B after 1080 -> 7"};
    EXPECT_EQ(log, chained);

    // The first hook cannot come off while the second sits on top; both stay.
    EXPECT_EQ(errorOf([&] { a.hook.StopSubclass(); }), 1004);
    EXPECT_EQ(a.hook.hWnd(), h);
    log.clear();
    SendMessage(h, 1080, 3, 4);
    EXPECT_EQ(log, chained);

    b.hook.StopSubclass();
    a.hook.StopSubclass();
    EXPECT_EQ(a.hook.hWnd(), 0);
    EXPECT_EQ(a.hook.GetSlotIndex(), 0);
    EXPECT_EQ(msghook::GetWindowProc(h), own);
    log.clear();
    SendMessage(h, 1081, 0, 0);
    EXPECT_EQ(log, QStringList{"own 1081 0 0"});
}

TEST_F(MsgHookTest, StartRefusesNoWindowAndKeepsAnEarlierHooking) {
    RecordingWindow window(&log);
    LoggedHook a(QStringLiteral("A"), &log);
    a.hook.StartSubclass(&window);
    const int32_t h = a.hook.hWnd();

    int32_t gone = 0;
    {
        // Once this window is destroyed its handle names no window, so gone is a used handle that
        // must be refused just like 0.
        RecordingWindow other(&log);
        gone = HandleOf(&other);
    }
    EXPECT_EQ(errorOf([&] { a.hook.StartSubclass(int32_t(0)); }), 1001);
    EXPECT_EQ(errorOf([&] { a.hook.StartSubclass(gone); }), 1001);
    EXPECT_EQ(errorOf([&] { a.hook.StartSubclass(static_cast<QObject*>(nullptr)); }), 1001);
    EXPECT_EQ(a.hook.hWnd(), h);

    // The same window again changes nothing, not even the owner.
    struct Owner : IMsgHookEvents {
        int calls = 0;
        void BeforeMessage(MsgHook*, uint32_t&, intptr_t&, intptr_t&, intptr_t&, bool&) override {
            ++calls;
        }
    } owner;
    const int slot = a.hook.GetSlotIndex();
    // The hook is already on this window, so the new owner is not taken: its count stays 0 and the
    // report still goes out as a signal.
    a.hook.StartSubclass(&window, &owner);
    EXPECT_EQ(a.hook.GetSlotIndex(), slot);
    log.clear();
    SendMessage(h, 1080, 0, 0);
    EXPECT_EQ(owner.calls, 0);
    EXPECT_TRUE(log.contains("A before 1080"));

    // Moving to another window stops the first hooking.
    RecordingWindow second(&log);
    // No StopSubclass comes first: this start itself takes the hook off the first window, which
    // then gets 1080 without a report.
    a.hook.StartSubclass(&second);
    log.clear();
    SendMessage(h, 1080, 0, 0);
    EXPECT_EQ(log, QStringList{"own 1080 0 0"});
}

// Fills WindowProc::kSlotCount slots, with one window and one hook for each. The next start throws
// 1002 and leaves the late hook with handle 0 and slot index 0, which means no slot.
TEST_F(MsgHookTest, TheTwoHundredAndFirstWindowOfAThreadIsRefused) {
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    std::vector<std::unique_ptr<MsgHook>> hooks;
    for (int i = 0; i < WindowProc::kSlotCount; ++i) {
        windows.push_back(std::make_unique<RecordingWindow>(&log));
        hooks.push_back(std::make_unique<MsgHook>());
        hooks.back()->StartSubclass(windows.back().get());
    }
    RecordingWindow extra(&log);
    MsgHook late;
    EXPECT_EQ(errorOf([&] { late.StartSubclass(&extra); }), 1002);
    EXPECT_EQ(late.hWnd(), 0);
    EXPECT_EQ(late.GetSlotIndex(), 0);

    // A destroyed window gives its slot back.
    const int freed = hooks[57]->GetSlotIndex();
    // The other slots are still in use, so the late hook can only get this one and must show the
    // same index.
    windows[57].reset();
    EXPECT_EQ(hooks[57]->hWnd(), 0) << "the hook stopped on the window's destruction";
    late.StartSubclass(&extra);
    EXPECT_EQ(late.GetSlotIndex(), freed);
}

// Each case holds optional report code, the result SendMessage must return and the exact log. A
// cancelled message reaches neither the window, unless the report runs it, nor the after report;
// it returns what the report left in r, or 0 if nothing was written.
TEST_F(MsgHookTest, ReportsSteerTheMessage) {
    struct Case {
        const char* what;
        std::function<void(uint32_t&, intptr_t&, intptr_t&, intptr_t&, bool&, MsgHook&)> before;
        std::function<void(intptr_t&)> after;
        intptr_t result;
        QStringList log;
    };
    const Case cases[] = {
        {"untouched", nullptr, nullptr, 7, {"A before 1080", "own 1080 1 2", "A after 1080 -> 7"}},
        {"cancelled",
         [](auto&, auto&, auto&, auto&, bool& c, MsgHook&) { c = true; },
         nullptr,
         0,
         {"A before 1080"}},
        {"cancelled with a result",
         [](auto&, auto&, auto&, intptr_t& r, bool& c, MsgHook&) {
             r = 42;
             c = true;
         },
         nullptr,
         42,
         {"A before 1080"}},
        {"run early, then cancelled",
         [](uint32_t& m, intptr_t& w, intptr_t& l, intptr_t& r, bool& c, MsgHook& hook) {
             // The window runs inside this call and answers 7, so r becomes 8, and cancelling
             // keeps that as the result.
             r = hook.CallWndProc(m, w, l) + 1;
             c = true;
         },
         nullptr,
         8,
         {"A before 1080", "own 1080 1 2"}},
        {"run early, once",
         [](uint32_t& m, intptr_t& w, intptr_t& l, intptr_t&, bool&, MsgHook& hook) {
             // The window has now had the message and is not run again when the report returns.
             // Its 7 still becomes the result, although r is not set here.
             hook.CallWndProc(m, w, l);
         },
         nullptr,
         7,
         {"A before 1080", "own 1080 1 2", "A after 1080 -> 7"}},
        {"changed on the way",
         [](uint32_t& m, intptr_t& w, intptr_t& l, intptr_t&, bool&, MsgHook&) {
             // Both the window and the after report get the new values, while the before line
             // still says 1080 because it was logged ahead of the change.
             m = 1081;
             w = 5;
             l = 6;
         },
         nullptr,
         7,
         {"A before 1080", "own 1081 5 6", "A after 1081 -> 7"}},
        {"result changed after",
         nullptr,
         [](intptr_t& r) { r = -3; },
         -3,
         {"A before 1080", "own 1080 1 2", "A after 1080 -> 7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        RecordingWindow window(&log);
        LoggedHook a(QStringLiteral("A"), &log);
        // Wrapped only when the case has report code: the wrapper itself would count as set, and
        // calling the empty function inside it would throw.
        if (c.before)
            a.before = [&](uint32_t& m, intptr_t& w, intptr_t& l, intptr_t& r, bool& x) {
                c.before(m, w, l, r, x, a.hook);
            };
        a.after = c.after;
        a.hook.StartSubclass(&window);
        EXPECT_EQ(SendMessage(a.hook.hWnd(), 1080, 1, 2), c.result);
        EXPECT_EQ(log, c.log);
    }
}

// The window's run is remembered separately for each message in progress. The outer 1080 gets 7
// and the nested 1081 gets 9; asking again for the outer one gives the kept 7, though the window
// would now answer 9.
TEST_F(MsgHookTest, AMessageSentFromAReportHasItsOwnRun) {
    RecordingWindow window(&log);
    LoggedHook a(QStringLiteral("A"), &log);
    a.hook.StartSubclass(&window);
    const int32_t h = a.hook.hWnd();
    a.before = [&](uint32_t& m, intptr_t& w, intptr_t& l, intptr_t& r, bool& c) {
        // The nested 1081 comes through this same report. Without this return it would send
        // another 1081, and so on without end.
        if (m != 1080)
            return;
        r = a.hook.CallWndProc(m, w, l);
        window.answer = 9;
        EXPECT_EQ(SendMessage(h, 1081, 0, 0), 9);
        // The outer message's run is still the one that counts.
        EXPECT_EQ(a.hook.CallWndProc(m, w, l), 7);
        c = true;
    };
    EXPECT_EQ(SendMessage(h, 1080, 0, 0), 7);
    EXPECT_EQ(log.count("own 1080 0 0"), 1);
    EXPECT_EQ(log.count("own 1081 0 0"), 1);
}

// What counts is the message as the before report leaves it: if it is WM_DESTROY then, the hook
// lets go of the window.
TEST_F(MsgHookTest, DestroyStopsTheHook) {
    LoggedHook a(QStringLiteral("A"), &log);
    {
        RecordingWindow window(&log);
        a.hook.StartSubclass(&window);
    }
    // There is no own line, and the result is 0 instead of 7, because RecordingWindow's event() no
    // longer applies once destruction has reached the QWidget part.
    EXPECT_EQ(log, QStringList({"A before 2", "A after 2 -> 0"}));
    EXPECT_EQ(a.hook.hWnd(), 0);
    EXPECT_EQ(a.hook.ObjRef(), nullptr);
    a.hook.StopSubclass();

    // A message turned into WM_DESTROY stops it too, the window living on;
    // a WM_DESTROY turned into something else does not.
    RecordingWindow window(&log);
    a.hook.StartSubclass(&window);
    const int32_t h = a.hook.hWnd();
    a.before = [](uint32_t& m, intptr_t&, intptr_t&, intptr_t&, bool&) {
        // 1080 becomes WM_DESTROY; everything else, WM_DESTROY included, becomes 1081.
        m = m == 1080 ? msghook::WM_DESTROY : 1081;
    };
    SendMessage(h, msghook::WM_DESTROY, 0, 0);
    EXPECT_EQ(a.hook.hWnd(), h);
    SendMessage(h, 1080, 0, 0);
    EXPECT_EQ(a.hook.hWnd(), 0);
    EXPECT_TRUE(msghook::IsWindow(h));
}

TEST_F(MsgHookTest, DisabledOrOwnedHooksReportAccordingly) {
    RecordingWindow window(&log);
    LoggedHook a(QStringLiteral("A"), &log);
    // If this ran, the message would be cancelled and the result could not be 7.
    a.before = [](uint32_t& m, intptr_t&, intptr_t&, intptr_t&, bool& c) {
        m = 1;
        c = true;
    };
    a.hook.StartSubclass(&window);
    EXPECT_TRUE(a.hook.Enabled());
    a.hook.SetEnabled(false);
    EXPECT_EQ(SendMessage(a.hook.hWnd(), 1080, 1, 2), 7);
    EXPECT_EQ(log, QStringList{"own 1080 1 2"});

    // Declared before b, so the owner outlives the hook that calls it.
    struct Owner : IMsgHookEvents {
        QStringList calls;
        MsgHook* seen = nullptr;
        void BeforeMessage(MsgHook* obj, uint32_t& m, intptr_t&, intptr_t&, intptr_t&,
                           bool&) override {
            seen = obj;
            calls << QStringLiteral("before %1").arg(m);
        }
        void AfterMessage(MsgHook*, uint32_t m, intptr_t, intptr_t, intptr_t& r) override {
            calls << QStringLiteral("after %1 -> %2").arg(m).arg(r);
        }
    } owner;
    log.clear();
    LoggedHook b(QStringLiteral("B"), &log);
    // The disabled hook is still below this one and lets the message through without a report.
    b.hook.StartSubclass(&window, &owner);
    SendMessage(b.hook.hWnd(), 1080, 1, 2);
    EXPECT_EQ(owner.calls, QStringList({"before 1080", "after 1080 -> 7"}));
    EXPECT_EQ(owner.seen, &b.hook);
    EXPECT_EQ(log, QStringList{"own 1080 1 2"}) << "no signal while an owner is recorded";

    MsgHook idle;
    EXPECT_EQ(idle.CallWndProc(1080, 0, 0), 0);
}

// The lower hook's object ends while the upper one is still on the window. Messages must then go
// from the upper hook to the window without touching the lower one, and the upper one must still
// be able to stop.
TEST_F(MsgHookTest, AHookDestroyedUnderAnotherReachesNothingAfterwards) {
    RecordingWindow window(&log);
    const int32_t h = HandleOf(&window);
    LoggedHook top(QStringLiteral("top"), &log);
    {
        LoggedHook below(QStringLiteral("below"), &log);
        below.hook.StartSubclass(&window);
        top.hook.StartSubclass(&window);
    }
    log.clear();
    EXPECT_EQ(SendMessage(h, 1080, 0, 0), 7);
    EXPECT_EQ(log, QStringList({"top before 1080", "own 1080 0 0", "top after 1080 -> 7"}));
    top.hook.StopSubclass();
    log.clear();
    SendMessage(h, 1080, 0, 0);
    EXPECT_EQ(log, QStringList{"own 1080 0 0"});
}

// A title of 300 characters comes back as its first 255. RecordingWindow has no Q_OBJECT macro, so
// Qt's class name for it is that of its base, QWidget.
TEST_F(MsgHookTest, WindowTextsAreCutAt255Characters) {
    RecordingWindow window(&log);
    window.setWindowTitle(QString(300, QLatin1Char('x')));
    const int32_t h = HandleOf(&window);
    EXPECT_EQ(msghook::GetWindowCaptionText(h), QString(255, QLatin1Char('x')));
    EXPECT_EQ(msghook::GetWindowClassText(h), "QWidget");
    EXPECT_EQ(msghook::GetWindowCaptionText(0), "");
}

} // namespace

/*
 * Tests cSubclassThunk, which places an entry in front of a window's message procedure and reports
 * chosen messages to a sink, before and after the handling beneath. The window, the sink and the
 * tests write to shared logs, so each expected list states who ran, in what order and with which
 * values. Messages are sent synchronously, and both the log and the returned number can be checked
 * right after the call. The later tests turn to lifetimes: taking the entry off under another
 * hook, during the window's destruction or after it, and outliving the sink.
 */
#include "TallybookTest.h"

#include "controls/menuskin/cSubclassThunk.h"
#include "controls/msghook/MsgHook.h"
#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/Windows.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using msghook::HandleOf;
using msghook::SendMessage;

// The logs print message numbers in decimal: 0x400 appears as 1024, 0x401 as 1025 and the unlisted
// 0x402 as 1026.
constexpr uint32_t kMsg = 0x400;
constexpr uint32_t kOther = 0x401;

// A window whose own handling logs each message and answers 7.
class RecordingWindow : public QWidget {
public:
    explicit RecordingWindow(QStringList* log) : m_log(log) {}

protected:
    bool event(QEvent* e) override {
        // Sent window messages arrive as a Qt event of their own type; everything else keeps
        // QWidget's behaviour and stays out of the log.
        if (e->type() != msghook::WindowMessageEvent::EventType())
            return QWidget::event(e);
        auto* m = static_cast<msghook::WindowMessageEvent*>(e);
        *m_log << QStringLiteral("own %1 %2 %3").arg(m->message).arg(m->wParam).arg(m->lParam);
        // An answer of 7 marks a result that came from this window, as opposed to the 1 and 9 the
        // sink sets.
        m->result = 7;
        return true;
    }

private:
    QStringList* m_log;
};

class LoggingSink : public ISubclassSink {
public:
    explicit LoggingSink(QStringList* log) : m_log(log) {}
    // The line is logged before the callback runs, so it shows the arguments as they came in.
    // Changes made by the callback become visible in the "own" and "after" lines that follow.
    void Before(bool& handled, intptr_t& ret, int32_t& hWnd, uint32_t& msg, intptr_t& w,
                intptr_t& l) override {
        *m_log << QStringLiteral("before %1 %2").arg(msg).arg(l);
        if (before)
            before(handled, ret, hWnd, msg, w, l);
    }
    // Here too the log comes first: it holds the result from beneath (7), even when the callback
    // then replaces it.
    void After(intptr_t& ret, int32_t, uint32_t msg, intptr_t, intptr_t l) override {
        *m_log << QStringLiteral("after %1 %2 -> %3").arg(msg).arg(l).arg(ret);
        if (after)
            after(ret);
    }
    std::function<void(bool&, intptr_t&, int32_t&, uint32_t&, intptr_t&, intptr_t&)> before;
    std::function<void(intptr_t&)> after;

private:
    QStringList* m_log;
};

class SubclassThunkTest : public TallybookTest {
protected:
    // Members are destroyed in reverse order: the thunk goes first, while its window still exists,
    // and the log goes last because the window and the sink both keep a pointer to it.
    QStringList log;
    std::unique_ptr<RecordingWindow> window = std::make_unique<RecordingWindow>(&log);
    std::shared_ptr<LoggingSink> sink = std::make_shared<LoggingSink>(&log);
    cSubclassThunk thunk;
    int32_t hWnd() { return HandleOf(window.get()); }
};

TEST_F(SubclassThunkTest, BeforeAndAfterRunAroundTheHandlingBeneath) {
    ASSERT_TRUE(thunk.Subclass(window.get(), sink));
    // kMsg is in both lists and kOther only in the after list, so one subclass covers both routes.
    thunk.AddBeforeMsgs({kMsg});
    thunk.AddAfterMsgs({kMsg, kOther});
    EXPECT_EQ(thunk.hwnd(), hWnd());

    // Swallowed with 1: nothing beneath, no After.
    sink->before = [](bool& handled, intptr_t& ret, auto&, auto&, auto&, auto&) {
        handled = true;
        ret = 1;
    };
    EXPECT_EQ(SendMessage(hWnd(), kMsg, 0, 5), 1);
    EXPECT_EQ(log, (QStringList{"before 1024 5"}));

    // A changed lParam reaches the handling beneath and After.
    log.clear();
    sink->before = [](bool&, intptr_t&, auto&, auto&, auto&, intptr_t& l) { l = 42; };
    EXPECT_EQ(SendMessage(hWnd(), kMsg, 0, 5), 7);
    EXPECT_EQ(log, (QStringList{"before 1024 5", "own 1024 0 42", "after 1024 42 -> 7"}));

    // A message listed after only: handled beneath first, then After
    // replaces the result.
    log.clear();
    sink->after = [](intptr_t& ret) { ret = 9; };
    // The Before callback from the previous step is still set. It doesn't run because kOther isn't
    // in the before list, and lParam stays 3.
    EXPECT_EQ(SendMessage(hWnd(), kOther, 0, 3), 9);
    EXPECT_EQ(log, (QStringList{"own 1025 0 3", "after 1025 3 -> 7"}));

    // Unlisted messages pass straight on.
    log.clear();
    EXPECT_EQ(SendMessage(hWnd(), 0x402, 0, 0), 7);
    EXPECT_EQ(log, (QStringList{"own 1026 0 0"}));
}

TEST_F(SubclassThunkTest, MessageListsKeepOneEntryEach) {
    EXPECT_TRUE(thunk.AddBeforeMsgs({279, 44}));
    // One listed, one new: the new one is added, the answer is false.
    EXPECT_FALSE(thunk.AddBeforeMsgs({44, 43}));
    EXPECT_TRUE(thunk.HasBeforeMsgs(43));
    EXPECT_FALSE(thunk.HasAfterMsgs(43));
    EXPECT_TRUE(thunk.RemoveBeforeMsg(279));
    EXPECT_FALSE(thunk.RemoveBeforeMsg(279));
    // 44 is still listed, but for Before. The two lists are separate, and removing from one
    // doesn't look in the other.
    EXPECT_FALSE(thunk.RemoveAfterMsg(44));

    // Removing the only entry empties the list: nothing goes to the sink.
    cSubclassThunk single;
    // Lists can be filled and emptied before there is a window; they take effect once Subclass
    // succeeds.
    single.AddAfterMsgs({kMsg});
    ASSERT_TRUE(single.RemoveAfterMsg(kMsg));
    ASSERT_TRUE(single.Subclass(window.get(), sink));
    SendMessage(hWnd(), kMsg, 0, 0);
    EXPECT_EQ(log, (QStringList{"own 1024 0 0"}));

    // Every message goes to Before when all are asked for, list or none.
    log.clear();
    // The switch works on a thunk already in place, with no need to subclass again. Only Before is
    // widened, so no "after" line appears.
    single.SetAllBeforeMsgs(true);
    SendMessage(hWnd(), kOther, 0, 0);
    EXPECT_EQ(log, (QStringList{"before 1025 0", "own 1025 0 0"}));
}

TEST_F(SubclassThunkTest, RefusesASecondSubclassAndAStrayUnsubclass) {
    EXPECT_FALSE(thunk.Unsubclass());
    // Without a subclassed window there is no procedure to call. The empty optional keeps that
    // apart from a real result of 0.
    EXPECT_FALSE(thunk.CallOrigWndProc(kMsg, 0, 0).has_value());
    ASSERT_TRUE(thunk.Subclass(window.get(), sink));
    QWidget another;
    // A thunk serves one window at a time. The refusal leaves the first subclass as it was, which
    // the handle check confirms.
    EXPECT_FALSE(thunk.Subclass(&another, sink));
    EXPECT_EQ(thunk.hwnd(), hWnd());
    EXPECT_TRUE(thunk.Unsubclass());
    EXPECT_EQ(thunk.hwnd(), 0);
    EXPECT_FALSE(thunk.Unsubclass());
    // The thunk is free again at this point, so it is the null window that is refused, not a
    // second subclass.
    EXPECT_FALSE(thunk.Subclass(nullptr, sink));
}

TEST_F(SubclassThunkTest, TheHandlingBeneathRunsOncePerMessage) {
    ASSERT_TRUE(thunk.Subclass(window.get(), sink));
    thunk.AddBeforeMsgs({kMsg});
    std::optional<intptr_t> early;
    sink->before = [&](bool&, intptr_t&, auto&, auto&, auto&, auto&) {
        // Before may run the handling beneath itself, here with arguments of its own. It leaves
        // handled unset, yet the window isn't called a second time with the original values: the 7
        // obtained here becomes the result of the send.
        early = thunk.CallOrigWndProc(kMsg, 1, 2);
    };
    EXPECT_EQ(SendMessage(hWnd(), kMsg, 0, 0), 7);
    EXPECT_EQ(early, 7);
    EXPECT_EQ(log, (QStringList{"before 1024 0", "own 1024 1 2"}));
}

TEST_F(SubclassThunkTest, ComesOffUnderAnotherHandlerAsAPassThrough) {
    ASSERT_TRUE(thunk.Subclass(window.get(), sink));
    thunk.SetAllBeforeMsgs(true);
    // Taken while the subclass is active, to be compared later with the window's current
    // procedure.
    auto* const entry = reinterpret_cast<msghook::WindowProcedure*>(thunk.ThunkAddress());
    MsgHook above;
    QStringList hookLog;
    QObject::connect(&above, &MsgHook::BeforeMessage, &above,
                     [&](uint32_t& m, intptr_t&, intptr_t&, intptr_t&, bool&) {
                         hookLog << QString::number(m);
                     });
    // Order matters: started second, this hook sits on top and keeps the thunk's entry as the
    // procedure to call next. Pulling the entry out would leave the hook calling into nothing.
    above.StartSubclass(window.get());

    EXPECT_TRUE(thunk.Unsubclass());
    // The handler above keeps its place; the entry stays beneath it.
    EXPECT_NE(msghook::GetWindowProc(hWnd()), entry);
    EXPECT_EQ(SendMessage(hWnd(), kMsg, 0, 0), 7);
    EXPECT_EQ(hookLog, (QStringList{"1024"}));
    // All messages were asked for, but after Unsubclass the sink hears none: the entry only hands
    // them on.
    EXPECT_EQ(log, (QStringList{"own 1024 0 0"}));

    // The handler above comes off in its turn; the pass-through still passes.
    above.StopSubclass();
    // The hook puts back the procedure it found when it started, which is the entry, although the
    // thunk has long let go of the window.
    EXPECT_EQ(msghook::GetWindowProc(hWnd()), entry);
    log.clear();
    EXPECT_EQ(SendMessage(hWnd(), kOther, 0, 0), 7);
    EXPECT_EQ(log, (QStringList{"own 1025 0 0"}));
    // and goes with the window.
    window.reset();
}

TEST_F(SubclassThunkTest, UnsubclassFromBeforeWhileTheWindowIsDestroyed) {
    // A hook beneath the entry shows what reaches the handling beneath.
    MsgHook beneath;
    QStringList hookLog;
    QObject::connect(&beneath, &MsgHook::BeforeMessage, &beneath,
                     [&](uint32_t& m, intptr_t&, intptr_t&, intptr_t&, bool&) {
                         hookLog << QString::number(m);
                     });
    // Started before the thunk, so it lies beneath the entry and sees only what the entry passes
    // down.
    beneath.StartSubclass(window.get());
    ASSERT_TRUE(thunk.Subclass(window.get(), sink, false, true));
    thunk.AddBeforeMsgs({msghook::WM_DESTROY});
    thunk.AddAfterMsgs({msghook::WM_DESTROY});
    bool unsubclassed = false;
    sink->before = [&](bool&, intptr_t&, auto&, uint32_t& msg, auto&, auto&) {
        // The thunk is taken off from inside its own callback, while the entry is still working on
        // this message. The message must go on down just the same, and exactly once.
        if (msg == msghook::WM_DESTROY)
            unsubclassed = thunk.Unsubclass();
    };
    window.reset();
    EXPECT_TRUE(unsubclassed);
    EXPECT_EQ(thunk.hwnd(), 0);
    // WM_DESTROY is 2. The hook has to be the witness, since the window's own handler logs nothing
    // for this message.
    EXPECT_EQ(hookLog, (QStringList{"2"}));
    // Before ran; After no longer did.
    EXPECT_EQ(log, (QStringList{"before 2 0"}));
}

TEST_F(SubclassThunkTest, AWindowDestroyedWithoutUnsubclassIsStillNamed) {
    ASSERT_TRUE(thunk.Subclass(window.get(), sink));
    thunk.AddBeforeMsgs({msghook::WM_DESTROY});
    // Read now, because after the reset there is no window left to ask for its handle.
    const int32_t h = hWnd();
    window.reset();
    EXPECT_EQ(log, (QStringList{"before 2 0"}));
    // The thunk goes on naming the lost window until Unsubclass is called, which still succeeds
    // and only then sets the handle to 0. Calling the handling beneath is already refused in
    // between.
    EXPECT_EQ(thunk.hwnd(), h);
    EXPECT_FALSE(thunk.CallOrigWndProc(kMsg, 0, 0).has_value());
    EXPECT_TRUE(thunk.Unsubclass());
    EXPECT_EQ(thunk.hwnd(), 0);
}

TEST_F(SubclassThunkTest, AWeakSinkIsNotKeptAlive) {
    // The third argument makes the thunk hold the sink weakly. The fixture then has the only
    // strong reference, and the reset below destroys the sink.
    ASSERT_TRUE(thunk.Subclass(window.get(), sink, true));
    thunk.SetAllAfterMsgs(true);
    sink.reset();
    // All After messages are wanted but nobody is left to receive them, so the message passes
    // through with the window's own answer.
    EXPECT_EQ(SendMessage(hWnd(), kMsg, 0, 0), 7);
    EXPECT_EQ(log, (QStringList{"own 1024 0 0"}));
    thunk.SetTag(QStringLiteral("host"));
    EXPECT_EQ(thunk.Tag().toString(), QStringLiteral("host"));
}

} // namespace

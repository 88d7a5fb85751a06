#include "WindowProc.h"

#include "MsgHook.h"
#include "WindowMessage.h"
#include "Windows.h"

#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QPointer>

#include <array>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcWindows)

namespace WindowProc {

namespace {

// One dispatched message of a slot: whether the procedure below has run for
// it, and what it gave. Each message has its own, so a message sent from
// inside a report does not touch the outer one's.
struct Frame {
    msghook::WindowProcedure* previous = nullptr;
    bool called = false;
    intptr_t result = 0;
};

class SlotProcedure : public msghook::WindowProcedure {
public:
    explicit SlotProcedure(int n) : m_n(n) {}
    intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        return DispatchSlotMessage(m_n, hWnd, uMsg, wParam, lParam);
    }

private:
    int m_n;
};

struct Slot {
    std::unique_ptr<SlotProcedure> proc;
    int32_t window = 0;
    msghook::WindowProcedure* previous = nullptr;
    MsgHook* hook = nullptr;
    Frame* frame = nullptr;
};

struct Table {
    bool ready = false;
    // Index 0 stands for "no slot" and is never used.
    std::array<Slot, kSlotCount + 1> entries;
};

thread_local Table t_table;

Slot& slotAt(int n) {
    InitSlotTable();
    return t_table.entries.at(static_cast<size_t>(n));
}

intptr_t callBelow(msghook::WindowProcedure* previous, int32_t hWnd, uint32_t uMsg, intptr_t wParam,
                   intptr_t lParam) {
    // A cleared slot passes on to the window's own handling, never to a hook.
    return previous ? msghook::CallWindowProc(previous, hWnd, uMsg, wParam, lParam)
                    : msghook::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

void FillSlotProcedures() {
    for (int n = 1; n <= kSlotCount; ++n)
        t_table.entries[static_cast<size_t>(n)].proc = std::make_unique<SlotProcedure>(n);
}

} // namespace

void InitSlotTable() {
    if (t_table.ready)
        return;
    FillSlotProcedures();
    t_table.ready = true;
}

msghook::WindowProcedure* SlotProcedure(int n) {
    return slotAt(n).proc.get();
}

int AllocateSlot(MsgHook* hook, int32_t hWnd) {
    for (int n = 1; n <= kSlotCount; ++n) {
        Slot& s = slotAt(n);
        if (s.window != 0 && msghook::IsWindow(s.window))
            continue;
        ClearSlot(n);
        s.window = hWnd;
        s.hook = hook;
        s.previous = msghook::SetWindowProc(hWnd, s.proc.get());
        return n;
    }
    throw AppError(1002, QStringLiteral("Too many subclassed windows"));
}

void ReleaseSlot(int n, int32_t hWnd) {
    Slot& s = slotAt(n);
    // The window died and its slot went to another hook since.
    if (s.window != hWnd)
        return;
    if (!msghook::IsWindow(hWnd)) {
        ClearSlot(n);
        return;
    }
    if (msghook::GetWindowProc(hWnd) != s.proc.get())
        throw AppError(1004, QStringLiteral("Can't stop subclassing at this time"));
    msghook::SetWindowProc(hWnd, s.previous);
    ClearSlot(n);
}

void ClearSlot(int n) {
    Slot& s = slotAt(n);
    s.window = 0;
    s.previous = nullptr;
    s.hook = nullptr;
    // A dispatch under way keeps its own frame until it returns.
}

void ForgetHook(int n, MsgHook* hook) {
    Slot& s = slotAt(n);
    if (s.hook == hook)
        s.hook = nullptr;
}

intptr_t DispatchSlotMessage(int n, int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    Slot& s = slotAt(n);
    Frame frame;
    frame.previous = s.previous;
    Frame* const outer = s.frame;
    s.frame = &frame;
    const bool serving = s.window == hWnd && s.window != 0;
    const QPointer<MsgHook> hook = serving ? s.hook : nullptr;
    const bool orphaned = serving && !s.hook;

    // Every message is answered: nothing a report does stops the dispatch.
    intptr_t retValue = 0;
    bool cancel = false;
    try {
        if (hook && hook->Enabled())
            hook->RaiseBeforeMessage(uMsg, wParam, lParam, retValue, cancel);
    } catch (...) {
        noteSwallowed(lcWindows);
    }
    if (!cancel) {
        try {
            retValue = CallSlotOriginal(n, hWnd, uMsg, wParam, lParam);
        } catch (...) {
            noteSwallowed(lcWindows);
        }
        try {
            if (hook && hook->Enabled())
                hook->RaiseAfterMessage(uMsg, wParam, lParam, retValue);
        } catch (...) {
            noteSwallowed(lcWindows);
        }
    }
    if (uMsg == msghook::WM_DESTROY) {
        try {
            if (hook) {
                hook->StopSubclass();
            } else if (orphaned && s.window == hWnd &&
                       msghook::GetWindowProc(hWnd) == s.proc.get()) {
                msghook::SetWindowProc(hWnd, s.previous);
                ClearSlot(n);
            }
        } catch (...) {
            noteSwallowed(lcWindows);
        }
    }
    s.frame = outer;
    return retValue;
}

intptr_t CallSlotOriginal(int n, int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    Slot& s = slotAt(n);
    Frame* f = s.frame;
    if (!f)
        return callBelow(s.previous, hWnd, uMsg, wParam, lParam);
    if (!f->called) {
        f->result = callBelow(f->previous, hWnd, uMsg, wParam, lParam);
        f->called = true;
    }
    return f->result;
}

} // namespace WindowProc

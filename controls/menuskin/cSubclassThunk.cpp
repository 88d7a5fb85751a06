/*
 * Puts an entry on a window's procedure chain that decides for each message whether the sink runs
 * before the procedures beneath, after them or in their place. The thunk object keeps the message
 * lists and copies them into the entry on every change; the entry does the work when a message
 * arrives. Subclass links the two and Unsubclass parts them, leaving the lists in the thunk for a
 * later Subclass. The entry owns itself while on the chain, so it can outlive the thunk.
 */
#include "cSubclassThunk.h"

#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/WindowProcedure.h"
#include "controls/msghook/Windows.h"

#include <algorithm>

// The entry on the window's chain. It keeps itself alive while on the chain
// and for the length of each message it handles, so taking it off from
// inside its own sink call is safe.
class cSubclassThunk::Entry : public msghook::WindowProcedure,
                              public std::enable_shared_from_this<Entry> {
public:
    // Before gets the arguments by reference, so what it changes in them goes on to the procedures
    // beneath, to After and to the WM_DESTROY check. When it sets handled, neither the procedures
    // beneath nor After run from here, and the value it left in ret is returned.
    intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        const std::shared_ptr<Entry> hold = shared_from_this();
        Frame frame{previous};
        // A message sent from inside a sink call comes back in here, so each call has its own
        // frame and puts the outer one back at the end.
        Frame* const outer = m_frame;
        m_frame = &frame;
        bool handled = false;
        intptr_t ret = 0;
        if (listed(before, allBefore, uMsg)) {
            if (const auto s = sink.lock())
                s->Before(handled, ret, hWnd, uMsg, wParam, lParam);
        }
        if (!handled) {
            ret = callBeneath(hWnd, uMsg, wParam, lParam);
            // Read again: the sink may have changed the lists or left.
            if (listed(after, allAfter, uMsg)) {
                if (const auto s = sink.lock())
                    s->After(ret, hWnd, uMsg, wParam, lParam);
            }
        }
        // The window's last message ends the entry once it returns.
        if (uMsg == msghook::WM_DESTROY) {
            window = 0;
            self.reset();
        }
        m_frame = outer;
        return ret;
    }

    // The first call during a message runs the chain and stores its result; a later one returns
    // that result and ignores its arguments. So a sink may use CallOrigWndProc in Before and leave
    // handled false without the message running twice.
    intptr_t callBeneath(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
        if (!m_frame)
            return msghook::CallWindowProc(previous, hWnd, uMsg, wParam, lParam);
        if (!m_frame->called) {
            m_frame->result =
                msghook::CallWindowProc(m_frame->previous, hWnd, uMsg, wParam, lParam);
            m_frame->called = true;
        }
        return m_frame->result;
    }

    // Makes the entry pass every message straight on.
    void clear() {
        sink.reset();
        before.clear();
        after.clear();
        allBefore = allAfter = false;
    }

    int32_t window = 0;
    msghook::WindowProcedure* previous = nullptr;
    std::weak_ptr<ISubclassSink> sink;
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
    bool allBefore = false;
    bool allAfter = false;
    std::shared_ptr<Entry> self;

private:
    struct Frame {
        msghook::WindowProcedure* previous = nullptr;
        bool called = false;
        intptr_t result = 0;
    };

    // Unsubclass sets window to 0, which stops After for a message whose Before took the entry
    // off.
    bool listed(const std::vector<uint32_t>& list, bool all, uint32_t uMsg) const {
        return window != 0 && (all || std::find(list.begin(), list.end(), uMsg) != list.end());
    }

    Frame* m_frame = nullptr;
};

cSubclassThunk::cSubclassThunk() = default;

cSubclassThunk::~cSubclassThunk() {
    Unsubclass();
}

cSubclassThunk::Entry& cSubclassThunk::entry() {
    if (!m_entry)
        m_entry = std::make_shared<Entry>();
    return *m_entry;
}

// Works before Subclass too, as entry() makes a missing entry. A change made from inside Before
// counts for the After check of the same message.
void cSubclassThunk::refresh() {
    Entry& e = entry();
    e.before = m_before;
    e.after = m_after;
    e.allBefore = m_allBefore;
    e.allAfter = m_allAfter;
}

void cSubclassThunk::SetAllBeforeMsgs(bool v) {
    m_allBefore = v;
    refresh();
}

void cSubclassThunk::SetAllAfterMsgs(bool v) {
    m_allAfter = v;
    refresh();
}

uintptr_t cSubclassThunk::ThunkAddress() {
    return reinterpret_cast<uintptr_t>(&entry());
}

// Goes through all messages even after a duplicate: adding 5 and 7 to a list that holds 5 leaves 5
// and 7 in it and returns false.
bool cSubclassThunk::addTo(std::vector<uint32_t>& list, std::initializer_list<uint32_t> msgs) {
    bool allNew = true;
    for (const uint32_t m : msgs) {
        if (std::find(list.begin(), list.end(), m) != list.end())
            allNew = false;
        else
            list.push_back(m);
    }
    return allNew;
}

bool cSubclassThunk::removeFrom(std::vector<uint32_t>& list, uint32_t msg) {
    const auto it = std::find(list.begin(), list.end(), msg);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

bool cSubclassThunk::AddBeforeMsgs(std::initializer_list<uint32_t> msgs) {
    const bool allNew = addTo(m_before, msgs);
    refresh();
    return allNew;
}

bool cSubclassThunk::RemoveBeforeMsg(uint32_t msg) {
    if (!removeFrom(m_before, msg))
        return false;
    refresh();
    return true;
}

// Looks at the list alone: with AllBeforeMsgs set it still returns false for a message that was
// not added.
bool cSubclassThunk::HasBeforeMsgs(uint32_t msg) const {
    return std::find(m_before.begin(), m_before.end(), msg) != m_before.end();
}

bool cSubclassThunk::AddAfterMsgs(std::initializer_list<uint32_t> msgs) {
    const bool allNew = addTo(m_after, msgs);
    refresh();
    return allNew;
}

bool cSubclassThunk::RemoveAfterMsg(uint32_t msg) {
    if (!removeFrom(m_after, msg))
        return false;
    refresh();
    return true;
}

bool cSubclassThunk::HasAfterMsgs(uint32_t msg) const {
    return std::find(m_after.begin(), m_after.end(), msg) != m_after.end();
}

bool cSubclassThunk::Subclass(QObject* window, std::shared_ptr<ISubclassSink> sink, bool weak,
                              bool keep) {
    if (m_hWnd != 0)
        return false;
    const int32_t h = msghook::HandleOf(window);
    if (h == 0)
        return false;
    m_keep = keep;
    // Copied before the move below empties the parameter.
    m_sink = sink;
    m_strongSink = weak ? nullptr : std::move(sink);
    Entry& e = entry();
    e.window = h;
    e.sink = m_sink;
    e.previous = msghook::SetWindowProc(h, &e);
    // This reference keeps the entry alive for the chain, which was given only a plain pointer to
    // it.
    e.self = m_entry;
    refresh();
    m_hWnd = h;
    return true;
}

bool cSubclassThunk::Unsubclass() {
    if (m_hWnd == 0)
        return false;
    m_strongSink.reset();
    m_sink.reset();
    if (m_entry) {
        Entry& e = *m_entry;
        e.clear();
        // Only the topmost procedure can be replaced; putting previous back while another sits
        // above would drop that one from the chain too.
        if (msghook::GetWindowProc(m_hWnd) == &e) {
            msghook::SetWindowProc(m_hWnd, e.previous);
            e.self.reset();
        }
        // Otherwise a handler sits above it (it stays as a pass-through
        // until the window goes), or the window is gone and so is the
        // entry's place on its chain.
        e.window = 0;
        m_entry.reset();
    }
    m_hWnd = 0;
    return true;
}

std::optional<intptr_t> cSubclassThunk::CallOrigWndProc(uint32_t uMsg, intptr_t wParam,
                                                        intptr_t lParam) {
    // After its window has gone the entry has nothing beneath it to run.
    if (m_hWnd == 0 || !m_entry || m_entry->window == 0)
        return std::nullopt;
    return m_entry->callBeneath(m_hWnd, uMsg, wParam, lParam);
}

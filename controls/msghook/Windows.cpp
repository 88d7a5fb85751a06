/*
 * Gives Qt objects numbered handles and a replaceable chain of message procedures. HandleOf
 * registers an object in the process-wide WindowTable and installs a ChainFilter on it.
 * SendMessage then sends a WindowMessageEvent, the filter hands it to the current procedure, and
 * what is passed down to the bottom of the chain reaches OwnProcedure, which calls the object's
 * event(). The result travels back inside the event. The table's mutex guards the maps and is not
 * held while procedures run, since they may call back into the table. The object's destroyed
 * signal ends its entry.
 */
#include "Windows.h"

#include "WindowMessage.h"

#include "platform/ipc/LocalIdentity.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>

#include <map>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcWindows, "tallybook.msghook", QtWarningMsg)

namespace msghook {

namespace {

// Low bits count the windows of this process; the process id fills the rest.
constexpr uint32_t kWindowBits = 10;
// Gives 1023, so at most 1023 handles can be in use at once; for process id 5 they run from 5121
// to 6143.
constexpr uint32_t kWindowMask = (1u << kWindowBits) - 1;

// The window's own handling: its event(), bypassing the filters.
class OwnProcedure : public WindowProcedure {
public:
    explicit OwnProcedure(QObject* window) : m_window(window) {}
    intptr_t operator()(int32_t, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        // By the time destroyed is emitted, the derived parts of the object are gone and its
        // event() must not be reached; the message answers 0 instead.
        if (!m_window || m_destroying)
            return 0;
        WindowMessageEvent e(uMsg, wParam, lParam);
        // The direct call skips the event filters. Through sendEvent the message would land in
        // ChainFilter again and recurse without end.
        static_cast<QObject*>(m_window)->event(&e);
        return e.result;
    }
    void SetDestroying() { m_destroying = true; }

private:
    QObject* m_window;
    bool m_destroying = false;
};

// Takes the window's messages off Qt's delivery into its chain.
class ChainFilter : public QObject {
public:
    explicit ChainFilter(int32_t hWnd) : m_hWnd(hWnd) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != WindowMessageEvent::EventType())
            return false;
        auto* m = static_cast<WindowMessageEvent*>(event);
        m->result = CallWindowProc(GetWindowProc(m_hWnd), m_hWnd, m->message, m->wParam, m->lParam);
        // Keeps Qt from delivering the event to the object a second time; the chain has already
        // decided whether event() runs.
        return true;
    }

private:
    int32_t m_hWnd;
};

struct Entry {
    QObject* window = nullptr;
    std::unique_ptr<OwnProcedure> own;
    // Not owned: whoever installs a procedure keeps it alive until it is out of the chain. Starts
    // out as own.get().
    WindowProcedure* current = nullptr;
    std::unique_ptr<ChainFilter> filter;
};

class WindowTable {
public:
    static WindowTable& instance() {
        static WindowTable table;
        return table;
    }

    int32_t handleOf(QObject* window) {
        if (!window)
            return 0;
        std::unique_lock lock(m_mutex);
        if (auto it = m_handles.find(window); it != m_handles.end())
            return it->second;
        const int32_t h = nextFreeHandle();
        if (h == 0) {
            qCWarning(lcWindows) << "no free window handle left in this process";
            return 0;
        }
        auto& e = m_entries[h];
        e.window = window;
        e.own = std::make_unique<OwnProcedure>(window);
        e.current = e.own.get();
        e.filter = std::make_unique<ChainFilter>(h);
        m_handles[window] = h;
        ChainFilter* filter = e.filter.get();
        lock.unlock();
        window->installEventFilter(filter);
        // The filter is the connection's context, so deleting the filter also drops the
        // connection. The lambda carries the handle, not the object, which is half gone when it
        // runs.
        QObject::connect(window, &QObject::destroyed, filter, [h] { instance().destroyed(h); });
        return h;
    }

    QObject* window(int32_t h) {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(h);
        return it == m_entries.end() ? nullptr : it->second.window;
    }

    WindowProcedure* proc(int32_t h) {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(h);
        return it == m_entries.end() ? nullptr : it->second.current;
    }

    WindowProcedure* setProc(int32_t h, WindowProcedure* proc) {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(h);
        if (it == m_entries.end())
            return nullptr;
        WindowProcedure* previous = it->second.current;
        // A chain never loses its bottom: no procedure means the window's own.
        it->second.current = proc ? proc : it->second.own.get();
        return previous;
    }

    WindowProcedure* own(int32_t h) {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(h);
        return it == m_entries.end() ? nullptr : it->second.own.get();
    }

private:
    // The window goes: its chain hears WM_DESTROY (the window itself no
    // longer can), then the handle stops naming a window.
    void destroyed(int32_t h) {
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_entries.find(h);
            if (it == m_entries.end())
                return;
            it->second.own->SetDestroying();
        }
        // Runs unlocked but with the entry still in place, so a procedure can take itself out with
        // SetWindowProc in answer to WM_DESTROY. The mutex is not recursive: holding it here would
        // deadlock on the first such call.
        CallWindowProc(GetWindowProc(h), h, WM_DESTROY, 0, 0);
        std::unique_ptr<ChainFilter> filter;
        std::unique_ptr<OwnProcedure> own;
        {
            std::lock_guard lock(m_mutex);
            // Looked up again because the lock was dropped while the chain ran, and the old
            // iterator may no longer be valid.
            const auto it = m_entries.find(h);
            if (it == m_entries.end())
                return;
            m_handles.erase(it->second.window);
            filter = std::move(it->second.filter);
            own = std::move(it->second.own);
            m_entries.erase(it);
        }
        // The filter is the sender's context of this very call.
        filter.release()->deleteLater();
    }

    int32_t nextFreeHandle() {
        const uint32_t process = static_cast<uint32_t>(ipc::OwnProcessId()) << kWindowBits;
        for (uint32_t tries = 0; tries < kWindowMask; ++tries) {
            // Steps through 1 to 1023 and wraps without giving 0: from 0 it gives 1, from 1023 it
            // gives 1023 % 1023 + 1 = 1. Going on from the last number puts off the reuse of a
            // freed handle. The caller holds the mutex.
            m_counter = m_counter % kWindowMask + 1;
            const auto h = static_cast<int32_t>(process | m_counter);
            if (h != 0 && !m_entries.count(h))
                return h;
        }
        return 0;
    }

    std::mutex m_mutex;
    std::map<int32_t, Entry> m_entries;
    std::map<QObject*, int32_t> m_handles;
    uint32_t m_counter = 0;
};

} // namespace

int32_t HandleOf(QObject* window) {
    return WindowTable::instance().handleOf(window);
}

QObject* WindowFromHandle(int32_t hWnd) {
    return hWnd ? WindowTable::instance().window(hWnd) : nullptr;
}

bool IsWindow(int32_t hWnd) {
    return WindowFromHandle(hWnd) != nullptr;
}

WindowProcedure* GetWindowProc(int32_t hWnd) {
    return WindowTable::instance().proc(hWnd);
}

WindowProcedure* SetWindowProc(int32_t hWnd, WindowProcedure* proc) {
    return WindowTable::instance().setProc(hWnd, proc);
}

intptr_t CallWindowProc(WindowProcedure* proc, int32_t hWnd, uint32_t uMsg, intptr_t wParam,
                        intptr_t lParam) {
    return proc ? (*proc)(hWnd, uMsg, wParam, lParam) : 0;
}

intptr_t DefWindowProc(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    return CallWindowProc(WindowTable::instance().own(hWnd), hWnd, uMsg, wParam, lParam);
}

intptr_t SendMessage(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    QObject* window = WindowFromHandle(hWnd);
    if (!window)
        return 0;
    WindowMessageEvent e(uMsg, wParam, lParam);
    // sendEvent returns only after the filter or the object has handled the event, so the event
    // can live on the stack and its result is ready right after.
    QCoreApplication::sendEvent(window, &e);
    return e.result;
}

uint32_t RegisterWindowMessage(const QString& name) {
    static QMutex lock;
    static QHash<QString, uint32_t> numbers;
    if (name.isEmpty())
        return 0;
    const QMutexLocker locked(&lock);
    const QString key = name.toLower();
    auto it = numbers.find(key);
    // The table's size before the insertion is the next number: the first name gets 0xC000, the
    // second 0xC001. Names are not removed, so no number is given twice.
    if (it == numbers.end())
        it = numbers.insert(key, 0xC000u + static_cast<uint32_t>(numbers.size()));
    return *it;
}

} // namespace msghook

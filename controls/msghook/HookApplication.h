#pragma once

#include <QApplication>

#include <cstddef>

namespace msghook {

class HookApplication;
struct ThreadHooks;

// Runs the hooks below the one called, then the delivery itself. The common
// case, no hook below, goes straight to the delivery without a call into
// this library.
class NextHook {
public:
    bool operator()(QObject* receiver, QEvent* event) const;

private:
    friend class HookApplication;
    NextHook(HookApplication* app, ThreadHooks* hooks, size_t below)
        : m_app(app), m_hooks(hooks), m_below(below) {}
    HookApplication* m_app;
    ThreadHooks* m_hooks;
    size_t m_below;
};

// A hook on every event the thread delivers: it runs around the delivery,
// may swallow the event, and hands it on with next().
class ThreadHook {
public:
    virtual ~ThreadHook() = default;
    virtual bool Notify(QObject* receiver, QEvent* event, const NextHook& next) = 0;
};

// The program's application object: the point where a thread's hooks see
// each event before and after its receiver does. The hook added last runs
// first.
class HookApplication : public QApplication {
public:
    HookApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // False when the running application object is no hook point.
    static bool AddThreadHook(ThreadHook* hook);
    static void RemoveThreadHook(ThreadHook* hook);
    // True while the current thread runs a hooked delivery.
    static bool Delivering();

private:
    friend class NextHook;
    bool runFrom(ThreadHooks& hooks, size_t count, QObject* receiver, QEvent* event);
};

inline bool NextHook::operator()(QObject* receiver, QEvent* event) const {
    if (m_below == 0)
        return m_app->QApplication::notify(receiver, event);
    return m_app->runFrom(*m_hooks, m_below, receiver, event);
}

} // namespace msghook

#include "HookApplication.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace msghook {

// A hook removed while a delivery runs leaves a gap that the next quiet
// moment closes, so the positions of running deliveries stay valid.
struct ThreadHooks {
    std::vector<ThreadHook*> hooks;
    int running = 0;
    bool gaps = false;
};

namespace {

// Every delivery reads the thread's hooks, so the pointer to them is plain
// thread storage on the cheap road (the library is linked by the program,
// never loaded later); the owner below frees them when the thread ends.
[[gnu::tls_model("initial-exec")]] thread_local ThreadHooks* t_hooks = nullptr;

struct ThreadHooksOwner {
    std::unique_ptr<ThreadHooks> hooks;
    ~ThreadHooksOwner() { t_hooks = nullptr; }
};
thread_local ThreadHooksOwner t_owner;

ThreadHooks& threadHooks() {
    if (!t_hooks) {
        t_owner.hooks = std::make_unique<ThreadHooks>();
        t_hooks = t_owner.hooks.get();
    }
    return *t_hooks;
}

void closeGaps(ThreadHooks& hooks) {
    if (hooks.running == 0 && hooks.gaps) {
        std::erase(hooks.hooks, nullptr);
        hooks.gaps = false;
    }
}

// The hook below position count that is still there, or null.
inline ThreadHook* hookBelow(ThreadHooks& hooks, size_t& count) {
    while (count > 0) {
        --count;
        if (count < hooks.hooks.size()) {
            if (ThreadHook* hook = hooks.hooks[count])
                return hook;
        }
    }
    return nullptr;
}

} // namespace

HookApplication::HookApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HookApplication::notify(QObject* receiver, QEvent* event) {
    ThreadHooks* const current = t_hooks;
    if (!current || current->hooks.empty())
        return QApplication::notify(receiver, event);
    ThreadHooks& hooks = *current;
    ++hooks.running;
    size_t count = hooks.hooks.size();
    // The top entry is a gap only while a removal waits for a quiet moment.
    ThreadHook* hook = hooks.hooks[--count];
    if (!hook)
        hook = hookBelow(hooks, count);
    const bool result = hook ? hook->Notify(receiver, event, NextHook(this, &hooks, count))
                             : QApplication::notify(receiver, event);
    --hooks.running;
    if (hooks.gaps)
        closeGaps(hooks);
    return result;
}

bool HookApplication::runFrom(ThreadHooks& hooks, size_t count, QObject* receiver, QEvent* event) {
    if (ThreadHook* hook = hookBelow(hooks, count))
        return hook->Notify(receiver, event, NextHook(this, &hooks, count));
    return QApplication::notify(receiver, event);
}

bool HookApplication::AddThreadHook(ThreadHook* hook) {
    if (!hook || !dynamic_cast<HookApplication*>(QCoreApplication::instance()))
        return false;
    ThreadHooks& hooks = threadHooks();
    if (std::find(hooks.hooks.begin(), hooks.hooks.end(), hook) != hooks.hooks.end())
        return false;
    hooks.hooks.push_back(hook);
    return true;
}

bool HookApplication::Delivering() {
    return t_hooks && t_hooks->running > 0;
}

void HookApplication::RemoveThreadHook(ThreadHook* hook) {
    if (!t_hooks)
        return;
    ThreadHooks& hooks = *t_hooks;
    const auto it = std::find(hooks.hooks.begin(), hooks.hooks.end(), hook);
    if (it == hooks.hooks.end())
        return;
    *it = nullptr;
    hooks.gaps = true;
    closeGaps(hooks);
}

} // namespace msghook

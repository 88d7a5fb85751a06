#include "HookApplication.h"

#include <algorithm>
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

thread_local ThreadHooks t_hooks;

void closeGaps() {
    if (t_hooks.running == 0 && t_hooks.gaps) {
        std::erase(t_hooks.hooks, nullptr);
        t_hooks.gaps = false;
    }
}

} // namespace

bool NextHook::operator()(QObject* receiver, QEvent* event) const {
    return m_app->runFrom(*m_hooks, m_below, receiver, event);
}

HookApplication::HookApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HookApplication::notify(QObject* receiver, QEvent* event) {
    ThreadHooks& hooks = t_hooks;
    if (hooks.hooks.empty())
        return QApplication::notify(receiver, event);
    ++hooks.running;
    const bool result = runFrom(hooks, hooks.hooks.size(), receiver, event);
    --hooks.running;
    if (hooks.gaps)
        closeGaps();
    return result;
}

bool HookApplication::runFrom(ThreadHooks& hooks, size_t count, QObject* receiver, QEvent* event) {
    while (count > 0) {
        --count;
        if (count < hooks.hooks.size()) {
            if (ThreadHook* hook = hooks.hooks[count])
                return hook->Notify(receiver, event, NextHook(this, &hooks, count));
        }
    }
    return QApplication::notify(receiver, event);
}

bool HookApplication::AddThreadHook(ThreadHook* hook) {
    if (!hook || !dynamic_cast<HookApplication*>(QCoreApplication::instance()))
        return false;
    if (std::find(t_hooks.hooks.begin(), t_hooks.hooks.end(), hook) != t_hooks.hooks.end())
        return false;
    t_hooks.hooks.push_back(hook);
    return true;
}

void HookApplication::RemoveThreadHook(ThreadHook* hook) {
    const auto it = std::find(t_hooks.hooks.begin(), t_hooks.hooks.end(), hook);
    if (it == t_hooks.hooks.end())
        return;
    *it = nullptr;
    t_hooks.gaps = true;
    closeGaps();
}

} // namespace msghook

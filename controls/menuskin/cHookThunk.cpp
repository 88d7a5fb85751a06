/*
 * Reports the events a thread delivers to one sink, before and after the delivery. Hook registers
 * the object with HookApplication, which calls Notify with the next step of the chain; a sink that
 * handles the event itself keeps that step from running. A sink let go during a delivery is parked
 * in m_released, because its own call may still be on the stack.
 */
#include "cHookThunk.h"

#include <QEvent>

cHookThunk::~cHookThunk() {
    Unhook();
}

bool cHookThunk::Hook(int32_t hookType, std::shared_ptr<IHookSink> sink) {
    if (m_hooked)
        return false;
    if (!msghook::HookApplication::Delivering())
        m_released.clear();
    m_hookType = hookType;
    m_sink = std::move(sink);
    if (hookType != WH_CALLWNDPROC)
        return false;
    m_hooked = msghook::HookApplication::AddThreadHook(this);
    return m_hooked;
}

bool cHookThunk::Unhook() {
    if (!m_hooked)
        return false;
    msghook::HookApplication::RemoveThreadHook(this);
    if (msghook::HookApplication::Delivering())
        m_released.push_back(std::move(m_sink));
    else
        m_released.clear();
    // An empty m_sink is also what tells a running Notify to skip After.
    m_sink.reset();
    m_hooked = false;
    return true;
}

bool cHookThunk::Notify(QObject* receiver, QEvent* event, const msghook::NextHook& next) {
    IHookSink* const sink = m_sink.get();
    if (!sink)
        return next(receiver, event);
    menuskin::CWPSTRUCT record{reinterpret_cast<intptr_t>(event), 0,
                               static_cast<uint32_t>(event->type()), receiver};
    int32_t code = HC_ACTION;
    intptr_t wParam = 0;
    intptr_t lParam = reinterpret_cast<intptr_t>(&record);
    bool handled = false;
    intptr_t ret = 0;
    sink->Before(handled, ret, code, wParam, lParam);
    if (!handled) {
        ret = next(receiver, event) ? 1 : 0;
        // Unhooked meanwhile: no After.
        if (m_sink.get() == sink)
            sink->After(ret, code, wParam, lParam);
    }
    return ret != 0;
}

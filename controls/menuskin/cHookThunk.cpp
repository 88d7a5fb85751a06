#include "cHookThunk.h"

#include <QEvent>

cHookThunk::~cHookThunk() {
    Unhook();
}

menuskin::CWPSTRUCT cHookThunk::CWPSTRUCT(intptr_t address) {
    if (address == 0)
        return {};
    return *reinterpret_cast<const menuskin::CWPSTRUCT*>(address);
}

bool cHookThunk::Hook(int32_t hookType, std::shared_ptr<IHookSink> sink) {
    if (m_hooked)
        return false;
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
    m_sink.reset();
    m_hooked = false;
    return true;
}

bool cHookThunk::Notify(QObject* receiver, QEvent* event, const msghook::NextHook& next) {
    // The sink may unhook from inside its call; it stays alive for this one.
    const std::shared_ptr<IHookSink> sink = m_sink;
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
    if (handled)
        return ret != 0;
    ret = next(receiver, event) ? 1 : 0;
    if (m_sink)
        m_sink->After(ret, code, wParam, lParam);
    return ret != 0;
}

#pragma once

#include "IHookSink.h"

#include "controls/msghook/HookApplication.h"

#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class QEvent;
class QObject;

namespace menuskin {

// One delivery as a thread hook sees it: lParam of the hook call points at
// it. lParam is the event, wParam 0, message the event's type and hwnd its
// receiver.
struct CWPSTRUCT {
    intptr_t lParam = 0;
    intptr_t wParam = 0;
    uint32_t message = 0;
    QObject* hwnd = nullptr;
};

} // namespace menuskin

// A hook on every event the current thread delivers, reported to a sink
// before the delivery (which it may swallow with a result) and after it.
class cHookThunk : private msghook::ThreadHook {
public:
    static constexpr int32_t WH_CALLWNDPROC = 4;
    static constexpr int32_t HC_ACTION = 0;

    cHookThunk() = default;
    ~cHookThunk() override;
    cHookThunk(const cHookThunk&) = delete;
    cHookThunk& operator=(const cHookThunk&) = delete;

    int32_t HookType() const { return m_hookType; }
    uintptr_t ThunkAddress() const { return reinterpret_cast<uintptr_t>(this); }
    const QVariant& Tag() const { return m_tag; }
    void SetTag(const QVariant& v) { m_tag = v; }
    // The delivery record a hook call's lParam points at; inline, as sinks
    // read it on every delivery.
    static menuskin::CWPSTRUCT CWPSTRUCT(intptr_t address) {
        if (address == 0)
            return {};
        return *reinterpret_cast<const menuskin::CWPSTRUCT*>(address);
    }

    // Only WH_CALLWNDPROC is known; false for any other type, while hooked,
    // and when the application object is no hook point.
    bool Hook(int32_t hookType, std::shared_ptr<IHookSink> sink);
    bool Unhook();

private:
    bool Notify(QObject* receiver, QEvent* event, const msghook::NextHook& next) final;

    int32_t m_hookType = 0;
    bool m_hooked = false;
    std::shared_ptr<IHookSink> m_sink;
    // Sinks let go while a delivery runs (perhaps inside their own call) live
    // until a quiet moment, so the delivery road keeps no count of its own.
    std::vector<std::shared_ptr<IHookSink>> m_released;
    QVariant m_tag;
};

#pragma once

#include "IMsgHookEvents.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

// Watches and steers the messages of one window: its procedure goes on top
// of the window's chain, reports each message before and after the
// procedure below it handles it, and comes off again on StopSubclass or when
// the window is destroyed. Hooks on one window come off in the reverse order
// of their start.
class MsgHook : public QObject {
    Q_OBJECT
public:
    explicit MsgHook(QObject* parent = nullptr);
    ~MsgHook() override;

    // The hooked window; 0 while idle.
    int32_t hWnd() const { return m_hWnd; }
    // The window object passed to StartSubclass; null when a handle was
    // passed or while idle.
    QObject* ObjRef() const { return m_object; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool newValue) { m_enabled = newValue; }

    // Errors: 1001 for no window, 1004 when an earlier hooking cannot stop,
    // 1002 when every slot of the thread is taken.
    void StartSubclass(QObject* window, IMsgHookEvents* owner = nullptr);
    void StartSubclass(int32_t handle, IMsgHookEvents* owner = nullptr);
    // Error 1004 while another procedure sits on top of this hook's.
    void StopSubclass();
    // Runs the procedure below now for the message being dispatched, at most
    // once per message; 0 on an idle hook.
    intptr_t CallWndProc(uint32_t uMsg, intptr_t wParam, intptr_t lParam);

    int GetSlotIndex() const { return m_slot; }
    void RaiseBeforeMessage(uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam, intptr_t& retValue,
                            bool& Cancel);
    void RaiseAfterMessage(uint32_t uMsg, intptr_t wParam, intptr_t lParam, intptr_t& retValue);

signals:
    // Raised only while no owner is recorded; connect directly, the
    // arguments are the dispatcher's own and may be changed.
    void BeforeMessage(uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam, intptr_t& retValue,
                       bool& Cancel);
    void AfterMessage(uint32_t uMsg, intptr_t wParam, intptr_t lParam, intptr_t& retValue);

private:
    void start(int32_t handle, QObject* object, IMsgHookEvents* owner);

    int32_t m_hWnd = 0;
    QPointer<QObject> m_object;
    bool m_enabled = true;
    IMsgHookEvents* m_owner = nullptr;
    int m_slot = 0;
};

/*
 * Ties a hook object to one slot of the thread's table. Starting takes a slot, whose procedure
 * goes onto the window's chain; stopping or destroying the hook gives it back. In between, the
 * slot's dispatcher calls the two Raise methods around the procedure below, and they report to the
 * owner or, without one, by signal.
 */
#include "MsgHook.h"

#include "WindowProc.h"
#include "Windows.h"

#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

Q_DECLARE_LOGGING_CATEGORY(lcWindows)

MsgHook::MsgHook(QObject* parent) : QObject(parent) {
    WindowProc::InitSlotTable();
}

MsgHook::~MsgHook() {
    try {
        StopSubclass();
    } catch (const AppError&) {
        noteSwallowed(lcWindows);
        // Another procedure sits on top: the slot keeps passing messages on,
        // but none of them may reach this hook any more.
        WindowProc::ForgetHook(m_slot, this);
    }
}

void MsgHook::StartSubclass(QObject* window, IMsgHookEvents* owner) {
    start(msghook::HandleOf(window), window, owner);
}

void MsgHook::StartSubclass(int32_t handle, IMsgHookEvents* owner) {
    start(handle, nullptr, owner);
}

void MsgHook::start(int32_t handle, QObject* object, IMsgHookEvents* owner) {
    if (handle == 0 || !msghook::IsWindow(handle))
        throw AppError(1001, QStringLiteral("Invalid window handle"));
    // Starting again on the same window changes nothing: a different owner passed here is not
    // recorded.
    if (handle == m_hWnd)
        return;
    // An error 1004 from here leaves the hook on its earlier window.
    if (m_hWnd)
        StopSubclass();
    try {
        m_slot = WindowProc::AllocateSlot(this, handle);
    } catch (const AppError&) {
        // Without a slot the hook stays idle.
        m_slot = 0;
        throw;
    }
    m_hWnd = handle;
    m_owner = owner;
    m_object = object;
}

void MsgHook::StopSubclass() {
    if (!m_hWnd)
        return;
    // This throws before any field is cleared, so after a failed stop the hook keeps working and
    // can be stopped later.
    WindowProc::ReleaseSlot(m_slot, m_hWnd);
    m_hWnd = 0;
    m_slot = 0;
    m_object = nullptr;
    m_owner = nullptr;
}

intptr_t MsgHook::CallWndProc(uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    if (!m_slot)
        return 0;
    // During a dispatch the slot's frame keeps the first result, which repeated calls get back.
    return WindowProc::CallSlotOriginal(m_slot, m_hWnd, uMsg, wParam, lParam);
}

void MsgHook::RaiseBeforeMessage(uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam,
                                 intptr_t& retValue, bool& Cancel) {
    if (m_owner)
        m_owner->BeforeMessage(this, uMsg, wParam, lParam, retValue, Cancel);
    else
        emit BeforeMessage(uMsg, wParam, lParam, retValue, Cancel);
}

void MsgHook::RaiseAfterMessage(uint32_t uMsg, intptr_t wParam, intptr_t lParam,
                                intptr_t& retValue) {
    if (m_owner)
        m_owner->AfterMessage(this, uMsg, wParam, lParam, retValue);
    else
        emit AfterMessage(uMsg, wParam, lParam, retValue);
}

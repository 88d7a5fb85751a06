#include "cMenuHook.h"

#include "cHookThunk.h"
#include "ctlMenuSkin.h"
#include "mdGlobals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> g_shadowsRemoved{false};

} // namespace

void cMenuHook::Install() {
    auto& globals = menuskin::Globals();
    if (globals.popupHook)
        return;
    globals.popupHook = std::make_unique<cHookThunk>();
    globals.popupHook->Hook(cHookThunk::WH_CALLWNDPROC, std::make_shared<cMenuHook>());
    // The hook goes with the application object, before the thread's
    // hook table does.
    qAddPostRoutine([] { menuskin::Globals().popupHook.reset(); });
}

bool cMenuHook::ShadowsRemoved() {
    return g_shadowsRemoved.load();
}

void cMenuHook::RemoveShadows() {
    g_shadowsRemoved.store(true);
}

void cMenuHook::DropShadow(QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags() | Qt::NoDropShadowWindowHint;
    if (window->windowFlags() == flags)
        return;
    // Set in place: changing the flags the usual way would make the window
    // anew in the middle of its showing.
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}

void cMenuHook::Before(bool&, intptr_t&, int32_t&, intptr_t&, intptr_t&) {}

void cMenuHook::After(intptr_t&, int32_t nCode, intptr_t, intptr_t lParam) {
    auto& globals = menuskin::Globals();
    if (!globals.popupHook || nCode != cHookThunk::HC_ACTION)
        return;
    const menuskin::CWPSTRUCT record = cHookThunk::CWPSTRUCT(lParam);
    if (record.message != QEvent::Polish && record.message != QEvent::Show)
        return;
    if (!record.hwnd || !record.hwnd->isWidgetType() ||
        std::strcmp(record.hwnd->metaObject()->className(), "QMenu") != 0)
        return;
    auto* window = static_cast<QWidget*>(record.hwnd);
    if (globals.currentControl)
        globals.currentControl->HookPopupWindow(window);
    // Any menu made after the first catch opens without a drop shadow.
    if (record.message == QEvent::Polish && ShadowsRemoved())
        DropShadow(window);
}

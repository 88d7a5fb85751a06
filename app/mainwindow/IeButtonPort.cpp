/*
 * Ties the browser button's message hook to a main window: a path that comes in is passed to that
 * window's ResponceToDocPathInput.
 */
#include "IeButtonPort.h"

#include "F_MAIN.h"

#include "app/integration/mIeButtonSupport.h"
#include "controls/msghook/Windows.h"

#include <QPointer>

void IeButtonPort::HookIeButtonMessages(int32_t hWnd) {
    const QPointer<F_MAIN> window = qobject_cast<F_MAIN*>(msghook::WindowFromHandle(hWnd));
    if (!window)
        return;
    // Set ahead of the hook, so that the first message already finds its intake.
    mIeButtonSupport::SetDocPathIntake(
        [window](const QString& path, bool StandAloneCard, int16_t ActSource) {
            // The QPointer turns null once the window is destroyed, so a late path is dropped.
            if (window)
                window->ResponceToDocPathInput(Variant(path), StandAloneCard, ActSource, {});
        });
    mIeButtonSupport::HookIeButtonMessages(hWnd);
}

void IeButtonPort::UnhookIeButtonMessages(int32_t hWnd) {
    mIeButtonSupport::UnhookIeButtonMessages(hWnd);
}

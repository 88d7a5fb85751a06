/*
 * Finds the object behind a handle and reads its caption or class name.
 */
#include "Routines.h"

#include "Windows.h"

#include <QWidget>

namespace msghook {

QString GetWindowCaptionText(int32_t hWnd) {
    // The cast gives null for a non-widget too, so its caption is empty.
    const auto* widget = qobject_cast<const QWidget*>(WindowFromHandle(hWnd));
    return widget ? widget->windowTitle().left(kMaxWindowText) : QString();
}

QString GetWindowClassText(int32_t hWnd) {
    const QObject* window = WindowFromHandle(hWnd);
    return window ? QString::fromLatin1(window->metaObject()->className()).left(kMaxWindowText)
                  : QString();
}

} // namespace msghook

#include "ModalStacking.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Set on a window whose staying on top was given here, not by its maker.
const char* const kKeptAbove = "tallybookKeptAbove";

bool staysOnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void watchShownWindows() {
    QCoreApplication::instance()->installEventFilter(&ModalStacking::instance());
}

} // namespace
Q_COREAPP_STARTUP_FUNCTION(watchShownWindows)

void ModalStacking::SetStaysOnTop(QWidget& window, bool on) {
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* native = window.windowHandle()) {
        // Changing the widget's flags would hide a window that is showing,
        // and end a modal run; the native window takes the hint in place.
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        window.setWindowFlags(flags);
    }
}

ModalStacking& ModalStacking::instance() {
    static ModalStacking stacking;
    return stacking;
}

void ModalStacking::KeepAboveProgramWindows(QWidget& window) {
    bool above = false;
    for (const QWidget* other : QApplication::topLevelWidgets())
        above = above || (other != &window && other->isVisible() && staysOnTop(*other));
    if (above && !staysOnTop(window)) {
        SetStaysOnTop(window, true);
        window.setProperty(kKeptAbove, true);
    } else if (!above && window.property(kKeptAbove).toBool()) {
        // Shown again (a form kept for the next use) with nothing above.
        SetStaysOnTop(window, false);
        window.setProperty(kKeptAbove, false);
    }
}

bool ModalStacking::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal())
            KeepAboveProgramWindows(*widget);
    }
    return QObject::eventFilter(watched, event);
}

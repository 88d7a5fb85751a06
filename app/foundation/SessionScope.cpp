#include "SessionScope.h"

#include "FormHelpers.h"
#include "FoundationLog.h"

#include "platform/core/GlobalsReset.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

// The user the windows were told of last.
QString& shownUser() {
    static QString name;
    return name;
}

bool& closingForSessionEnd() {
    static bool closing = false;
    return closing;
}

void closeBound(QWidget* window) {
    if (!window || IsUnloaded(window))
        return;
    qCInfo(lcFoundation) << "the session moved on: closing" << window->objectName();
    const bool was = std::exchange(closingForSessionEnd(), true);
    window->close();
    closingForSessionEnd() = was;
}

void resetSessionScope() {
    shownUser().clear();
}

// Set on a window once its rule is known.
const char* const kRuled = "tallybookSessionRule";

// True when the window is bound (or kept) by a rule of its own or by being
// shown.
bool hasRule(const QWidget* window) {
    return window && window->property(kRuled).toBool();
}

// The windows a user works in; menus, tool tips and the splash are parts
// of the window that opened them, and a window that bypasses the window
// manager is the desktop's (the tray icon's own).
bool isWorkWindow(const QWidget* widget) {
    if (!widget->isWindow() || widget->windowFlags().testFlag(Qt::BypassWindowManagerHint))
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// Every application made in the process binds the windows it shows.
void watchShownWindows() {
    QCoreApplication::instance()->installEventFilter(&SessionScope::instance());
}

} // namespace
TALLYBOOK_REGISTER_GLOBALS_RESET(resetSessionScope);
Q_COREAPP_STARTUP_FUNCTION(watchShownWindows)

bool SessionScope::ClosingForSessionEnd() {
    return closingForSessionEnd();
}

SessionScope& SessionScope::instance() {
    static SessionScope scope;
    return scope;
}

bool SessionScope::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (!hasRule(widget) && isWorkWindow(widget))
            Bind(widget, OnUserChange::Close);
    }
    return QObject::eventFilter(watched, event);
}

void SessionScope::KeepAcrossSessions(QWidget* window) {
    window->setProperty(kRuled, true);
}

void SessionScope::Bind(QWidget* window, OnUserChange onUserChange, std::function<void()> reload) {
    SessionScope& scope = instance();
    // One rule a window: the first it declares.
    if (hasRule(window))
        return;
    window->setProperty(kRuled, true);
    QPointer<QWidget> bound(window);
    connect(&scope, &SessionScope::databaseSwitching, window, [bound] { closeBound(bound); });
    switch (onUserChange) {
    case OnUserChange::Stay:
        break;
    case OnUserChange::Close:
        connect(&scope, &SessionScope::userChanged, window, [bound] { closeBound(bound); });
        break;
    case OnUserChange::Reload:
        connect(&scope, &SessionScope::userChanged, window, [bound, reload] {
            if (bound && !IsUnloaded(bound) && reload)
                reload();
        });
        break;
    }
}

void SessionScope::DatabaseSwitching() {
    // A question still up asked for the session that ends: it closes
    // unanswered, and the window that asked closes once it has its answer.
    ui::DismissOpenBoxes();
    emit instance().databaseSwitching();
}

void SessionScope::UserIs(const QString& userName) {
    if (shownUser() == userName)
        return;
    shownUser() = userName;
    ui::DismissOpenBoxes();
    emit instance().userChanged();
}

#include "SessionScope.h"

#include "FormHelpers.h"
#include "FoundationLog.h"

#include "app/widgets/EscapeCloser.h"
#include "platform/core/GlobalsReset.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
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

// Set on a window once its rule is known: what it does at a change of user,
// or that it is kept across sessions.
const char* const kRuled = "tallybookSessionRule";
constexpr int kKept = -1;

int ruleValue(SessionScope::OnUserChange rule) {
    return static_cast<int>(rule) + 1;
}

// True when the window is bound (or kept) by a rule of its own or by being
// shown.
bool hasRule(const QWidget* window) {
    return window && window->property(kRuled).toInt() != 0;
}

// True when the change closes the window.
bool closesAt(const QWidget* window, SessionScope::Change change) {
    const int rule = window->property(kRuled).toInt();
    if (rule == 0 || rule == kKept)
        return false;
    return change == SessionScope::Change::Database ||
           rule == ruleValue(SessionScope::OnUserChange::Close);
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
    window->setProperty(kRuled, kKept);
}

void SessionScope::Bind(QWidget* window, OnUserChange onUserChange, std::function<void()> reload) {
    SessionScope& scope = instance();
    // One rule a window: the first it declares.
    if (hasRule(window))
        return;
    window->setProperty(kRuled, ruleValue(onUserChange));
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

bool SessionScope::MayEnd(Change change) {
    // Held as they were: a window may go while a box waits on the answer.
    QList<QPointer<QWidget>> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows << top;
    for (const QPointer<QWidget>& window : windows) {
        if (!window || !window->isVisible() || IsUnloaded(window) || !closesAt(window, change))
            continue;
        EscapeCloser* closer = EscapeCloser::Of(window);
        if (!closer || !closer->Changed())
            continue;
        // The user sees which window asks.
        window->raise();
        window->activateWindow();
        const int answer =
            MsgBox(QString::fromLatin1(EscapeCloser::kQuestion), vbYesNo | vbQuestion);
        if (answer != vbYes) {
            qCInfo(lcFoundation) << "the session stays:"
                                 << (window ? window->objectName() : QString())
                                 << "keeps its changes";
            return false;
        }
    }
    return true;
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

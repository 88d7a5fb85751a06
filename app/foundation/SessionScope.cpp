#include "SessionScope.h"

#include "FormHelpers.h"
#include "FoundationLog.h"

#include "platform/core/GlobalsReset.h"
#include "platform/ui/MsgBox.h"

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

} // namespace
TALLYBOOK_REGISTER_GLOBALS_RESET(resetSessionScope);

bool SessionScope::ClosingForSessionEnd() {
    return closingForSessionEnd();
}

SessionScope& SessionScope::instance() {
    static SessionScope scope;
    return scope;
}

void SessionScope::Bind(QWidget* window, OnUserChange onUserChange, std::function<void()> reload) {
    SessionScope& scope = instance();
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

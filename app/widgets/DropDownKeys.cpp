/*
 * Runs the keyboard of a drop-down list through one event filter placed on the list and on its
 * openers. Keys on an opener lead to drop or lift, keys on the list to lift, and the caller's
 * three actions do the showing, choosing and hiding. The actions are called without a test, so
 * each must be set.
 */
#include "DropDownKeys.h"

#include <QKeyEvent>
#include <QWidget>

DropDownKeys::DropDownKeys(QWidget* list, const QList<QWidget*>& openers, Actions actions)
    : QObject(list), m_list(list), m_openers(openers), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("DropDownKeys"));
    list->installEventFilter(this);
    for (QWidget* opener : openers)
        opener->installEventFilter(this);
}

void DropDownKeys::drop(QWidget* opener) {
    m_from = opener;
    m_actions.drop();
    // The focus moves only if the action really showed the list; otherwise it stays on the opener.
    if (m_list->isVisible())
        m_list->setFocus(Qt::PopupFocusReason);
}

void DropDownKeys::lift(bool choose) {
    // The choice is taken while the list is still down, before the lift action folds it.
    if (choose)
        m_actions.choose();
    m_actions.lift();
    if (m_from)
        m_from->setFocus(Qt::OtherFocusReason);
}

bool DropDownKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (watched == m_list) {
        const bool enter = (k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::NoModifier;
        const bool escape = k == Qt::Key_Escape && mods == Qt::NoModifier;
        const bool fold = (k == Qt::Key_F4 && mods == Qt::NoModifier) ||
                          (k == Qt::Key_Up && mods == Qt::AltModifier);
        if (!enter && !escape && !fold)
            return false;
        // Claimed before the window's shortcuts and default button see it.
        event->accept();
        if (type == QEvent::KeyPress)
            lift(enter);
        return true;
    }
    auto* opener = qobject_cast<QWidget*>(watched);
    const bool opens = (k == Qt::Key_Space && mods == Qt::NoModifier) ||
                       (k == Qt::Key_F4 && mods == Qt::NoModifier) ||
                       (k == Qt::Key_Down && mods == Qt::AltModifier);
    if (!opener || !opens || !opener->isEnabled())
        return false;
    event->accept();
    if (type == QEvent::KeyPress) {
        // The same keys toggle: F4 on the box drops a hidden list, and folds a visible one without
        // choosing.
        if (m_list->isVisible())
            lift(false);
        else
            drop(opener);
    }
    return true;
}

/*
 * Makes Return and Enter press a button through an event filter on the window. The filter object
 * is a child of the window and goes with it.
 */
#include "DefaultButton.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

DefaultButton* DefaultButton::Install(QWidget* window, QAbstractButton* button) {
    return new DefaultButton(window, button);
}

DefaultButton::DefaultButton(QWidget* window, QAbstractButton* button)
    : QObject(window), m_window(window), m_button(button) {
    setObjectName(QStringLiteral("DefaultButton"));
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setDefault(true);
    window->installEventFilter(this);
}

bool DefaultButton::eventFilter(QObject* watched, QEvent* event) {
    // The key reaches the window only when no control of it took it.
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier, which is masked out; Shift+Return or
    // Ctrl+Return passes through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QAbstractButton* target = qobject_cast<QAbstractButton*>(m_window->focusWidget());
    // A focused push button is pressed itself. A check box is checkable, so with the focus there
    // the default button is pressed instead.
    if (!target || target->isCheckable())
        target = m_button;
    // The QPointer turns null if the button is deleted. In each of these cases the key goes on to
    // the window's own handling.
    if (!target || !target->isEnabled() || !target->isVisible())
        return false;
    target->click();
    return true;
}

/*
 * Builds Qt mouse, key and drop events on the stack and hands them straight to a widget through
 * QApplication::sendEvent. Delivery is synchronous, so the widget's handlers have run by the time
 * a helper returns. click and doubleClick are sequences of mouse calls.
 */
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// Synthetic input for offscreen widget tests, delivered the way the event
// loop delivers it (press, then release) to the widget under test.
namespace widget_events {

inline void mouse(QWidget* target, QEvent::Type type, QPoint pos,
                  Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The buttons argument is the state after the event, so a release reports none held, while a
    // press of the left button reports the left button.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

inline void click(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    mouse(target, QEvent::MouseButtonPress, pos, button);
    mouse(target, QEvent::MouseButtonRelease, pos, button);
}

inline void doubleClick(QWidget* target, QPoint pos) {
    // The double-click event stands in for the second press, giving press, release, double-click,
    // release.
    click(target, pos);
    mouse(target, QEvent::MouseButtonDblClick, pos);
    mouse(target, QEvent::MouseButtonRelease, pos);
}

inline void key(QWidget* target, int key, const QString& text = QString(),
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Drags the data over the widget and drops it there.
inline void drop(QWidget* target, QMimeData& data, QPoint pos = QPoint(10, 10)) {
    // The drop follows whether or not the enter was accepted. The events only point at data, which
    // stays the caller's.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

} // namespace widget_events

/*
 * Handles Esc for a window and decides whether to ask before closing. With a ChangedCheck, the
 * caller's function answers whether there are changes, and the filter sits on the window alone.
 * Without one, watch walks the widget tree, connects to the input controls and collects their
 * edits in m_edited. Escape reads either answer through Changed.
 */
#include "EscapeCloser.h"

#include "platform/ui/MsgBox.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kWatchedProperty = "tallybookEscapeWatched";

} // namespace

EscapeCloser* EscapeCloser::Install(QWidget* window, ChangedCheck changed, CloseAction close) {
    // A window has at most one closer made this way; on a second call the new check and close
    // action are dropped.
    if (EscapeCloser* present = Of(window))
        return present;
    return new EscapeCloser(window, std::move(changed), std::move(close));
}

EscapeCloser* EscapeCloser::Of(const QWidget* window) {
    return window ? window->findChild<EscapeCloser*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

EscapeCloser::EscapeCloser(QWidget* window, ChangedCheck changed, CloseAction close)
    : QObject(window), m_window(window), m_changed(std::move(changed)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("EscapeCloser"));
    if (m_changed)
        window->installEventFilter(this);
    else
        watch(window);
}

void EscapeCloser::watch(QObject* control) {
    // A control can be reached twice, by the walk below and by ChildPolished, and the mark keeps
    // it from being connected again.
    if (control->property(kWatchedProperty).toBool())
        return;
    control->setProperty(kWatchedProperty, true);
    // Signals of the user's own edits, not of the form's filling.
    const auto edited = [this] { m_edited = true; };
    // Once set, the flag stays set: undoing back to the start sends false, but m_edited remains
    // true until ClearChanged.
    const auto undoable = [this](bool on) { m_edited = m_edited || on; };
    if (auto* line = qobject_cast<QLineEdit*>(control))
        connect(line, &QLineEdit::textEdited, this, edited);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        connect(plain, &QPlainTextEdit::undoAvailable, this, undoable);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        connect(rich, &QTextEdit::undoAvailable, this, undoable);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::activated, this, edited);
    else if (auto* button = qobject_cast<QAbstractButton*>(control);
             button && button->isCheckable())
        connect(button, &QAbstractButton::clicked, this, edited);
    // Controls made later (a field panel filled after the load) count too.
    control->installEventFilter(this);
    // The walk also reaches inner widgets, such as the line edit of an editable combo, whose
    // typing is then noticed.
    for (QObject* child : control->children())
        if (child->isWidgetType())
            watch(child);
}

bool EscapeCloser::Changed() const {
    return m_changed ? m_changed() : m_edited;
}

void EscapeCloser::Escape() {
    // The message box runs its own event loop, so Esc could arrive again while the question is
    // open; this stops a second box.
    if (m_asking)
        return;
    if (Changed()) {
        m_asking = true;
        // The window, and this object with it, may be destroyed while the box is open. The guard
        // is tested before any member is touched.
        const QPointer<EscapeCloser> alive(this);
        const int answer = MsgBox(QString::fromLatin1(kQuestion), vbYesNo | vbQuestion);
        if (!alive)
            return;
        m_asking = false;
        if (answer != vbYes)
            return;
    }
    if (m_close)
        m_close();
    else
        m_window->close();
}

bool EscapeCloser::eventFilter(QObject* watched, QEvent* event) {
    // A child is whole once polished; it is not yet when it is added.
    if (event->type() == QEvent::ChildPolished && !m_changed) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
        // The event is just observed, so the control still handles it.
        return false;
    }
    // The key reaches the window only when no control of it took it.
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            Escape();
            // Closing may have destroyed this object, so no member is used after Escape returns.
            return true;
        }
    }
    return false;
}

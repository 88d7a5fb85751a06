#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Esc closes a window without saving, as a dialog's Cancel does. A key its
// controls take for themselves (an open editor, a list that drops down)
// never reaches the window. While the window holds changes the user made,
// it asks first.
class EscapeCloser : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kQuestion = "Close without saving your changes?";

    // True while the window holds changes not saved yet.
    using ChangedCheck = std::function<bool()>;
    // Closes the window as its Cancel does; empty: the window's close().
    using CloseAction = std::function<void()>;

    // The closer lives as long as the window. Without a check, the window
    // counts as changed once the user has edited one of its text boxes,
    // lists or check boxes (or MarkChanged was called).
    static EscapeCloser* Install(QWidget* window, ChangedCheck changed = {},
                                 CloseAction close = {});
    // The closer of a window, or null.
    static EscapeCloser* Of(const QWidget* window);

    // The window's data changed through a road the closer cannot see.
    void MarkChanged() { m_edited = true; }
    // What was changed has been saved.
    void ClearChanged() { m_edited = false; }
    bool Changed() const;

    // What Esc does: asks when there are changes, then closes (or not).
    void Escape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EscapeCloser(QWidget* window, ChangedCheck changed, CloseAction close);
    // Follows the user's edits in the window's input controls, those added
    // later included.
    void watch(QObject* control);

    QWidget* m_window;
    ChangedCheck m_changed;
    CloseAction m_close;
    bool m_edited = false;
    bool m_asking = false;
};

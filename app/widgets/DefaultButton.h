#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Return or Enter that no control of a window took for itself (a one-line
// box, a check box) presses the window's default button, or the button that
// holds the focus; a note's Return stays a new line.
class DefaultButton : public QObject {
    Q_OBJECT
public:
    // Lives as long as the window.
    static DefaultButton* Install(QWidget* window, QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DefaultButton(QWidget* window, QAbstractButton* button);

    QWidget* m_window;
    QPointer<QAbstractButton> m_button;
};

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The keyboard of a list that drops below a box: Space, F4 or Alt+Down on
// the box (or on its button) drops the list and gives it the focus, the
// arrows move there, Return chooses, Esc folds it up; either way the focus
// goes back to where the list was dropped from. The keys the list takes
// never reach the window (no search runs, no dialog closes).
class DropDownKeys : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> drop;
        // Takes the list's current item as the box's value.
        std::function<void()> choose;
        std::function<void()> lift;
    };

    // list is the widget that holds the focus while dropped; the object
    // lives as long as it.
    DropDownKeys(QWidget* list, const QList<QWidget*>& openers, Actions actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drop(QWidget* opener);
    void lift(bool choose);

    QWidget* m_list;
    QList<QWidget*> m_openers;
    Actions m_actions;
    QPointer<QWidget> m_from;
};

/*
 * Builds a Tab order from the places of controls on screen and moves the focus along it.
 * TabStopsInReadingOrder gathers the reachable controls and sorts them into rows; its list is what
 * StepThroughTabStops expects. Nothing is kept between calls, so a list goes stale once controls
 * move, hide or are disabled.
 */
#include "TabChain.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace {

// Tests the Tab bit alone, so Qt::StrongFocus passes and Qt::ClickFocus does not. A widget with a
// focus proxy passes its focus on and would be a second stop for the same place.
bool takesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled();
}

// Inside a control that itself takes the focus (a combo box's edit, a list's
// viewport), or inside a skipped part.
bool inside(const QWidget* w, const QWidget* container, const QList<QWidget*>& skip) {
    // The climb starts at the parent and ends before the container, so a container that takes Tab
    // itself does not hide its children.
    for (const QWidget* p = w->parentWidget(); p && p != container; p = p->parentWidget())
        if (takesTab(p) || skip.contains(const_cast<QWidget*>(p)))
            return true;
    return false;
}

} // namespace

QList<QWidget*> TabStopsInReadingOrder(QWidget* container, bool rightToLeft,
                                       const QList<QWidget*>& skip) {
    struct Stop {
        QWidget* widget;
        QRect place;
    };
    std::vector<Stop> stops;
    for (QWidget* w : container->findChildren<QWidget*>()) {
        if (skip.contains(w) || !takesTab(w) || !w->isVisibleTo(container) ||
            inside(w, container, skip))
            continue;
        // Container coordinates make controls with different parents comparable.
        stops.push_back({w, QRect(w->mapTo(container, QPoint(0, 0)), w->size())});
    }
    // Rows can only be cut as consecutive runs once the controls are sorted by their middles.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return a.place.center().y() < b.place.center().y();
    });
    // A row: the controls whose middle lies within the height of its first.
    QList<QWidget*> order;
    for (auto row = stops.begin(); row != stops.end();) {
        // A first control with top 10 and height 20 has its bottom at 29: a middle at 24 joins the
        // row, one at 30 starts the next.
        const auto end = std::find_if(row, stops.end(), [&](const Stop& s) {
            return s.place.center().y() > row->place.bottom();
        });
        std::stable_sort(row, end, [rightToLeft](const Stop& a, const Stop& b) {
            return rightToLeft ? a.place.right() > b.place.right()
                               : a.place.left() < b.place.left();
        });
        for (auto s = row; s != end; ++s)
            order.append(s->widget);
        row = end;
    }
    return order;
}

bool StepThroughTabStops(QWidget* window, const QList<QWidget*>& stops, bool next) {
    if (stops.isEmpty())
        return false;
    QWidget* current = window->focusWidget();
    const auto at = std::find_if(stops.begin(), stops.end(), [current](QWidget* stop) {
        // Focus on an inner part, such as a combo box's edit, counts as focus on the stop around
        // it.
        return stop == current || stop->isAncestorOf(current);
    });
    if (at == stops.end() && current && current != window)
        return false;
    const qsizetype count = stops.size();
    // With no stop focused, the start lies just outside the list, so that forward reaches the
    // first stop and backward the last.
    const qsizetype from = at == stops.end() ? (next ? -1 : count) : at - stops.begin();
    // Adding count keeps the remainder from going negative: with 4 stops, back from 0 is (0 - 1 +
    // 4) % 4 = 3, and forward from 3 is 0.
    stops[(from + (next ? 1 : -1) + count) % count]->setFocus(next ? Qt::TabFocusReason
                                                                   : Qt::BacktabFocusReason);
    return true;
}

// Covers only the actions on the bar at the time of the call, so it must run after they are added.
void TakeToolButtonsIntoTabOrder(QToolBar* bar) {
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        if (!button || action->isSeparator() || action->toolTip().isEmpty())
            continue;
        // Tab focus alone means that a mouse click on a button leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(action->toolTip());
    }
}

#include "TabChain.h"

#include <QWidget>

#include <algorithm>

namespace {

bool takesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled();
}

// Inside a control that itself takes the focus (a combo box's edit, a list's
// viewport), or inside a skipped part.
bool inside(const QWidget* w, const QWidget* container, const QList<QWidget*>& skip) {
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
        stops.push_back({w, QRect(w->mapTo(container, QPoint(0, 0)), w->size())});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return a.place.center().y() < b.place.center().y();
    });
    // A row: the controls whose middle lies within the height of its first.
    QList<QWidget*> order;
    for (auto row = stops.begin(); row != stops.end();) {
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

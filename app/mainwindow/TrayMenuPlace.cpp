/*
 * Finds the top-left corner for the tray menu: at the icon's edge if its place is known, else at
 * the pointer, then shifted into the free area.
 */
#include "TrayMenuPlace.h"

#include <algorithm>

QPoint TrayMenuPlace(const QRect& icon, const QPoint& pointer, const QSize& menu,
                     const QRect& free) {
    QPoint at = pointer;
    if (icon.isValid()) {
        // Without a free area the middle is put just below the icon, so the menu opens downwards.
        const int middle = free.isValid() ? free.center().y() : icon.center().y() + 1;
        const bool upper = icon.center().y() < middle;
        at = QPoint(icon.left(), upper ? icon.bottom() + 1 : icon.top() - menu.height());
    }
    if (free.isValid()) {
        // right() is the last pixel inside: for left 0, width 1000 and a menu of 200, x ends at
        // 800. The max keeps the bounds in order when the menu is wider than the area.
        at.setX(std::clamp(at.x(), free.left(),
                           std::max(free.left(), free.right() + 1 - menu.width())));
        at.setY(std::clamp(at.y(), free.top(),
                           std::max(free.top(), free.bottom() + 1 - menu.height())));
    }
    return at;
}

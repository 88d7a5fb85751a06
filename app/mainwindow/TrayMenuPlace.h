#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the tray menu opens: against its icon, on the side of the screen's
// room (below an icon in the upper half, above one in the lower half), whole
// within the free area (the screen less its panels). Without the icon's
// place, at the pointer; without a free area, unclamped.
QPoint TrayMenuPlace(const QRect& icon, const QPoint& pointer, const QSize& menu,
                     const QRect& free);

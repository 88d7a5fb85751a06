#pragma once

#include <QList>

class QWidget;

// Tab order from where controls stand rather than from when they were made.

// The controls inside container that Tab may reach now (shown, taking focus
// by Tab, not inside another such control nor inside one of skip), row by
// row from the top, each row in the reading direction.
QList<QWidget*> TabStopsInReadingOrder(QWidget* container, bool rightToLeft,
                                       const QList<QWidget*>& skip = {});

#pragma once

#include <QList>

class QToolBar;
class QWidget;

// Tab order from where controls stand rather than from when they were made.

// The controls inside container that Tab may reach now (shown, taking focus
// by Tab, not inside another such control nor inside one of skip), row by
// row from the top, each row in the reading direction.
QList<QWidget*> TabStopsInReadingOrder(QWidget* container, bool rightToLeft,
                                       const QList<QWidget*>& skip = {});

// Moves the focus to the stop after (or before) the one holding it, round
// the circle. False when the focus is on none of them (a dropped chooser):
// the window then walks its usual chain.
bool StepThroughTabStops(QWidget* window, const QList<QWidget*>& stops, bool next);

// A tool bar's buttons take the focus by Tab (Space presses them) and are
// named for a screen reader by their tips.
void TakeToolButtonsIntoTabOrder(QToolBar* bar);

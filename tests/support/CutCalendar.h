#pragma once

#include <QStringList>

#include <initializer_list>

class QAbstractButton;
class QCalendarWidget;

// What of a month calendar does not show whole, each as a short text: a day
// column or a week row of its days table that lies partly or wholly outside
// the table's view, and the calendar itself where it reaches past its
// window's edges. Empty when the whole month shows.
QStringList CutCalendar(const QCalendarWidget* calendar);

// The same for a window's calendar dropped by each of its box buttons in
// turn (and lifted again), each entry led by the button's name; a button
// that does not show the calendar counts as cut too.
QStringList CutCalendarAtEachBox(const QCalendarWidget* calendar,
                                 std::initializer_list<QAbstractButton*> buttons);

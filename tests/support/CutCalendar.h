#pragma once

#include <QStringList>

class QCalendarWidget;

// What of a month calendar does not show whole, each as a short text: a day
// column or a week row of its days table that lies partly or wholly outside
// the table's view, and the calendar itself where it reaches past its
// window's edges. Empty when the whole month shows.
QStringList CutCalendar(const QCalendarWidget* calendar);

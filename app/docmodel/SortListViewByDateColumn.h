#pragma once

#include "platform/core/Variant.h"

#include <cstdint>

class lvPwCtl;

// Sorts every row of the list by a column showing dates as "DD-MM-YYYY"
// (column is 1-based; order 0 ascending, 1 descending) and leaves the list
// sorted by that column. Dates are read day first whatever the locale, and
// written back as "DD-MM-YYYY". Cells that hold no date keep their text and
// count as earlier than every date. A column the list does not have raises
// error 35600 before any row is touched. The result is empty, or False
// when the user gave up the sort of a big list, whose rows stay as they were.
Variant SortListViewByDateColumn(lvPwCtl& list, int16_t column, const Variant& order);

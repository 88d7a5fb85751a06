#pragma once

#include "platform/core/Variant.h"

#include <QString>

// A value written by a display pattern as field formats use them:
// - a number pattern of "0", "#", "," and "." ("000000", "#,##0.00"): a
//   value that reads as a number, rounded half away from zero, with at least
//   as many digits as the pattern has zeros on each side of the point;
// - a date pattern of d, m, y, h, n and s runs ("dd/mm/yyyy hh:nn"): a value
//   that reads as a date; m after an hour means minutes;
// - ">" or "<": the text in capitals or small letters.
// A value that does not fit its pattern, and any other pattern, gives the
// value's own text.
QString FormatPattern(const Variant& value, const QString& pattern);

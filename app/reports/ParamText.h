#pragma once

#include <QDateTime>
#include <QString>

// The narrow readings of what a user types into a report parameter. A number
// is an optional sign, digits and an optional fraction after the locale's
// decimal separator or a point: no group separators, currency, brackets or
// hex. A date is the locale's short date with an optional hh:nn, or a
// year-first date (yyyy-mm-dd, optionally with hh:nn[:ss]).
namespace ParamText {

bool readNumber(const QString& text, double* out = nullptr);
bool readDate(const QString& text, QDateTime* out = nullptr);

} // namespace ParamText

/*
 * Rounds numbers before turning them into text, so that a value which rounds to zero loses its
 * digits and its sign as well.
 */
#include "ViewerFormat.h"

#include <cmath>

namespace viewerformat {

namespace {

QString digitsOrNothing(double rounded) {
    return rounded == 0 ? QString() : QString::number(rounded, 'f', 0);
}

} // namespace

QString Whole(double value) {
    return digitsOrNothing(std::round(value));
}

QString Percent(double fraction) {
    return digitsOrNothing(std::round(fraction * 100.0)) + QLatin1Char('%');
}

QString Grouped2(double value) {
    const bool negative = value < 0;
    // Counting in hundredths lets a rounding carry reach the whole part: 1.999 becomes 200, so
    // whole is 2 and cents is 0.
    const long long hundredths = std::llround(std::fabs(value) * 100.0);
    const long long whole = hundredths / 100;
    const int cents = static_cast<int>(hundredths % 100);
    QString digits = whole == 0 ? QString() : QString::number(whole);
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    QString decimals;
    if (cents != 0) {
        // Padding to two digits keeps 5 cents as "05", while 50 loses its zero and becomes "5".
        decimals = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
    }
    return (negative && hundredths != 0 ? QStringLiteral("-") : QString()) + digits +
           QLatin1Char('.') + decimals;
}

} // namespace viewerformat

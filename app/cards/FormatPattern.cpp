/*
 * Turns a value into display text by the kind of its pattern, falling back to the value's own
 * text. A number pattern is cut at the point and reduced to digit counts that steer rounding,
 * trimming, padding and grouping, in that order. A date pattern is rewritten run by run into Qt's
 * letters, and QDateTime writes the text.
 */
#include "FormatPattern.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The expression alone would accept an empty pattern, so that is ruled out first.
bool isNumberPattern(const QString& pattern) {
    static const QRegularExpression re(QStringLiteral(R"(^[0#,]*(\.[0#]*)?$)"));
    return !pattern.isEmpty() && re.match(pattern).hasMatch();
}

QString formatNumber(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int decimals = static_cast<int>(fracPattern.size());
    const int minDecimals = static_cast<int>(fracPattern.count(QLatin1Char('0')));
    const int minDigits = static_cast<int>(intPattern.count(QLatin1Char('0')));

    const double scale = std::pow(10.0, decimals);
    // Rounding the magnitude sends halves away from zero on both sides: under "0", 2.5 gives 3 and
    // -2.5 gives -3.
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    QString text = QString::number(rounded, 'f', decimals);
    QString digits = text;
    QString fraction;
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
        digits = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    // Zeros go only beyond the places the pattern demands: under "0.0#", 1.5 stays "1.5" and 2
    // becomes "2.0".
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Without a "0" before the point, 0.5 under "#.##" gives ".5" and 0 gives empty text.
    if (minDigits == 0 && digits == QLatin1String("0"))
        digits.clear();
    while (digits.size() < minDigits)
        digits.prepend(QLatin1Char('0'));
    // Grouping follows the padding so that added zeros are grouped too: "0,000" turns 7 into
    // "0007", then "0,007". Working from the right keeps the remaining positions valid.
    if (intPattern.contains(QLatin1Char(','))) {
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    }
    QString out = fraction.isEmpty() ? digits : digits + QLatin1Char('.') + fraction;
    // A value that rounds to zero gets no sign: -0.001 under "0.00" gives "0.00".
    if (value < 0 && rounded != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

// The Qt date pattern of a field date pattern; letters that are no date part
// stay as quoted text.
QString qtDatePattern(const QString& pattern) {
    QString out;
    // Separators leave this set, so "hh:mm" becomes "HH:mm", while "dd/mm/yyyy" becomes
    // "dd/MM/yyyy".
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c)
            ++run;
        const int n = static_cast<int>(run);
        switch (c.unicode()) {
        case 'y':
            out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            afterHour = false;
            break;
        case 'm':
            if (afterHour && n <= 2)
                out += QString(n, QLatin1Char('m'));
            else
                out += QString(std::min(n, 4), QLatin1Char('M'));
            afterHour = false;
            break;
        case 'n':
            out += QString(std::min(n, 2), QLatin1Char('m'));
            afterHour = false;
            break;
        case 'd':
            out += QString(std::min(n, 4), QLatin1Char('d'));
            afterHour = false;
            break;
        case 'h':
            out += QString(std::min(n, 2), QLatin1Char('H'));
            afterHour = true;
            break;
        case 's':
            out += QString(std::min(n, 2), QLatin1Char('s'));
            afterHour = false;
            break;
        default:
            // Unquoted, Qt would read some letters as codes of its own, such as t for the time
            // zone.
            if (c.isLetter())
                out += QLatin1Char('\'') + pattern.mid(i, run) + QLatin1Char('\'');
            else
                out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

bool isDatePattern(const QString& pattern) {
    static const QRegularExpression re(QStringLiteral("[dmyhnsDMYHNS]"));
    return re.match(pattern).hasMatch();
}

} // namespace

QString FormatPattern(const Variant& value, const QString& pattern) {
    if (pattern == QLatin1String(">"))
        return value.toString().toUpper();
    if (pattern == QLatin1String("<"))
        return value.toString().toLower();
    if (isNumberPattern(pattern)) {
        // Infinity and NaN have no digits to pad or group.
        if (!value.isNumeric() || !std::isfinite(value.toDouble()))
            return value.toString();
        return formatNumber(value.toDouble(), pattern);
    }
    if (isDatePattern(pattern) && value.isDate())
        return value.toDateTime().toString(qtDatePattern(pattern));
    return value.toString();
}

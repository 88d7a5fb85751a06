/*
 * Evaluates the operators, functions and aggregates of an SQL dialect on values that are null, a
 * number, a text or a date. Operands pass through number, text or date to reach the kind an
 * operation needs, and results are rebuilt by numberOf, ofText or ofDate, which turn what can't be
 * held into null or another kind. Null runs through most operations, and truth is three-valued,
 * with -1 for unknown. The apart flag marks results on which a server may go its own way; it
 * sticks to whatever is computed from them.
 */
#include "DialectValue.h"

#include "platform/ado/DateText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

using V = DialectValue;
using K = DialectValue::Kind;

// Day number 0, the origin for both conversions between dates and numbers. It is in UTC, as are
// the dates built here, so each day has 86400 seconds and no clock change shifts a result.
const QDateTime& dayZero() {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return zero;
}

// Only ever raises the flag: an operand already marked stays marked even when false is passed. It
// works on a copy, so the other flags of v go along with it.
V withApart(V v, bool apart) {
    v.apart = v.apart || apart;
    return v;
}

bool anyApart(const std::vector<V>& args) {
    return std::any_of(args.begin(), args.end(), [](const V& v) { return v.apart; });
}

// Whether a text of the digits of a whole number from 2^53 on stands
// exactly halfway between d and a neighbour.
bool halfway(const std::string& sci, double d) {
    // Below 2^53 the answer is simply false, and the upper limit keeps the digits within the range
    // of __int128.
    const double size = std::fabs(d);
    if (size < 9007199254740992.0 || size >= 1e38)
        return false;
    const size_t e = sci.find('e');
    // Gathers the digits without sign and point, then appends zeros up to the exponent: 1.5e+16
    // gives 15 and, after fifteen zeros, the whole number.
    __int128 value = 0;
    int digits = 0;
    for (size_t i = 0; i < e; ++i)
        if (std::isdigit(static_cast<unsigned char>(sci[i]))) {
            value = value * 10 + (sci[i] - '0');
            ++digits;
        }
    for (int i = digits - 1; i < std::stoi(sci.substr(e + 1)); ++i)
        value *= 10;
    const auto whole = static_cast<__int128>(size);
    // The gap to the next double above. At 2^53 it is 2, so the text 9007199254740993 lies 1 away
    // from 9007199254740992, and 1 * 2 equals the gap: halfway.
    const auto step = static_cast<__int128>(std::nextafter(size, HUGE_VAL) - size);
    return (value > whole ? value - whole : whole - value) * 2 == step;
}

// A double as the server writes one: the fewest digits that read back as
// the value (a text halfway to a neighbour not taken), with an exponent
// below 1e-4 and from 1e15 on.
QString doubleText(double d) {
    // Also catches negative zero, which the difference of two equal dates yields, so no "-0" is
    // written.
    if (d == 0)
        return QStringLiteral("0");
    // The closest of the fewest digits; with more where those stand halfway.
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as d.
    const auto [shortest, ignored] =
        std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, shortest);
    // Entered only if the shortest text is halfway. Precision 16 means 17 digits, enough to tell
    // any two doubles apart; the loop ends as soon as sci holds a text that is not halfway, and
    // keeps the shortest one if none is found.
    for (int precision = 1; halfway(sci, d) && precision <= 16; ++precision) {
        const auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, precision);
        const std::string longer(buf, end);
        // A given precision does not ensure that the text reads back as d, so that is tested as
        // well.
        if (std::stod(longer) == d && !halfway(longer, d))
            sci = longer;
    }
    // From here on the text is taken apart into sign, bare digits and decimal exponent, and laid
    // out again by the size of the exponent.
    const size_t e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (size_t i = d < 0 ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    // A text made with a given precision may end in zeros; the layout below counts digits and
    // needs them gone. One digit must remain.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = d < 0 ? "-" : "";
    // Exponent form has at least two exponent digits: 1e15 becomes 1e+15 and 0.000015 becomes
    // 1.5e-05.
    if (exponent < -4 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const std::string ex = std::to_string(std::abs(exponent));
        out += (ex.size() < 2 ? "0" : "") + ex;
    } else if (exponent < 0) {
        // 0.00012 has the digits 12 and exponent -4, so three zeros go between the point and the
        // digits.
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else if (digits.size() <= size_t(exponent) + 1) {
        // No fraction is left: 1500 has the digits 15 and exponent 3, so two zeros fill it up to
        // four places.
        out += digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
    } else {
        // The point goes after exponent + 1 digits: 12345 with exponent 2 becomes 123.45.
        out += digits.substr(0, size_t(exponent) + 1) + '.' + digits.substr(size_t(exponent) + 1);
    }
    return QString::fromStdString(out);
}

// The gate for computed numbers. Infinity and NaN become null, so an overflow never travels on as
// a number. The whole flag holds only below 9e15, where a double still has every whole number
// exactly and the cast to qint64 is exact; a larger result goes on as a fraction.
V numberOf(double d, bool whole) {
    if (!std::isfinite(d))
        return V::null();
    return whole && std::fabs(d) < 9e15 ? V::wholeNumber(qint64(d)) : V::fraction(d);
}

// Days with the time as a fraction: 1 January 1900 at 18:00 is 2.75. Dates before day zero come
// out negative.
double dayNumber(const QDateTime& d) {
    return double(dayZero().secsTo(d)) / 86400.0;
}

// Rounds to the nearest second, since a time such as 08:00 is a third of a day, which no double
// holds exactly; cutting could land one second early.
QDateTime fromDayNumber(double days) {
    return dayZero().addSecs(std::llround(days * 86400.0));
}

// Halves away from zero, in decimal: the shortest text of the value is what
// is rounded, so 2.675 to two places is 2.68.
double decimalRound(double x, int places) {
    // Fixed notation writes large and tiny values out in full, up to 309 digits before the point,
    // hence the large buffer. Places must not be negative here; ROUND sees to that.
    char buf[1200];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string s(buf, end);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const size_t point = s.find('.');
    std::string whole = point == std::string::npos ? s : s.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : s.substr(point + 1);
    // Nothing to cut off, so x comes back untouched rather than through a text. Values without a
    // fraction leave here too.
    if (fraction.size() <= size_t(places))
        return x;
    const bool up = fraction[size_t(places)] >= '5';
    std::string digits = whole + fraction.substr(0, size_t(places));
    // Carries by hand through the nines. 9.96 to one place has the digits 99 and rounds up: both
    // turn to 0, a 1 goes in front, and 100 is split again as 10.0.
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Counted from the end, because a carry may have added a digit before the point.
    const size_t wholeDigits = digits.size() - size_t(places);
    std::string text = digits.substr(0, wholeDigits);
    if (places > 0)
        text += '.' + digits.substr(wholeDigits);
    const double r = std::stod(text);
    return negative ? -r : r;
}

// The number a whole text holds, blanks around it allowed.
std::optional<double> textNumber(const QString& s, bool* whole) {
    // The whole text must be a number, so "12 kg" holds none, unlike in leadingValue. Nothing is
    // written to *whole when the pattern does not match, so the caller has to set it beforehand.
    static const QRegularExpression re(QStringLiteral(
        "^[ "
        "\\t\\n\\r\\f\\v]*([-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE]([-+]?)(?:0*([1-9][0-9]*)|0+))?)[ "
        "\\t\\n\\r\\f\\v]*$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    // Whole means no point, no exponent and fewer than 16 characters, sign included: "12" is
    // whole, "12.0" and "1e3" are fractions. At most 15 digits stay exact in a double.
    const QString n = m.captured(1);
    *whole = !n.contains(u'.') && !n.contains(u'e') && !n.contains(u'E') && n.size() < 16;
    // An exponent of five digits or more: far too small a number is 0, far
    // too large none.
    if (m.captured(6).size() > 4)
        return m.captured(5) == QLatin1String("-") ? std::optional<double>(0) : std::nullopt;
    // One too large for a double is none, one too small is 0.
    const double d = n.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1.7976931348623157e308)
        return std::nullopt;
    return std::fabs(d) < 1e-307 ? 0 : d;
}

// What Val reads: blanks, then a sign, digits and points.
double leadingValue(const QString& s) {
    // "12.5kg" gives 12.5. An exponent is not read, so "1e5" gives 1, and a run that is no number,
    // such as "1.2.3", gives 0.
    const QString t = s.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == u'.'))
        ++i;
    bool ok = false;
    const double d = t.left(i).toDouble(&ok);
    return ok ? d : 0;
}

QString caseFolded(const QString& s) {
    return s.toCaseFolded();
}

int sign3(int c) {
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Turns a three-way order into the answer for op. Only the sign of order counts, and an op not
// listed is taken as >=.
Truth fromOrder(const QString& op, int order) {
    if (op == QLatin1String("="))
        return order == 0;
    if (op == QLatin1String("<>"))
        return order != 0;
    if (op == QLatin1String("<"))
        return order < 0;
    if (op == QLatin1String(">"))
        return order > 0;
    if (op == QLatin1String("<="))
        return order <= 0;
    return order >= 0; // >=
}

// The order matters: DATEADD uses the value as an index into its table of limits, and None has to
// stay last, outside that table.
enum class Unit { Year, Quarter, Month, Day, Week, Hour, Minute, Second, None };

// Ignores case and blanks around the name. Beware of near twins: "m" is a month and "n" a minute,
// while "y" and "w" both count days and only "ww" counts weeks.
Unit unitOf(const QString& name) {
    static const std::pair<const char*, Unit> kUnits[] = {
        {"yyyy", Unit::Year},     {"yy", Unit::Year},    {"year", Unit::Year},
        {"q", Unit::Quarter},     {"qq", Unit::Quarter}, {"quarter", Unit::Quarter},
        {"m", Unit::Month},       {"mm", Unit::Month},   {"month", Unit::Month},
        {"d", Unit::Day},         {"dd", Unit::Day},     {"day", Unit::Day},
        {"y", Unit::Day},         {"w", Unit::Day},      {"ww", Unit::Week},
        {"week", Unit::Week},     {"h", Unit::Hour},     {"hh", Unit::Hour},
        {"hour", Unit::Hour},     {"n", Unit::Minute},   {"mi", Unit::Minute},
        {"minute", Unit::Minute}, {"s", Unit::Second},   {"ss", Unit::Second},
        {"second", Unit::Second},
    };
    for (const auto& [n, u] : kUnits)
        if (name.trimmed().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return u;
    return Unit::None;
}

// Division rounding down, for positive d. Plain division cuts towards zero, which would merge the
// hours on both sides of 1970: from 23:30 to 00:30 across that midnight, -1800 and 1800 seconds
// give hours -1 and 0, not 0 and 0.
qint64 floorDiv(qint64 x, qint64 d) {
    return x >= 0 ? x / d : -((-x + d - 1) / d);
}

// Counts the boundaries crossed from a to b, not the time elapsed: 31 December to 1 January is one
// year, one quarter and one month. The result is negative when b is earlier. Seconds are the
// default, so callers must rule out None first.
qint64 dateDiff(Unit unit, const QDateTime& a, const QDateTime& b) {
    const qint64 sa = a.toSecsSinceEpoch(), sb = b.toSecsSinceEpoch();
    switch (unit) {
    case Unit::Year:
        return b.date().year() - a.date().year();
    case Unit::Quarter:
        return (b.date().year() - a.date().year()) * 4 + (b.date().month() - 1) / 3 -
               (a.date().month() - 1) / 3;
    case Unit::Month:
        return (b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
    case Unit::Day:
        return a.date().daysTo(b.date());
    case Unit::Week:
        // Weeks start on Sunday, which dayOfWeek() % 7 makes 0. Saturday to Sunday is 1 + 6 = 7
        // days, one week; Sunday to the next Saturday is 6 + 0, none.
        return floorDiv(a.date().daysTo(b.date()) + a.date().dayOfWeek() % 7, 7);
    case Unit::Hour:
        return floorDiv(sb, 3600) - floorDiv(sa, 3600);
    case Unit::Minute:
        return floorDiv(sb, 60) - floorDiv(sa, 60);
    default:
        return sb - sa;
    }
}

// Qt moves a day the target month lacks to that month's last, so 31 January plus one month is the
// end of February. The casts to int rely on the caller having limited n.
QDateTime dateAdd(Unit unit, qint64 n, const QDateTime& d) {
    switch (unit) {
    case Unit::Year:
        return d.addYears(int(n));
    case Unit::Quarter:
        return d.addMonths(int(n * 3));
    case Unit::Month:
        return d.addMonths(int(n));
    case Unit::Day:
        return d.addDays(n);
    case Unit::Week:
        return d.addDays(n * 7);
    case Unit::Hour:
        return d.addSecs(n * 3600);
    case Unit::Minute:
        return d.addSecs(n * 60);
    default:
        return d.addSecs(n);
    }
}

// A count or a place: the number cut towards zero.
std::optional<qint64> wholeOf(const V& v) {
    const V n = DialectRules::number(v);
    if (n.isNull())
        return std::nullopt;
    // The clamp comes before the cast, as converting a double beyond the range of qint64 is
    // undefined. -2.7 gives -2.
    return qint64(std::trunc(std::clamp(n.number, -9e15, 9e15)));
}

} // namespace

// Kept as a double with the whole flag, so only values up to 2^53 are sure to be exact.
DialectValue DialectValue::wholeNumber(qint64 n) {
    V v;
    v.kind = K::Number;
    v.number = double(n);
    v.whole = true;
    return v;
}

DialectValue DialectValue::fraction(double d) {
    V v;
    v.kind = K::Number;
    v.number = d;
    return v;
}

// A text in the canonical date form becomes a date, marked madeDate so that operators can tell it
// from other dates. As function results come through here too, joining texts can yield a date.
DialectValue DialectValue::ofText(const QString& s) {
    QDate d;
    QTime t;
    if (ado::DateText::isCanonical(s) && ado::DateText::parseStored(s, &d, &t)) {
        V v = ofDate(QDateTime(d, t, Qt::UTC));
        v.madeDate = true;
        return v;
    }
    V v;
    v.kind = K::Text;
    v.text = s;
    return v;
}

// Invalid dates and years outside 1 to 9999 become null, so date arithmetic can pass its result
// here unchecked.
DialectValue DialectValue::ofDate(const QDateTime& d) {
    V v;
    if (!d.isValid() || d.date().year() < 1 || d.date().year() > 9999)
        return v;
    v.kind = K::Date;
    v.date = d;
    return v;
}

Variant DialectValue::shown() const {
    switch (kind) {
    case K::Null:
        return Variant::null();
    case K::Number:
        // The whole flag decides the type seen outside: 6 / 2 is shown as a double, 6 - 3 as an
        // integer.
        return whole ? Variant(int64_t(number)) : Variant(number);
    case K::Text:
        return Variant(text);
    case K::Date:
        return Variant::date(date.date(), date.time());
    }
    return Variant::null();
}

namespace DialectRules {

// A date becomes its day number and a text the number it holds, or null if it holds none. A number
// comes back as it is, with all its flags.
DialectValue number(const DialectValue& v) {
    switch (v.kind) {
    case K::Number:
        return v;
    case K::Date:
        return withApart(V::fraction(dayNumber(v.date)), v.apart);
    case K::Text: {
        bool whole = false;
        const auto n = textNumber(v.text, &whole);
        return withApart(n ? numberOf(*n, whole) : V::null(), v.apart);
    }
    case K::Null:
        break;
    }
    return v;
}

// Builds the value by hand instead of calling ofText, which would turn a canonical date text
// straight back into a date. Callers rely on the text member being filled; for null the value
// comes back unchanged.
DialectValue text(const DialectValue& v) {
    switch (v.kind) {
    case K::Number: {
        V t;
        t.kind = K::Text;
        t.text = v.whole ? QString::number(qint64(v.number)) : doubleText(v.number);
        t.apart = v.apart;
        return t;
    }
    case K::Date: {
        V t;
        t.kind = K::Text;
        t.text = ado::DateText::canonical(v.date.date(), v.date.time());
        t.apart = v.apart;
        return t;
    }
    default:
        return v;
    }
}

// Numbers are read as day numbers and texts as date literals, so the date functions take all three
// kinds. Text without a date gives null.
DialectValue date(const DialectValue& v) {
    switch (v.kind) {
    case K::Date:
        return v;
    case K::Number:
        // The bounds keep the product with 86400 small enough to round to seconds; ofDate still
        // checks the year.
        if (!(v.number > -693594 && v.number < 2958466))
            return withApart(V::null(), v.apart);
        return withApart(V::ofDate(fromDayNumber(v.number)), v.apart);
    case K::Text: {
        QDate d;
        QTime t;
        if (ado::DateText::parseLiteral(v.text.trimmed(), &d, &t))
            return withApart(V::ofDate(QDateTime(d, t, Qt::UTC)), v.apart);
        return withApart(V::null(), v.apart);
    }
    case K::Null:
        break;
    }
    return v;
}

DialectValue binary(const QString& op, const DialectValue& a, const DialectValue& b) {
    const bool apart = a.apart || b.apart;
    if (op == QLatin1String("&")) {
        // Only two nulls give null. A single one counts as an empty text, so Null & 'a' is 'a'.
        if (a.isNull() && b.isNull())
            return withApart(V::null(), apart);
        V t;
        t.kind = K::Text;
        t.text = (a.isNull() ? QString() : text(a).text) + (b.isNull() ? QString() : text(b).text);
        return withApart(V::ofText(t.text), apart);
    }
    if (a.isNull() || b.isNull())
        return withApart(V::null(), apart);
    // A date an expression made as a text is a text on a server: beside a
    // number, + and - take it as its day number there.
    if (op == QLatin1String("+")) {
        // Without a number on either side + joins texts: '5' + '3' is '53', while '5' + 3 is 8.
        // Two dates are joined as texts as well.
        if (a.kind != K::Number && b.kind != K::Number)
            return withApart(V::ofText(text(a).text + text(b).text), apart);
        if (a.kind == K::Date || b.kind == K::Date) {
            const V& d = a.kind == K::Date ? a : b;
            const V n = number(a.kind == K::Date ? b : a);
            const bool made = apart || d.madeDate;
            // Limits the days before they are turned into seconds; the sum may still leave the
            // years 1 to 9999, and ofDate then gives null.
            if (n.isNull() || !(std::fabs(n.number) < 3700000))
                return withApart(V::null(), made);
            return withApart(V::ofDate(d.date.addSecs(std::llround(n.number * 86400.0))), made);
        }
        const V x = number(a), y = number(b);
        if (x.isNull() || y.isNull())
            return withApart(V::null(), apart);
        return withApart(numberOf(x.number + y.number, x.whole && y.whole), apart);
    }
    if (op == QLatin1String("-")) {
        // secsTo runs from a to b, so the negative divisor turns it into a - b: 2 January minus 1
        // January is -86400 / -86400 = 1 day.
        if (a.kind == K::Date && b.kind == K::Date)
            return withApart(V::fraction(double(a.date.secsTo(b.date)) / -86400.0),
                             apart || a.madeDate || b.madeDate);
        if (a.kind == K::Date) {
            const V n = number(b);
            const bool made = apart || a.madeDate;
            if (n.isNull() || !(std::fabs(n.number) < 3700000))
                return withApart(V::null(), made);
            return withApart(V::ofDate(a.date.addSecs(-std::llround(n.number * 86400.0))), made);
        }
        // A number minus a date lands here too and uses the date's day number, giving a fraction
        // rather than a date.
        const V x = number(a), y = number(b);
        if (x.isNull() || y.isNull())
            return withApart(V::null(), apart);
        return withApart(numberOf(x.number - y.number, x.whole && y.whole), apart);
    }
    const V x = number(a), y = number(b);
    if (x.isNull() || y.isNull())
        return withApart(V::null(), apart);
    if (op == QLatin1String("*"))
        return withApart(numberOf(x.number * y.number, x.whole && y.whole), apart);
    // Never whole, even when the division comes out even; dividing by zero gives null.
    if (op == QLatin1String("/"))
        return withApart(y.number == 0 ? V::null() : numberOf(x.number / y.number, false), apart);
    if (op == QLatin1String("^"))
        return withApart(numberOf(std::pow(x.number, y.number), false), apart);
    // The sign follows the left side: -7 % 3 is -7 - 3 * -2 = -1.
    if (op == QLatin1String("%")) {
        if (y.number == 0)
            return withApart(V::null(), apart);
        // The remainder a - b * trunc(a / b): 0.5 % 0.1 is 0.
        return withApart(
            numberOf(x.number - y.number * std::trunc(x.number / y.number), x.whole && y.whole),
            apart);
    }
    // Mod and \ round both sides to whole numbers, halves to even.
    const double p = std::nearbyint(x.number), q = std::nearbyint(y.number);
    if (q == 0 || !(std::fabs(p) < 9.2e18 && std::fabs(q) < 9.2e18))
        return withApart(V::null(), apart);
    const qint64 i = qint64(p), j = qint64(q);
    return withApart(V::wholeNumber(op == QLatin1String("\\") ? i / j : i % j), apart);
}

// Goes through number, so a text is negated as the number it holds and a date as its day number.
DialectValue negate(const DialectValue& a) {
    const V n = number(a);
    if (n.isNull())
        return n;
    return withApart(numberOf(-n.number, n.whole), a.apart);
}

// Gives 1, 0 or -1 for unknown. *apart is only raised, never cleared, so the caller must set it to
// false first. The branches build on each other: each one relies on the kinds that the earlier
// ones have dealt with.
Truth compare(const QString& op, const DialectValue& a, const DialectValue& b, bool* apart) {
    if (a.isNull() || b.isNull())
        return -1;
    const auto order = [&op](auto x, auto y) {
        return fromOrder(op, x < y ? -1 : (x > y ? 1 : 0));
    };
    if (a.kind == K::Number && b.kind == K::Number)
        return order(a.number, b.number);
    if (a.kind == K::Date && b.kind == K::Date) {
        *apart = *apart || a.madeDate || b.madeDate;
        return order(a.date, b.date);
    }
    // A text written out that holds no number, beside a number, is the
    // server's to read as one: it refuses the statement.
    const auto unreadNumber = [](const V& t, const V& other) {
        return other.kind == K::Number && t.written && (t.kind == K::Date || number(t).isNull());
    };
    if (unreadNumber(a, b) || unreadNumber(b, a)) {
        *apart = true;
        return -1;
    }
    // A text that holds a number compares as that number; any other, and a
    // date, come after every number.
    if (a.kind == K::Number || b.kind == K::Number) {
        const V& other = a.kind == K::Number ? b : a;
        const V n = other.kind == K::Text ? number(other) : V::null();
        if (n.isNull())
            return fromOrder(op, a.kind == K::Number ? -1 : 1);
        return a.kind == K::Number ? order(a.number, n.number) : order(n.number, b.number);
    }
    if (a.kind == K::Text && b.kind == K::Text) {
        // Case is ignored as soon as one side is a column; two other texts compare exactly, so 'A'
        // = 'a' is then false.
        if (a.column || b.column)
            return fromOrder(op, sign3(caseFolded(a.text).compare(caseFolded(b.text))));
        return fromOrder(op, sign3(a.text.compare(b.text)));
    }
    // A date column against a date written out as a text.
    const V& d = a.kind == K::Date ? a : b;
    const V& t = a.kind == K::Date ? b : a;
    const V read = date(t);
    if (d.column && t.written && !read.isNull())
        return a.kind == K::Date ? order(d.date, read.date) : order(read.date, d.date);
    *apart = true;
    return -1;
}

// Translates the pattern into a regular expression: % is any run of characters, _ a single one,
// and the rest is escaped to stand for itself. Both sides are case folded. Numbers and dates are
// matched by their text.
Truth like(const DialectValue& a, const QString& pattern) {
    if (a.isNull())
        return -1;
    QString re;
    for (const QChar c : caseFolded(pattern)) {
        if (c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    // The anchors make the pattern cover the whole text, so 'a%' becomes \A(?:a.*)\z, and the
    // option lets % run across line breaks.
    const QRegularExpression rx(QStringLiteral("\\A(?:") + re + QStringLiteral(")\\z"),
                                QRegularExpression::DotMatchesEverythingOption);
    return rx.match(caseFolded(text(a).text)).hasMatch() ? 1 : 0;
}

// Any number but 0 is true. Null and a text without a number are unknown.
Truth truthOf(const DialectValue& v) {
    const V n = number(v);
    if (n.isNull())
        return -1;
    return n.number != 0 ? 1 : 0;
}

// The reverse of truthOf: true is written as -1, as this dialect does, and unknown as null.
DialectValue ofTruth(Truth t) {
    return t < 0 ? V::null() : V::wholeNumber(t ? -1 : 0);
}

// Names are matched exactly, so f must come in upper case. The number of arguments is mostly not
// checked: callers must supply those a function reads by index.
DialectValue call(const QString& f, const std::vector<DialectValue>& args) {
    const bool apart = anyApart(args);
    const auto is = [&f](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (f == QLatin1String(n))
                return true;
        return false;
    };
    const auto textResult = [apart](const QString& s) { return withApart(V::ofText(s), apart); };
    const auto nul = [apart] { return withApart(V::null(), apart); };
    const V a = args.empty() ? V::null() : args[0];

    if (is({"UCASE", "UPPER", "LCASE", "LOWER", "TRIM", "LTRIM", "RTRIM", "LEN", "LENGTH"})) {
        if (a.isNull())
            return nul();
        const QString s = text(a).text;
        if (is({"UCASE", "UPPER"}))
            return textResult(s.toUpper());
        if (is({"LCASE", "LOWER"}))
            return textResult(s.toLower());
        // Counts code points, so a character stored as a surrogate pair counts once.
        if (is({"LEN", "LENGTH"}))
            return withApart(V::wholeNumber(s.toUcs4().size()), apart);
        // Strips blanks only; tabs and line breaks stay.
        qsizetype from = 0, to = s.size();
        if (!is({"RTRIM"}))
            while (from < to && s[from] == u' ')
                ++from;
        if (!is({"LTRIM"}))
            while (to > from && s[to - 1] == u' ')
                --to;
        return textResult(s.mid(from, to - from));
    }
    if (is({"MID", "SUBSTRING", "SUBSTR"})) {
        // Places count from 1, and a start below 1 is taken as 1: MID('abc', 0, 2) is 'ab'.
        // Without a count the rest of the text is taken, while a negative count gives an empty
        // text.
        const auto start = wholeOf(args[1]);
        const auto count = args.size() > 2 ? wholeOf(args[2]) : std::optional<qint64>(-1);
        if (a.isNull() || !start || !count)
            return nul();
        return textResult(text(a).text.mid(std::max<qint64>(1, *start) - 1,
                                           args.size() > 2 ? std::max<qint64>(0, *count) : -1));
    }
    if (is({"LEFT", "RIGHT"})) {
        const auto n = wholeOf(args[1]);
        if (a.isNull() || !n)
            return nul();
        const QString s = text(a).text;
        return textResult(is({"LEFT"}) ? s.left(std::max<qint64>(0, *n))
                                       : s.right(std::max<qint64>(0, *n)));
    }
    if (is({"REPLACE"})) {
        if (a.isNull() || args[1].isNull() || args[2].isNull())
            return nul();
        QString s = text(a).text;
        const QString sought = text(args[1]).text;
        // With an empty search text QString would insert the replacement between all the
        // characters, so the text is left as it is.
        if (!sought.isEmpty())
            s.replace(sought, text(args[2]).text, Qt::CaseSensitive);
        return textResult(s);
    }
    // Nulls are skipped, so unlike & this gives an empty text, not null, when all arguments are
    // null.
    if (is({"CONCAT"})) {
        QString s;
        for (const V& v : args)
            if (!v.isNull())
                s += text(v).text;
        return textResult(s);
    }
    if (is({"INSTR"})) {
        // With three arguments the first is the start, and the texts move up by one.
        const size_t off = args.size() == 3 ? 1 : 0;
        const auto start = off ? wholeOf(args[0]) : std::optional<qint64>(1);
        if (args[off].isNull() || args[off + 1].isNull() || !start)
            return nul();
        const QString s = caseFolded(text(args[off]).text);
        const QString sought = caseFolded(text(args[off + 1]).text);
        const qint64 from = std::max<qint64>(1, *start);
        // An empty text is found at the start itself, unless that lies beyond the end of s.
        if (sought.isEmpty())
            return withApart(V::wholeNumber(from - 1 <= s.size() ? from : 0), apart);
        // The start is turned from 1-based to 0-based and the result back: INSTR(3, 'abcabc', 'b')
        // searches from index 2, finds 4 and gives 5. Not found is -1 and so becomes 0.
        const qsizetype at = from - 1 > s.size() ? -1 : s.indexOf(sought, from - 1);
        return withApart(V::wholeNumber(at + 1), apart);
    }
    if (is({"ABS", "FLOOR", "CEILING", "CEIL", "SIGN", "TRUNC", "SQRT", "CLNG", "CINT", "CDBL",
            "CSNG"})) {
        const V n = number(a);
        if (n.isNull())
            return nul();
        const double x = n.number;
        if (is({"ABS"}))
            return withApart(numberOf(std::fabs(x), n.whole), apart);
        // Passing true marks the result as whole even for a fraction: FLOOR(-2.5) is a whole -3,
        // where TRUNC gives -2.
        if (is({"FLOOR"}))
            return withApart(numberOf(std::floor(x), true), apart);
        if (is({"CEILING", "CEIL"}))
            return withApart(numberOf(std::ceil(x), true), apart);
        if (is({"SIGN"}))
            return withApart(V::wholeNumber(x < 0 ? -1 : (x > 0 ? 1 : 0)), apart);
        if (is({"TRUNC"}))
            return withApart(numberOf(std::trunc(x), true), apart);
        if (is({"SQRT"}))
            return x < 0 ? nul() : withApart(numberOf(std::sqrt(x), false), apart);
        // Halves go to the even neighbour, so CLNG(2.5) is 2 and CLNG(3.5) is 4, unlike ROUND,
        // which goes away from zero.
        if (is({"CLNG", "CINT"}))
            return std::fabs(x) < 9.2e18
                       ? withApart(V::wholeNumber(qint64(std::nearbyint(x))), apart)
                       : nul();
        // CDBL and CSNG leave the number alone, its whole flag included.
        return withApart(numberOf(x, n.whole), apart);
    }
    if (is({"POWER"}))
        return binary(QStringLiteral("^"), args[0], args[1]);
    if (is({"MOD"}))
        return binary(QStringLiteral("%"), args[0], args[1]);
    if (is({"ROUND"})) {
        const V n = number(a);
        auto places = args.size() > 1 ? wholeOf(args[1]) : std::optional<qint64>(0);
        if (n.isNull() || !places)
            return nul();
        // Keeps the power of ten below finite and the cast to int in range.
        places = std::clamp<qint64>(*places, -300, 300);
        if (*places >= 0)
            return withApart(numberOf(decimalRound(n.number, int(*places)), n.whole), apart);
        // Negative places round before the point: ROUND(1250, -2) takes 1250 / 100 = 12.5 to 13,
        // then times 100 is 1300.
        const double unit = std::pow(10.0, double(-*places));
        return withApart(numberOf(decimalRound(n.number / unit, 0) * unit, n.whole), apart);
    }
    // Null gives 0 here, not null, and the result is never marked whole.
    if (is({"VAL"})) {
        if (a.kind == K::Number)
            return withApart(V::fraction(a.number), apart);
        return withApart(V::fraction(a.isNull() ? 0 : leadingValue(text(a).text)), apart);
    }
    if (is({"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "DATEVALUE", "CDATE"})) {
        const V d = date(a);
        if (d.isNull())
            return nul();
        const QDate day = d.date.date();
        const QTime t = d.date.time();
        if (is({"DATEVALUE"}))
            return withApart(V::ofDate(QDateTime(day, QTime(0, 0), Qt::UTC)), apart);
        if (is({"CDATE"}))
            return withApart(d, apart);
        // The two arrays must keep the same order, as the index found in names picks the value
        // from parts.
        const int parts[] = {day.year(), day.month(), day.day(), t.hour(), t.minute(), t.second()};
        const char* const names[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        for (int i = 0; i < 6; ++i)
            if (f == QLatin1String(names[i]))
                return withApart(V::wholeNumber(parts[i]), apart);
    }
    if (is({"DATEADD"})) {
        const Unit unit = unitOf(text(a).text);
        const auto n = wholeOf(args[1]);
        const V d = date(args[2]);
        // Must come before the table below is read, since None would index past its end.
        if (a.isNull() || unit == Unit::None || !n || d.isNull())
            return nul();
        // So many units from any date leave the years 1 to 9999.
        static const qint64 kLimits[] = {10000,  40000,    120000,     3700000,
                                         530000, 88000000, 5300000000, 320000000000};
        if (std::llabs(*n) >= kLimits[int(unit)])
            return nul();
        return withApart(V::ofDate(dateAdd(unit, *n, d.date)), apart);
    }
    if (is({"DATEDIFF"})) {
        const Unit unit = unitOf(text(a).text);
        const V x = date(args[1]), y = date(args[2]);
        if (a.isNull() || unit == Unit::None || x.isNull() || y.isNull())
            return nul();
        // Whole units from the second argument to the third, by the boundaries dateDiff counts.
        return withApart(V::wholeNumber(dateDiff(unit, x.date, y.date)), apart);
    }
    if (is({"CSTR"})) {
        if (a.isNull())
            return nul();
        // Writes slashes and always the time, a form different from that of text, and sets the
        // value by hand so that it stays a text.
        if (a.kind == K::Date) {
            V t;
            t.kind = K::Text;
            t.text = a.date.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            return withApart(t, apart);
        }
        return withApart(text(a), apart);
    }
    // With one argument the two names differ: ISNULL answers -1 or 0, and NZ replaces null with an
    // empty text. With more arguments both give the first value that is not null.
    if (is({"NZ", "ISNULL"}) && args.size() == 1) {
        if (is({"ISNULL"}))
            return withApart(V::wholeNumber(a.isNull() ? -1 : 0), apart);
        return a.isNull() ? textResult(QString()) : withApart(a, apart);
    }
    if (is({"NZ", "ISNULL", "IFNULL", "COALESCE"})) {
        for (const V& v : args)
            if (!v.isNull())
                return withApart(v, apart);
        return nul();
    }
    if (is({"NULLIF"})) {
        // Values of two kinds are never the same.
        if (a.kind != args[1].kind && !a.isNull() && !args[1].isNull())
            return withApart(a, apart || (a.kind != K::Number && args[1].kind != K::Number));
        bool different = false;
        // Only a sure match gives null; on an unknown comparison a comes back. A null on either
        // side ends up here too, whatever the kinds.
        const Truth same = compare(QStringLiteral("="), a, args[1], &different);
        return withApart(same == 1 ? V::null() : a, apart || different);
    }
    // An unknown condition takes the third argument. Only the flags of the condition and of the
    // chosen value count, so a marked value in the other branch does not mark the result.
    if (is({"IIF"}))
        return withApart(truthOf(a) == 1 ? args[1] : args[2], args[0].apart);
    // An unknown name gives null and is always marked apart.
    return withApart(V::null(), true);
}

// Nulls are left out of every aggregate. Without any other value COUNT gives 0 and the rest null.
// A name other than COUNT, SUM, AVG and MIN is treated as a maximum.
DialectValue aggregate(const QString& f, const std::vector<DialectValue>& values) {
    const bool apart = anyApart(values);
    if (f == QLatin1String("COUNT"))
        return withApart(V::wholeNumber(std::count_if(values.begin(), values.end(),
                                                      [](const V& v) { return !v.isNull(); })),
                         apart);
    if (f == QLatin1String("SUM") || f == QLatin1String("AVG")) {
        double sum = 0;
        bool whole = true;
        int n = 0;
        bool made = false;
        for (const V& v : values) {
            const V x = number(v);
            made = made || v.madeDate;
            // Texts that hold no number are skipped like nulls and do not count towards the
            // average: 1, null and 2 average to 3 / 2 = 1.5.
            if (x.isNull())
                continue;
            sum += x.number;
            // One fraction among the values makes the whole sum a fraction.
            whole = whole && x.whole;
            ++n;
        }
        if (n == 0)
            return withApart(V::null(), apart);
        if (f == QLatin1String("AVG"))
            return withApart(numberOf(sum / n, false), apart);
        return withApart(numberOf(sum, whole), apart);
    }
    // Min and Max of values of one kind.
    const V* best = nullptr;
    bool mixed = false;
    for (const V& v : values) {
        if (v.isNull())
            continue;
        if (!best) {
            best = &v;
            continue;
        }
        bool different = false;
        const Truth less = compare(QStringLiteral("<"), v, *best, &different);
        // A comparison across kinds, or one that compare itself marks, makes the final pick apart,
        // even if a later value replaces it.
        mixed = mixed || different || v.kind != best->kind;
        // For a maximum, "not less" is also true of equal values, so the second test is needed to
        // keep the first of them. That shows when texts differ only in case.
        if ((f == QLatin1String("MIN")) == (less == 1) &&
            compare(QStringLiteral("="), v, *best, &different) != 1)
            best = &v;
    }
    return withApart(best ? *best : V::null(), apart || mixed);
}

} // namespace DialectRules

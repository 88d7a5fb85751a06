#include "Variant.h"

#include "AppError.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QDateTime naive(const QDate& d, const QTime& t) {
    // UTC spec keeps the value free of daylight-saving gaps.
    return QDateTime(d, t, Qt::UTC);
}

} // namespace

// Only the date and time shown are taken; the time zone of v is dropped without converting the
// hour.
Variant::Variant(const QDateTime& v) : m_value(DateValue{naive(v.date(), v.time())}) {}

Variant::Variant(const QDate& v) : m_value(DateValue{naive(v, QTime(0, 0))}) {}

Variant Variant::date(const QDate& d, const QTime& t) {
    Variant v;
    v.m_value = DateValue{naive(d, t)};
    return v;
}

Variant Variant::now() {
    const QDateTime local = QDateTime::currentDateTime();
    const QTime t = local.time();
    return date(local.date(), QTime(t.hour(), t.minute(), t.second()));
}

Variant::Kind Variant::kind() const {
    // The case numbers are positions in m_value's type list, not Kind codes: int64_t stands at
    // position 4 but has the code 20. Inserting or moving a type there means renumbering here.
    switch (m_value.index()) {
    case 0:
        return Empty;
    case 1:
        return Null;
    case 2:
        return Integer;
    case 3:
        return Long;
    case 4:
        return LongLong;
    case 5:
        return Double;
    case 6:
        return Boolean;
    case 7:
        return String;
    case 8:
        return Date;
    default:
        return Object;
    }
}

bool Variant::isNumber() const {
    switch (kind()) {
    case Integer:
    case Long:
    case LongLong:
    case Double:
    case Boolean:
        return true;
    default:
        return false;
    }
}

bool Variant::parseNumber(const QString& text, double* out) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A Latin letter other than an exponent's is in no locale's number: a
    // name is told apart without asking the locales, which is slow (a tree
    // of many folders orders its names by this at every start).
    const bool hex = t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive);
    // Hexadecimal text skips this test, because its digits A to F would fail it.
    if (!hex && std::any_of(t.cbegin(), t.cend(), [](QChar c) {
            const char16_t u = c.unicode();
            return ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')) && u != u'e' && u != u'E';
        }))
        return false;
    bool ok = false;
    // The C locale goes first, so 1.234 is a little over one even where the system's locale groups
    // thousands with a point.
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        // The user's own locale (a decimal comma) reads too.
        d = QLocale::system().toDouble(t, &ok);
    }
    if (!ok) {
        // A hexadecimal literal as the runtime reads it: &H1F.
        if (hex) {
            // mid(2) drops the &H: 1F gives 1 * 16 + 15 = 31. Digits beyond the signed 64-bit
            // range fail.
            const qlonglong h = t.mid(2).toLongLong(&ok, 16);
            d = static_cast<double>(h);
        }
    }
    // Infinities and not-a-number are no numbers a user or a store means.
    if (ok && !std::isfinite(d))
        ok = false;
    // out is written only on success, so a caller's start value survives a failure.
    if (ok && out)
        *out = d;
    return ok;
}

bool Variant::parseDate(const QString& text, QDateTime* out) {
    static const QRegularExpression ymd(QStringLiteral(
        R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    static const QRegularExpression dmy(QStringLiteral(
        R"(^(\d{1,2})[-/.](\d{1,2})[-/.](\d{4})(?: (\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    // The two patterns cannot both match: this one needs four digits before the first separator,
    // the other at most two. 2024-3-5 and 5/3/2024 both give 5 March 2024.
    QRegularExpressionMatch match = ymd.match(t);
    if (match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    } else if ((match = dmy.match(t)).hasMatch()) {
        // Day first, the order in which the program shows dates.
        d = match.captured(1).toInt();
        m = match.captured(2).toInt();
        y = match.captured(3).toInt();
    } else {
        return false;
    }
    if (!match.captured(4).isEmpty()) {
        hh = match.captured(4).toInt();
        mm = match.captured(5).toInt();
        ss = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    }
    const QDate date(y, m, d);
    const QTime time(hh, mm, ss);
    // The patterns check only the digit count; 31-02-2024 or 25:00 is refused here.
    if (!date.isValid() || !time.isValid())
        return false;
    if (out)
        *out = naive(date, time);
    return true;
}

bool Variant::isNumeric() const {
    if (isNumber())
        return true;
    if (kind() == String)
        return parseNumber(std::get<QString>(m_value), nullptr);
    return false;
}

bool Variant::isDate() const {
    if (kind() == Date)
        return true;
    if (kind() == String)
        return parseDate(std::get<QString>(m_value), nullptr);
    return false;
}

QString Variant::toString() const {
    switch (kind()) {
    case Empty:
    case Null:
    case Object:
        return QString();
    case Integer:
        return QString::number(std::get<int16_t>(m_value));
    case Long:
        return QString::number(std::get<int32_t>(m_value));
    case LongLong:
        return QString::number(std::get<int64_t>(m_value));
    case Double: {
        const double d = std::get<double>(m_value);
        // Whole numbers print without a fraction or exponent: 3.0 gives 3. The bound also keeps
        // the cast within range. From 1e15 on the general form with 15 digits takes over, giving
        // 1e+15.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qlonglong>(d));
        return QString::number(d, 'g', 15);
    }
    case Boolean:
        return std::get<BoolValue>(m_value).value ? QStringLiteral("True")
                                                  : QStringLiteral("False");
    case String:
        return std::get<QString>(m_value);
    case Date: {
        const QDateTime& dt = std::get<DateValue>(m_value).value;
        const QDate d = dt.date();
        const QTime t = dt.time();
        // The hand-written form has room for four year digits and no sign, so other years go to
        // the formatter.
        if (d.year() < 0 || d.year() > 9999) {
            if (t == QTime(0, 0))
                return dt.toString(QStringLiteral("dd-MM-yyyy"));
            return dt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
        }
        // Written by hand: lists show many dates, and the general date
        // formatter costs more than the rest of a row.
        char text[20];
        // Writes two digits, so value must be 0 to 99; the year goes in halves, 2024 as 20 and 24.
        auto two = [&text](int at, int value) {
            text[at] = char('0' + value / 10);
            text[at + 1] = char('0' + value % 10);
        };
        two(0, d.day());
        text[2] = '-';
        two(3, d.month());
        text[5] = '-';
        two(6, d.year() / 100);
        two(8, d.year() % 100);
        if (t == QTime(0, 0))
            return QString::fromLatin1(text, 10);
        text[10] = ' ';
        two(11, t.hour());
        text[13] = ':';
        two(14, t.minute());
        text[16] = ':';
        two(17, t.second());
        return QString::fromLatin1(text, 19);
    }
    }
    return QString();
}

double Variant::toDouble() const {
    switch (kind()) {
    case Integer:
        return std::get<int16_t>(m_value);
    case Long:
        return std::get<int32_t>(m_value);
    case LongLong:
        return static_cast<double>(std::get<int64_t>(m_value));
    case Double:
        return std::get<double>(m_value);
    case Boolean:
        return std::get<BoolValue>(m_value).value ? -1.0 : 0.0;
    case String: {
        double d = 0;
        return parseNumber(std::get<QString>(m_value), &d) ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

int64_t Variant::toLongLong() const {
    switch (kind()) {
    // Integers are returned directly: a detour through double could round those beyond 2^53.
    case Integer:
        return std::get<int16_t>(m_value);
    case Long:
        return std::get<int32_t>(m_value);
    case LongLong:
        return std::get<int64_t>(m_value);
    default: {
        // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5
        // gives 4. The range test is written negated so that not-a-number fails it too.
        const double rounded = std::nearbyint(toDouble());
        // 2^63 itself does not fit; a value out of range is an overflow.
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            throw AppError(6, QStringLiteral("Overflow"));
        return static_cast<int64_t>(rounded);
    }
    }
}

int32_t Variant::toInt() const {
    const int64_t value = toLongLong();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw AppError(6, QStringLiteral("Overflow"));
    return static_cast<int32_t>(value);
}

bool Variant::toBool() const {
    switch (kind()) {
    case Boolean:
        return std::get<BoolValue>(m_value).value;
    case String: {
        const QString& s = std::get<QString>(m_value);
        double d = 0;
        // Numeric text is judged by its value, so "0" is false and "-1" true; other text is true
        // only as "true" or "yes", in any letter case.
        if (parseNumber(s, &d))
            return d != 0;
        const QString low = s.toLower();
        return low == QLatin1String("true") || low == QLatin1String("yes");
    }
    case Date:
        return false;
    default:
        return toDouble() != 0;
    }
}

QDateTime Variant::toDateTime() const {
    if (kind() == Date)
        return std::get<DateValue>(m_value).value;
    if (kind() == String) {
        QDateTime dt;
        if (parseDate(std::get<QString>(m_value), &dt))
            return dt;
    }
    return QDateTime();
}

QObject* Variant::toObject() const {
    // Null once the object has been destroyed, since QPointer clears itself.
    if (kind() == Object)
        return std::get<QPointer<QObject>>(m_value).data();
    return nullptr;
}

bool Variant::operator==(const Variant& other) const {
    // Numbers compare across widths, so 2 as Integer equals 2.0 as Double. Truth values stay out:
    // True reads as -1 yet does not equal the number -1.
    if (isNumber() && other.isNumber() && !isBoolean() && !other.isBoolean())
        return toDouble() == other.toDouble();
    // Empty and Null differ here too, and the text "5" is not equal to the number 5.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Empty:
    case Null:
        return true;
    case Boolean:
        return toBool() == other.toBool();
    case String:
        return std::get<QString>(m_value) == std::get<QString>(other.m_value);
    case Date:
        return toDateTime() == other.toDateTime();
    case Object:
        return toObject() == other.toObject();
    default:
        return toDouble() == other.toDouble();
    }
}

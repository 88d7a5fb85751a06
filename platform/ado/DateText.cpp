/*
 * Writes and reads dates as text. canonical() produces the fixed 19-character form, isCanonical()
 * tests for that shape and readCanonical() reads it by character position, while parseStored() and
 * parseLiteral() accept looser text by moving a position through it with number() and timePart().
 * parseLiteral() tries the year-first form before the month-first one. The readers return false on
 * text they refuse and then leave the caller's date and time untouched.
 */
#include "DateText.h"

namespace ado::DateText {

namespace {

// Reads digits at pos; returns false when there are none or too many.
bool number(QStringView s, qsizetype& pos, int maxDigits, int* out) {
    int value = 0;
    int digits = 0;
    while (pos < s.size() && s[pos].isDigit() && digits < maxDigits) {
        value = value * 10 + s[pos].digitValue();
        ++pos;
        ++digits;
    }
    // A further digit means the number is too long: with a limit of 2, "123" is refused rather
    // than read as 12.
    if (digits == 0 || (pos < s.size() && s[pos].isDigit()))
        return false;
    *out = value;
    return true;
}

bool isSep(QChar c) {
    return c == u'-' || c == u'/' || c == u'.';
}

// Parses an optional time part after the date at pos.
bool timePart(QStringView s, qsizetype pos, QTime* time) {
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
    if (pos < s.size() && s[pos] == u'T')
        ++pos;
    // A date with nothing after it counts as midnight.
    if (pos == s.size()) {
        *time = QTime(0, 0);
        return true;
    }
    int h = 0, m = 0, sec = 0;
    // The colon is required, so a bare hour such as "5 PM" is refused; seconds may be left out.
    if (!number(s, pos, 2, &h) || pos >= s.size() || s[pos] != u':')
        return false;
    ++pos;
    if (!number(s, pos, 2, &m))
        return false;
    if (pos < s.size() && s[pos] == u':') {
        ++pos;
        if (!number(s, pos, 2, &sec))
            return false;
        // Fractions of a second are dropped, as whole-second dates keep none.
        if (pos < s.size() && s[pos] == u'.') {
            ++pos;
            while (pos < s.size() && s[pos].isDigit())
                ++pos;
        }
    }
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
    if (pos < s.size()) {
        // "AM"/"PM" after the time.
        QStringView rest = s.mid(pos).trimmed();
        if (rest.compare(u"PM", Qt::CaseInsensitive) == 0) {
            // 1 PM becomes 13 and 12 PM stays 12; below, 12 AM becomes 0.
            if (h < 12)
                h += 12;
        } else if (rest.compare(u"AM", Qt::CaseInsensitive) == 0) {
            if (h == 12)
                h = 0;
        } else {
            return false;
        }
    }
    QTime t(h, m, sec);
    if (!t.isValid())
        return false;
    *time = t;
    return true;
}

int fullYear(int year, int digits) {
    if (digits > 2)
        return year;
    // Two-digit years 00 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
    return year < 30 ? 2000 + year : 1900 + year;
}

void put2(QChar* p, int v) {
    p[0] = QChar(u'0' + v / 10);
    p[1] = QChar(u'0' + v % 10);
}

} // namespace

// Needs a valid date and time and a year from 0 to 9999, as each place is filled without a check.
// Milliseconds are dropped.
QString canonical(const QDate& date, const QTime& time) {
    QString out(19, Qt::Uninitialized);
    QChar* p = out.data();
    int y = date.year();
    p[0] = QChar(u'0' + (y / 1000) % 10);
    p[1] = QChar(u'0' + (y / 100) % 10);
    put2(p + 2, y % 100);
    p[4] = u'-';
    put2(p + 5, date.month());
    p[7] = u'-';
    put2(p + 8, date.day());
    p[10] = u' ';
    put2(p + 11, time.hour());
    p[13] = u':';
    put2(p + 14, time.minute());
    p[16] = u':';
    put2(p + 17, time.second());
    return out;
}

// Tests the shape only: "2024-99-99 99:99:99" passes here, and readCanonical() refuses it.
bool isCanonical(QStringView s) {
    if (s.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const QChar c = s[i];
        switch (i) {
        case 4:
        case 7:
            if (c != u'-')
                return false;
            break;
        case 10:
            if (c != u' ')
                return false;
            break;
        case 13:
        case 16:
            if (c != u':')
                return false;
            break;
        default:
            if (c < u'0' || c > u'9')
                return false;
        }
    }
    return true;
}

bool isCanonical(QByteArrayView s) {
    // A d stands for an ASCII digit; the other characters must match exactly.
    static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
    if (s.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i)
        if (kShape[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != kShape[i])
            return false;
    return true;
}

bool readCanonical(QByteArrayView s, QDate* date, QTime* time) {
    if (!isCanonical(s))
        return false;
    // Read for every date cell of a big list: digits by place, the time
    // checked before a day is made.
    const char* p = s.data();
    const auto two = [p](int at) { return (p[at] - '0') * 10 + (p[at + 1] - '0'); };
    const int hour = two(11), minute = two(14), second = two(17);
    if (!QTime::isValid(hour, minute, second))
        return false;
    // The year is read as two pairs: 2024 is 20 * 100 + 24.
    const QDate d(two(0) * 100 + two(2), two(5), two(8));
    if (!d.isValid())
        return false;
    *date = d;
    *time = QTime(hour, minute, second);
    return true;
}

bool parseStored(QStringView s, QDate* date, QTime* time) {
    s = s.trimmed();
    qsizetype pos = 0;
    int y = 0, mo = 0, d = 0;
    // The position must be 4, so the year needs four digits, while month and day may have one:
    // "2024-1-5" is read.
    if (!number(s, pos, 4, &y) || pos != 4 || pos >= s.size() || !isSep(s[pos]))
        return false;
    const QChar sep = s[pos++];
    // The second separator must equal the first, so "2024-01/05" is refused.
    if (!number(s, pos, 2, &mo) || pos >= s.size() || s[pos] != sep)
        return false;
    ++pos;
    if (!number(s, pos, 2, &d))
        return false;
    QDate dt(y, mo, d);
    // timePart() writes the time only when it succeeds, and the date is stored after it, so a
    // failure changes neither.
    if (!dt.isValid() || !timePart(s, pos, time))
        return false;
    *date = dt;
    return true;
}

bool parseLiteral(QStringView s, QDate* date, QTime* time) {
    s = s.trimmed();
    if (parseStored(s, date, time))
        return true;
    qsizetype pos = 0;
    int mo = 0, d = 0, y = 0;
    // The month comes first here: "3/4/25" is 4 March 2025.
    if (!number(s, pos, 2, &mo) || pos >= s.size() || !isSep(s[pos]))
        return false;
    const QChar sep = s[pos++];
    if (!number(s, pos, 2, &d) || pos >= s.size() || s[pos] != sep)
        return false;
    ++pos;
    const qsizetype yStart = pos;
    if (!number(s, pos, 4, &y))
        return false;
    const int digits = int(pos - yStart);
    // number() also takes one or three digits, and fullYear() has no rule for those, so they are
    // refused.
    if (digits != 2 && digits != 4)
        return false;
    QDate dt(fullYear(y, digits), mo, d);
    if (!dt.isValid() || !timePart(s, pos, time))
        return false;
    *date = dt;
    return true;
}

} // namespace ado::DateText

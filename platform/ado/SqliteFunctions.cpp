#include "SqliteFunctions.h"

#include "DateText.h"
#include "DecimalRound.h"
#include "SqliteCallStop.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {

namespace {

// ---- a statement's limits inside one call ---------------------------------

// How many units of text a long call goes through between two looks at
// whether its statement is to end.
constexpr qsizetype kUnitsBetweenLooks = qsizetype(1) << 16;

bool callDue(sqlite3_context* c) {
    const auto* stop = static_cast<const SqliteCallStop*>(sqlite3_user_data(c));
    return stop && stop->due();
}

// The longest value in bytes the connection takes now.
qint64 lengthLimit(sqlite3_context* c) {
    return sqlite3_limit(sqlite3_context_db_handle(c), SQLITE_LIMIT_LENGTH, -1);
}

// The pattern's table for a search that never steps back in the text: for
// each length matched, the length of the longest proper prefix that is also
// a suffix of it.
template <typename Unit> std::vector<qsizetype> prefixTable(const Unit* p, qsizetype m) {
    std::vector<qsizetype> table(size_t(m) + 1, 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && p[i] != p[k])
            k = table[size_t(k)];
        if (p[i] == p[k])
            ++k;
        table[size_t(i) + 1] = k;
    }
    return table;
}

constexpr qsizetype kNotFound = -1;
constexpr qsizetype kStopped = -2;

// Where pattern p (m > 0 units, its prefixTable given) first stands in text
// from `from` on, in time linear in what it reads; kNotFound, or kStopped
// when the statement was to end first.
template <typename Unit>
qsizetype findFrom(sqlite3_context* c, const Unit* text, qsizetype n, qsizetype from, const Unit* p,
                   qsizetype m, const std::vector<qsizetype>& table) {
    qsizetype k = 0;
    for (qsizetype i = from; i < n; ++i) {
        if ((i - from) % kUnitsBetweenLooks == kUnitsBetweenLooks - 1 && callDue(c))
            return kStopped;
        while (k > 0 && text[i] != p[k])
            k = table[size_t(k)];
        if (text[i] == p[k])
            ++k;
        if (k == m)
            return i - m + 1;
    }
    return kNotFound;
}

// ---- values in and out ----------------------------------------------------

QString textArg(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Whether the digits (scientific, as to_chars writes them) stand exactly
// halfway between d and a neighbour: a whole number from 2^53 on.
bool halfwayFrom(const std::string& sci, double d) {
    if (!(std::fabs(d) >= 9007199254740992.0 && std::fabs(d) < 1e38))
        return false;
    const size_t e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    __int128 value = 0;
    int places = 0;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] >= '0' && sci[i] <= '9') {
            value = value * 10 + (sci[i] - '0');
            ++places;
        }
    for (int i = places - 1; i < exponent; ++i)
        value *= 10;
    const auto whole = static_cast<__int128>(std::fabs(d));
    const auto step = static_cast<__int128>(std::nextafter(std::fabs(d), HUGE_VAL) - std::fabs(d));
    const __int128 apart = value > whole ? value - whole : whole - value;
    return apart * 2 == step;
}

// The shortest digits that read back as d, in scientific form; a text
// halfway to a neighbour is not taken, as the server's writer does not.
std::string shortestDigits(double d) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, end);
    if (!halfwayFrom(sci, d))
        return sci;
    const size_t mark = sci.find('e');
    for (int precision = int(std::count_if(sci.begin(), sci.begin() + long(mark), ::isdigit));
         precision < 17; ++precision) {
        const auto [more, error] =
            std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, precision);
        std::string longer(buf, more);
        double back = 0;
        std::from_chars(longer.data(), longer.data() + longer.size(), back);
        if (back == d && !halfwayFrom(longer, d))
            return longer;
    }
    return sci;
}

// A double as the server writes one as text: the shortest digits that read
// back as the value, with an exponent below 1e-4 and from 1e15 on.
QString numberText(double d) {
    if (!std::isfinite(d))
        return d != d ? QStringLiteral("NaN")
                      : (d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    if (d == 0)
        return QStringLiteral("0");
    std::string sci = shortestDigits(d);
    // Trailing zeros of the digits go: 2.50e+00 is 2.5.
    const size_t mark = sci.find('e');
    size_t last = mark;
    while (last > 0 && sci[last - 1] == '0')
        --last;
    if (last > 0 && sci[last - 1] == '.')
        --last;
    sci.erase(last, mark - last);
    const size_t e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    const bool negative = sci[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    } else if (exponent < 0) {
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else if (digits.size() <= size_t(exponent) + 1) {
        out += digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(exponent) + 1) + '.' + digits.substr(size_t(exponent) + 1);
    }
    return QString::fromLatin1(out);
}

// A value as text, numbers as the server writes them; Null stays Null.
QString valueText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return numberText(sqlite3_value_double(v));
    return textArg(v);
}

// A value's UTF-8 text as valueText writes it, without a copy where the
// engine already holds it as text; Null gives a null pointer.
const char* utf8Of(sqlite3_value* v, QByteArray* keep, qsizetype* bytes) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        *keep = numberText(sqlite3_value_double(v)).toUtf8();
        *bytes = keep->size();
        return keep->constData();
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    *bytes = sqlite3_value_bytes(v);
    return p;
}

// Days since 1899-12-30, the numeric form of a date.
QDateTime fromOleDate(double days) {
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return base.addMSecs(static_cast<qint64>(std::llround(days * 86400.0) * 1000));
}

// Dates run from the year 1 to 9999.
bool inDates(const QDateTime& d) {
    return d.isValid() && d.date().year() >= 1 && d.date().year() <= 9999;
}

std::optional<QDateTime> dateArg(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double days = sqlite3_value_double(v);
        if (!(days > -693594 && days < 2958466))
            return std::nullopt;
        return fromOleDate(days);
    }
    case SQLITE_TEXT: {
        QDate d;
        QTime t;
        if (DateText::parseLiteral(textArg(v), &d, &t))
            return QDateTime(d, t, Qt::UTC);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A date; Null beyond the years 1 to 9999.
void resultDate(sqlite3_context* ctx, const QDateTime& dt) {
    if (!inDates(dt))
        return sqlite3_result_null(ctx);
    resultText(ctx, DateText::canonical(dt.date(), dt.time()));
}

bool truthArg(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0.0;
    case SQLITE_TEXT: {
        const QString s = textArg(v).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    default:
        return false;
    }
}

// ---- text compared without regard to case --------------------------------

inline unsigned char asciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int sign(qsizetype v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int foldedCompare(const char* a, int na, const char* b, int nb) {
    const QString fa = QString::fromUtf8(a, na).toCaseFolded();
    const QString fb = QString::fromUtf8(b, nb).toCaseFolded();
    return sign(fa.compare(fb, Qt::CaseSensitive));
}

int noCaseCollation(void*, int na, const void* pa, int nb, const void* pb) {
    const auto* a = static_cast<const unsigned char*>(pa);
    const auto* b = static_cast<const unsigned char*>(pb);
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        if ((a[i] | b[i]) & 0x80)
            return foldedCompare(static_cast<const char*>(pa), na, static_cast<const char*>(pb),
                                 nb);
        const unsigned char ca = asciiLower(a[i]);
        const unsigned char cb = asciiLower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // One text is the start of the other; what follows may still fold away.
    for (int i = n; i < na; ++i)
        if (a[i] & 0x80)
            return foldedCompare(static_cast<const char*>(pa), na, static_cast<const char*>(pb),
                                 nb);
    for (int i = n; i < nb; ++i)
        if (b[i] & 0x80)
            return foldedCompare(static_cast<const char*>(pa), na, static_cast<const char*>(pb),
                                 nb);
    return sign(na - nb);
}

// Dates compare by value whatever form they were written in.
int dateCollation(void*, int na, const void* pa, int nb, const void* pb) {
    // Two stored dates, the common case, compare as their bytes.
    if (DateText::isCanonical(QByteArrayView(static_cast<const char*>(pa), na)) &&
        DateText::isCanonical(QByteArrayView(static_cast<const char*>(pb), nb)))
        return sign(std::memcmp(pa, pb, 19));
    const QString a = QString::fromUtf8(static_cast<const char*>(pa), na);
    const QString b = QString::fromUtf8(static_cast<const char*>(pb), nb);
    if (DateText::isCanonical(a) && DateText::isCanonical(b))
        return sign(a.compare(b));
    QDate da, db;
    QTime ta, tb;
    // A date written month first compares as the date, as the server reads it.
    const bool okA = DateText::parseLiteral(a.trimmed(), &da, &ta);
    const bool okB = DateText::parseLiteral(b.trimmed(), &db, &tb);
    if (okA && okB)
        return sign(DateText::canonical(da, ta).compare(DateText::canonical(db, tb)));
    return sign(a.compare(b));
}

// ---- LIKE with % and _ -----------------------------------------------------

enum class PatKind { Char, One, Any };
struct PatItem {
    PatKind kind;
    char16_t ch;
};

std::vector<PatItem> compilePattern(const QString& folded, std::optional<char16_t> escape) {
    std::vector<PatItem> out;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t c = folded[i].unicode();
        if (escape && c == *escape && i + 1 < folded.size()) {
            out.push_back({PatKind::Char, folded[++i].unicode()});
        } else if (c == u'%') {
            if (out.empty() || out.back().kind != PatKind::Any)
                out.push_back({PatKind::Any, 0});
        } else if (c == u'_') {
            out.push_back({PatKind::One, 0});
        } else {
            out.push_back({PatKind::Char, c});
        }
    }
    return out;
}

// Matching with one backtrack point per '%', linear in practice. `unit(i)`
// gives the text's folded code unit at i.
// A text of many '%'-separated parts can take as long as its length times
// the pattern's, so the walk looks at `due` now and then: 1 for a match, 0
// for none, -1 when the statement was to end first.
template <typename UnitAt, typename Due>
int matchPattern(const std::vector<PatItem>& p, qsizetype size, UnitAt unit, Due due) {
    size_t pi = 0;
    qsizetype si = 0;
    size_t starP = SIZE_MAX;
    qsizetype starS = 0;
    for (qsizetype steps = 1; si < size; ++steps) {
        if (steps % kUnitsBetweenLooks == 0 && due())
            return -1;
        if (pi < p.size() &&
            (p[pi].kind == PatKind::One || (p[pi].kind == PatKind::Char && p[pi].ch == unit(si)))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi].kind == PatKind::Any) {
            starP = pi++;
            starS = si;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return 0;
        }
    }
    while (pi < p.size() && p[pi].kind == PatKind::Any)
        ++pi;
    return pi == p.size() ? 1 : 0;
}

bool isAscii(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

// A pattern folded and taken apart once per statement: SQLite keeps it with
// the constant pattern argument for the rows that follow.
struct CompiledLike {
    std::optional<char16_t> escape;
    std::vector<PatItem> items;
};

void deleteCompiledLike(void* p) {
    delete static_cast<CompiledLike*>(p);
}

// like(pattern, text[, escape]) as "text LIKE pattern" calls it.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    std::optional<char16_t> escape;
    if (argc == 3 && !isNull(argv[2])) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.toCaseFolded()[0].unicode();
    }
    const auto* compiled = static_cast<const CompiledLike*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<CompiledLike> fresh;
    if (!compiled || compiled->escape != escape) {
        fresh = std::make_unique<CompiledLike>(
            CompiledLike{escape, compilePattern(textArg(argv[0]).toCaseFolded(), escape)});
        compiled = fresh.get();
    }
    // A number as its text is written elsewhere: 1e-07, not SQLite's 1.0e-07.
    QByteArray keep;
    qsizetype length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8Of(argv[1], &keep, &length));
    const int n = int(length);
    const auto due = [ctx] { return callDue(ctx); };
    int matched;
    if (isAscii(bytes, n)) {
        // ASCII folds to ASCII by lowering A-Z; one byte is one code unit.
        matched = matchPattern(
            compiled->items, n, [&](qsizetype i) { return char16_t(asciiLower(bytes[i])); }, due);
    } else {
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(bytes), n).toCaseFolded();
        matched = matchPattern(
            compiled->items, text.size(), [&](qsizetype i) { return text[i].unicode(); }, due);
    }
    if (matched < 0)
        sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    else
        sqlite3_result_int(ctx, matched);
    // Last: SQLite may free it at once.
    if (fresh)
        sqlite3_set_auxdata(ctx, 0, fresh.release(), deleteCompiledLike);
}

// ---- the program's functions ---------------------------------------------

bool isTextValue(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

// The number a whole text is (blanks around it, a sign, digits with a
// point, an exponent), as the server's tb_num reads it; none for any other
// text.
std::optional<double> textNumber(const QString& s, bool* whole = nullptr) {
    const auto blank = [](QChar c) { return QStringView(u" \t\n\r\f\v").contains(c); };
    qsizetype i = 0, end = s.size();
    while (i < end && blank(s[i]))
        ++i;
    while (end > i && blank(s[end - 1]))
        --end;
    const qsizetype start = i;
    if (i < end && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    const auto digits = [&s, end](qsizetype& at) {
        const qsizetype from = at;
        while (at < end && s[at] >= u'0' && s[at] <= u'9')
            ++at;
        return at - from;
    };
    const qsizetype wholeDigits = digits(i);
    qsizetype fraction = 0;
    const bool point = i < end && s[i] == u'.';
    if (point) {
        ++i;
        fraction = digits(i);
    }
    if (wholeDigits == 0 && fraction == 0)
        return std::nullopt;
    bool exponent = false, negative = false;
    if (i < end && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype e = i + 1;
        if (e < end && (s[e] == u'-' || s[e] == u'+'))
            ++e;
        negative = s[e - 1] == u'-';
        while (e < end && s[e] == u'0' && e + 1 < end && s[e + 1] >= u'0' && s[e + 1] <= u'9')
            ++e;
        const qsizetype exponentDigits = digits(e);
        if (exponentDigits == 0)
            return std::nullopt;
        i = e;
        exponent = true;
        // Five digits or more: far too small a number is 0, far too large none.
        if (exponentDigits > 4 && i == end)
            return negative ? std::optional<double>(0) : std::nullopt;
    }
    if (i != end)
        return std::nullopt;
    // A number too large for a double is none, one too small is 0.
    bool ok = false;
    double d = s.mid(start, i - start).toLatin1().toDouble(&ok);
    const bool tiny = !ok && exponent && negative;
    if ((!ok && !tiny) || !std::isfinite(d))
        return std::nullopt;
    if (std::fabs(d) < 1e-307)
        d = 0;
    if (whole)
        *whole = !point && !exponent && std::fabs(d) < 9e15;
    return d;
}

// A date's day number: days since 1899-12-30, the time as a fraction.
double dayNumber(const QDate& d, const QTime& t) {
    return double(QDate(1899, 12, 30).daysTo(d) * 86400 + t.msecsSinceStartOfDay() / 1000) /
           86400.0;
}

// The date a stored date's text holds.
std::optional<QDateTime> storedDate(sqlite3_value* v) {
    if (!isTextValue(v))
        return std::nullopt;
    QDate d;
    QTime t;
    if (DateText::readCanonical(QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                               sqlite3_value_bytes(v)),
                                &d, &t))
        return QDateTime(d, t, Qt::UTC);
    return std::nullopt;
}

// A value where a number is needed: a number, a date's day number, a text
// that is a number; none for Null and any other text.
std::optional<double> numberArg(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return std::nullopt;
    default:
        if (const auto d = storedDate(v))
            return dayNumber(d->date(), d->time());
        return textNumber(valueText(v));
    }
}

// Whole numbers a double holds that still fit a 64-bit integer.
constexpr double kWholeLimit = 9.2e18;

// A count or a place: a number cut towards zero.
std::optional<qint64> wholeArg(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    const auto n = numberArg(v);
    if (!n || *n != *n)
        return std::nullopt;
    return qint64(std::clamp(std::trunc(*n), -kWholeLimit, kWholeLimit));
}

// A value where a truth is needed: a number other than 0; none where no
// number is.
std::optional<bool> truthOf(sqlite3_value* v) {
    const auto n = numberArg(v);
    if (!n)
        return std::nullopt;
    return *n != 0;
}

// A number as the result: whole where it is whole and came from whole numbers.
void resultNumber(sqlite3_context* c, double d) {
    if (!std::isfinite(d))
        return sqlite3_result_null(c);
    sqlite3_result_double(c, d);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void fnUcase(sqlite3_context* c, int, sqlite3_value** v) {
    isNull(v[0]) ? sqlite3_result_null(c) : resultText(c, valueText(v[0]).toUpper());
}
void fnLcase(sqlite3_context* c, int, sqlite3_value** v) {
    isNull(v[0]) ? sqlite3_result_null(c) : resultText(c, valueText(v[0]).toLower());
}
void fnLen(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]))
        return sqlite3_result_null(c);
    // Characters: a pair of surrogates is one.
    const QString s = valueText(v[0]);
    const auto pairs =
        std::count_if(s.begin(), s.end(), [](QChar ch) { return ch.isLowSurrogate(); });
    sqlite3_result_int64(c, s.size() - pairs);
}
void fnMid(sqlite3_context* c, int argc, sqlite3_value** v) {
    const auto start = wholeArg(v[1]);
    const auto len = argc > 2 ? wholeArg(v[2]) : std::optional<qint64>(-1);
    if (isNull(v[0]) || !start || !len)
        return sqlite3_result_null(c);
    const QString s = valueText(v[0]);
    resultText(c,
               s.mid(std::max<qint64>(1, *start) - 1, argc > 2 ? std::max<qint64>(0, *len) : -1));
}
void fnLeft(sqlite3_context* c, int, sqlite3_value** v) {
    const auto n = wholeArg(v[1]);
    if (isNull(v[0]) || !n)
        return sqlite3_result_null(c);
    resultText(c, valueText(v[0]).left(std::max<qint64>(0, *n)));
}
void fnRight(sqlite3_context* c, int, sqlite3_value** v) {
    const auto n = wholeArg(v[1]);
    if (isNull(v[0]) || !n)
        return sqlite3_result_null(c);
    resultText(c, valueText(v[0]).right(std::max<qint64>(0, *n)));
}
QString trimSpaces(const QString& s, bool left, bool right) {
    qsizetype b = 0, e = s.size();
    while (left && b < e && s[b] == u' ')
        ++b;
    while (right && e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}
void fnTrim(sqlite3_context* c, int, sqlite3_value** v) {
    isNull(v[0]) ? sqlite3_result_null(c) : resultText(c, trimSpaces(valueText(v[0]), true, true));
}
void fnLtrim(sqlite3_context* c, int, sqlite3_value** v) {
    isNull(v[0]) ? sqlite3_result_null(c) : resultText(c, trimSpaces(valueText(v[0]), true, false));
}
void fnRtrim(sqlite3_context* c, int, sqlite3_value** v) {
    isNull(v[0]) ? sqlite3_result_null(c) : resultText(c, trimSpaces(valueText(v[0]), false, true));
}
// Nz(x) is the empty text for Null, and a double's text, as on the server,
// where its one result type is a text.
void fnNz(sqlite3_context* c, int argc, sqlite3_value** v) {
    if (argc == 1 && sqlite3_value_type(v[0]) == SQLITE_FLOAT)
        return resultText(c, valueText(v[0]));
    if (!isNull(v[0]))
        return sqlite3_result_value(c, v[0]);
    if (argc > 1)
        return sqlite3_result_value(c, v[1]);
    resultText(c, QString());
}
void fnIsNull(sqlite3_context* c, int argc, sqlite3_value** v) {
    if (argc == 1)
        return sqlite3_result_int(c, isNull(v[0]) ? -1 : 0);
    sqlite3_result_value(c, isNull(v[0]) ? v[1] : v[0]);
}
void fnIif(sqlite3_context* c, int, sqlite3_value** v) {
    sqlite3_result_value(c, truthOf(v[0]).value_or(false) ? v[1] : v[2]);
}
QDateTime localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()),
                     Qt::UTC);
}
void fnNow(sqlite3_context* c, int, sqlite3_value**) {
    resultDate(c, localNow());
}
void fnDate(sqlite3_context* c, int, sqlite3_value**) {
    resultDate(c, QDateTime(localNow().date(), QTime(0, 0), Qt::UTC));
}
void fnTime(sqlite3_context* c, int, sqlite3_value**) {
    resultDate(c, QDateTime(QDate(1899, 12, 30), localNow().time(), Qt::UTC));
}
template <int Part> void fnDatePart(sqlite3_context* c, int, sqlite3_value** v) {
    const auto d = dateArg(v[0]);
    if (!d)
        return sqlite3_result_null(c);
    const int parts[] = {d->date().year(), d->date().month(),  d->date().day(),
                         d->time().hour(), d->time().minute(), d->time().second()};
    sqlite3_result_int(c, parts[Part]);
}
void fnCdate(sqlite3_context* c, int, sqlite3_value** v) {
    const auto d = dateArg(v[0]);
    d ? resultDate(c, *d) : sqlite3_result_null(c);
}
void fnDateValue(sqlite3_context* c, int, sqlite3_value** v) {
    const auto d = dateArg(v[0]);
    d ? resultDate(c, QDateTime(d->date(), QTime(0, 0), Qt::UTC)) : sqlite3_result_null(c);
}

enum class Unit { Year, Quarter, Month, Day, Week, Hour, Minute, Second, None };

Unit unitOf(const QString& text) {
    static const std::array<std::pair<const char*, Unit>, 24> kUnits{{
        {"yyyy", Unit::Year},     {"yy", Unit::Year},    {"year", Unit::Year},
        {"q", Unit::Quarter},     {"qq", Unit::Quarter}, {"quarter", Unit::Quarter},
        {"m", Unit::Month},       {"mm", Unit::Month},   {"month", Unit::Month},
        {"d", Unit::Day},         {"dd", Unit::Day},     {"day", Unit::Day},
        {"y", Unit::Day},         {"w", Unit::Day},      {"ww", Unit::Week},
        {"week", Unit::Week},     {"h", Unit::Hour},     {"hh", Unit::Hour},
        {"hour", Unit::Hour},     {"n", Unit::Minute},   {"mi", Unit::Minute},
        {"minute", Unit::Minute}, {"s", Unit::Second},   {"second", Unit::Second},
    }};
    const QString t = text.trimmed();
    for (const auto& [name, unit] : kUnits)
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return unit;
    if (t.compare(QLatin1String("ss"), Qt::CaseInsensitive) == 0)
        return Unit::Second;
    return Unit::None;
}

// Counts the unit boundaries crossed from a to b, as the date difference
// function of both dialects does.
qint64 dateDiff(Unit unit, const QDateTime& a, const QDateTime& b) {
    const qint64 secs = a.secsTo(b);
    auto floorDiv = [](qint64 x, qint64 d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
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
        return floorDiv(a.date().daysTo(b.date()) + a.date().dayOfWeek() % 7, 7);
    case Unit::Hour:
        return floorDiv(sb, 3600) - floorDiv(sa, 3600);
    case Unit::Minute:
        return floorDiv(sb, 60) - floorDiv(sa, 60);
    case Unit::Second:
    case Unit::None:
        return secs;
    }
    return secs;
}

void fnDateDiff(sqlite3_context* c, int, sqlite3_value** v) {
    // A unit of neither dialect gives Null, as on the server.
    const Unit unit = unitOf(textArg(v[0]));
    const auto a = dateArg(v[1]);
    const auto b = dateArg(v[2]);
    if (unit == Unit::None || !a || !b)
        return sqlite3_result_null(c);
    sqlite3_result_int64(c, dateDiff(unit, *a, *b));
}

void fnDateAdd(sqlite3_context* c, int, sqlite3_value** v) {
    const Unit unit = unitOf(textArg(v[0]));
    const auto d = dateArg(v[2]);
    const auto count = wholeArg(v[1]);
    if (unit == Unit::None || !count || !d)
        return sqlite3_result_null(c);
    const qint64 n = *count;
    // So many units from any date leave the years 1 to 9999.
    static const std::array<qint64, 8> kLimits{10000,  40000,    120000,     3700000,
                                               530000, 88000000, 5300000000, 320000000000};
    if (std::llabs(n) >= kLimits[size_t(unit)])
        return sqlite3_result_null(c);
    QDateTime r = *d;
    switch (unit) {
    case Unit::Year:
        r = r.addYears(int(n));
        break;
    case Unit::Quarter:
        r = r.addMonths(int(n * 3));
        break;
    case Unit::Month:
        r = r.addMonths(int(n));
        break;
    case Unit::Day:
        r = r.addDays(n);
        break;
    case Unit::Week:
        r = r.addDays(n * 7);
        break;
    case Unit::Hour:
        r = r.addSecs(n * 3600);
        break;
    case Unit::Minute:
        r = r.addSecs(n * 60);
        break;
    case Unit::Second:
    case Unit::None:
        r = r.addSecs(n);
        break;
    }
    resultDate(c, r);
}

// A date as a text of its own, "2024/02/29 23:59:59": the stored form would
// read back as a date.
void fnCstr(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]))
        return sqlite3_result_null(c);
    QString s = valueText(v[0]);
    if (DateText::isCanonical(s))
        s.replace(4, 1, u'/').replace(7, 1, u'/');
    resultText(c, s);
}
void fnClng(sqlite3_context* c, int, sqlite3_value** v) {
    const auto n = numberArg(v[0]);
    if (!n || !(std::fabs(*n) < kWholeLimit))
        return sqlite3_result_null(c);
    // Halves round to even, as the program's integer conversion does.
    sqlite3_result_int64(c, static_cast<qint64>(std::nearbyint(*n)));
}
void fnCdbl(sqlite3_context* c, int, sqlite3_value** v) {
    const auto n = numberArg(v[0]);
    n ? sqlite3_result_double(c, *n) : sqlite3_result_null(c);
}
// A value as the number it is, a whole number kept whole: what Sum, Avg
// and the mathematical functions take.
void fnNum(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER || sqlite3_value_type(v[0]) == SQLITE_FLOAT)
        return sqlite3_result_value(c, v[0]);
    if (isNull(v[0]))
        return sqlite3_result_null(c);
    // A text is the number it holds, else a stored date's day number.
    bool whole = false;
    if (const auto n = textNumber(valueText(v[0]), &whole))
        return whole ? sqlite3_result_int64(c, qint64(*n)) : sqlite3_result_double(c, *n);
    const auto d = storedDate(v[0]);
    d ? sqlite3_result_double(c, dayNumber(d->date(), d->time())) : sqlite3_result_null(c);
}
void fnTruth(sqlite3_context* c, int, sqlite3_value** v) {
    const auto t = truthOf(v[0]);
    t ? sqlite3_result_int(c, *t ? 1 : 0) : sqlite3_result_null(c);
}
// A truth as a value: -1 or 0, as a yes/no field holds it.
void fnYesNo(sqlite3_context* c, int, sqlite3_value** v) {
    const auto t = truthOf(v[0]);
    t ? sqlite3_result_int(c, *t ? -1 : 0) : sqlite3_result_null(c);
}
void fnVal(sqlite3_context* c, int, sqlite3_value** v) {
    const int type = sqlite3_value_type(v[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_double(c, sqlite3_value_double(v[0]));
    // The leading number of a text; 0 when there is none.
    const QString s = textArg(v[0]).trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    while (i < s.size() && ((s[i] >= u'0' && s[i] <= u'9') || s[i] == u'.'))
        ++i;
    sqlite3_result_double(c, QLocale::c().toDouble(s.left(i)));
}
// Halves away from zero, in decimal; places before the point when negative.
void fnRound(sqlite3_context* c, int argc, sqlite3_value** v) {
    const auto n = numberArg(v[0]);
    const auto p = argc > 1 ? wholeArg(v[1]) : std::optional<qint64>(0);
    if (!n || !p)
        return sqlite3_result_null(c);
    const double x = *n;
    const int places = int(std::clamp<qint64>(*p, -300, 300));
    if (places >= 0)
        return sqlite3_result_double(c, roundToScale(x, places));
    const double unit = std::pow(10.0, -places);
    sqlite3_result_double(c, roundToScale(x / unit, 0) * unit);
}
// Texts joined, a Null one left out.
void fnConcat(sqlite3_context* c, int argc, sqlite3_value** v) {
    // A number's text is a few bytes more than its stored form at most.
    qint64 bytes = 0;
    for (int i = 0; i < argc; ++i)
        bytes += sqlite3_value_bytes(v[i]);
    if (bytes > lengthLimit(c))
        return sqlite3_result_error_toobig(c);
    QString out;
    for (int i = 0; i < argc; ++i)
        if (!isNull(v[i]))
            out += valueText(v[i]);
    resultText(c, out);
}
// The texts of a group joined by the separator, Null ones left out; Null
// for a group without any. Kept as the result's bytes, so that a group of
// many rows ends at the length limit, not when the memory runs out.
void aggStringStep(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]))
        return;
    auto** joined = static_cast<QByteArray**>(sqlite3_aggregate_context(c, sizeof(QByteArray*)));
    if (!joined)
        return sqlite3_result_error_nomem(c);
    const QByteArray value = valueText(v[0]).toUtf8();
    const QByteArray separator = *joined ? textArg(v[1]).toUtf8() : QByteArray();
    const qint64 before = *joined ? (*joined)->size() : 0;
    if (before + separator.size() + value.size() > lengthLimit(c))
        return sqlite3_result_error_toobig(c);
    if (!*joined)
        *joined = new QByteArray(value);
    else
        (*joined)->append(separator).append(value);
}
void aggStringFinal(sqlite3_context* c) {
    auto** joined = static_cast<QByteArray**>(sqlite3_aggregate_context(c, 0));
    if (!joined || !*joined)
        return sqlite3_result_null(c);
    const std::unique_ptr<QByteArray> text(*joined);
    sqlite3_result_text(c, text->constData(), int(text->size()), SQLITE_TRANSIENT);
}
// ---- the dialect's operators ------------------------------------------------

// a & b: both as texts, a Null one as an empty text; Null only when both are.
void fnCat(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]) && isNull(v[1]))
        return sqlite3_result_null(c);
    resultText(c, valueText(v[0]) + valueText(v[1]));
}

void resultDays(sqlite3_context* c, const QDateTime& d, double days) {
    if (!(std::fabs(days) < 3700000))
        return sqlite3_result_null(c);
    resultDate(c, d.addSecs(std::llround(days * 86400.0)));
}

bool bothWhole(sqlite3_value** v) {
    return sqlite3_value_type(v[0]) == SQLITE_INTEGER && sqlite3_value_type(v[1]) == SQLITE_INTEGER;
}

// a + b: two texts are joined (a date counting as its stored text), a date
// and a number of days make a date, anything else is added, a text counting
// as the number it is. Null when either is Null or no number is.
void fnPlus(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]) || isNull(v[1]))
        return sqlite3_result_null(c);
    const bool textA = isTextValue(v[0]), textB = isTextValue(v[1]);
    if (textA && textB)
        return resultText(c, valueText(v[0]) + valueText(v[1]));
    if (const auto d = storedDate(textA ? v[0] : v[1])) {
        const auto days = numberArg(textA ? v[1] : v[0]);
        return days ? resultDays(c, *d, *days) : sqlite3_result_null(c);
    }
    qint64 sum = 0;
    if (bothWhole(v) &&
        !__builtin_add_overflow(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]), &sum))
        return sqlite3_result_int64(c, sum);
    const auto a = numberArg(v[0]), b = numberArg(v[1]);
    a&& b ? resultNumber(c, *a + *b) : sqlite3_result_null(c);
}

// a - b: a date less a number of days is a date, less a date the days
// between them; anything else is subtracted, a date counting as its day
// number.
void fnMinus(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]) || isNull(v[1]))
        return sqlite3_result_null(c);
    if (const auto d = storedDate(v[0])) {
        if (const auto other = storedDate(v[1]))
            return sqlite3_result_double(c, double(other->secsTo(*d)) / 86400.0);
        const auto days = numberArg(v[1]);
        return days ? resultDays(c, *d, -*days) : sqlite3_result_null(c);
    }
    qint64 difference = 0;
    if (bothWhole(v) &&
        !__builtin_sub_overflow(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]), &difference))
        return sqlite3_result_int64(c, difference);
    const auto a = numberArg(v[0]), b = numberArg(v[1]);
    a&& b ? resultNumber(c, *a - *b) : sqlite3_result_null(c);
}

// -x: the number x is, negated; a date's day number too.
void fnNegate(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER &&
        sqlite3_value_int64(v[0]) != std::numeric_limits<qint64>::min())
        return sqlite3_result_int64(c, -sqlite3_value_int64(v[0]));
    const auto n = numberArg(v[0]);
    n ? sqlite3_result_double(c, *n == 0 ? 0.0 : -*n) : sqlite3_result_null(c);
}

void fnTimes(sqlite3_context* c, int, sqlite3_value** v) {
    qint64 product = 0;
    if (bothWhole(v) &&
        !__builtin_mul_overflow(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]), &product))
        return sqlite3_result_int64(c, product);
    const auto a = numberArg(v[0]), b = numberArg(v[1]);
    a&& b ? resultNumber(c, *a * *b) : sqlite3_result_null(c);
}

// a / b divides exactly; by zero it gives Null.
void fnDivide(sqlite3_context* c, int, sqlite3_value** v) {
    const auto a = numberArg(v[0]), b = numberArg(v[1]);
    a&& b&&* b != 0 ? resultNumber(c, *a / *b) : sqlite3_result_null(c);
}

// a ^ b; Null where no real number is the power.
void fnPower(sqlite3_context* c, int, sqlite3_value** v) {
    const auto a = numberArg(v[0]), b = numberArg(v[1]);
    a&& b ? resultNumber(c, std::pow(*a, *b)) : sqlite3_result_null(c);
}

// a % b and Mod(a, b): the remainder, with the sign of a and the fraction
// kept; Null for b = 0.
void fnRemainder(sqlite3_context* c, int, sqlite3_value** v) {
    if (bothWhole(v)) {
        const qint64 a = sqlite3_value_int64(v[0]), b = sqlite3_value_int64(v[1]);
        if (b == 0)
            return sqlite3_result_null(c);
        return sqlite3_result_int64(c, b == -1 ? 0 : a % b);
    }
    const auto a = numberArg(v[0]), b = numberArg(v[1]);
    if (!a || !b || *b == 0)
        return sqlite3_result_null(c);
    resultNumber(c, *a - *b * std::trunc(*a / *b));
}

// The whole numbers a Mod or \ works on: each side rounded, halves to even;
// none when a side is Null, no number or too large, or b is 0.
bool wholeOperands(sqlite3_context* c, sqlite3_value** v, qint64* a, qint64* b) {
    const auto x = numberArg(v[0]), y = numberArg(v[1]);
    if (!x || !y) {
        sqlite3_result_null(c);
        return false;
    }
    const double p = std::nearbyint(*x), q = std::nearbyint(*y);
    if (!(std::fabs(p) < kWholeLimit && std::fabs(q) < kWholeLimit) || q == 0) {
        sqlite3_result_null(c);
        return false;
    }
    *a = qint64(p);
    *b = qint64(q);
    return true;
}

// The remainder takes the sign of the number divided.
void fnMod(sqlite3_context* c, int, sqlite3_value** v) {
    qint64 a = 0, b = 0;
    if (wholeOperands(c, v, &a, &b))
        sqlite3_result_int64(c, b == -1 ? 0 : a % b);
}

// Whole-number division, cut towards zero.
void fnIntDiv(sqlite3_context* c, int, sqlite3_value** v) {
    qint64 a = 0, b = 0;
    if (wholeOperands(c, v, &a, &b))
        b == -1 ? sqlite3_result_int64(c, a == std::numeric_limits<qint64>::min() ? a : -a)
                : sqlite3_result_int64(c, a / b);
}

void fnInstr(sqlite3_context* c, int argc, sqlite3_value** v) {
    const int off = argc == 3 ? 1 : 0;
    const auto from = argc == 3 ? wholeArg(v[0]) : std::optional<qint64>(1);
    if (isNull(v[off]) || isNull(v[off + 1]) || !from)
        return sqlite3_result_null(c);
    const qsizetype start = std::max<qint64>(1, *from);
    // Folded as LIKE folds: each code point to one of the same length, so a
    // place in the folded text is the same place in the text.
    const QString text = valueText(v[off]).toCaseFolded();
    const QString sought = valueText(v[off + 1]).toCaseFolded();
    if (sought.isEmpty())
        return sqlite3_result_int64(c, start - 1 <= text.size() ? start : 0);
    const auto* t = reinterpret_cast<const char16_t*>(text.constData());
    const auto* p = reinterpret_cast<const char16_t*>(sought.constData());
    const qsizetype at =
        findFrom(c, t, text.size(), start - 1, p, sought.size(), prefixTable(p, sought.size()));
    if (at == kStopped)
        return sqlite3_result_error_code(c, SQLITE_INTERRUPT);
    sqlite3_result_int64(c, at + 1);
}
// replace(text, sought, by) as the engine's own gives it, each place found
// from left to right; in time linear in the text, and never past the length
// limit.
void fnReplace(sqlite3_context* c, int, sqlite3_value** v) {
    QByteArray keep[3];
    qsizetype n = 0, m = 0, byBytes = 0;
    const char* text = utf8Of(v[0], &keep[0], &n);
    const char* sought = utf8Of(v[1], &keep[1], &m);
    const char* by = utf8Of(v[2], &keep[2], &byBytes);
    if (!text || !sought || !by)
        return sqlite3_result_null(c);
    if (m == 0)
        return sqlite3_result_text64(c, text, sqlite3_uint64(n), SQLITE_TRANSIENT, SQLITE_UTF8);
    const qint64 limit = lengthLimit(c);
    const std::vector<qsizetype> table = prefixTable(sought, m);
    std::string out;
    qsizetype from = 0;
    for (qsizetype look = 0;;) {
        // Each call and each stretch of the text, however many places it holds.
        if (from >= look) {
            if (callDue(c))
                return sqlite3_result_error_code(c, SQLITE_INTERRUPT);
            look = from + kUnitsBetweenLooks;
        }
        const qsizetype at = findFrom(c, text, n, from, sought, m, table);
        if (at == kStopped)
            return sqlite3_result_error_code(c, SQLITE_INTERRUPT);
        const qsizetype kept = (at == kNotFound ? n : at) - from;
        if (qint64(out.size()) + kept + (at == kNotFound ? 0 : byBytes) > limit)
            return sqlite3_result_error_toobig(c);
        out.append(text + from, size_t(kept));
        if (at == kNotFound)
            break;
        out.append(by, size_t(byBytes));
        from = at + m;
    }
    sqlite3_result_text64(c, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Keeps stored yes/no values at -1/0 and dates in the canonical form; the
// tables' triggers call these.
// The kind of a decimal column of scale s is kDecimalKind + s.
constexpr int kDecimalKind = 100;

// A decimal column keeps only the digits its scale allows; whole numbers and
// texts that are no number stay as written.
bool decimalNeedsRounding(sqlite3_value* v, int scale) {
    return sqlite3_value_type(v) == SQLITE_FLOAT &&
           roundToScale(sqlite3_value_double(v), scale) != sqlite3_value_double(v);
}

void fnNeedsNorm(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]))
        return sqlite3_result_int(c, 0);
    if (const int kind = sqlite3_value_int(v[1]); kind >= kDecimalKind)
        return sqlite3_result_int(c, decimalNeedsRounding(v[0], kind - kDecimalKind) ? 1 : 0);
    if (sqlite3_value_int(v[1]) == 1) {
        const bool ok = sqlite3_value_type(v[0]) == SQLITE_INTEGER &&
                        (sqlite3_value_int64(v[0]) == 0 || sqlite3_value_int64(v[0]) == -1);
        return sqlite3_result_int(c, ok ? 0 : 1);
    }
    if (sqlite3_value_type(v[0]) != SQLITE_TEXT)
        return sqlite3_result_int(c, dateArg(v[0]) ? 1 : 0);
    const QString s = textArg(v[0]);
    if (DateText::isCanonical(s))
        return sqlite3_result_int(c, 0);
    QDate d;
    QTime t;
    sqlite3_result_int(c, DateText::parseStored(s, &d, &t) ? 1 : 0);
}
void fnNormalize(sqlite3_context* c, int, sqlite3_value** v) {
    if (isNull(v[0]))
        return sqlite3_result_null(c);
    if (const int kind = sqlite3_value_int(v[1]); kind >= kDecimalKind) {
        if (!decimalNeedsRounding(v[0], kind - kDecimalKind))
            return sqlite3_result_value(c, v[0]);
        return sqlite3_result_double(c,
                                     roundToScale(sqlite3_value_double(v[0]), kind - kDecimalKind));
    }
    if (sqlite3_value_int(v[1]) == 1)
        return sqlite3_result_int(c, truthArg(v[0]) ? -1 : 0);
    if (sqlite3_value_type(v[0]) == SQLITE_TEXT) {
        QDate d;
        QTime t;
        if (DateText::parseStored(textArg(v[0]), &d, &t))
            return resultText(c, DateText::canonical(d, t));
        return sqlite3_result_value(c, v[0]);
    }
    const auto d = dateArg(v[0]);
    d ? resultDate(c, *d) : sqlite3_result_value(c, v[0]);
}

struct FunctionDef {
    const char* name;
    int args; // -1: any number
    Fn fn;
    bool deterministic;
};

const std::array kFunctions{
    FunctionDef{"jet_ucase", 1, fnUcase, true},
    FunctionDef{"jet_lcase", 1, fnLcase, true},
    FunctionDef{"jet_len", 1, fnLen, true},
    FunctionDef{"jet_mid", 2, fnMid, true},
    FunctionDef{"jet_mid", 3, fnMid, true},
    FunctionDef{"jet_left", 2, fnLeft, true},
    FunctionDef{"jet_right", 2, fnRight, true},
    FunctionDef{"jet_trim", 1, fnTrim, true},
    FunctionDef{"jet_ltrim", 1, fnLtrim, true},
    FunctionDef{"jet_rtrim", 1, fnRtrim, true},
    FunctionDef{"jet_nz", 1, fnNz, true},
    FunctionDef{"jet_nz", 2, fnNz, true},
    FunctionDef{"jet_isnull", 1, fnIsNull, true},
    FunctionDef{"jet_isnull", 2, fnIsNull, true},
    FunctionDef{"jet_iif", 3, fnIif, true},
    FunctionDef{"jet_now", 0, fnNow, false},
    FunctionDef{"jet_date", 0, fnDate, false},
    FunctionDef{"jet_time", 0, fnTime, false},
    FunctionDef{"jet_year", 1, fnDatePart<0>, true},
    FunctionDef{"jet_month", 1, fnDatePart<1>, true},
    FunctionDef{"jet_day", 1, fnDatePart<2>, true},
    FunctionDef{"jet_hour", 1, fnDatePart<3>, true},
    FunctionDef{"jet_minute", 1, fnDatePart<4>, true},
    FunctionDef{"jet_second", 1, fnDatePart<5>, true},
    FunctionDef{"jet_cdate", 1, fnCdate, true},
    FunctionDef{"jet_datevalue", 1, fnDateValue, true},
    FunctionDef{"jet_datediff", 3, fnDateDiff, true},
    FunctionDef{"jet_dateadd", 3, fnDateAdd, true},
    FunctionDef{"jet_cstr", 1, fnCstr, true},
    FunctionDef{"jet_clng", 1, fnClng, true},
    FunctionDef{"jet_cdbl", 1, fnCdbl, true},
    FunctionDef{"jet_val", 1, fnVal, true},
    FunctionDef{"jet_round", 1, fnRound, true},
    FunctionDef{"jet_round", 2, fnRound, true},
    FunctionDef{"jet_concat", -1, fnConcat, true},
    FunctionDef{"jet_replace", 3, fnReplace, true},
    FunctionDef{"jet_cat", 2, fnCat, true},
    FunctionDef{"jet_plus", 2, fnPlus, true},
    FunctionDef{"jet_minus", 2, fnMinus, true},
    FunctionDef{"jet_times", 2, fnTimes, true},
    FunctionDef{"jet_div", 2, fnDivide, true},
    FunctionDef{"jet_pow", 2, fnPower, true},
    FunctionDef{"jet_rem", 2, fnRemainder, true},
    FunctionDef{"jet_mod", 2, fnMod, true},
    FunctionDef{"jet_idiv", 2, fnIntDiv, true},
    FunctionDef{"jet_num", 1, fnNum, true},
    FunctionDef{"jet_truth", 1, fnTruth, true},
    FunctionDef{"jet_yesno", 1, fnYesNo, true},
    FunctionDef{"jet_neg", 1, fnNegate, true},
    FunctionDef{"jet_instr", 2, fnInstr, true},
    FunctionDef{"jet_instr", 3, fnInstr, true},
    FunctionDef{"jet_needsnorm", 2, fnNeedsNorm, true},
    FunctionDef{"jet_normalize", 2, fnNormalize, true},
    FunctionDef{"like", 2, likeFunction, true},
    FunctionDef{"like", 3, likeFunction, true},
};

} // namespace

int registerSqliteFunctions(sqlite3* db, const SqliteCallStop* stop) {
    // The functions only read it.
    void* const callStop = const_cast<SqliteCallStop*>(stop);
    int result = SQLITE_OK;
    const auto keepFirst = [&result](int rc) {
        if (result == SQLITE_OK)
            result = rc;
    };
    for (const auto& f : kFunctions) {
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        keepFirst(sqlite3_create_function_v2(db, f.name, f.args, flags, callStop, f.fn, nullptr,
                                             nullptr, nullptr));
    }
    keepFirst(sqlite3_create_function_v2(
        db, "jet_string_agg", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, callStop,
        nullptr, aggStringStep, aggStringFinal, nullptr));
    keepFirst(sqlite3_create_collation_v2(db, "JETNOCASE", SQLITE_UTF8, nullptr, noCaseCollation,
                                          nullptr));
    keepFirst(
        sqlite3_create_collation_v2(db, "JETDATE", SQLITE_UTF8, nullptr, dateCollation, nullptr));
    return result;
}

} // namespace ado

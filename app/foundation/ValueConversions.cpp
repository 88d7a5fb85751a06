/*
 * Sorts a variant by its state (Empty or Null, blank text, date, number, other text) and converts
 * it to what a field, a control or an SQL clause takes. The order of tests matters throughout: the
 * special states are dealt with first, so the general conversion at the end sees only what is
 * left. SqlValueLiteral relies on SqlEscapeText for the inside of quoted text.
 */
#include "ValueConversions.h"

bool HasValue(const Variant& v) {
    return !v.isEmptyOrNull();
}

bool IsBlankString(const Variant& v) {
    return v.isString() && v.toString().isEmpty();
}

bool IsMissingValue(const Variant& v) {
    return !HasValue(v) || IsBlankString(v);
}

// Empty and Null become a 16-bit 0 whatever the flag says; emptyToNull affects only the empty
// text.
Variant ToDbValue(const Variant& v, bool emptyToNull) {
    if (v.isEmptyOrNull())
        return Variant(int16_t(0));
    if (emptyToNull && IsBlankString(v))
        return Variant::null();
    return v;
}

Variant BlankToNull(const Variant& v) {
    if (v.isEmptyOrNull() || IsBlankString(v))
        return Variant::null();
    return v;
}

QString NzString(const Variant& v) {
    return v.toString();
}

// A date counts as 0 here and not as its serial number.
double NzDouble(const Variant& v) {
    if (v.isDateValue())
        return 0;
    return v.toDouble();
}

// The text "12.5" gives the double 12.5, and "abc" gives Null.
Variant NumberOrNull(const Variant& v) {
    if (v.isNumber() || (v.isString() && v.isNumeric()))
        return Variant(v.toDouble());
    return Variant::null();
}

// Text comes back as a double, or as 0 when it is not numeric. A value that is not text keeps its
// type, dates included.
Variant NzNumber(const Variant& v) {
    if (v.isEmptyOrNull() || IsBlankString(v))
        return Variant(int16_t(0));
    if (v.isString())
        return v.isNumeric() ? Variant(v.toDouble()) : Variant(int16_t(0));
    return v;
}

// Only date values and text that reads as a date are accepted; a plain number is not taken as a
// date serial and gives Null.
Variant DateOrNull(const Variant& v) {
    if (v.isDateValue())
        return v;
    if (v.isString() && v.isDate())
        return Variant(v.toDateTime());
    return Variant::null();
}

// blank matters only for values that are neither dates nor text; text that is no date gives Null
// either way.
Variant DateOrBlank(const Variant& v, bool blank) {
    if (v.isDateValue())
        return v;
    if (v.isString()) {
        if (v.isDate())
            return Variant(v.toDateTime());
        return Variant::null();
    }
    // Empty, null, numbers and truth values.
    return blank ? Variant(QString()) : Variant::null();
}

int16_t ToBoolean(const Variant& v) {
    // Dates and objects count as false without being converted.
    if (v.isEmptyOrNull() || v.isDateValue() || v.isObject())
        return vbFalse;
    return v.toBool() ? vbTrue : vbFalse;
}

// NULs inside the text stay: "a", NUL, "b", NUL, NUL becomes "a", NUL, "b".
QString TrimTrailingNulls(QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QChar(0))
        --n;
    text.truncate(n);
    return text;
}

// Single quotes appear in the result only in pairs, which an SQL literal reads as one quote: 3"
// bolt becomes 3'' bolt.
QString SqlEscapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1String("''");
        else if (c != QLatin1Char('\''))
            out += c;
    }
    return out;
}

QString SqlValueLiteral(const Variant& v, int typeCode, bool emptyAsQuotes) {
    // Comes before the type checks, so a missing value is Null for dates and booleans too.
    if (v.isEmptyOrNull())
        return QStringLiteral("Null");
    // Seconds are not written: 14:07:30 goes out as 14:07. A value that is no date falls through
    // to the rules below.
    if (typeCode == sqlDate && v.isDate())
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")) +
               QLatin1Char('\'');
    // Any non-zero number counts as true, so vbTrue (-1) is written as 1.
    if (typeCode == sqlBoolean)
        return v.toDouble() == 0 ? QStringLiteral("0") : QStringLiteral("1");
    if (IsBlankString(v))
        return emptyAsQuotes ? QStringLiteral("''") : QStringLiteral("Null");
    // Numbers are written in the C locale: a decimal comma would split one
    // value into two.
    if (!v.isString() || typeCode != sqlText)
        return v.toString();
    return QLatin1Char('\'') + SqlEscapeText(v.toString()) + QLatin1Char('\'');
}

Variant FormatDateMDY(const Variant& v) {
    if (v.isEmptyOrNull() || IsBlankString(v))
        return Variant();
    // Text that does not read as a date is returned as it stands.
    if (!v.isDate())
        return Variant(v.toString());
    return Variant(v.toDateTime().toString(QStringLiteral("MM-dd-yyyy")));
}

QString KeepAlphaNumeric(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Plain ASCII ranges are compared, so accented letters are dropped as well as punctuation.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '1' && u <= '9'))
            out += c;
    }
    return out;
}

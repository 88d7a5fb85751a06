/*
 * Renders one column entry in two parallel ways: literal() writes the value into text, and param()
 * hands it over for binding, each with a flag that tells an INSERT from a condition. Both branch
 * on ValueType and not on the Variant's own type, so a new type code has to be considered in both.
 * In a bound condition Criteria only selects an entry of a fixed table.
 */
#include "clsSqlItem.h"

#include "app/foundation/ValueConversions.h"

#include <QLocale>

#include <cmath>

namespace {

// Numbers in the C locale, whole ones without an exponent.
QString numberText(const Variant& v) {
    if (!v.isNumeric())
        return v.toString();
    const double d = v.toDouble();
    // Below 1e15 a whole double is exact and fits the integer type, so a million is written
    // "1000000" where the 'g' format gives "1e+06". Fractions, larger numbers and infinities go on
    // to the last line.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qlonglong>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString clsSqlItem::QuoteSqlText(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            out += QLatin1String("''");
        else
            out += c;
    }
    return out;
}

QString clsSqlItem::literal(bool forInsert) const {
    if (Value.isEmptyOrNull())
        return ValueType == vtBoolean ? QStringLiteral("0") : QStringLiteral("Null");
    switch (ValueType) {
    case vtDate: {
        // In Qt's formats MM is the month and mm the minute. 12 January 2005, 14:30:20 becomes
        // '01/12/2005 14:30' for an INSERT and #01/12/2005# for a condition.
        const QDateTime dt = Value.toDateTime();
        if (forInsert)
            return QLatin1Char('\'') + dt.toString(QStringLiteral("MM/dd/yyyy HH:mm")) +
                   QLatin1Char('\'');
        return QLatin1Char('#') + dt.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
    }
    case vtString:
        return QLatin1Char('\'') + QuoteSqlText(Value.toString()) + QLatin1Char('\'');
    default:
        return numberText(Value);
    }
}

QString clsSqlItem::FormatValueInsertItem() const {
    return literal(true);
}

QString clsSqlItem::FormatDaoSelectItem() const {
    return literal(false);
}

QString clsSqlItem::BuildWhereItem() const {
    if (Value.isEmptyOrNull())
        return FieldName + QStringLiteral(" Is Null");
    return FieldName + Criteria + FormatDaoSelectItem();
}

Variant clsSqlItem::param(bool forInsert) const {
    if (Value.isEmptyOrNull())
        return ValueType == vtBoolean ? Variant(int32_t(0)) : Variant::null();
    switch (ValueType) {
    case vtDate: {
        // The literal keeps the minute (insert) or the day (condition).
        const QDateTime dt = Value.toDateTime();
        // A value that makes no date is passed on unchanged, not bound as an invalid date.
        if (!dt.isValid())
            return Value;
        if (!forInsert)
            return Variant::date(dt.date());
        return Variant::date(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
    }
    case vtString:
        return Variant(Value.toString());
    case vtInteger:
        return Value.isNumeric() ? Variant(static_cast<int64_t>(Value.toLongLong())) : Value;
    case vtSingle:
        return Value.isNumeric() ? Variant(Value.toDouble()) : Value;
    case vtBoolean:
        // Truth values are written 0 and 1.
        return Value.isNumeric() || Value.isBoolean() ? Variant(int32_t(Value.toBool() ? 1 : 0))
                                                      : Value;
    default:
        return Value;
    }
}

Variant clsSqlItem::InsertParam() const {
    return param(true);
}

Variant clsSqlItem::SelectParam() const {
    return param(false);
}

namespace {

// The comparisons a condition may use, as the statement writes them: the
// criteria never reach the statement's text as given.
const char* const kComparisons[] = {"=", "<>", "<", ">", "<=", ">=", "Like"};

const char* comparisonOf(const QString& text) {
    // The whole trimmed text has to match, so " like " finds "Like" while "= 1 or" finds nothing.
    // The result points to the table's own static text, which nobody has to free.
    const QString t = text.trimmed();
    for (const char* c : kComparisons)
        if (t.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

} // namespace

bool clsSqlItem::IsComparison(const QString& text) {
    return comparisonOf(text) != nullptr;
}

QString clsSqlItem::BoundWhereItem() const {
    if (Value.isEmptyOrNull())
        return FieldName + QStringLiteral(" Is Null");
    const char* comparison = comparisonOf(Criteria);
    // SelectParam would still return a value here, so a caller that binds has to ask IsComparison
    // first, as GenerateWhereExpression does.
    if (!comparison)
        return QString();
    return FieldName + QLatin1Char(' ') + QLatin1String(comparison) + QStringLiteral(" ?");
}

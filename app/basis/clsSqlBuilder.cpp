/*
 * Turns column entries into INSERT, SELECT and WHERE statements whose values travel apart from the
 * text, bound to '?' markers. Callers add the entries first and then ask for a statement; the
 * entries stay until ClearInsertFields, so a builder that is used again must be cleared in
 * between. Names cannot be bound, so each generator checks the ones it writes before it builds any
 * text, and returns an empty condition when one fails. The order of the entries fixes the order of
 * columns, markers and bound values alike.
 */
#include "clsSqlBuilder.h"

#include "BasisMetadata.h"

#include "app/data/SqlGuards.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ui/MsgBox.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The order of day, month and year in the locale's short date format, read
// into the numbers of "01/12/2005"; an invalid date when the order does not
// make one.
QDate readWithLocaleOrder(const QString& text) {
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QString order;
    // Keeps the first appearance of each part and drops separators and repeats: "dd.MM.yyyy" gives
    // "dMy", "M/d/yy" gives "Mdy". Only a capital M is the month in Qt's formats, so it is
    // compared with its case kept.
    for (const QChar c : format) {
        const QChar l = c.toLower();
        if ((l == QLatin1Char('d') || c == QLatin1Char('M') || l == QLatin1Char('y')) &&
            !order.contains(c == QLatin1Char('M') ? c : l))
            order += c == QLatin1Char('M') ? c : l;
    }
    const QStringList parts = text.split(QLatin1Char('/'));
    if (order.size() != 3 || parts.size() != 3)
        return QDate();
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const int n = parts[i].toInt();
        switch (order[i].unicode()) {
        case 'd':
            day = n;
            break;
        case 'M':
            month = n;
            break;
        default:
            year = n;
            break;
        }
    }
    // With "Mdy" the sample gives 12 January 2005, with "dMy" 1 December 2005. With "yMd" the day
    // would be 2005, so QDate is invalid and the caller finds neither order.
    return QDate(year, month, day);
}

} // namespace

clsSqlBuilder::clsSqlBuilder()
    : insDateFormat(GetCurrentSystemDataFormat() + QStringLiteral(" hh:nn")),
      selDateFormat(QStringLiteral("mm/dd/yyyy")) {}

QString clsSqlBuilder::GetCurrentSystemDataFormat() {
    // Both 01 and 12 can be a day or a month, so either order makes a valid date and the two dates
    // differ.
    const QDate d = readWithLocaleOrder(QStringLiteral("01/12/2005"));
    if (d == QDate(2005, 1, 12))
        return QStringLiteral("mm/dd/yyyy");
    if (d == QDate(2005, 12, 1))
        return QStringLiteral("dd/mm/yyyy");
    return QString();
}

void clsSqlBuilder::ClearInsertFields() {
    m_items.clear();
}

void clsSqlBuilder::AddInsertField(const QString& FieldName, const Variant& value,
                                   int32_t ValueType) {
    // Criteria stays empty here, so such an entry serves an INSERT or a column list; with a value
    // in it, GenerateWhereExpression refuses it.
    auto item = std::make_shared<clsSqlItem>();
    item->FieldName = FieldName;
    item->Value = value;
    item->ValueType = ValueType;
    m_items.push_back(std::move(item));
}

void clsSqlBuilder::AddSelectField(const QString& FieldName, const Variant& value,
                                   int32_t ValueType, const QString& Criteria) {
    AddInsertField(FieldName, value, ValueType);
    if (!Criteria.isEmpty())
        m_items.back()->Criteria = Criteria;
}

bool clsSqlBuilder::columnsValid() const {
    // Stops at the first name that fails; a builder without entries passes.
    for (const auto& item : m_items)
        if (!BasisMetadata::CheckName(QStringLiteral("column"), item->FieldName))
            return false;
    return true;
}

ado::SqlCondition clsSqlBuilder::GenerateInsertExpression(const QString& tableName) {
    if (!BasisMetadata::CheckName(QStringLiteral("table"), tableName) || !columnsValid())
        return {};
    QStringList names;
    QStringList markers;
    ado::Params values;
    // One pass fills all three lists, so the nth name, marker and value belong to the same entry.
    for (const auto& item : m_items) {
        names << item->FieldName;
        markers << QStringLiteral("?");
        values.push_back(item->InsertParam());
    }
    return {QStringLiteral("INSERT INTO ") + tableName + QStringLiteral(" (") +
                names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                markers.join(QLatin1Char(',')) + QLatin1Char(')'),
            values};
}

ado::SqlCondition clsSqlBuilder::GenerateSelectExpression(const QString& tableName,
                                                          const ado::SqlCondition& condition,
                                                          const QString& order) {
    if (!BasisMetadata::CheckName(QStringLiteral("table"), tableName) || !columnsValid())
        return {};
    if (!order.isEmpty() && !SqlGuards::IsIdentifierList(order)) {
        // The order is refused either way; CheckName is called for its message and its result is
        // not used.
        BasisMetadata::CheckName(QStringLiteral("order"), order);
        return {};
    }
    QStringList names;
    for (const auto& item : m_items)
        names << item->FieldName;
    ado::SqlCondition out{QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) +
                              QStringLiteral(" FROM ") + tableName,
                          {}};
    if (!condition.text.isEmpty()) {
        // The condition's text goes in as given, so it must bring one parameter for each of its
        // markers. The rest of the statement has no markers, which is why its parameters can be
        // taken over whole.
        out.text += QStringLiteral(" WHERE ") + condition.text;
        out.params = condition.params;
    }
    if (!order.isEmpty())
        out.text += QStringLiteral(" ORDER BY ") + order;
    return out;
}

ado::SqlCondition clsSqlBuilder::GenerateWhereExpression() {
    if (!columnsValid())
        return {};
    // Every comparison is checked before any text is built, so a bad one gives no condition at all
    // instead of a shorter one that matches more rows. An entry without a value becomes "Is Null"
    // and needs no comparison.
    for (const auto& item : m_items)
        if (!item->Value.isEmptyOrNull() && !clsSqlItem::IsComparison(item->Criteria)) {
            MsgBox(QStringLiteral("\"%1\" is not a comparison a condition on the column %2 can "
                                  "use.")
                       .arg(item->Criteria, item->FieldName),
                   vbExclamation);
            return {};
        }
    ado::SqlCondition out;
    for (const auto& item : m_items) {
        // "Is Null" has no marker, so it must add no parameter, or the later values would bind to
        // the wrong markers. A with "=" and 5 and an empty B give "A = ?" and "B Is Null" with the
        // single value 5.
        if (item->Value.isEmptyOrNull())
            out.add(item->BoundWhereItem(), {}, QStringLiteral(" and "));
        else
            out.add(item->BoundWhereItem(), {item->SelectParam()}, QStringLiteral(" and "));
    }
    return out;
}

QString clsSqlBuilder::BuildGetNextIdExpr(const Variant& tableName, const Variant& keyField) {
    const QString t = NzString(tableName);
    const QString f = NzString(keyField);
    // MAX over an empty table is Null, which COALESCE turns into 0, so the first key is 1; after a
    // highest key of 41 comes 42. An empty name returns here before CheckName is asked.
    if (t.isEmpty() || f.isEmpty())
        return QString();
    if (!BasisMetadata::CheckName(QStringLiteral("table"), t) ||
        !BasisMetadata::CheckName(QStringLiteral("column"), f))
        return QString();
    // In words both engines read alike.
    return QStringLiteral("SELECT COALESCE(MAX(") + t + QLatin1Char('.') + f +
           QStringLiteral("), 0) + 1 FROM ") + t;
}

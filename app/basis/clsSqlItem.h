#pragma once

#include "platform/ado/Connection.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// One entry of the SQL builder: a column, its value with the value's type
// code and, in a condition, the comparison. It writes its value as a literal
// (for statement texts that are shown, never run) and, for the statements
// that run, hands the same value over to be bound.
class clsSqlItem {
public:
    // Value type codes.
    enum : int32_t { vtInteger = 2, vtSingle = 4, vtDate = 7, vtString = 8, vtBoolean = 11 };

    QString FieldName;
    Variant Value;
    int32_t ValueType = 0;
    // Placed between the name and the literal, as given (" = ", "=", "<").
    QString Criteria;

    // The literal for an INSERT: 0 for an empty truth value, Null for other
    // empty values, 'mm/dd/yyyy hh:nn' for a date, a quoted text with every
    // quote doubled, other values as their text.
    QString FormatValueInsertItem() const;
    // The same for a condition, a date written #mm/dd/yyyy#.
    QString FormatDaoSelectItem() const;
    // "name Is Null" without a value, else name & Criteria & literal.
    QString BuildWhereItem() const;

    // The value a '?' in place of the INSERT literal is bound to.
    Variant InsertParam() const;
    // The value bound in place of the condition's literal (the date alone).
    Variant SelectParam() const;
    // "name Is Null" without a value, else name, the comparison Criteria
    // names (as the program writes it) and "?"; empty text when Criteria is
    // no comparison of IsComparison's.
    QString BoundWhereItem() const;
    // Whether text, blanks aside and in any letter case, is one of the
    // comparisons a condition may use: = <> < > <= >= Like.
    static bool IsComparison(const QString& text);

private:
    QString literal(bool forInsert) const;
    Variant param(bool forInsert) const;
    // Every single and double quote becomes two single quotes.
    static QString QuoteSqlText(const QString& text);
};

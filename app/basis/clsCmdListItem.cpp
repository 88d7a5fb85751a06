/*
 * Reads a loosely typed value as true or false by trying empty, number, word and numeric text in
 * that order; whatever is left raises error 13.
 */
#include "clsCmdListItem.h"

#include "platform/core/AppError.h"

bool clsCmdListItem::Truth(const Variant& value, const char* member) {
    if (value.isEmptyOrNull())
        return false;
    if (value.isNumber())
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    // After trimming, "-1" gives true and " 0 " gives false.
    double number = 0;
    if (Variant::parseNumber(text, &number))
        return number != 0;
    throw AppError(13,
                   QStringLiteral("Type mismatch: %1 of a button list row is \"%2\", not a truth "
                                  "value")
                       .arg(QString::fromLatin1(member), value.toString()),
                   QStringLiteral("ctlButtonList"));
}

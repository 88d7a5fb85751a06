/*
 * Keeps a row's values as name and value pairs in the order added; reading and adding share one
 * linear search that ignores letter case, so a name occurs at most once.
 */
#include "clsDataViewItem.h"

#include "platform/core/AppError.h"

// The pointer leads into m_values and may dangle after the next AddValue, which can move the
// elements.
const Variant* clsDataViewItem::find(const QString& name) const {
    for (const auto& [key, value] : m_values)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

Variant clsDataViewItem::Value(const QString& columnName) const {
    if (const Variant* v = find(columnName))
        return *v;
    throw AppError(5, QStringLiteral("Invalid procedure call or argument"),
                   QStringLiteral("clsDataViewItem"));
}

void clsDataViewItem::AddValue(const QString& FieldName, const Variant& fldValue) {
    if (find(FieldName))
        throw AppError(457,
                       QStringLiteral("This key is already associated with an element of this "
                                      "collection"),
                       QStringLiteral("clsDataViewItem"));
    m_values.emplace_back(FieldName, fldValue);
}

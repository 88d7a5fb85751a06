#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <vector>

// The values of one report row, each under its column name (names compared
// without regard to letter case).
class clsDataViewItem {
public:
    // The value stored under the name; error 5 when there is none.
    Variant Value(const QString& columnName) const;
    // Stores a value; a name already used raises error 457.
    void AddValue(const QString& FieldName, const Variant& fldValue);
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    const Variant* find(const QString& name) const;
    std::vector<std::pair<QString, Variant>> m_values;
};

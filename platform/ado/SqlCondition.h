#pragma once

#include "platform/ado/Connection.h"

#include <QString>

namespace ado {

// An SQL condition: its text, with a '?' marker for each value, and the values
// bound to the markers, in order. Values never enter the text.
struct SqlCondition {
    QString text;
    Params params;

    bool empty() const { return text.isEmpty(); }
    // Appends part and its values, joined to a condition already there by
    // joiner; an empty part adds nothing.
    void add(const QString& part, const Params& values = {},
             const QString& joiner = QStringLiteral(" AND "));
    // Appends another condition in parentheses (nothing for an empty one).
    void add(const SqlCondition& other, const QString& joiner = QStringLiteral(" AND "));
};

} // namespace ado

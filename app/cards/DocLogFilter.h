#pragma once

#include "platform/ado/Connection.h"

#include <QString>

// A condition on the opening log's rows, without the word WHERE, with the
// values of its '?' markers in order. Whatever the user typed travels as a
// value, never as SQL text.
struct DocLogFilter {
    QString text;
    ado::Params params;

    bool empty() const { return text.isEmpty(); }
    // Appends a condition, after " AND " when there is one already.
    void add(const QString& part, const ado::Params& values = {}) {
        if (!text.isEmpty())
            text += QStringLiteral(" AND ");
        text += part;
        params.insert(params.end(), values.begin(), values.end());
    }
};

#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <vector>

// One entry of a combo's list as the query gives it.
struct ComboRow {
    Variant key;
    Variant text;
};

// The key and text columns of every row of a query on the main database, in
// the query's order. A query that fails to open has shown its box; the error
// then reaches the caller as AppError, as do read errors.
std::vector<ComboRow> ReadComboRows(const QString& sql, const QString& keyColumn,
                                    const QString& textColumn);

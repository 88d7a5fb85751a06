#pragma once

#include <QString>

#include <functional>

// The rows of a value list's query on the active database.
namespace ValueListStore {

// Runs a query that may only read and hands each row's key and text to add,
// in the query's order (Null reads as empty text). The active descriptor is
// made with the default settings when there is none yet. Errors reach the
// caller; the rows handed over before one stay handed over.
void ReadPairs(const QString& sql, const QString& keyField, const QString& textField,
               const std::function<void(const QString& key, const QString& text)>& add);

} // namespace ValueListStore

#pragma once

#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <vector>

// One row of a link search: a link with its folder's name, once per topic
// that meets the criteria.
struct LinkSearchRow {
    Variant linkId;
    Variant folderName;
    Variant name;
    Variant path;
    Variant dateOpen;
    Variant userName;
    Variant machine;
};

// The link search on the database gDbPath names. Database errors reach the
// caller as AppError.
namespace LinkSearchStore {

// The links that meet the condition (not empty); withNote searches the note
// column too.
std::vector<LinkSearchRow> Find(const ado::SqlCondition& where, bool withNote);

// The digits after the point that a decimal column of the links keeps; -1
// for a column of another type. The column is a checked name.
int DecimalScale(const QString& column);

} // namespace LinkSearchStore

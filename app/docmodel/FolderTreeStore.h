#pragma once

#include "platform/core/Variant.h"

#include <cstdint>
#include <vector>

// One row of T_FOLDERS as it is read.
struct FolderRow {
    int32_t id = 0;   // FOLDER_ID, rounded to a whole number
    Variant fatherId; // as read: null for a top-level folder
    Variant name;     // as read
};

// The folders in T_FOLDERS, on the database gDbPath names. Database errors
// reach the caller as AppError.
namespace FolderTreeStore {

// Every folder, in the table's own order.
std::vector<FolderRow> Folders();

} // namespace FolderTreeStore

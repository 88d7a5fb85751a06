#pragma once

#include "platform/core/Variant.h"

#include <cstdint>
#include <vector>

class QWidget;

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
// Deletes the folder (a number), its subfolders, their links and the links'
// topics, deepest first, in one transaction: all of it or nothing. The
// statements run on a thread of their own while a progress window with
// Cancel stands over `over`, whose window paints and answers meanwhile. True
// once the deletion is committed; false when the user gave it up first.
bool DeleteBranch(const Variant& folderId, QWidget* over);

} // namespace FolderTreeStore

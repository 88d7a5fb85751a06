#pragma once

#include "platform/core/Variant.h"

#include <functional>
#include <memory>

class cDbConnect;

// A folder deleted with everything below it, on a connection of its own that
// is opened when this is made, where a failure to open is told (the
// window's thread); Run may then go on another thread, and Cancel come from
// any.
class FolderBranchDelete {
public:
    FolderBranchDelete();
    ~FolderBranchDelete();
    FolderBranchDelete(const FolderBranchDelete&) = delete;
    FolderBranchDelete& operator=(const FolderBranchDelete&) = delete;

    // Deletes the folder (a number), its subfolders, their links and the
    // links' topics, deepest first, in one transaction: all of it or
    // nothing. `stopped` is asked before each folder and before the commit.
    // True once committed; database errors reach the caller as AppError.
    bool Run(const Variant& folderId, const std::function<bool()>& stopped);
    // Ends the statement Run runs now, which then fails; safe from any thread.
    void Cancel() const;

private:
    std::unique_ptr<cDbConnect> m_cn;
};

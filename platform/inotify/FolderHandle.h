#pragma once

#include "FileIdentity.h"

#include <QString>

namespace fswatch {

// Holds on to a folder itself rather than its name, so that where it went
// can be asked after it was renamed or moved, by anyone who may list it.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(const QString& folder);
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Where the folder is now; empty once it was deleted (or never opened).
    QString CurrentPath() const;
    // The folder is still found at path.
    bool IsAt(const QString& path) const { return m_fd >= 0 && IdOf(path) == m_id; }

private:
    int m_fd = -1;
    FileId m_id;
};

} // namespace fswatch

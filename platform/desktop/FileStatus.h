#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace desktop {

// A moment as the file system keeps it: seconds and nanoseconds since 1970 (UTC).
struct FileTime {
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
};

// What the file system tells of one file or folder.
struct FileStatus {
    bool isDirectory = false;
    // Permission bits (rwx for owner, group and others).
    uint32_t permissions = 0;
    // The birth time when the file system keeps one, else the last change.
    FileTime created;
    FileTime accessed;
    FileTime modified;
    uint32_t deviceMajor = 0;
    uint32_t deviceMinor = 0;
    uint64_t size = 0;
    uint32_t links = 0;
    uint64_t inode = 0;
};

// The status of the file or folder at path; nothing when it cannot be opened
// or read.
std::optional<FileStatus> ReadFileStatus(const QString& path);

} // namespace desktop

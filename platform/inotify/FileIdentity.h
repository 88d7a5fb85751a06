#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// What tells files and folders apart when their names change: the device
// and inode of an entry, the file system's own handle, and a folder listing
// that carries each entry's inode.
namespace fswatch {

struct FileId {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool valid() const { return ino != 0; }
    bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
    bool operator!=(const FileId& o) const { return !(*this == o); }
};

struct FileIdHash {
    size_t operator()(const FileId& id) const {
        return std::hash<uint64_t>()(id.ino * 0x9E3779B97F4A7C15ULL ^ id.dev);
    }
};

// The entry at path, a final symbolic link not followed; invalid when there
// is none.
FileId IdOf(const QString& path);

// The file system's handle of the entry at path (name_to_handle_at). Unlike
// the inode number it changes when the number is given to a new file; empty
// where the file system has no handles.
QByteArray HandleOf(const QString& path);

// The identity of the file at path as one text, kept beside its link in the
// database; empty when no file is there.
QString IdentityText(const QString& path);
// What a text of IdentityText holds; false for any other text.
bool ParseIdentityText(const QString& text, FileId& id, QByteArray& handle);

struct FolderEntry {
    enum class Kind { Folder, File, Other };
    QString name;
    Kind kind = Kind::Other;
    // The inode as the folder lists it (for a mount point, the one below).
    uint64_t ino = 0;
};

// The entries of a folder without "." and "..", in the order the file system
// gives them; symbolic links are Other. False when the folder cannot be read.
bool ListFolder(const QString& folder, std::vector<FolderEntry>& entries);

} // namespace fswatch

#pragma once

#include "PathRename.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

// Where paths end after renames made in their order, as the watcher reports
// them (a folder without its final separator): a file's rename takes its
// path, a folder's the paths under it, and a path renamed on ends where the
// last rename took it. A burst of thousands goes over each path once.
class RenameChain {
public:
    // Whether a rename (by its place in the list) moves the path it meets.
    using Applies = std::function<bool(size_t rename, const QString& path)>;

    explicit RenameChain(std::vector<PathRename> renames);
    // The path after every rename that meets it, in their order; applies,
    // when given, may pass one over.
    QString Follow(const QString& path, const Applies& applies = {}) const;

private:
    std::vector<PathRename> m_renames;
    // A file's old path: its renames, in order; the folders' renames.
    QHash<QString, std::vector<size_t>> m_files;
    std::vector<size_t> m_folders;
};

#pragma once

#include <QString>

// A rename the watcher saw: a file's whole path, or a folder's path with its
// final separator.
struct PathRename {
    QString from;
    QString to;
    bool folder = false;
};

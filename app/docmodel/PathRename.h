#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <vector>

// A rename the watcher saw: a file's whole path, or a folder's path with its
// final separator.
struct PathRename {
    QString from;
    QString to;
    bool folder = false;
};

// A link a rename could not move, as its file's rename: the link's path,
// the path it would have had, and why that cannot be stored.
struct RefusedMove {
    QString from;
    QString to;
    QString why;
};

// What following one rename did: the links it moved, and those it left
// where they were because their new path cannot be stored.
struct FollowedRename {
    int moved = 0;
    std::vector<RefusedMove> refused;
};

// Who a rename-log row names, and the computer whose local links a rename
// moves: read on the window's thread for a rename followed on another.
struct RenameContext {
    Variant machine;
    Variant userName;
    Variant windowsUser;
    Variant computer;
};

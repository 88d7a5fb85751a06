#pragma once

#include "platform/core/Variant.h"

#include <QString>

// A rename the watcher saw: a file's whole path, or a folder's path with its
// final separator.
struct PathRename {
    QString from;
    QString to;
    bool folder = false;
};

// Who a rename-log row names, and the computer whose local links a rename
// moves: read on the window's thread for a rename followed on another.
struct RenameContext {
    Variant machine;
    Variant userName;
    Variant windowsUser;
    Variant computer;
};

#pragma once

#include <QString>

#include <cstdint>

// One change as the watcher saw it: the shell's event number and the paths of
// the one or two items (the old and the new path of a rename).
struct ShellNotification {
    int32_t event = 0;
    QString path1;
    QString path2;
};

// Not a shell event: another file took the path of a file the host follows
// (a save that writes a new file and renames it over the old one, a file
// deleted and made again). The host's links to that path name it now.
inline constexpr int32_t kFollowedFileReplaced = 0x40000000;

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

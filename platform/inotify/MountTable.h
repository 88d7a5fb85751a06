#pragma once

#include <QString>

#include <vector>

namespace fswatch {

// One line of the process's mount table.
struct MountEntry {
    QString mountPoint;
    QString fsType;
    QString source;
};

// The mounts in /proc/self/mountinfo (or another file of that form), in its
// order; empty when it cannot be read.
std::vector<MountEntry>
ReadMountTable(const QString& file = QStringLiteral("/proc/self/mountinfo"));
// One mountinfo line; a line of another form gives an empty mount point.
MountEntry ParseMountInfoLine(const QString& line);

} // namespace fswatch

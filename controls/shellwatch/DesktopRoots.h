#pragma once

#include "platform/inotify/MountTable.h"

#include <QString>
#include <QStringList>

#include <vector>

// What "the desktop and its drives" means here: the user's home and every
// mounted drive a user keeps documents on (disks, removable media, network
// shares), without the system's own trees.
namespace shellwatch {

// The roots from a mount table and a home folder; none lies inside another.
QStringList DesktopRootsFrom(const std::vector<fswatch::MountEntry>& mounts, const QString& home);
// The drives alone: mount points of disks, media and shares outside the
// system's trees, in the table's order.
QStringList DriveMountPoints(const std::vector<fswatch::MountEntry>& mounts);
// A drive of removable media (mounted under /media or /run/media).
bool IsRemovableMedia(const QString& mountPoint);
// The same for this process.
QStringList DefaultDesktopRoots();
// Drops empty, relative and duplicate paths and paths inside another one.
QStringList DistinctRoots(const QStringList& roots);

} // namespace shellwatch

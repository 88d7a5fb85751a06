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
// The same for this process.
QStringList DefaultDesktopRoots();
// Drops empty, relative and duplicate paths and paths inside another one.
QStringList DistinctRoots(const QStringList& roots);

} // namespace shellwatch

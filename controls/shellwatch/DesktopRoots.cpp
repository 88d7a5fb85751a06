/*
 * Picks top-level folders from a mount table and a home: the home comes first, then the drives in
 * table order, with nested ones dropped. DriveMountPoints filters by file system and by place,
 * DesktopRootsFrom puts the home in front, and DistinctRoots settles overlaps last. Paths are
 * compared as text, so links are not resolved.
 */
#include "DesktopRoots.h"

#include <QDir>

#include <algorithm>

namespace shellwatch {

namespace {

// Network file systems: shares of other computers.
const QStringList kNetworkTypes = {
    QStringLiteral("nfs"),  QStringLiteral("nfs4"),  QStringLiteral("cifs"),
    QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"),
};

// Trees of the system: never documents, and far too many folders.
const QStringList kSystemTrees = {
    QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),
    QStringLiteral("/run"),  QStringLiteral("/boot"), QStringLiteral("/usr"),
    QStringLiteral("/var"),  QStringLiteral("/etc"),  QStringLiteral("/opt"),
    QStringLiteral("/snap"), QStringLiteral("/tmp"),  QStringLiteral("/srv"),
};
// Removable media appear here, inside a system tree.
const QString kRunMedia = QStringLiteral("/run/media");

// The added slash keeps "/media2" out of "/media". The root is handled apart because a slash added
// to it gives "//", which no clean path on Linux starts with.
bool isInside(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/"))
        return path.startsWith(folder);
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Shares are matched by type first, since their source names a host, as in "server:/docs", and
// would fail the device test below.
bool isDrive(const fswatch::MountEntry& m) {
    if (kNetworkTypes.contains(m.fsType))
        return true;
    // Disks and media are backed by a device; snap images are not drives.
    return m.source.startsWith(QLatin1String("/dev/")) && m.fsType != QLatin1String("squashfs");
}

bool isSystemTree(const QString& mountPoint) {
    if (mountPoint == QLatin1String("/"))
        return true;
    // This has to come before the table, which holds "/run": "/run/media/ann/stick" is kept, while
    // "/run/user/1000" counts as system.
    if (isInside(mountPoint, kRunMedia))
        return false;
    return std::any_of(kSystemTrees.begin(), kSystemTrees.end(),
                       [&](const QString& tree) { return isInside(mountPoint, tree); });
}

} // namespace

QStringList DistinctRoots(const QStringList& roots) {
    QStringList clean;
    for (const QString& r : roots) {
        // Cleaning comes before the duplicate test, so "/data/" and "/data" become one entry.
        const QString path = QDir::cleanPath(r.trimmed());
        if (!path.isEmpty() && QDir::isAbsolutePath(path) && !clean.contains(path))
            clean.append(path);
    }
    QStringList out;
    // A second pass over the complete list, as a parent may come after its child: "/a/b", "/a"
    // leaves "/a" alone.
    for (const QString& r : clean) {
        const bool inside = std::any_of(clean.begin(), clean.end(), [&](const QString& other) {
            return other != r && isInside(r, other);
        });
        if (!inside)
            out.append(r);
    }
    return out;
}

QStringList DriveMountPoints(const std::vector<fswatch::MountEntry>& mounts) {
    QStringList drives;
    for (const auto& m : mounts)
        if (isDrive(m) && !isSystemTree(m.mountPoint) && !drives.contains(m.mountPoint))
            drives.append(m.mountPoint);
    return drives;
}

bool IsRemovableMedia(const QString& mountPoint) {
    return isInside(mountPoint, kRunMedia) || isInside(mountPoint, QStringLiteral("/media"));
}

QStringList DesktopRootsFrom(const std::vector<fswatch::MountEntry>& mounts, const QString& home) {
    QStringList roots;
    const QString cleanHome = home.isEmpty() ? QString() : QDir::cleanPath(home);
    if (!cleanHome.isEmpty())
        roots.append(cleanHome);
    // A drive below the home, such as "/home/ann/disk", passes this loop and is dropped by
    // DistinctRoots, since the home already covers it.
    for (const QString& drive : DriveMountPoints(mounts)) {
        // A mount that holds the home (a /home partition) is the home here:
        // other users' folders are theirs.
        if (!cleanHome.isEmpty() && isInside(cleanHome, drive))
            continue;
        roots.append(drive);
    }
    return DistinctRoots(roots);
}

QStringList DefaultDesktopRoots() {
    return DesktopRootsFrom(fswatch::ReadMountTable(), QDir::homePath());
}

} // namespace shellwatch

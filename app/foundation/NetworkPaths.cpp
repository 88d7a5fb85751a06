/*
 * Tells what kind of drive a path lies on, and turns a path on another computer into the one that
 * reaches it under the share root. Read captures the share root and mount table once, so an object
 * does not see later mounts. ToNetworkPath rules out this computer first, then MakeDriveSharePath
 * checks the name and the drive; a path that fails a check comes back unchanged.
 */
#include "NetworkPaths.h"

#include "ShellRoutines.h"

#include <QFileInfo>

namespace {

const QChar kPathSep = QLatin1Char('/');

struct FsKind {
    const char* type;
    int drive;
};

// File-system types by the drive kind they stand for.
const FsKind kFsKinds[] = {
    {"nfs", DRIVE_REMOTE},         {"nfs4", DRIVE_REMOTE},
    {"cifs", DRIVE_REMOTE},        {"smb3", DRIVE_REMOTE},
    {"smbfs", DRIVE_REMOTE},       {"smb2", DRIVE_REMOTE},
    {"ncpfs", DRIVE_REMOTE},       {"ncp", DRIVE_REMOTE},
    {"afs", DRIVE_REMOTE},         {"coda", DRIVE_REMOTE},
    {"9p", DRIVE_REMOTE},          {"ceph", DRIVE_REMOTE},
    {"glusterfs", DRIVE_REMOTE},   {"lustre", DRIVE_REMOTE},
    {"fuse.sshfs", DRIVE_REMOTE},  {"fuse.glusterfs", DRIVE_REMOTE},
    {"fuse.rclone", DRIVE_REMOTE}, {"davfs", DRIVE_REMOTE},
    {"fuse.davfs", DRIVE_REMOTE},  {"tmpfs", DRIVE_RAMDISK},
    {"ramfs", DRIVE_RAMDISK},      {"iso9660", DRIVE_CDROM},
    {"udf", DRIVE_CDROM},
};

// A name that can stand as one folder under the share root.
bool isComputerName(const QString& computer) {
    return !computer.isEmpty() && computer != QLatin1String(".") &&
           computer != QLatin1String("..") && !computer.contains(kPathSep) &&
           !computer.contains(QChar(0));
}

bool isUnder(const QString& path, const QString& folder) {
    // The root already ends in the separator, so the test below would look one character too far
    // and refuse "/home".
    if (folder.size() == 1 && folder[0] == kPathSep)
        return path.startsWith(kPathSep);
    // The character after the folder must be a separator: "/mnt/a" holds "/mnt/a/x" but not
    // "/mnt/ab".
    return path.startsWith(folder) &&
           (path.size() == folder.size() || path[folder.size()] == kPathSep);
}

} // namespace

NetworkPaths NetworkPaths::Read() {
    return NetworkPaths(::ShareRoot(), fswatch::ReadMountTable());
}

NetworkPaths::NetworkPaths(QString shareRoot, std::vector<fswatch::MountEntry> mounts)
    : m_rootNoSlash(std::move(shareRoot)), m_mounts(std::move(mounts)) {
    while (m_rootNoSlash.size() > 1 && m_rootNoSlash.endsWith(kPathSep))
        m_rootNoSlash.chop(1);
}

bool NetworkPaths::IsUnderShareRoot(const QString& path) const {
    // Under a root of "/" each absolute path would count as shared, so it holds nothing.
    if (m_rootNoSlash.isEmpty() || m_rootNoSlash == QString(kPathSep))
        return false;
    return isUnder(path, m_rootNoSlash);
}

int NetworkPaths::DriveType(const QString& path) const {
    if (IsUnderShareRoot(path))
        return DRIVE_REMOTE;
    QString probe = QFileInfo(path).absoluteFilePath();
    // Climbs to the nearest existing folder, so a file not yet created gets its folder's drive. A
    // parent equal to its child ends the climb.
    while (!QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return DRIVE_NO_ROOT_DIR;
        probe = parent;
    }
    // Links are resolved first, so a link into another mount is judged by its target.
    const QString real = QFileInfo(probe).canonicalFilePath();
    // The deepest mount holding the path; of mounts on the same point the
    // last one is the one in sight.
    const fswatch::MountEntry* mount = nullptr;
    for (const fswatch::MountEntry& m : m_mounts)
        if (isUnder(real, m.mountPoint) &&
            (!mount || m.mountPoint.size() >= mount->mountPoint.size()))
            mount = &m;
    if (!mount)
        return DRIVE_UNKNOWN;
    // The type decides before the mount point does: a cifs mount under "/media/" is remote, not
    // removable.
    for (const FsKind& k : kFsKinds)
        if (mount->fsType == QLatin1String(k.type))
            return k.drive;
    if (mount->mountPoint.startsWith(QLatin1String("/media/")) ||
        mount->mountPoint.startsWith(QLatin1String("/run/media/")))
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

bool NetworkPaths::IsLocalDrivePath(const QString& path) const {
    if (!path.startsWith(kPathSep) || path.contains(QChar(0)))
        return false;
    // Only a remote drive is refused; an unknown or missing one still counts as local.
    return DriveType(path) != DRIVE_REMOTE;
}

QString NetworkPaths::MakeDriveSharePath(const QString& path, const QString& computer) const {
    if (!isComputerName(computer) || !IsLocalDrivePath(path))
        return path;
    // The path brings its own leading separator: root "/srv/net", computer "PC2" and "/data/a.txt"
    // give "/srv/net/PC2/data/a.txt".
    return m_rootNoSlash + kPathSep + computer + path;
}

QString NetworkPaths::ToNetworkPath(const QString& path, const QString& computer) const {
    // The cheap tests on the computer first: the drive test reads the disk.
    if (IsOwnComputer(computer))
        return path;
    return MakeDriveSharePath(path, computer);
}

bool NetworkPaths::IsOwnComputer(const QString& computer) {
    return computer.isEmpty() || computer == QLatin1String("0") || IsThisComputer(computer);
}

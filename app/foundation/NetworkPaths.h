#pragma once

#include "platform/inotify/MountTable.h"

#include <QString>

#include <vector>

// The share root and the mount table, read once: what decides whether a path
// is local and how another computer's local path is reached. A check over many
// rows keeps one of these instead of re-reading both for every row.
class NetworkPaths {
public:
    // Reads the share root setting and the process's mount table now.
    static NetworkPaths Read();
    NetworkPaths(QString shareRoot, std::vector<fswatch::MountEntry> mounts);

    bool IsUnderShareRoot(const QString& path) const;
    // One of the DRIVE_ kinds; a path that does not exist yet counts as on
    // the file system of its nearest existing folder.
    int DriveType(const QString& path) const;
    bool IsLocalDrivePath(const QString& path) const;
    QString MakeDriveSharePath(const QString& path, const QString& computer) const;
    QString ToNetworkPath(const QString& path, const QString& computer) const;
    // True when a link of this computer needs no mapping: no computer, "0"
    // or this one. Asked before anything is read from the disk.
    static bool IsOwnComputer(const QString& computer);

private:
    QString m_rootNoSlash;
    std::vector<fswatch::MountEntry> m_mounts;
};

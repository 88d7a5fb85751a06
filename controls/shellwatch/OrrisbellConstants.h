#pragma once

#include <cstdint>

// The kinds of change the shell watcher reports, with the shell's event numbers.
enum OrrisbellConstants : int32_t {
    QFolderCreated = 8,
    QFolderUpdated = 4096,
    QFolderDeleted = 16,
    QFolderRenamed = 131072,
    QItemCreated = 2,
    qItemUpdated = 8192,
    QItemDeleted = 4,
    QItemRenamed = 1,
    QSysImageChanged = 32768,
    QAssociationChanged = 134217728,
    QNetworkShareAdded = 512,
    QNetworkShareRemoved = 1024,
    QMediaInserted = 32,
    QMediaRemoved = 64,
    QDriveAdded = 256,
    QDriveRemoved = 128,
    QDriveIconAdded = 65536,
    QDriveFreeSpaceChanged = 262144,
};

// Attributes changed: watched for, reported as qItemUpdated.
inline constexpr int32_t kAttributesChanged = 0x800;

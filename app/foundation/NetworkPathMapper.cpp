#include "NetworkPathMapper.h"

#include "ShellRoutines.h"
#include "SystemHelpers.h"

#include <QFileInfo>

NetworkPathMapper::NetworkPathMapper()
    : m_shareRoot(ShareRootNoSlash()), m_thisComputer(gComputerName.toString().toUpper()) {}

bool NetworkPathMapper::isLocalDrivePath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    if (IsUnderRoot(path, m_shareRoot))
        return false;
    // A file lies on its folder's file system; a folder may be a mount of its own.
    const QFileInfo info(path);
    const QString probe = info.isDir() ? path : info.path();
    auto it = m_remoteFolders.constFind(probe);
    if (it == m_remoteFolders.constEnd())
        it = m_remoteFolders.insert(probe, MountDriveType(probe) == DRIVE_REMOTE);
    return !*it;
}

QString NetworkPathMapper::operator()(const QString& path, const QString& computer) {
    // The cheap tests first: most links live on this computer and need no
    // look-up of the file system at all.
    if (computer.isEmpty() || computer == QLatin1String("0") ||
        computer.toUpper() == m_thisComputer || !IsComputerName(computer))
        return path;
    if (!isLocalDrivePath(path))
        return path;
    return m_shareRoot + QLatin1Char('/') + computer + path;
}

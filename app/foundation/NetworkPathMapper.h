#pragma once

#include <QHash>
#include <QString>

// Maps stored link paths to the paths they are reached by from here, as
// ToNetworkPath does, for many paths in a row: the share root and this
// computer's name are read once, and each folder's file system is looked up
// once. Made on the main thread; may then be used on any one thread.
class NetworkPathMapper {
public:
    NetworkPathMapper();
    QString operator()(const QString& path, const QString& computer);

private:
    bool isLocalDrivePath(const QString& path);

    QString m_shareRoot; // without a trailing "/"
    QString m_thisComputer;
    QHash<QString, bool> m_remoteFolders; // by folder, or by the path of a folder
};

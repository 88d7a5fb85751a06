#pragma once

#include "platform/inotify/FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>

// The files whose renames matter to the host (the documents it links to),
// each with its identity, so that a file renamed while changes were missed
// is recognised where it went. Kept in step with the renames the watcher
// sees. Used by the watching thread only.
class FollowedFiles {
public:
    // Replaces the files followed; identities are taken by Settle.
    void Set(const QStringList& paths);
    // Takes the identities still missing until the deadline; true while
    // some remain.
    bool Settle(std::chrono::steady_clock::time_point deadline);
    int Count() const { return static_cast<int>(m_byPath.size()); }

    void FileRenamed(const QString& from, const QString& to);
    void FolderRenamed(const QString& from, const QString& to);
    void FileRemoved(const QString& path);
    void FolderRemoved(const QString& folder);

    // A file of that identity lies at path. When it is a followed file that
    // was known elsewhere and is no longer there, it is followed here and
    // the path it had is returned; otherwise the empty text.
    QString Seen(const QString& path, const fswatch::FileId& id);

private:
    struct Entry {
        fswatch::FileId id;
        QByteArray handle;
    };
    void drop(std::map<QString, Entry>::iterator it);
    void moveEntry(const QString& from, const QString& to);

    std::map<QString, Entry> m_byPath;
    std::unordered_map<fswatch::FileId, QString, fswatch::FileIdHash> m_byId;
    std::deque<QString> m_unsettled;
};

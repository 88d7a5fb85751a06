#pragma once

#include "platform/inotify/FileIdentity.h"
#include "platform/inotify/IdentityStore.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The files whose renames matter to the host (the documents it links to),
// each with its identity, so that a file renamed while changes were missed
// is recognised where it went. Kept in step with the renames the watcher
// sees. Identities kept from an earlier run stand for files whose paths are
// dead until the files are found again or known to be gone. Used by the
// watching thread only.
class FollowedFiles {
public:
    // The identities of the last run, before the first list.
    void Restore(std::vector<fswatch::StoredIdentity> records);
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
    // the path it had is returned. A file of an earlier run found so waits
    // in TakeFound for the links' list.
    QString Seen(const QString& path, const fswatch::FileId& id);
    // Files of an earlier run found elsewhere whose dead paths the links'
    // list names, each as that path and where the file is now; once a list
    // was given.
    std::vector<std::pair<QString, QString>> TakeFound();
    // Files of an earlier run not found yet: files seen are worth a look.
    bool LooksForLost() const { return !m_lost.empty(); }
    // Every folder of those devices was gone through: what was not found
    // there is gone.
    void ForgetLostOn(const std::unordered_set<uint64_t>& devices);

    // What to keep for the next run: every path a link may still name.
    std::vector<fswatch::StoredIdentity> Records() const;
    // The renames followed since the last call.
    std::vector<fswatch::StoredMove> TakeMoves();
    // Something to keep changed since the last call.
    bool TakeChanged();

private:
    struct Entry {
        fswatch::FileId id;
        QByteArray handle;
    };
    void drop(std::map<QString, Entry>::iterator it);
    bool moveEntry(const QString& from, const QString& to);
    void addLost(const QString& path, const Entry& entry);
    void removeLost(const QString& path);

    std::map<QString, Entry> m_byPath;
    std::unordered_map<fswatch::FileId, QString, fswatch::FileIdHash> m_byId;
    std::deque<QString> m_unsettled;
    QSet<QString> m_wanted;
    // Dead paths of the links with the identity their file had.
    std::unordered_map<QString, Entry> m_lost;
    std::unordered_multimap<fswatch::FileId, QString, fswatch::FileIdHash> m_lostById;
    // Paths left by renames since the last list (a link may still name
    // them until the host has written the rename), and those of before it
    // while it is settled.
    std::map<QString, Entry> m_aliases;
    std::map<QString, Entry> m_pool;
    // Dead paths of an earlier run whose files were found, until the list
    // tells whether a link names them.
    std::map<QString, Entry> m_found;
    bool m_listed = false;
    std::vector<fswatch::StoredMove> m_moves;
    bool m_changed = false;
};

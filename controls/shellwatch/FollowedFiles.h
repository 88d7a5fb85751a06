#pragma once

#include "platform/inotify/FileIdentity.h"
#include "platform/inotify/FileTable.h"
#include "platform/inotify/FollowedPaths.h"
#include "platform/inotify/IdentityStore.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <chrono>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

// The files whose renames matter to the host (the documents it links to),
// each with its identity, so that a file renamed while changes were missed
// is recognised where it went. Kept in step with the renames the watcher
// sees. Identities kept from an earlier run stand for files whose paths are
// dead until the files are found again or known to be gone. The paths the
// links name are read a slice at a time and not kept: only a hash of each,
// to tell whether a link names a path. Used by the watching thread only.
//
// A link names the file at its path, whichever it is: when another file takes
// a followed path (a save that writes a new file and renames it over the old
// one, a file deleted and made again), the new file is followed there and the
// path is told to the host, which writes the new identity beside its links.
class FollowedFiles {
public:
    // The identities of the last run, before the first list: those the
    // watcher kept and those the host kept beside its links. Where the two
    // differ for a path either file is the link's.
    void Restore(fswatch::FileTable records, const fswatch::FileTable& hostRecords);
    // The paths of the last run that hold a file now: the link is right where
    // it is and names that file, also when it is another one than before
    // (the host is told). Before the search for files renamed meanwhile.
    void SettleKept();
    // Replaces the files followed by those source reads; a read under way
    // is dropped. Settle reads them.
    void Set(fswatch::FollowedPathsSource source);
    // Reads the paths and takes their identities until the deadline; true
    // while some remain.
    bool Settle(std::chrono::steady_clock::time_point deadline);
    // Drops a read under way (its connection belongs to this thread).
    void EndRead() {
        m_source = {};
        m_slice = {};
        m_sliceAt = 0;
    }
    // Paths the links named in the last whole read.
    int Named() const { return static_cast<int>(m_wanted.size()); }

    void FileRenamed(const QString& from, const QString& to);
    void FolderRenamed(const QString& from, const QString& to);
    void FileRemoved(const QString& path);
    void FolderRemoved(const QString& folder);
    // A file was made at path, or came there from a name not followed.
    void FileArrived(const QString& path);

    // A file of that identity lies at path. When it is a followed file that
    // was known elsewhere and is no longer there, it is followed here and
    // the path it had is returned. A file of an earlier run found so waits
    // in TakeFound for the links' list.
    QString Seen(const QString& path, const fswatch::FileId& id);
    // Files seen where a followed file of another identity was: once every
    // folder was gone through (the followed one may have moved on), what
    // is at those paths now is the links'.
    void SettleSeen();
    // Files of an earlier run found elsewhere whose dead paths the links'
    // list names, each as that path and where the file is now; once a list
    // was given.
    std::vector<std::pair<QString, QString>> TakeFound();
    // Files of an earlier run not found yet: files seen are worth a look.
    bool LooksForLost() const { return !m_lost.Empty(); }
    // Every folder of those devices was gone through: what was not found
    // there is gone.
    void ForgetLostOn(const std::unordered_set<uint64_t>& devices);

    // What to keep for the next run: every path a link may still name.
    fswatch::IdentitySnapshot Records() const;
    // The renames followed, and the files that took followed paths, since
    // the last call.
    std::vector<fswatch::StoredMove> TakeMoves();
    // Followed paths another file took since the last call, in order.
    std::vector<QString> TakeReplaced();
    // Something to keep changed since the last call.
    bool TakeChanged();

private:
    using Entry = fswatch::FileTable::Entry;
    void drop(const QString& path);
    bool moveEntry(const QString& from, const QString& to);
    // Whether a link may name the path: it is followed, lost or named.
    bool linked(const QString& path) const;
    // The file at path now is followed there, and told when it is not the
    // one known.
    void take(const QString& path);
    void took(const QString& path, const Entry& entry);
    void addLost(const QString& path, const Entry& entry);
    void removeLost(const QString& path);
    // Takes the identity of one path a link names.
    void settle(const QString& path, bool again);
    // The whole list was read: what no link names any more goes.
    void finishRead();
    bool named(const QString& path) const;
    // The followed path of a file; null when it is not followed.
    QString followedAt(const fswatch::FileId& id) const;

    fswatch::FileTable m_byPath;
    // The read under way, its slice and how far that was taken.
    fswatch::FollowedPathsSource m_source;
    std::vector<QString> m_slice;
    size_t m_sliceAt = 0;
    bool m_sourceDone = false;
    // Hashes of the paths named by the last whole read (sorted) and by the
    // one under way.
    std::vector<uint64_t> m_wanted;
    std::vector<uint64_t> m_wantedNext;
    // Files named twice seen under a name that may no longer be followed:
    // taken again once the read is over.
    std::vector<QString> m_again;
    // Dead paths of the links with the identity their file had, and the
    // other one the host kept for some of them.
    fswatch::FileTable m_lost;
    fswatch::FileTable m_lostToo;
    // Followed paths whose file was deleted, until a list tells whether a
    // link names them: a file made there next is the link's.
    QSet<QString> m_vacated;
    // Followed paths where a file of another identity was seen.
    std::vector<QString> m_seenOther;
    std::vector<QString> m_replaced;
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

#pragma once

#include "platform/inotify/FileIdentity.h"
#include "platform/inotify/Inotify.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

// The folders one watcher watches, by watch and by path, kept in step with
// renames, moves and deletions. A watch stands for the folder itself, not
// its name: watching a folder again under a new name gives its old watch,
// which is how a folder renamed unseen is recognised. Used by the watching
// thread only.
class WatchTree {
public:
    explicit WatchTree(fswatch::IInotify& api);

    enum class Outcome {
        // Not watched: gone, not a folder, or no access.
        Failed,
        // Not watched: no watch is left within the limit.
        LimitReached,
        // Watched now for the first time.
        New,
        // Already watched under this path.
        Same,
        // Already watched under another path (oldPath), which it and
        // everything below it have left for this one.
        Moved,
    };
    struct Result {
        int wd = -1;
        Outcome outcome = Outcome::Failed;
        QString oldPath;
        fswatch::FileId id;
    };
    // Watches one folder.
    Result Watch(const QString& folder);

    // At most this many watches (0: as many as the system gives).
    void SetMaxWatches(int max) { m_max = max; }
    int MaxWatches() const { return m_max; }

    // Stops watching the folder and everything below it.
    void RemoveTree(const QString& folder);
    // The folder and everything below it now lie at to.
    void MoveTree(const QString& from, const QString& to);
    // The kernel dropped the watch (its folder was deleted or unmounted).
    void Forget(int wd);

    // The watched folder of a watch; empty when it is not ours.
    QString PathOf(int wd) const;
    int WatchOf(const QString& folder) const;
    bool IsWatched(const QString& folder) const { return m_byPath.count(folder) != 0; }
    int Count() const { return static_cast<int>(m_byWd.size()); }

    // Checking every path again after changes were missed: a new round
    // leaves every watch unconfirmed until Confirm or QuickConfirm.
    void BeginCheck() { ++m_round; }
    void Confirm(int wd);
    bool IsConfirmed(int wd) const;
    // Confirms the watch when its recorded path still leads to its folder.
    bool QuickConfirm(int wd);
    // The watch's recorded path still leads to its folder.
    bool IsAt(int wd) const;
    // The watched folders not confirmed in this round, topmost ones only:
    // the path the tree holds each under, and the one it was known under.
    struct Unconfirmed {
        QString recorded;
        QString known;
    };
    std::vector<Unconfirmed> UnconfirmedTops() const;

    // What the watches listen for.
    static constexpr uint32_t kWatchMask =
        fswatch::kCreate | fswatch::kDelete | fswatch::kMovedFrom | fswatch::kMovedTo |
        fswatch::kAttrib | fswatch::kCloseWrite | fswatch::kMoveSelf | fswatch::kDeleteSelf;

private:
    struct Folder {
        QString path;
        fswatch::FileId id;
        uint32_t confirmed = 0;
    };
    // Descendants of folder (not the folder itself) in path order.
    std::map<QString, int>::const_iterator firstBelow(const QString& folder) const;
    static bool isBelow(const QString& path, const QString& folder);

    // A folder found at a path that another watched folder held: that
    // other one (and what lies below it) waits under a path of its own
    // until it is found elsewhere or found gone.
    void setAside(const QString& path, int wd);
    // The path a folder was last known under, for one set aside.
    QString knownPath(const QString& recorded) const;

    fswatch::IInotify& m_api;
    std::unordered_map<int, Folder> m_byWd;
    // Set-aside roots and the paths they were known under.
    QHash<QString, QString> m_setAside;
    std::map<QString, int> m_byPath;
    int m_max = 0;
    uint32_t m_round = 0;
};

// A name the desktop hides (a dot file or folder).
bool IsHiddenName(const QString& name);
// folder + "/" + name, without doubling the separator at the root.
QString JoinPath(const QString& folder, const QString& name);
// path lies inside folder (not folder itself).
bool IsInside(const QString& path, const QString& folder);

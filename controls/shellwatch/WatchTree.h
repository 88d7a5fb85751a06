#pragma once

#include "platform/inotify/Inotify.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

// The folders one watcher watches, by watch and by path, kept in step with
// renames, moves and deletions. Used by the watching thread only.
class WatchTree {
public:
    // Entries found inside folders that were just watched: path and whether
    // it is a folder.
    struct Found {
        QString path;
        bool folder = false;
    };

    // cancel, when given, ends a long AddTree early once it is set.
    explicit WatchTree(fswatch::IInotify& api, const std::atomic<bool>* cancel = nullptr);

    // Watches the folder and, when recursive, every folder below it except
    // hidden ones and symbolic links. Entries found inside are added to found
    // when it is given. Folders that cannot be watched are passed by; once
    // the watch limit is reached the rest of the tree stays unwatched.
    void AddTree(const QString& folder, bool recursive, std::vector<Found>* found = nullptr);
    // Stops watching the folder and everything below it.
    void RemoveTree(const QString& folder);
    // The folder and everything below it now lie at to.
    void MoveTree(const QString& from, const QString& to);
    // The kernel dropped the watch (its folder was deleted or unmounted).
    void Forget(int wd);

    // The watched folder of a watch; empty when it is not ours.
    QString PathOf(int wd) const;
    bool IsWatched(const QString& folder) const { return m_byPath.count(folder) != 0; }
    int Count() const { return static_cast<int>(m_byWd.size()); }

    // Called once for each AddTree that ran into the watch limit, with the
    // first folder left unwatched.
    std::function<void(const QString& folder)> onLimit;

    // What the watches listen for.
    static constexpr uint32_t kWatchMask = fswatch::kCreate | fswatch::kDelete |
                                           fswatch::kMovedFrom | fswatch::kMovedTo |
                                           fswatch::kAttrib | fswatch::kCloseWrite;

private:
    // Descendants of folder (not the folder itself) in path order.
    std::map<QString, int>::iterator firstBelow(const QString& folder);
    static bool isBelow(const QString& path, const QString& folder);

    fswatch::IInotify& m_api;
    const std::atomic<bool>* m_cancel;
    std::unordered_map<int, QString> m_byWd;
    std::map<QString, int> m_byPath;
};

// A name the desktop hides (a dot file or folder).
bool IsHiddenName(const QString& name);
// folder + "/" + name, without doubling the separator at the root.
QString JoinPath(const QString& folder, const QString& name);

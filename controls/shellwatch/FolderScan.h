#pragma once

#include "WatchTree.h"

#include "platform/inotify/FileIdentity.h"

#include <QString>

#include <chrono>
#include <deque>

// Brings folders under watch a slice at a time, so that the watching thread
// reads the kernel's events between slices and its queue never runs over
// while a large home is gone through. A folder waiting its turn is kept as
// its parent's watch and its own name: renamed meanwhile, it is found under
// its new name.
class FolderScan {
public:
    enum class Mode {
        // Watch the folders; nothing to report (a start, a drive, a folder
        // moved in).
        Watch,
        // A folder made just now: what it already holds is reported.
        Created,
        // Changes were missed: every watch is checked against what is found.
        Check,
    };

    // What a scan reports to the watching thread.
    class Sink {
    public:
        virtual ~Sink() = default;
        // Created: an entry found inside a new folder.
        virtual void FoundEntry(const QString& path, bool folder) = 0;
        // Check: a watched folder found under a new path (the tree follows).
        virtual void FolderMoved(const QString& from, const QString& to) = 0;
        // Check: a folder that had no watch.
        virtual void FolderAppeared(const QString& path) = 0;
        // Check: the watch's path is current.
        virtual void FolderConfirmed(int wd) = 0;
        // Check: a file found in a checked folder; Watch: one found while
        // LooksForFiles.
        virtual void FileSeen(const QString& path, const fswatch::FileId& id) = 0;
        virtual bool LooksForFiles() const { return false; }
        // A folder left unwatched because no watch is left.
        virtual void LimitReached(const QString& folder) = 0;
    };

    FolderScan(WatchTree& tree, Sink& sink);

    // Queues a folder and, when recursive, the folders below it that are
    // not hidden (symbolic links are not followed).
    void Add(const QString& folder, Mode mode, bool recursive);
    void Clear() {
        m_todo.clear();
        m_retry.clear();
    }
    bool IsEmpty() const { return m_todo.empty() && m_retry.empty(); }

    // Works through the queue until the deadline; true while folders wait.
    // Call it between reads of the events: a folder whose parent was renamed
    // unseen is tried again once the rename has been read.
    bool Step(std::chrono::steady_clock::time_point deadline);

private:
    struct Item {
        // The parent's watch and the name in it; -1 and the whole path for
        // a folder added from outside.
        int parentWd = -1;
        QString name;
        Mode mode = Mode::Watch;
        bool recursive = true;
        int retries = 0;
    };
    void scanOne(const Item& item);
    // Queues the item for the next step, up to a bound of tries: a rename
    // that moved its folder arrives among the next events.
    void tryAgain(const Item& item);

    WatchTree& m_tree;
    Sink& m_sink;
    std::deque<Item> m_todo;
    std::deque<Item> m_retry;
    std::vector<fswatch::FolderEntry> m_entries;
};

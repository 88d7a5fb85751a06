#pragma once

#include "LinkListStore.h"
#include "RenameChain.h"

#include "platform/ado/Connection.h"
#include "platform/inotify/FollowedPaths.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Reads the paths the watcher follows (LinkListStore::FollowedLinkPaths) a
// slice of keys at a time on the watching thread, on a connection of its own
// to the window's database of when it was made, so that no list of a million
// paths is held and the window never waits for the read. A link's path is
// followed also where renames not written yet take it: the link names that
// path as soon as they are.
class FollowedPathsRead {
public:
    // Made on the window's thread: the database, computer and share root of
    // now, and the renames waiting to be written.
    explicit FollowedPathsRead(std::shared_ptr<const RenameChain> waiting = {});
    // Appends the paths of the next slice of keys; Done once every link was
    // read. An error is logged and ends the read (Failed).
    fswatch::SliceRead Step(int64_t keys, std::vector<QString>& paths);
    // Reads of the window's database, each from the start, for the watcher.
    static fswatch::FollowedPathsReads Reads(const std::vector<PathRename>& waiting = {});

private:
    std::shared_ptr<const RenameChain> m_waiting;
    std::function<ado::Connection()> m_open;
    LinkListStore::FollowedLinks m_which;
    ado::Connection m_connection;
    bool m_started = false;
    int64_t m_next = 0;
    int64_t m_last = 0;
};

#pragma once

#include "LinkListStore.h"

#include "platform/ado/Connection.h"
#include "platform/inotify/FollowedPaths.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Reads the paths the watcher follows (LinkListStore::FollowedLinkPaths) a
// slice of keys at a time on the watching thread, on a connection of its own
// to the window's database of when it was made, so that no list of a million
// paths is held and the window never waits for the read.
class FollowedPathsRead {
public:
    // Made on the window's thread: the database, computer and share root of now.
    FollowedPathsRead();
    // Appends the paths of the next slice of keys; Done once every link was
    // read. An error is logged and ends the read (Failed).
    fswatch::SliceRead Step(int64_t keys, std::vector<QString>& paths);
    // Reads of the window's database, each from the start, for the watcher.
    static fswatch::FollowedPathsReads Reads();

private:
    std::function<ado::Connection()> m_open;
    LinkListStore::FollowedLinks m_which;
    ado::Connection m_connection;
    bool m_started = false;
    int64_t m_next = 0;
    int64_t m_last = 0;
};

#pragma once

#include <QStringList>

#include <cstdint>

// Reads the paths the watcher follows (cLinkList::FollowedLinkPaths) a slice
// of keys at a time, so that a window stays answering while a million links
// are read. Errors of a step reach the caller.
class FollowedPathsRead {
public:
    // Reads the next slice of keys; true once every link was read.
    bool Step(int64_t keys);
    // The paths read so far, in the keys' order.
    const QStringList& Paths() const { return m_paths; }

private:
    bool m_started = false;
    int64_t m_next = 0;
    int64_t m_last = 0;
    QStringList m_paths;
};

#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace fswatch {

// How one slice of a read of the followed files' paths went.
enum class SliceRead {
    // Paths were appended; more follow.
    More,
    // The last paths were appended.
    Done,
    // The read broke off (logged by the source); what was known stays.
    Failed,
};

// Reads the paths of the files the watcher follows a slice at a time, on the
// watching thread, so that no list of them all is held anywhere: each call
// appends the next slice.
using FollowedPathsSource = std::function<SliceRead(std::vector<QString>& paths)>;

// Makes a new read from the start, as often as the list is wanted.
using FollowedPathsReads = std::function<FollowedPathsSource()>;

} // namespace fswatch

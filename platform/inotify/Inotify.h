#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Change notification of the file system over Linux inotify: one instance,
// watches added and removed by folder, events read in the kernel's order.
namespace fswatch {

// Event bits with the kernel's values, so that callers need no system header.
enum EventBits : uint32_t {
    kAttrib = 0x00000004,
    kCloseWrite = 0x00000008,
    kMovedFrom = 0x00000040,
    kMovedTo = 0x00000080,
    kCreate = 0x00000100,
    kDelete = 0x00000200,
    kDeleteSelf = 0x00000400,
    kMoveSelf = 0x00000800,
    kUnmount = 0x00002000,
    kQueueOverflow = 0x00004000,
    kIgnored = 0x00008000,
    kIsFolder = 0x40000000,
};

// One event as the kernel reported it: the watch, what happened, the cookie
// that pairs the two halves of a rename, and the entry's name in the watched
// folder (empty for the folder itself).
struct RawEvent {
    int wd = -1;
    uint32_t mask = 0;
    uint32_t cookie = 0;
    QString name;
};

enum class WatchError {
    None,
    // The user's watches are used up (fs.inotify.max_user_watches).
    LimitReached,
    NotFound,
    NotFolder,
    NoAccess,
    Other,
};

// The kernel's interface, one real and one test implementation. Read and
// Wake may be called from different threads; everything else from the one
// that reads.
class IInotify {
public:
    virtual ~IInotify() = default;
    // False when no instance could be made (the reason is logged).
    virtual bool Open() = 0;
    // The watch of a folder (a folder already watched gives its watch again),
    // or -1 with the reason.
    virtual int AddWatch(const QString& folder, uint32_t mask, WatchError& error) = 0;
    virtual void RemoveWatch(int wd) = 0;
    // Appends the events that are waiting; waits up to timeoutMs (-1: until
    // events come or Wake is called) when none is. False once the instance
    // cannot be read any more.
    virtual bool Read(std::vector<RawEvent>& events, int timeoutMs) = 0;
    // Makes a waiting Read return.
    virtual void Wake() = 0;
};

// The kernel's own implementation.
std::unique_ptr<IInotify> MakeInotify();

// The limit of watches per user that applies to this process (the system's,
// or a lower one of its user namespace); 0 when it cannot be read.
long MaxUserWatches();
// Where that limit is set.
inline constexpr const char* kMaxUserWatchesSetting = "fs.inotify.max_user_watches";

} // namespace fswatch

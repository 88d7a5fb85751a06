#pragma once

#include "Inotify.h"

#include <array>

namespace fswatch {

// IInotify over the kernel: an inotify descriptor and an event descriptor
// that wakes a waiting read.
class LinuxInotify : public IInotify {
public:
    LinuxInotify() = default;
    ~LinuxInotify() override;
    LinuxInotify(const LinuxInotify&) = delete;
    LinuxInotify& operator=(const LinuxInotify&) = delete;

    bool Open() override;
    int AddWatch(const QString& folder, uint32_t mask, WatchError& error) override;
    void RemoveWatch(int wd) override;
    bool Read(std::vector<RawEvent>& events, int timeoutMs) override;
    void Wake() override;

private:
    int m_fd = -1;
    int m_wake = -1;
    // Large enough for hundreds of events per read.
    alignas(8) std::array<char, 256 * 1024> m_buffer{};
};

} // namespace fswatch

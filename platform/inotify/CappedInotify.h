#pragma once

#include "Inotify.h"

#include <memory>
#include <set>

namespace fswatch {

// The test implementation: the kernel's inotify with a lower watch limit of
// its own, so that running out of watches can be tried without changing the
// system's setting.
class CappedInotify : public IInotify {
public:
    explicit CappedInotify(int maxWatches, std::unique_ptr<IInotify> inner = MakeInotify());

    bool Open() override { return m_inner->Open(); }
    int AddWatch(const QString& folder, uint32_t mask, WatchError& error) override;
    void RemoveWatch(int wd) override;
    bool Read(std::vector<RawEvent>& events, int timeoutMs) override;
    void Wake() override { m_inner->Wake(); }

    int WatchCount() const { return static_cast<int>(m_watches.size()); }

private:
    int m_max;
    std::unique_ptr<IInotify> m_inner;
    std::set<int> m_watches;
};

} // namespace fswatch

#pragma once

#include "Inotify.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace fswatch {

// The test implementation of a lost stretch of events: the kernel's inotify,
// except that while a gap is open what Read gets is dropped, and once the
// gap closes the next Read hands the one overflow event the kernel gives
// when its queue ran over. Open and close from any thread.
class GapInotify : public IInotify {
public:
    explicit GapInotify(std::unique_ptr<IInotify> inner = MakeInotify());

    void OpenGap() { m_gap = true; }
    // Makes a waiting Read return with the overflow event.
    void CloseGap();
    // Events dropped so far, and whether one of them named that entry.
    long Dropped() const { return m_dropped.load(); }
    bool HasDropped(const QString& name) const;

    bool Open() override { return m_inner->Open(); }
    int AddWatch(const QString& folder, uint32_t mask, WatchError& error) override {
        return m_inner->AddWatch(folder, mask, error);
    }
    void RemoveWatch(int wd) override { m_inner->RemoveWatch(wd); }
    bool Read(std::vector<RawEvent>& events, int timeoutMs) override;
    void Wake() override { m_inner->Wake(); }

private:
    std::unique_ptr<IInotify> m_inner;
    std::atomic<bool> m_gap{false};
    std::atomic<bool> m_overflowDue{false};
    std::atomic<long> m_dropped{0};
    mutable std::mutex m_namesMutex;
    QSet<QString> m_droppedNames;
};

} // namespace fswatch

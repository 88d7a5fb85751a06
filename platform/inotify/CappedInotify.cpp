/*
 * Passes calls on to another IInotify and keeps the set of watch descriptors obtained from it,
 * refusing a new watch with LimitReached once the set holds m_max of them.
 */
#include "CappedInotify.h"

namespace fswatch {

CappedInotify::CappedInotify(int maxWatches, std::unique_ptr<IInotify> inner)
    : m_max(maxWatches), m_inner(std::move(inner)) {}

int CappedInotify::AddWatch(const QString& folder, uint32_t mask, WatchError& error) {
    if (static_cast<int>(m_watches.size()) >= m_max) {
        error = WatchError::LimitReached;
        return -1;
    }
    const int wd = m_inner->AddWatch(folder, mask, error);
    // The kernel gives a folder already watched its old descriptor again; in a set it counts once.
    if (wd >= 0)
        m_watches.insert(wd);
    return wd;
}

void CappedInotify::RemoveWatch(int wd) {
    m_watches.erase(wd);
    m_inner->RemoveWatch(wd);
}

bool CappedInotify::Read(std::vector<RawEvent>& events, int timeoutMs) {
    const size_t first = events.size();
    const bool ok = m_inner->Read(events, timeoutMs);
    // A watch the kernel dropped (its folder went) frees its place.
    for (size_t i = first; i < events.size(); ++i)
        if (events[i].mask & kIgnored)
            m_watches.erase(events[i].wd);
    return ok;
}

} // namespace fswatch

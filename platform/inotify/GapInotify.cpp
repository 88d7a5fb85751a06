/*
 * Wraps another IInotify and, while a gap is open, counts and drops the events it reads; closing
 * the gap makes a later Read return a single overflow event without asking the inner one.
 */
#include "GapInotify.h"

namespace fswatch {

GapInotify::GapInotify(std::unique_ptr<IInotify> inner) : m_inner(std::move(inner)) {}

void GapInotify::CloseGap() {
    m_gap = false;
    m_overflowDue = true;
    // Woken last, so that the flag is already set when the reader comes back for its next Read.
    m_inner->Wake();
}

bool GapInotify::Read(std::vector<RawEvent>& events, int timeoutMs) {
    if (m_overflowDue.exchange(false)) {
        RawEvent overflow;
        overflow.mask = kQueueOverflow;
        events.push_back(overflow);
        return true;
    }
    const size_t first = events.size();
    const bool ok = m_inner->Read(events, timeoutMs);
    if (m_gap) {
        m_dropped += long(events.size() - first);
        std::lock_guard lock(m_namesMutex);
        for (size_t i = first; i < events.size(); ++i)
            m_droppedNames.insert(events[i].name);
        events.resize(first);
    }
    return ok;
}

bool GapInotify::HasDropped(const QString& name) const {
    std::lock_guard lock(m_namesMutex);
    return m_droppedNames.contains(name);
}

} // namespace fswatch

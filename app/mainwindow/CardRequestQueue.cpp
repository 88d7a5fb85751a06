/*
 * Keeps a bounded waiting line of card requests: Append adds at the back unless the request is a
 * duplicate or the line is full, and TakeNext removes from the front.
 */
#include "CardRequestQueue.h"

#include "MainWindowLog.h"

#include <algorithm>

CardRequestQueue::Admission CardRequestQueue::Append(Request request) {
    // A mail item is its own request even when its path is another's.
    const bool waits =
        !request.mailItem && std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Request& r) {
            return !r.mailItem && r.source == request.source && r.path == request.path;
        });
    // Tested before the limit, so a duplicate offered to a full queue gets WaitsAlready, not Full.
    if (waits)
        return Admission::WaitsAlready;
    if (m_waiting.size() >= kMaxWaiting)
        return Admission::Full;
    // Logged before the move below, while the path is still in the request.
    qCInfo(lcMainWindow) << "waits for its card:" << request.path << "from road" << request.source
                         << "; waiting:" << m_waiting.size() + 1;
    m_waiting.push_back(std::move(request));
    return Admission::Queued;
}

std::optional<CardRequestQueue::Request> CardRequestQueue::TakeNext() {
    if (m_waiting.empty())
        return std::nullopt;
    Request next = std::move(m_waiting.front());
    m_waiting.pop_front();
    return next;
}

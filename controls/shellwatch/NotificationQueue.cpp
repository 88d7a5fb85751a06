/*
 * A deque behind one mutex, filled at the back and emptied from the front, which keeps the order
 * across both threads.
 */
#include "NotificationQueue.h"

bool NotificationQueue::Push(std::vector<ShellNotification>&& batch) {
    if (batch.empty())
        return false;
    std::lock_guard lock(m_mutex);
    // Looked up under the same lock as the insertion: no take can slip in between and leave new
    // items unannounced.
    const bool wasEmpty = m_items.empty();
    for (auto& n : batch)
        m_items.push_back(std::move(n));
    return wasEmpty;
}

size_t NotificationQueue::Take(std::vector<ShellNotification>& out, size_t max) {
    std::lock_guard lock(m_mutex);
    size_t moved = 0;
    while (moved < max && !m_items.empty()) {
        out.push_back(std::move(m_items.front()));
        m_items.pop_front();
        ++moved;
    }
    return moved;
}

size_t NotificationQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

void NotificationQueue::Clear() {
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

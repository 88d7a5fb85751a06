#pragma once

#include "ShellNotification.h"

#include <deque>
#include <mutex>
#include <vector>

// Hands notifications from the watching thread to the window's thread in the
// order they were seen. Neither side ever waits for the other beyond the
// moment of a push or a take.
class NotificationQueue {
public:
    // True when the queue was empty: the taking side has to be told.
    bool Push(std::vector<ShellNotification>&& batch);
    // Moves up to max notifications, oldest first, into out; the number moved.
    size_t Take(std::vector<ShellNotification>& out, size_t max);
    size_t Size() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<ShellNotification> m_items;
};

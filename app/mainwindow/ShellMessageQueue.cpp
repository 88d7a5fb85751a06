/*
 * Holds outside requests between ticks, within fixed limits. Append refuses a request that is too
 * long or finds the queue full. Serve offers each waiting request to the callback, sets aside the
 * unanswered ones and rebuilds the queue in order. Requests given up for a limit or for age go
 * through drop, which counts and logs them.
 */
#include "ShellMessageQueue.h"

#include "MainWindowLog.h"

#include <utility>

void ShellMessageQueue::drop(const clsShellMessage& message, const char* why) {
    ++m_dropped;
    // The text may be anything a sender chose; its size is enough to tell.
    qCWarning(lcMainWindow).noquote()
        << "a request of another program was dropped (" << why << "): number" << message.ShellParam
        << "with" << message.path.size() << "characters";
}

bool ShellMessageQueue::Append(const clsShellMessage& message) {
    if (message.path.size() > kMaxTextLength) {
        drop(message, "text too long");
        return false;
    }
    if (m_waiting.size() >= kMaxWaiting) {
        drop(message, "too many waiting");
        return false;
    }
    m_waiting.push_back(message);
    return true;
}

void ShellMessageQueue::Serve(const std::function<bool(const clsShellMessage&)>& serve,
                              const QDateTime& now) {
    std::deque<clsShellMessage> taken;
    taken.swap(m_waiting);
    std::deque<clsShellMessage> carried;
    // Carried-over and untouched requests stay ahead of those that came in
    // meanwhile, also when serve raised an error.
    const auto putBack = [&] {
        for (auto& message : taken)
            carried.push_back(std::move(message));
        for (auto& message : m_waiting)
            carried.push_back(std::move(message));
        m_waiting.swap(carried);
        // If 64 are carried over and 1000 came in meanwhile, the newest 64 are dropped from the
        // back.
        while (m_waiting.size() > kMaxWaiting) {
            drop(m_waiting.back(), "too many waiting");
            m_waiting.pop_back();
        }
    };
    try {
        while (!taken.empty()) {
            clsShellMessage message = std::move(taken.front());
            taken.pop_front();
            if (serve(message))
                continue;
            // A request received at 12:00:00 is dropped if still unanswered at 12:10:00. One
            // without a valid time never ages out; only the count limits remove it.
            if (message.received.isValid() && message.received.secsTo(now) >= kCarriedSeconds) {
                drop(message, "nobody serves its kind");
                continue;
            }
            carried.push_back(std::move(message));
            if (carried.size() > kMaxCarried) {
                // The oldest carried request makes room for the newest.
                drop(carried.front(), "too many of kinds nobody serves");
                carried.pop_front();
            }
        }
    } catch (...) {
        // The request being served has already left taken, so it is not put back and cannot raise
        // the same error at the next tick.
        putBack();
        throw;
    }
    putBack();
}

#pragma once

#include "clsShellMessage.h"

#include <QDateTime>

#include <cstddef>
#include <deque>
#include <functional>

// The requests of other programs, oldest first, waiting for the next tick.
// Senders are outside the program, so the queue is bounded: a text longer
// than a path can be, requests beyond the limit and requests of a kind
// nobody serves that have waited too long are dropped (and logged) rather
// than kept.
class ShellMessageQueue {
public:
    static constexpr std::size_t kMaxWaiting = 1000;
    // Requests of other kinds that are carried over from tick to tick.
    static constexpr std::size_t kMaxCarried = 64;
    static constexpr int kMaxTextLength = 4096;
    static constexpr int kCarriedSeconds = 600;

    // False when the request was dropped.
    bool Append(const clsShellMessage& message);
    // Serves the waiting requests in order: serve returns true for a request
    // it answered; the others are carried over. The queue is swapped out
    // first, so requests that arrive while serve runs (it may pump events)
    // wait behind the carried-over ones for the next tick.
    void Serve(const std::function<bool(const clsShellMessage&)>& serve, const QDateTime& now);

    std::size_t Count() const { return m_waiting.size(); }
    const std::deque<clsShellMessage>& Waiting() const { return m_waiting; }
    // How many were dropped since the queue was made.
    std::size_t DroppedCount() const { return m_dropped; }

private:
    void drop(const clsShellMessage& message, const char* why);

    std::deque<clsShellMessage> m_waiting;
    std::size_t m_dropped = 0;
};

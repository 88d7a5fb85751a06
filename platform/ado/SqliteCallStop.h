#pragma once

#include <atomic>
#include <chrono>

namespace ado {

// Whether a statement of a user's is to end: cancelled, or past its time.
// The engine's own steps end through its progress handler and interrupt; a
// function of the program's, inside one long call, has only this to look at.
// Header-only: the shell's extension compiles the functions without the rest
// of the layer.
class SqliteCallStop {
public:
    using Clock = std::chrono::steady_clock;

    // Due from now on once the limit has passed or cancel() was called,
    // until disarm().
    void arm(std::chrono::milliseconds limit) noexcept {
        m_cancelled.store(false);
        m_deadline.store((Clock::now() + limit).time_since_epoch().count());
    }
    void disarm() noexcept {
        m_deadline.store(0);
        m_cancelled.store(false);
    }
    // From any thread.
    void cancel() noexcept { m_cancelled.store(true); }
    bool due() const noexcept {
        const Clock::rep deadline = m_deadline.load(std::memory_order_relaxed);
        return deadline != 0 && (m_cancelled.load(std::memory_order_relaxed) ||
                                 Clock::now().time_since_epoch().count() > deadline);
    }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<Clock::rep> m_deadline{0}; // 0: no statement of a user's runs
};

} // namespace ado

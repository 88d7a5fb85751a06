#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ado {

class Engine;

// Server sessions that closed connections left behind, handed to the next
// open with the same key: a new session costs the server a process and cold
// catalog caches, a kept one a round trip. A session is reset when it is
// parked and checked when it is handed out; a broken one is ended, never
// handed out. Idle sessions end after idleTimeout().
class SessionPool {
public:
    static SessionPool& instance();

    SessionPool(const SessionPool&) = delete;
    SessionPool& operator=(const SessionPool&) = delete;

    // Off, every open makes a new session and every close ends it. On unless
    // TALLYBOOK_ADO_POOLING is 0 at start; turning it off ends idle sessions.
    bool enabled() const;
    void setEnabled(bool on);
    std::chrono::milliseconds idleTimeout() const;
    void setIdleTimeout(std::chrono::milliseconds timeout);

    // An idle session for key made fit for a connection with this statement
    // timeout, the most recently parked first; null when there is none.
    std::unique_ptr<Engine> take(const QByteArray& key, int timeoutSeconds);
    // Parks the engine of a closed connection, or ends its session when it
    // has no key, pooling is off or it cannot be reset.
    void give(std::unique_ptr<Engine> engine);
    // Ends the idle sessions of one key.
    void clear(const QByteArray& key);
    // Ends every idle session (the program moved to another database).
    void clearAll();

private:
    SessionPool();
    ~SessionPool() = delete;
    // At exit: idle sessions end and later closes end theirs.
    void shutdown();

    struct Idle {
        std::unique_ptr<Engine> engine;
        std::chrono::steady_clock::time_point since;
    };
    void sweep(std::stop_token stop);
    std::vector<std::unique_ptr<Engine>> takeAll();

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<QByteArray, std::vector<Idle>> m_idle;
    bool m_enabled = true;
    std::chrono::milliseconds m_timeout{std::chrono::seconds(60)};
    unsigned long m_changes = 0; // wakes the sweeper: a session parked or the timeout changed
    std::jthread m_sweeper;      // started with the first parked session
};

} // namespace ado

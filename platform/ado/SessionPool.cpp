#include "SessionPool.h"

#include "AdoLog.h"
#include "Engine.h"

namespace ado {

SessionPool& SessionPool::instance() {
    // Never destroyed: a connection held by another static may close later.
    static SessionPool* const pool = new SessionPool;
    static const struct AtExit {
        ~AtExit() { pool->shutdown(); }
    } atExit;
    return *pool;
}

SessionPool::SessionPool() : m_enabled(qEnvironmentVariable("TALLYBOOK_ADO_POOLING") != "0") {}

void SessionPool::shutdown() {
    m_sweeper.request_stop();
    if (m_sweeper.joinable())
        m_sweeper.join();
    std::lock_guard lock(m_mutex);
    m_enabled = false;
    m_idle.clear();
}

bool SessionPool::enabled() const {
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void SessionPool::setEnabled(bool on) {
    std::vector<std::unique_ptr<Engine>> ending;
    {
        std::lock_guard lock(m_mutex);
        m_enabled = on;
        if (!on)
            ending = takeAll();
    }
}

std::chrono::milliseconds SessionPool::idleTimeout() const {
    std::lock_guard lock(m_mutex);
    return m_timeout;
}

void SessionPool::setIdleTimeout(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(m_mutex);
        m_timeout = timeout;
        ++m_changes;
    }
    m_changed.notify_all();
}

std::unique_ptr<Engine> SessionPool::take(const QByteArray& key, int timeoutSeconds) {
    for (;;) {
        std::unique_ptr<Engine> engine;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_idle.find(key);
            if (!m_enabled || it == m_idle.end())
                return nullptr;
            engine = std::move(it->second.back().engine);
            it->second.pop_back();
            if (it->second.empty())
                m_idle.erase(it);
        }
        // Round trips run outside the lock; a session that fails them ends here.
        if (engine->resume(timeoutSeconds)) {
            qCDebug(lcAdoPool) << "an idle session serves a new connection";
            return engine;
        }
        qCDebug(lcAdoPool) << "an idle session was broken and ended";
    }
}

void SessionPool::give(std::unique_ptr<Engine> engine) {
    if (!engine)
        return;
    const QByteArray key = engine->poolKey();
    if (key.isEmpty() || !enabled())
        return;
    if (!engine->park()) {
        qCDebug(lcAdoPool) << "a closed session could not be reset and ended";
        return;
    }
    std::lock_guard lock(m_mutex);
    if (!m_enabled)
        return;
    m_idle[key].push_back(Idle{std::move(engine), std::chrono::steady_clock::now()});
    if (!m_sweeper.joinable())
        m_sweeper = std::jthread([this](std::stop_token stop) { sweep(stop); });
    ++m_changes;
    m_changed.notify_all();
}

void SessionPool::clear(const QByteArray& key) {
    std::vector<Idle> ending;
    std::lock_guard lock(m_mutex);
    if (auto it = m_idle.find(key); it != m_idle.end()) {
        ending = std::move(it->second);
        m_idle.erase(it);
    }
}

void SessionPool::clearAll() {
    std::vector<std::unique_ptr<Engine>> ending;
    std::lock_guard lock(m_mutex);
    ending = takeAll();
}

std::vector<std::unique_ptr<Engine>> SessionPool::takeAll() {
    std::vector<std::unique_ptr<Engine>> all;
    for (auto& [key, sessions] : m_idle)
        for (Idle& idle : sessions)
            all.push_back(std::move(idle.engine));
    m_idle.clear();
    return all;
}

void SessionPool::sweep(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<Engine>> ending;
        auto next = std::chrono::steady_clock::time_point::max();
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            auto& sessions = it->second;
            for (auto s = sessions.begin(); s != sessions.end();) {
                const auto end = s->since + m_timeout;
                if (end <= now) {
                    ending.push_back(std::move(s->engine));
                    s = sessions.erase(s);
                } else {
                    next = std::min(next, end);
                    ++s;
                }
            }
            it = sessions.empty() ? m_idle.erase(it) : std::next(it);
        }
        if (!ending.empty()) {
            // Ending a session waits on the network: not under the lock.
            lock.unlock();
            ending.clear();
            lock.lock();
            continue;
        }
        const auto changed = [this, seen = m_changes] { return m_changes != seen; };
        if (next == std::chrono::steady_clock::time_point::max())
            m_changed.wait(lock, stop, changed);
        else
            m_changed.wait_until(lock, stop, next, changed);
    }
}

} // namespace ado

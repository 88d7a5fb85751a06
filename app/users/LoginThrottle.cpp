#include "LoginThrottle.h"

#include "platform/core/GlobalsReset.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {

qint64 steadyMilliseconds() {
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    return since.elapsed();
}

std::unique_ptr<LoginThrottle>& throttleObject() {
    static std::unique_ptr<LoginThrottle> throttle;
    return throttle;
}

void resetThrottle() {
    throttleObject().reset();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(resetThrottle);

} // namespace

LoginThrottle::LoginThrottle(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds)) {}

const LoginThrottle::Record* LoginThrottle::find(const QString& name) const {
    const auto it = m_records.constFind(name.toCaseFolded());
    if (it == m_records.cend() || m_clock() - it->last >= kForgetAfterMs)
        return nullptr;
    return &*it;
}

qint64 LoginThrottle::WaitBefore(const QString& name) const {
    const Record* r = find(name);
    return r ? std::max<qint64>(0, r->until - m_clock()) : 0;
}

int LoginThrottle::Failures(const QString& name) const {
    const Record* r = find(name);
    return r ? r->failures : 0;
}

qint64 LoginThrottle::Failed(const QString& name) {
    const qint64 now = m_clock();
    const QString key = name.toCaseFolded();
    if (!m_records.contains(key) && m_records.size() >= kMaxNames) {
        const auto quietest =
            std::min_element(m_records.cbegin(), m_records.cend(),
                             [](const Record& a, const Record& b) { return a.last < b.last; });
        m_records.erase(quietest);
    }
    Record& r = m_records[key];
    if (now - r.last >= kForgetAfterMs)
        r = Record();
    ++r.failures;
    r.last = now;
    qint64 wait = 0;
    if (r.failures > kFreeFailures) {
        wait = kFirstWaitMs;
        for (int n = kFreeFailures + 1; n < r.failures && wait < kLongestWaitMs; ++n)
            wait *= 2;
        wait = std::min(wait, kLongestWaitMs);
    }
    r.until = now + wait;
    return wait;
}

void LoginThrottle::Succeeded(const QString& name) {
    m_records.remove(name.toCaseFolded());
}

LoginThrottle& gLoginThrottle() {
    auto& throttle = throttleObject();
    if (!throttle)
        throttle = std::make_unique<LoginThrottle>();
    return *throttle;
}

void ResetLoginThrottle(LoginThrottle::Clock clock) {
    throttleObject() = std::make_unique<LoginThrottle>(std::move(clock));
}

/*
 * Works out how long a login must wait from a failure count and two clock times in a FailedLogins
 * record. The functions that take a record change nothing here and leave storing to the caller;
 * those that take a name run the same arithmetic on records in m_records. One shared throttle is
 * made on first use and dropped by the globals reset.
 */
#include "LoginThrottle.h"

#include "platform/core/GlobalsReset.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace {

qint64 systemMilliseconds() {
    return QDateTime::currentMSecsSinceEpoch();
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
    : m_clock(clock ? std::move(clock) : Clock(systemMilliseconds)) {}

qint64 LoginThrottle::WaitOf(const FailedLogins& record) const {
    if (FailuresOf(record) == 0)
        return 0;
    return std::clamp<qint64>(record.UntilMs - m_clock(), 0, kLongestWaitMs);
}

int LoginThrottle::FailuresOf(const FailedLogins& record) const {
    // A clock set back by more than the forgetting time forgets as well.
    const qint64 since = m_clock() - record.LastMs;
    return since >= kForgetAfterMs || since <= -kForgetAfterMs ? 0 : record.Failures;
}

FailedLogins LoginThrottle::AfterFailure(FailedLogins record) const {
    const qint64 now = m_clock();
    // Forgotten failures must not lengthen the new wait, so counting restarts from an empty
    // record.
    if (FailuresOf(record) == 0)
        record = FailedLogins();
    ++record.Failures;
    record.LastMs = now;
    qint64 wait = 0;
    if (record.Failures > kFreeFailures) {
        wait = kFirstWaitMs;
        // One doubling for each failure after the fourth: the 4th waits 1 s, the 5th 2 s, the 8th
        // 16 s, and the 9th reaches 32 s, which is cut to 30 s.
        for (int n = kFreeFailures + 1; n < record.Failures && wait < kLongestWaitMs; ++n)
            wait *= 2;
        wait = std::min(wait, kLongestWaitMs);
    }
    record.UntilMs = now + wait;
    return record;
}

FailedLogins LoginThrottle::find(const QString& name) const {
    return m_records.value(name.toCaseFolded());
}

qint64 LoginThrottle::WaitBefore(const QString& name) const {
    return WaitOf(find(name));
}

int LoginThrottle::Failures(const QString& name) const {
    return FailuresOf(find(name));
}

qint64 LoginThrottle::Failed(const QString& name) {
    const QString key = name.toCaseFolded();
    // Only a new name needs room; a known one is counted in place.
    if (!m_records.contains(key) && m_records.size() >= kMaxNames) {
        const auto quietest = std::min_element(
            m_records.cbegin(), m_records.cend(),
            [](const FailedLogins& a, const FailedLogins& b) { return a.LastMs < b.LastMs; });
        m_records.erase(quietest);
    }
    FailedLogins& r = m_records[key];
    r = AfterFailure(r);
    return WaitOf(r);
}

void LoginThrottle::Succeeded(const QString& name) {
    m_records.remove(name.toCaseFolded());
}

// A reset destroys the object, so fetch the reference anew instead of keeping it.
LoginThrottle& gLoginThrottle() {
    auto& throttle = throttleObject();
    if (!throttle)
        throttle = std::make_unique<LoginThrottle>();
    return *throttle;
}

void ResetLoginThrottle(LoginThrottle::Clock clock) {
    throttleObject() = std::make_unique<LoginThrottle>(std::move(clock));
}

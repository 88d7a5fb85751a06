#pragma once

#include "UsersStore.h"

#include <QHash>
#include <QString>

#include <functional>

// Slows repeated failed logins under one user name, so that passwords
// cannot be tried quickly while the rightful user waits only briefly: the
// first failures in a row cost nothing, each further one makes the name wait
// before its next try, twice as long as the wait before, up to a longest
// wait. A success, or a long quiet time, forgets the failures. A user the
// database found keeps its failures on its own row (the caller stores the
// record), so that a restart gives no fresh tries and every spelling the
// database takes for that user shares one wait. A name the database does not
// know is kept here, in memory, compared without regard to letter case: a
// flood of made-up names can push out only each other.
class LoginThrottle {
public:
    static constexpr int kFreeFailures = 3;
    static constexpr qint64 kFirstWaitMs = 1000;
    static constexpr qint64 kLongestWaitMs = 30 * 1000;
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
    // The unknown names kept at most; the one quiet longest goes first.
    static constexpr int kMaxNames = 1000;

    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;
    // Without a clock, the system's clock, which a restart reads on.
    explicit LoginThrottle(Clock clock = {});

    // A stored record: milliseconds before its user may try again (a clock
    // set back waits no longer than the longest wait), the failures in a row
    // it counts, and the record a further failure makes of it.
    qint64 WaitOf(const FailedLogins& record) const;
    int FailuresOf(const FailedLogins& record) const;
    FailedLogins AfterFailure(FailedLogins record) const;

    // The same for a name the database does not know, kept here.
    qint64 WaitBefore(const QString& name) const;
    // Counts a failure and gives the wait it brings.
    qint64 Failed(const QString& name);
    void Succeeded(const QString& name);
    int Failures(const QString& name) const;

private:
    FailedLogins find(const QString& name) const;

    Clock m_clock;
    QHash<QString, FailedLogins> m_records; // by case-folded name
};

// The throttle of the program's logins.
LoginThrottle& gLoginThrottle();
// A new throttle with that clock (tests); every failure is forgotten.
void ResetLoginThrottle(LoginThrottle::Clock clock = {});

#pragma once

#include <QHash>
#include <QString>

#include <functional>

// Slows repeated failed logins under one user name, so that passwords
// cannot be tried quickly while the rightful user waits only briefly: the
// first failures in a row cost nothing, each further one makes the name wait
// before its next try, twice as long as the wait before, up to a longest
// wait. A success, or a long quiet time, forgets the failures. The caller
// keys it by the user the database found, so that every spelling the
// database takes for one user shares one wait; keys compare without regard
// to letter case.
class LoginThrottle {
public:
    static constexpr int kFreeFailures = 3;
    static constexpr qint64 kFirstWaitMs = 1000;
    static constexpr qint64 kLongestWaitMs = 30 * 1000;
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
    // The names kept at most; the one quiet longest goes first.
    static constexpr int kMaxNames = 1000;

    // Milliseconds that only go forward.
    using Clock = std::function<qint64()>;
    // Without a clock, the system's steady clock.
    explicit LoginThrottle(Clock clock = {});

    // Milliseconds before the name may try again; 0 when it may now.
    qint64 WaitBefore(const QString& name) const;
    // Counts a failure and gives the wait it brings.
    qint64 Failed(const QString& name);
    void Succeeded(const QString& name);
    // The failures in a row the name has (0 once forgotten).
    int Failures(const QString& name) const;

private:
    struct Record {
        int failures = 0;
        qint64 last = 0;  // the time of the last failure
        qint64 until = 0; // no try before this time
    };
    const Record* find(const QString& name) const;

    Clock m_clock;
    QHash<QString, Record> m_records; // by case-folded name
};

// The throttle of the program's logins.
LoginThrottle& gLoginThrottle();
// A new throttle with that clock (tests); every failure is forgotten.
void ResetLoginThrottle(LoginThrottle::Clock clock = {});

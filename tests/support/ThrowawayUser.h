#pragma once

#include <QString>

#include <sys/types.h>

// A local account made for one test and removed after it: the stand-in for
// another user of the same computer. Only root can make one.
class ThrowawayUser {
public:
    ThrowawayUser();
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;

    // Empty when the account exists; else why there is none (for GTEST_SKIP).
    const QString& unavailable() const { return m_unavailable; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }
    // Gives the file or folder (not a link's target) to this user.
    bool give(const QString& path) const;

private:
    QString m_name;
    QString m_unavailable;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_made = false;
};

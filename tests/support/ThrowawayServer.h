#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// A PostgreSQL cluster of the test's own, on a socket folder of its own, so
// that a test may stop it under the program (the shared test server keeps
// running). Stopped and removed when the object goes.
class ThrowawayServer {
public:
    ThrowawayServer();
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    // Empty when the server runs; else why there is none (for GTEST_SKIP).
    const QString& unavailable() const { return m_unavailable; }
    QString socketFolder() const { return m_dir.path(); }
    int port() const { return 5432; }
    const QString& user() const { return m_user; }
    // A login the server checks by password (the others are trusted).
    QString guardedUser() const;
    QString guardedPassword() const;

    // Stops at once, as a crash or a pulled cable would; then starts again.
    bool stop();
    bool start();

private:
    bool pgCtl(const QStringList& args, QString* output) const;

    QTemporaryDir m_dir;
    QString m_user;
    QString m_unavailable;
    bool m_made = false;
};

// Points the tests' server settings (TALLYBOOK_PG_HOST, _PORT, _USER) at a
// throwaway server while it lives, so that a suite's databases are made there.
class ThrowawayServerSettings {
public:
    explicit ThrowawayServerSettings(const ThrowawayServer& server);
    ~ThrowawayServerSettings();
    ThrowawayServerSettings(const ThrowawayServerSettings&) = delete;
    ThrowawayServerSettings& operator=(const ThrowawayServerSettings&) = delete;

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

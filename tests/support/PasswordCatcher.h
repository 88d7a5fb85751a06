#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

// A stand-in database server on a local socket that asks each client for its
// password in clear text, notes what arrives and refuses the login: what a
// server with password logins receives, where the test server trusts every
// login and never asks.
class PasswordCatcher {
public:
    PasswordCatcher();
    ~PasswordCatcher();
    PasswordCatcher(const PasswordCatcher&) = delete;
    PasswordCatcher& operator=(const PasswordCatcher&) = delete;

    // "socket folder,port", as the settings name a server.
    QString serverName() const;
    // Number of logins begun so far.
    int logins() const;
    // The passwords received, in order; a client without one sends none.
    QStringList passwords() const;

private:
    void serve();
    void answer(int fd);

    QTemporaryDir m_dir;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    int m_logins = 0;
    QStringList m_passwords;
    std::thread m_thread;
};

#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// A relay in front of the test server's local socket that counts round
// trips: every time a client speaks again after the server answered it.
// Round trips cost what the link between program and server costs, however
// fast the server, so tests count them where a time would only flatter.
class RoundTripRelay {
public:
    // Relays to the server socket of the folder and port given.
    RoundTripRelay(const QString& serverFolder, const QString& port);
    ~RoundTripRelay();
    RoundTripRelay(const RoundTripRelay&) = delete;
    RoundTripRelay& operator=(const RoundTripRelay&) = delete;

    // Empty when the relay listens; else why not.
    QString unavailable() const { return m_unavailable; }
    // The socket folder a connection names as its server to go through the relay.
    QString folder() const { return m_dir.path(); }
    // Round trips of every connection so far.
    int roundTrips() const { return m_roundTrips.load(); }

private:
    void relay();

    QTemporaryDir m_dir;
    QString m_server; // the server's socket path
    QString m_unavailable;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_roundTrips{0};
    std::thread m_thread;
};

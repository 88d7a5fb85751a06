#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A scanner server on a loopback address of its own and SANE's port that
// takes connections and never answers. It goes away after its lifetime (on
// a thread of its own, whatever the test's thread is doing), which resets
// the connections waiting on it.
class SilentScannerServer {
public:
    explicit SilentScannerServer(std::chrono::milliseconds lifetime) {
        // The whole process id: tests running side by side never share it.
        const unsigned pid = unsigned(::getpid());
        m_address = QStringLiteral("127.%1.%2.%3")
                        .arg(64 + ((pid >> 16) & 0x3f))
                        .arg((pid >> 8) & 0xff)
                        .arg(pid & 0xff);
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(6566);
        ::inet_pton(AF_INET, m_address.toLatin1().constData(), &at.sin_addr);
        m_listening = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
                      ::listen(m_fd, 8) == 0;
        m_closer = std::thread([this, lifetime] {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, lifetime, [this] { return m_stop; });
            ::close(m_fd);
            m_gone = true;
        });
    }
    ~SilentScannerServer() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_closer.join();
    }
    const QString& address() const { return m_address; }
    bool listening() const { return m_listening; }
    bool gone() const { return m_gone; }

private:
    QString m_address;
    int m_fd = -1;
    bool m_listening = false;
    std::atomic<bool> m_gone{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_closer;
};

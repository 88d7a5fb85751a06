/*
 * Passes bytes between clients and the database server and counts how often a client speaks after
 * the server's last answer. One thread runs relay(), a poll loop over a wake pipe, the listening
 * socket and both ends of each link. The constructor starts it only when all is set up, and the
 * destructor ends it through the pipe. The links belong to that thread alone; only the atomic
 * counter is shared while it runs.
 */
#include "RoundTripRelay.h"

#include "LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// One client's connection and the server's beside it.
struct Link {
    int client = -1;
    int server = -1;
    bool answered = true; // the server spoke last, or nobody yet
};

} // namespace

RoundTripRelay::RoundTripRelay(const QString& serverFolder, const QString& port)
    : m_server(serverFolder + QStringLiteral("/.s.PGSQL.") + port) {
    // Only a server named by an absolute folder has a socket file to relay to; a host name is
    // turned down here.
    if (!serverFolder.startsWith(u'/')) {
        m_unavailable = QStringLiteral("the test server is not on a local socket");
        return;
    }
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = localsocket::address(m_dir.path() + QStringLiteral("/.s.PGSQL.") + port);
    // The first step that fails skips the rest. The thread is then never started, and the
    // destructor closes whichever descriptors were opened.
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listener, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        m_unavailable = QStringLiteral("the relay cannot listen: %1").arg(strerror(errno));
        return;
    }
    m_thread = std::thread([this] { relay(); });
}

RoundTripRelay::~RoundTripRelay() {
    // Not joinable when the constructor gave up, and then there may be no pipe to write to.
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (const int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void RoundTripRelay::relay() {
    std::vector<Link> links;
    std::array<char, 65536> buffer;
    for (;;) {
        // Rebuilt each turn: entry 0 is the wake pipe, 1 the listener, and link i has its client
        // at 2 + 2i and its server at 3 + 2i. With two links the last entry is 5, the server end
        // of link 1.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link& l : links) {
            fds.push_back({l.client, POLLIN, 0});
            fds.push_back({l.server, POLLIN, 0});
        }
        // Without a time limit: the loop sleeps until a descriptor has something. A signal only
        // costs one empty turn.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        // Links accepted now are polled from the next turn on.
        const size_t polled = links.size();
        if (fds[1].revents & POLLIN) {
            Link l;
            l.client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            l.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un a = localsocket::address(m_server);
            if (l.client >= 0 && l.server >= 0 &&
                ::connect(l.server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                links.push_back(l);
            } else {
                // A client whose server connection fails is closed at once and sees its connection
                // end.
                for (const int fd : {l.client, l.server})
                    if (fd >= 0)
                        ::close(fd);
            }
        }
        // Each link's two ends; a link either end left is closed.
        std::vector<Link> open(links.begin() + long(polled), links.end());
        // Only links that were in the poll list have entries in fds; going past polled would read
        // beyond its end.
        for (size_t i = 0; i < polled; ++i) {
            Link& l = links[i];
            bool alive = true;
            for (const bool fromClient : {true, false}) {
                const pollfd& p = fds[2 + 2 * i + (fromClient ? 0 : 1)];
                if (!alive || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                // A hang-up is found by reading too: bytes still waiting are passed on first, and
                // the read that returns 0 then ends the link.
                const ssize_t got = ::read(p.fd, buffer.data(), buffer.size());
                alive = got > 0 && localsocket::writeAll(fromClient ? l.server : l.client,
                                                         buffer.data(), size_t(got));
                // Several reads in a row from the client count once. Client, client, server,
                // client makes 2: the first message counts because answered starts true, the
                // second does not, and the last follows an answer.
                if (alive && fromClient && l.answered)
                    ++m_roundTrips;
                if (alive)
                    l.answered = !fromClient;
            }
            if (alive) {
                open.push_back(l);
            } else {
                ::close(l.client);
                ::close(l.server);
            }
        }
        links = std::move(open);
    }
    // The thread closes the links still open when it is told to stop, as the destructor does not
    // know them.
    for (const Link& l : links) {
        ::close(l.client);
        ::close(l.server);
    }
}

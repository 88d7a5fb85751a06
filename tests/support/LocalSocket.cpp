#include "LocalSocket.h"

#include <QByteArray>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace localsocket {

sockaddr_un address(const QString& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    std::memcpy(a.sun_path, p.constData(), std::min(size_t(p.size()), sizeof a.sun_path - 1));
    return a;
}

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // A peer that went is an error here, not a SIGPIPE that ends the test.
        const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

} // namespace localsocket

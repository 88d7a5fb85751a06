/*
 * Forks a child that gives up root, sends the bytes and reports through its exit code whether an
 * answer came. The group changes before the user, because afterwards the child would lack the
 * right to change it.
 */
#include "ForeignPeer.h"

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

pid_t StartForeignPeer(const QByteArray& socketPath, const QByteArray& bytes) {
    const pid_t child = ::fork();
    // The parent leaves here with the child's id, or -1 when the fork failed.
    if (child != 0)
        return child;
    // Plain calls only in the forked child.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.constData(), sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
        ::_exit(2);
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 5000);
    char answer[64];
    ::_exit(::read(fd, answer, sizeof(answer)) > 0 ? 1 : 0);
}

/*
 * Asks the kernel for this process's ids and a socket peer's user.
 */
#include "LocalIdentity.h"

#include <sys/socket.h>
#include <unistd.h>

namespace ipc {

uint32_t OwnUserId() {
    return static_cast<uint32_t>(::geteuid());
}

std::optional<uint32_t> PeerUserId(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return std::nullopt;
    ucred cred{};
    socklen_t size = sizeof(cred);
    // A short result counts as failure too: the zeroed cred would otherwise read as uid 0, root.
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) !=
            0 ||
        size != sizeof(cred))
        return std::nullopt;
    return static_cast<uint32_t>(cred.uid);
}

int64_t OwnProcessId() {
    return static_cast<int64_t>(::getpid());
}

} // namespace ipc

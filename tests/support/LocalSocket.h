#pragma once

#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>

// Helpers of the tests' stand-ins on local sockets.
namespace localsocket {

// The address of the socket file at path.
sockaddr_un address(const QString& path);
// Writes all n bytes; false when the other end went.
bool writeAll(int fd, const char* p, size_t n);

} // namespace localsocket

#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

// Who we are, and who is at the other end of a connected local socket.
namespace ipc {

// The process's effective user id.
uint32_t OwnUserId();
// The user id of the process at the other end of a connected local socket
// (by its descriptor), as the kernel recorded it at connect or listen time;
// none when the kernel cannot tell.
std::optional<uint32_t> PeerUserId(qintptr socketDescriptor);
// This process's id.
int64_t OwnProcessId();

} // namespace ipc

#pragma once

#include <QString>
#include <QtGlobal>

// What the program's local-socket endpoints share.
namespace ipc {

// Whether a process accepts connections at that socket now.
bool SomeoneListens(const QString& path, int timeoutMs);

// Why a connected peer (by its socket's descriptor) is not served: a peer of
// another user, one whose user cannot be told, or one beyond the limit of
// connections served at once. Empty when it may be served.
QString PeerRefusal(qintptr socketDescriptor, int peersServed, int maxPeers);

} // namespace ipc

/*
 * Probes a local socket by connecting and dropping the connection at once, and decides whether a
 * connected peer is served, comparing its kernel-reported user with the process's own.
 */
#include "LocalEndpoint.h"

#include "LocalIdentity.h"

#include <QLocalSocket>

namespace ipc {

bool SomeoneListens(const QString& path, int timeoutMs) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool up = probe.waitForConnected(timeoutMs);
    probe.abort();
    return up;
}

QString PeerRefusal(qintptr socketDescriptor, int peersServed, int maxPeers) {
    const auto uid = PeerUserId(socketDescriptor);
    if (!uid)
        return QStringLiteral("a peer whose user cannot be told");
    if (*uid != OwnUserId())
        return QStringLiteral("a peer of another user (uid %1)").arg(*uid);
    // The count excludes this peer: with maxPeers 8, peersServed 8 refuses.
    if (peersServed >= maxPeers)
        return QStringLiteral("a peer beyond the limit of connections (uid %1)").arg(*uid);
    return QString();
}

} // namespace ipc

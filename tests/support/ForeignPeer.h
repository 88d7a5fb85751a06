#pragma once

#include <QByteArray>

#include <sys/types.h>

// A process of another user (nobody, 65534) that connects to a local socket,
// sends the bytes and waits up to five seconds for an answer. It exits 0
// when none came (the endpoint refused it), 1 when one did, 2 when it could
// not connect, 3 when it could not become that user. Only root can start it.
pid_t StartForeignPeer(const QByteArray& socketPath, const QByteArray& bytes);

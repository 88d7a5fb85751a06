#pragma once

#include "MessengerFrame.h"

#include <QLocalSocket>
#include <QString>

#include <cstdint>
#include <optional>

namespace interproc {

// A sender's blocking conversation with one receiving endpoint. Each call
// waits at most its time-out; the receiver must be a process of the same
// user.
class EndpointConnection {
public:
    explicit EndpointConnection(const QString& path);

    bool Open(int timeoutMs);
    // Still connected, with nothing unasked waiting: fit to be used again.
    bool IsAlive();
    // Who listens there.
    std::optional<EndpointInfo> Query(int timeoutMs);
    // Delivers a message and waits until the receiving window has handled
    // it; its result, or none on a time-out or a broken connection.
    std::optional<int64_t> SendCopyData(const CopyDataMessage& message, int timeoutMs);
    // Delivers a numbered message; the window's result as for SendCopyData.
    std::optional<int64_t> SendPlainMessage(const PlainMessage& message, int timeoutMs);
    // Why the last call failed.
    QString Error() const { return m_error; }
    // The reason the window gave with its last answer, if any.
    QString Refusal() const { return m_refusal; }

private:
    // Sends a message frame (empty: too large) and reads the window's result.
    std::optional<int64_t> deliver(const QByteArray& request, int timeoutMs);
    std::optional<Frame> exchange(const QByteArray& request, FrameKind answer, int timeoutMs);

    QString m_path;
    QLocalSocket m_socket;
    FrameReader m_reader;
    QString m_error;
    QString m_refusal;
};

// Whether a receiver holds the caption's endpoint now, answering or not: a
// program that is running, as against one that is not.
bool ReceiverListens(const QString& caption, int timeoutMs);

} // namespace interproc

/*
 * Carries one blocking request and its answer at a time over a local socket. Open must succeed
 * first; the public calls then encode a frame, and exchange writes it and reads until a frame of
 * the expected kind is complete. A failure once the request is being written aborts the socket,
 * because a late answer could otherwise be taken for the reply to the next request. The reason is
 * left in m_error.
 */
#include "EndpointConnection.h"

#include "EndpointFolder.h"

#include "platform/ipc/LocalEndpoint.h"
#include "platform/ipc/LocalIdentity.h"

#include <QDeadlineTimer>

namespace interproc {

EndpointConnection::EndpointConnection(const QString& path) : m_path(path) {}

bool EndpointConnection::Open(int timeoutMs) {
    m_socket.connectToServer(m_path);
    if (!m_socket.waitForConnected(timeoutMs)) {
        m_error = m_socket.errorString();
        return false;
    }
    // A socket in our folder that another user listens on is not our receiver.
    const auto uid = ipc::PeerUserId(m_socket.socketDescriptor());
    // A peer whose user id cannot be read is refused as well.
    if (!uid || *uid != ipc::OwnUserId()) {
        m_error = QStringLiteral("the receiver belongs to another user");
        m_socket.abort();
        return false;
    }
    return true;
}

bool EndpointConnection::IsAlive() {
    if (m_socket.state() != QLocalSocket::ConnectedState)
        return false;
    // Notices a receiver that hung up since.
    m_socket.waitForReadyRead(0);
    // Unread bytes would be taken for the answer to the next request, so a socket holding them
    // does not count as alive.
    return m_socket.state() == QLocalSocket::ConnectedState && m_socket.bytesAvailable() == 0;
}

std::optional<EndpointInfo> EndpointConnection::Query(int timeoutMs) {
    const auto frame = exchange(EncodeFrame(FrameKind::Query, {}), FrameKind::Info, timeoutMs);
    if (!frame)
        return std::nullopt;
    return DecodeInfo(frame->payload, &m_error);
}

std::optional<int64_t> EndpointConnection::SendCopyData(const CopyDataMessage& message,
                                                        int timeoutMs) {
    return deliver(EncodeCopyData(message), timeoutMs);
}

std::optional<int64_t> EndpointConnection::SendPlainMessage(const PlainMessage& message,
                                                            int timeoutMs) {
    return deliver(EncodePlainMessage(message), timeoutMs);
}

std::optional<int64_t> EndpointConnection::deliver(const QByteArray& request, int timeoutMs) {
    // Nothing has been written yet, so the connection stays usable.
    if (request.isEmpty()) {
        m_error = QStringLiteral("the message is larger than %1 bytes").arg(kMaxPayload);
        return std::nullopt;
    }
    m_refusal.clear();
    // No result does not prove that the message went unhandled: the time can run out after it was
    // written, so sending it again may deliver it twice.
    const auto frame = exchange(request, FrameKind::Ack, timeoutMs);
    if (!frame)
        return std::nullopt;
    return DecodeAck(frame->payload, &m_error, &m_refusal);
}

std::optional<Frame> EndpointConnection::exchange(const QByteArray& request, FrameKind answer,
                                                  int timeoutMs) {
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        m_error = QStringLiteral("not connected");
        return std::nullopt;
    }
    // One budget covers writing and reading: with 1000 ms, a write that takes 300 leaves 700 for
    // the answer.
    const QDeadlineTimer deadline(timeoutMs);
    m_socket.write(request);
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("the receiver did not take the message");
            m_socket.abort();
            return std::nullopt;
        }
    }
    for (;;) {
        Frame frame;
        QString reason;
        const auto status = m_reader.Next(&frame, &reason);
        if (status == FrameReader::Status::Ready) {
            if (frame.kind == answer)
                return frame;
            reason = QStringLiteral("an answer of the wrong kind");
        }
        // A complete frame of the wrong kind ends here too, with the reason set just above.
        if (status != FrameReader::Status::NeedMore) {
            m_error = QStringLiteral("the receiver sent %1").arg(reason);
            m_socket.abort();
            return std::nullopt;
        }
        if (m_socket.bytesAvailable() == 0 &&
            !m_socket.waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = deadline.hasExpired() ? QStringLiteral("the receiver did not answer in time")
                                            : m_socket.errorString();
            m_socket.abort();
            return std::nullopt;
        }
        // At most Wanted bytes leave the socket; what lies beyond them stays there and still
        // counts in IsAlive.
        m_reader.Append(m_socket.read(m_reader.Wanted()));
    }
}

bool ReceiverListens(const QString& caption, int timeoutMs) {
    const QString path = EndpointPath(caption);
    // An empty path counts as nobody listening.
    return !path.isEmpty() && ipc::SomeoneListens(path, timeoutMs);
}

} // namespace interproc

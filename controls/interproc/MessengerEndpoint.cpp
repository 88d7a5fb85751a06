/*
 * Receives frames from other programs on a local socket named after a caption and hands their
 * messages to one window. Listen claims the socket, acceptPeers wraps each admitted connection in
 * a Peer, and serve reads that peer's frames, calls msghook::SendMessage and writes the answer
 * back. Delivery runs window code that may pump events, close the endpoint or delete it, so serve
 * watches its objects through QPointer, and a Peer carries flags that settle who deletes it. The
 * tables at the top are shared by the whole process and have no lock, so they belong to one
 * thread.
 */
#include "MessengerEndpoint.h"

#include "EndpointFolder.h"
#include "MessengerFrame.h"

#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/Windows.h"
#include "platform/ipc/LocalEndpoint.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <map>
#include <utility>

Q_LOGGING_CATEGORY(lcEndpoint, "tallybook.interproc", QtWarningMsg)

namespace interproc {

namespace {

constexpr int kProbeMs = 500;
// What the socket buffers ahead of the reader.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// Paths held by this process. Listen adds an entry once the socket listens and Close removes it;
// the pointers do not own.
std::map<QString, MessengerEndpoint*>& ownEndpoints() {
    static std::map<QString, MessengerEndpoint*> endpoints;
    return endpoints;
}

std::map<uint32_t, MessengerEndpoint::RefusalText>& acceptedMessages() {
    static std::map<uint32_t, MessengerEndpoint::RefusalText> numbers;
    return numbers;
}

QString& deliveredText() {
    static QString text;
    return text;
}

MessengerEndpoint::CopyDataRefusal& copyDataRefusal() {
    static MessengerEndpoint::CopyDataRefusal explain = nullptr;
    return explain;
}

} // namespace

// One connected sender.
class MessengerEndpoint::Peer : public QObject {
public:
    // Takes the socket over from the server, so it lives and dies with the peer. The read buffer
    // cap holds a fast sender back; a longer frame gathers in reader.
    Peer(QLocalSocket* socket, QObject* parent) : QObject(parent), socket(socket) {
        socket->setParent(this);
        socket->setReadBufferSize(kReadBufferBytes);
        idle.setSingleShot(true);
        idle.setInterval(kIdleMs);
    }
    QLocalSocket* socket;
    FrameReader reader;
    QTimer idle;
    // Set while serve is on the stack for this peer; the disconnected handler then leaves the
    // deletion to serve.
    bool busy = false;
    bool dropped = false;
};

MessengerEndpoint::MessengerEndpoint(int32_t window, QObject* parent)
    : QObject(parent), m_window(window) {}

MessengerEndpoint::~MessengerEndpoint() {
    Close();
}

void MessengerEndpoint::ExplainCopyData(CopyDataRefusal explain) {
    copyDataRefusal() = explain;
}

void MessengerEndpoint::AcceptPlainMessage(uint32_t number, RefusalText explain) {
    acceptedMessages()[number] = explain;
}

QString MessengerEndpoint::DeliveredText() {
    return deliveredText();
}

bool MessengerEndpoint::IsPlainMessageAccepted(uint32_t number) {
    return acceptedMessages().count(number) > 0;
}

MessengerEndpoint* MessengerEndpoint::OwnEndpointAt(const QString& path) {
    const auto it = ownEndpoints().find(path);
    return it == ownEndpoints().end() ? nullptr : it->second;
}

bool MessengerEndpoint::IsListening() const {
    return m_server && m_server->isListening();
}

void MessengerEndpoint::Close() {
    if (!m_path.isEmpty()) {
        if (OwnEndpointAt(m_path) == this)
            ownEndpoints().erase(m_path);
    }
    if (m_server) {
        // Closing removes the socket file.
        m_server->close();
        // Peers survive this, since their sockets were moved from the server to them.
        m_server.reset();
    }
    // Senders that kept their connection learn that the caption went.
    const QObjectList kids = children();
    // abort raises disconnected, whose handler marks the peer dropped and deletes it later, or
    // leaves that to serve if the peer is busy.
    for (QObject* child : kids) {
        if (auto* peer = dynamic_cast<Peer*>(child))
            peer->socket->abort();
    }
    m_path.clear();
    m_caption.clear();
}

MessengerEndpoint::Result MessengerEndpoint::Listen(const QString& caption) {
    if (caption.isEmpty()) {
        Close();
        return Result::Unavailable;
    }
    const QString path = EndpointPath(caption);
    if (path.isEmpty()) {
        Close();
        return Result::Unavailable;
    }
    // Captions equal in their first 255 characters share a path, so a change beyond that keeps the
    // socket and its senders.
    if (path == m_path && IsListening())
        return Result::Listening;
    // This check and the probe come before Close: when they find the new caption taken, the
    // endpoint stays on its old one.
    if (OwnEndpointAt(path))
        return Result::InUse;
    if (ipc::SomeoneListens(path, kProbeMs))
        return Result::InUse;
    Close();
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError) {
            qCWarning(lcEndpoint) << "cannot receive at" << path << ":" << server->errorString();
            return Result::Unavailable;
        }
        // A process that died left its socket, or another receiver took
        // the caption since the probe.
        if (ipc::SomeoneListens(path, kProbeMs))
            return Result::InUse;
        // Done only after the probe found nobody: removing the file of a live receiver would cut
        // it off from new senders.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            if (ipc::SomeoneListens(path, kProbeMs))
                return Result::InUse;
            qCWarning(lcEndpoint) << "cannot receive at" << path << ":" << server->errorString();
            return Result::Unavailable;
        }
    }
    connect(server.get(), &QLocalServer::newConnection, this, &MessengerEndpoint::acceptPeers);
    m_server = std::move(server);
    m_path = path;
    m_caption = caption.left(255);
    ownEndpoints()[m_path] = this;
    return Result::Listening;
}

void MessengerEndpoint::acceptPeers() {
    // One signal may stand for several connections. m_server is looked at anew each round, because
    // serve can run window code that closes the endpoint.
    while (m_server) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // Only this user's processes; the limit is looked at below.
        QString refusal = ipc::PeerRefusal(socket->socketDescriptor(), 0, kMaxPeers);
        // Connections held open without a word must not shut the user's own
        // senders out: the one quiet the longest makes room.
        if (refusal.isEmpty() && m_peers >= kMaxPeers && !letQuietestPeerGo())
            refusal = ipc::PeerRefusal(socket->socketDescriptor(), m_peers, kMaxPeers);
        // The user check came first, with a count of 0, so a connection refused there never costs
        // a waiting peer its place.
        if (!refusal.isEmpty()) {
            qCWarning(lcEndpoint).noquote() << "refused" << refusal;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* peer = new Peer(socket, this);
        ++m_peers;
        // Counted down at deletion, not at the drop: with 32 peers, letting one go and adding the
        // new one gives 33 until the event loop deletes the old.
        connect(peer, &QObject::destroyed, this, [this] { --m_peers; });
        connect(socket, &QLocalSocket::readyRead, peer, [this, peer] { serve(peer); });
        connect(socket, &QLocalSocket::disconnected, peer, [peer] {
            peer->dropped = true;
            if (!peer->busy)
                peer->deleteLater();
        });
        connect(&peer->idle, &QTimer::timeout, peer, [peer] {
            qCInfo(lcEndpoint) << "let an idle peer go";
            peer->socket->abort();
        });
        peer->idle.start();
        // Data may have arrived before readyRead was connected, and might raise no further signal.
        serve(peer);
    }
}

bool MessengerEndpoint::letQuietestPeerGo() {
    Peer* quietest = nullptr;
    for (QObject* child : children()) {
        auto* peer = dynamic_cast<Peer*>(child);
        // One being served, or on its way out, is not waiting.
        if (!peer || peer->busy || peer->dropped)
            continue;
        // The timers share one interval, so the least time left means the longest silence: a peer
        // quiet for 20 s has about 10000 ms left and goes before one quiet for 5 s with about
        // 25000.
        if (!quietest || peer->idle.remainingTime() < quietest->idle.remainingTime())
            quietest = peer;
    }
    if (!quietest)
        return false;
    qCWarning(lcEndpoint) << "let the quietest of" << m_peers << "connections go for a new one";
    quietest->dropped = true;
    quietest->socket->abort();
    quietest->deleteLater();
    return true;
}

void MessengerEndpoint::serve(Peer* peer) {
    // A message's window may pump events; the frames behind it wait.
    if (peer->busy)
        return;
    // Window code run below may delete the endpoint or the peer, so both are tested after a
    // delivery before they are touched.
    const QPointer<MessengerEndpoint> self(this);
    const QPointer<Peer> alive(peer);
    peer->busy = true;
    peer->idle.start();
    while (alive && !alive->dropped) {
        // Asks for no more than the current frame lacks. For a payload of 20 bytes the first round
        // reads the 12 header bytes and gets NeedMore, the second reads the 20.
        peer->reader.Append(peer->socket->read(peer->reader.Wanted()));
        Frame frame;
        QString reason;
        const auto status = peer->reader.Next(&frame, &reason);
        if (status == FrameReader::Status::NeedMore) {
            if (peer->socket->bytesAvailable() > 0)
                continue;
            break;
        }
        std::optional<CopyDataMessage> message;
        if (status == FrameReader::Status::Ready && frame.kind == FrameKind::Query) {
            peer->socket->write(EncodeInfo({m_window, m_caption}));
            continue;
        }
        if (status == FrameReader::Status::Ready && frame.kind == FrameKind::Message) {
            const auto plain = DecodePlainMessage(frame.payload, &reason);
            if (!plain) {
                qCWarning(lcEndpoint).noquote() << "dropped a peer that sent" << reason;
                peer->dropped = true;
                peer->socket->abort();
                break;
            }
            intptr_t result = 0;
            QString refusal;
            // A number that is not registered leaves result at 0 and still gets an
            // acknowledgement, so the sender has its answer and the connection stays.
            const auto accepted = acceptedMessages().find(plain->number);
            if (accepted != acceptedMessages().end()) {
                const RefusalText explain = accepted->second;
                // Checked to be UTF-8 when the frame was read. A window that
                // pumps events may take another message meanwhile.
                const QString outer =
                    std::exchange(deliveredText(), QString::fromUtf8(plain->text));
                // Runs at the end of this block, after explain, so explain can still read the text
                // and an interrupted outer message then gets its own back.
                const auto delivered = qScopeGuard([&] { deliveredText() = outer; });
                result = msghook::SendMessage(m_window, plain->number,
                                              static_cast<intptr_t>(plain->wParam),
                                              static_cast<intptr_t>(plain->lParam));
                if (explain)
                    refusal = explain(result);
            } else {
                qCWarning(lcEndpoint) << "did not deliver message" << plain->number
                                      << "that no window here takes from outside";
            }
            // The peer was a child of the endpoint and is gone too, so there is no busy flag left
            // to reset.
            if (!self)
                return;
            if (!refusal.isEmpty())
                qCInfo(lcEndpoint).noquote()
                    << "refused message" << plain->number << ":" << refusal;
            if (alive && !alive->dropped)
                alive->socket->write(EncodeAck(result, refusal));
            continue;
        }
        if (status == FrameReader::Status::Ready && frame.kind == FrameKind::CopyData)
            message = DecodeCopyData(frame.payload, &reason);
        else if (status == FrameReader::Status::Ready)
            reason = QStringLiteral("a frame only a receiver sends");
        // Also reached with a Bad status, whose reason came from the reader. The reader cannot
        // find the next frame after that, so the connection ends.
        if (!message) {
            qCWarning(lcEndpoint).noquote() << "dropped a peer that sent" << reason;
            peer->dropped = true;
            peer->socket->abort();
            break;
        }
        // record points into text and message, so both must last until explain has seen the
        // record.
        QByteArray text = message->data;
        msghook::CopyDataRecord record;
        record.dwData = message->dwData;
        record.cbData = static_cast<uint32_t>(text.size());
        record.lpData = text.constData(); // followed by Qt's terminating zero
        record.senderCaption = &message->senderCaption;
        const intptr_t result =
            msghook::SendMessage(m_window, msghook::WM_COPYDATA, message->senderHandle,
                                 reinterpret_cast<intptr_t>(&record));
        if (!self)
            return;
        const CopyDataRefusal explain = copyDataRefusal();
        const QString refusal = explain ? explain(record) : QString();
        if (!refusal.isEmpty())
            qCInfo(lcEndpoint).noquote() << "refused a copy-data message:" << refusal;
        if (alive && !alive->dropped)
            alive->socket->write(EncodeAck(result, refusal));
    }
    if (!alive)
        return;
    peer->busy = false;
    // The disconnected handler did not delete a peer dropped while busy, so that is finished here.
    if (peer->dropped)
        peer->deleteLater();
}

} // namespace interproc

/*
 * Answers menu clicks over a local socket, one request per connection. Listen claims the socket
 * path, acceptPeers wraps an admitted connection in a Peer, and serve feeds that peer's bytes to
 * its MenuRequestReader until a request is whole or bad. The handler's replies then go back and
 * the connection ends; a bad request gets a reply for no path. Socket and timer signals drive the
 * work, and m_peers counts the Peer objects alive.
 */
#include "MenuEndpoint.h"

#include "platform/ipc/LocalEndpoint.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcMenuEndpoint, "tallybook.filemanager", QtWarningMsg)

namespace filemanager {

namespace {

constexpr int kProbeMs = 500;

} // namespace

class MenuEndpoint::Peer : public QObject {
public:
    Peer(QLocalSocket* s, QObject* parent) : QObject(parent), socket(s) {
        socket->setParent(this);
        // Holds one frame of the greatest size, 8 + 262144 = 262152 bytes; Qt buffers no more than
        // this for a peer that keeps sending.
        socket->setReadBufferSize(kRequestHeaderSize + kMaxRequestPayload);
        deadline.setSingleShot(true);
        deadline.start(kPeerMs);
    }
    QLocalSocket* socket;
    MenuRequestReader reader;
    QTimer deadline;
    bool done = false;
};

MenuEndpoint::MenuEndpoint(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

MenuEndpoint::~MenuEndpoint() {
    Close();
}

bool MenuEndpoint::IsListening() const {
    return m_server && m_server->isListening();
}

void MenuEndpoint::Close() {
    if (m_server) {
        // Closing removes the socket file.
        m_server->close();
        m_server.reset();
    }
    // Aborting emits disconnected, which schedules the peer's deletion; m_peers goes down only
    // when that deletion runs.
    const QObjectList kids = children();
    for (QObject* child : kids)
        if (auto* peer = dynamic_cast<Peer*>(child))
            peer->socket->abort();
}

QString MenuEndpoint::Listen() {
    if (IsListening())
        return QString();
    const QString path = MenuEndpointPath();
    if (path.isEmpty())
        return QStringLiteral("there is no private runtime folder for its socket");
    // This probe has to come before removeServer below, which would otherwise take the socket file
    // away from a process that still listens.
    if (ipc::SomeoneListens(path, kProbeMs))
        return QStringLiteral("another process listens at %1").arg(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // A process that died left its socket.
        QLocalServer::removeServer(path);
        if (!server->listen(path))
            return QStringLiteral("%1: %2").arg(path, server->errorString());
    }
    connect(server.get(), &QLocalServer::newConnection, this, &MenuEndpoint::acceptPeers);
    m_server = std::move(server);
    return QString();
}

void MenuEndpoint::acceptPeers() {
    // One newConnection signal can stand for several waiting connections, so the queue is emptied
    // here.
    while (m_server) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        const QString refusal = ipc::PeerRefusal(socket->socketDescriptor(), m_peers, kMaxPeers);
        if (!refusal.isEmpty()) {
            qCWarning(lcMenuEndpoint).noquote() << "refused" << refusal;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* peer = new Peer(socket, this);
        ++m_peers;
        connect(peer, &QObject::destroyed, this, [this] { --m_peers; });
        connect(socket, &QLocalSocket::readyRead, peer, [this, peer] { serve(peer); });
        connect(socket, &QLocalSocket::disconnected, peer, [peer] { peer->deleteLater(); });
        connect(&peer->deadline, &QTimer::timeout, peer, [peer] {
            qCInfo(lcMenuEndpoint) << "let a silent peer go";
            peer->socket->abort();
        });
        // Bytes that arrived before readyRead was connected raise no signal of their own, so they
        // are read now.
        serve(peer);
    }
}

void MenuEndpoint::serve(Peer* peer) {
    if (peer->done)
        return;
    MenuRequest request;
    QString reason;
    MenuRequestReader::Status status = MenuRequestReader::Status::NeedMore;
    while (status == MenuRequestReader::Status::NeedMore && peer->socket->bytesAvailable() > 0) {
        peer->reader.Append(peer->socket->read(peer->reader.Wanted()));
        status = peer->reader.Next(&request, &reason);
    }
    if (status == MenuRequestReader::Status::NeedMore)
        return;
    // Set before the handler runs, so later bytes from this peer cannot start a second answer.
    peer->done = true;
    std::vector<MenuReply> replies;
    if (status == MenuRequestReader::Status::Bad)
        qCWarning(lcMenuEndpoint).noquote() << "refused a peer that sent" << reason;
    else if (m_handler)
        replies = m_handler(request);
    // An answer for another number of paths would be read as no answer.
    if (replies.size() != static_cast<size_t>(request.paths.size()))
        replies.clear();
    // One request a connection: the answer ends it.
    peer->socket->write(EncodeMenuReply(replies));
    // Unlike abort, this lets the pending reply go out first; the deadline still runs and ends a
    // peer that does not read it.
    peer->socket->disconnectFromServer();
}

} // namespace filemanager

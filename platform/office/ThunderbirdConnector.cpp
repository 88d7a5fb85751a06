/*
 * Serves a local socket through which Thunderbird's side sends framed messages, and passes them to
 * a bridge shared with the application objects it hands out. CreateApplication starts the
 * listening, serve accepts connections, and each one gets a frame reader and a reply to every
 * message. It also tells whether Thunderbird runs or is installed.
 */
#include "ThunderbirdConnector.h"

#include "MailBridge.h"
#include "OfficeProcesses.h"
#include "platform/core/AppError.h"
#include "platform/ipc/LocalEndpoint.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMailBridge)

namespace office {

namespace {

// The host keeps one connection; a few more cover a host restarting.
constexpr int kMaxPeers = 4;
constexpr long kErrNoEndpoint = 429;

const char* const kApplicationIni[] = {
    "/usr/lib/thunderbird/application.ini",
    "/usr/lib64/thunderbird/application.ini",
    "/opt/thunderbird/application.ini",
};

} // namespace

bool ThunderbirdRuns() {
    // Static, so that the ids remembered by one call spare work in the next.
    static OfficeProcesses processes(
        {QByteArrayLiteral("thunderbird"), QByteArrayLiteral("thunderbird-bin")},
        QByteArrayLiteral("/proc"));
    return processes.Scan();
}

bool ThunderbirdInstalled() {
    for (const char* path : kApplicationIni)
        if (QFile::exists(QString::fromLatin1(path)))
            return true;
    return false;
}

// An empty running function means the real process check, and an empty endpoint means the default
// path.
ThunderbirdConnector::ThunderbirdConnector(MailItemFactory factory, QString endpoint,
                                           std::function<bool()> running)
    : m_bridge(std::make_shared<ThunderbirdBridge>(
          std::move(factory),
          running ? std::move(running) : std::function<bool()>(ThunderbirdRuns))),
      m_endpoint(endpoint.isEmpty() ? mailbridge::EndpointPath() : std::move(endpoint)) {}

ThunderbirdConnector::~ThunderbirdConnector() = default;

std::shared_ptr<IMailApplication> ThunderbirdConnector::CreateApplication() {
    // Listening comes first: if the endpoint cannot be had, this throws and no application is
    // handed out.
    listen();
    return std::make_shared<ThunderbirdMailApplication>(m_bridge);
}

void ThunderbirdConnector::listen() {
    if (m_server && m_server->isListening())
        return;
    if (m_endpoint.isEmpty())
        throw AppError(kErrNoEndpoint,
                       QStringLiteral("No folder of this user's own holds the mail endpoint"),
                       QStringLiteral("Thunderbird"));
    // A socket no one answers is left over from an earlier run.
    if (ipc::SomeoneListens(m_endpoint, 500))
        throw AppError(kErrNoEndpoint,
                       QStringLiteral("Another Tallybook serves Thunderbird's buttons already"),
                       QStringLiteral("Thunderbird"));
    QLocalServer::removeServer(m_endpoint);
    // A server left by a failed listen is replaced here, so a later call can try again; on the
    // first call the pointer is null and delete does nothing.
    delete m_server;
    m_server = new QLocalServer(this);
    // The access option takes effect when listen creates the socket, so it is set beforehand.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_endpoint))
        throw AppError(kErrNoEndpoint,
                       QStringLiteral("The mail endpoint cannot listen: ") +
                           m_server->errorString(),
                       QStringLiteral("Thunderbird"));
    connect(m_server, &QLocalServer::newConnection, this, &ThunderbirdConnector::serve);
}

void ThunderbirdConnector::serve() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const QString refusal = ipc::PeerRefusal(socket->socketDescriptor(), m_peers, kMaxPeers);
        if (!refusal.isEmpty()) {
            qCWarning(lcMailBridge) << "Refused" << refusal;
            // A refused peer was never counted, and its disconnected handler is not yet connected,
            // so m_peers stays right.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_peers;
        // The handler below holds the reader, so a frame split over several reads is put together,
        // separately for each connection.
        auto reader = std::make_shared<mailbridge::FrameReader>();
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            --m_peers;
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
            if (!reader->Feed(socket->readAll())) {
                socket->write(mailbridge::Frame(mailbridge::Reply(false, reader->refusal())));
                // The socket closes only after the pending reply has been written, so the peer
                // still learns the reason.
                socket->disconnectFromServer();
                return;
            }
            // One read can complete several frames or none; each complete one is answered in
            // order.
            while (const auto body = reader->Next()) {
                const mailbridge::Parsed parsed = mailbridge::Parse(*body);
                // An empty refusal means success. Parse's own refusal stands when there is no
                // message; otherwise the bridge's answer replaces it.
                QString refusal = parsed.refusal;
                if (parsed.message)
                    refusal = m_bridge->Apply(*parsed.message);
                if (!refusal.isEmpty())
                    qCWarning(lcMailBridge) << "Refused a message:" << refusal;
                socket->write(mailbridge::Frame(mailbridge::Reply(refusal.isEmpty(), refusal)));
            }
        });
    }
}

} // namespace office

/*
 * Decides whether this process is the running instance by who holds a local socket named after the
 * caption. IsAnotherInstanceRunning probes the endpoint, then tries to listen on it, and removes a
 * socket file only after a second probe finds nobody there. The server it wins is kept in
 * m_server, where Endpoint hands it out.
 */
#include "SingleInstance.h"

#include "platform/core/AppError.h"
#include "platform/desktop/RuntimeFolder.h"

#include <QLocalSocket>

namespace {

constexpr int kConnectWaitMs = 500;

bool someoneListens(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool up = probe.waitForConnected(kConnectWaitMs);
    probe.abort();
    return up;
}

QString endpointIn(const QString& folder, const QString& caption) {
    QString name = caption;
    // A slash would be read as a folder, so "A/B" becomes "A_B".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + name;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::EndpointPath(const QString& caption) {
    const QString folder = desktop::privateRuntimeFolder();
    return folder.isEmpty() ? QString() : endpointIn(folder, caption);
}

bool SingleInstance::IsAnotherInstanceRunning(const QString& caption) {
    QString refusal;
    const QString folder = desktop::privateRuntimeFolder(&refusal);
    if (folder.isEmpty())
        throw AppError(75, refusal, QStringLiteral("SingleInstance"));
    const QString path = endpointIn(folder, caption);
    if (someoneListens(path))
        return true;
    auto server = std::make_unique<QLocalServer>();
    // Must be set before listen, which creates the socket with access for this user only.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // Other errors do not point to another instance: the answer is false and Endpoint() stays
        // null.
        if (server->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // Either a process that died left its socket file, or another
        // instance took the endpoint since the probe.
        if (someoneListens(path))
            return true;
        QLocalServer::removeServer(path);
        // Another process may have taken the endpoint just after the removal; the probe then gives
        // the answer.
        if (!server->listen(path))
            return someoneListens(path);
    }
    connect(server.get(), &QLocalServer::newConnection, this, [this] {
        // With draining off, connections stay pending in the server for the messenger to take.
        if (!m_drain || !m_server)
            return;
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            peer->abort();
            peer->deleteLater();
        }
    });
    m_server = std::move(server);
    return false;
}

#include "SingleInstance.h"

#include "MainWindowLog.h"

#include "platform/core/AppPaths.h"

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

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::EndpointPath(const QString& caption) {
    QString name = caption;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return AppPaths::runtimeDir() + QLatin1Char('/') + name;
}

bool SingleInstance::IsAnotherInstanceRunning(const QString& caption) {
    const QString path = EndpointPath(caption);
    if (someoneListens(path))
        return true;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError) {
            qCWarning(lcMainWindow)
                << "cannot hold the endpoint" << path << "-" << server->errorString();
            return false;
        }
        // Either a process that died left its socket file, or another
        // instance took the endpoint since the probe.
        if (someoneListens(path))
            return true;
        qCInfo(lcMainWindow) << "removing the endpoint a process that ended left:" << path;
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            qCWarning(lcMainWindow)
                << "cannot hold the endpoint" << path << "-" << server->errorString();
            return someoneListens(path);
        }
    }
    connect(server.get(), &QLocalServer::newConnection, this, [this] {
        if (!m_drain || !m_server)
            return;
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            qCInfo(lcMainWindow) << "refused a connection on the endpoint";
            peer->abort();
            peer->deleteLater();
        }
    });
    m_server = std::move(server);
    return false;
}

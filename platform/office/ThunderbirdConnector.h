#pragma once

#include "MailApplication.h"
#include "ThunderbirdMailApplication.h"

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// Connects the program to the mail program's extension: the mail layer's own
// endpoint takes the frames the sender (as the extension's host) passes on,
// and each application object made reads what they reported.
namespace office {

class ThunderbirdConnector : public QObject, public IMailConnector {
    Q_OBJECT
public:
    // endpoint: the socket to listen on (empty: the mail layer's own);
    // running: whether the mail program runs for this user (empty: read
    // from the process list).
    explicit ThunderbirdConnector(MailItemFactory factory, QString endpoint = QString(),
                                  std::function<bool()> running = {});
    ~ThunderbirdConnector() override;

    // Listens on the endpoint when not yet listening; throws AppError when
    // it cannot.
    std::shared_ptr<IMailApplication> CreateApplication() override;

    std::shared_ptr<ThunderbirdBridge> Bridge() const { return m_bridge; }

private:
    void listen();
    void serve();

    std::shared_ptr<ThunderbirdBridge> m_bridge;
    QString m_endpoint;
    QLocalServer* m_server = nullptr;
    int m_peers = 0;
};

// True when a Thunderbird of this user runs.
bool ThunderbirdRuns();
// True when Thunderbird is installed (its application.ini found).
bool ThunderbirdInstalled();

} // namespace office

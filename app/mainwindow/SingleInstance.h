#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

// The per-user local endpoint named after the main window's caption. Holding
// it marks this process as the running instance; the messenger receives
// other programs' requests on it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The endpoint's full path in the user's private runtime folder; empty
    // when there is no private folder for it.
    static QString EndpointPath(const QString& caption);

    // True when another instance holds the endpoint. Otherwise takes the
    // endpoint (replacing one left behind by a process that died) and
    // returns false. Throws, naming the folders, when no folder is private.
    bool IsAnotherInstanceRunning(const QString& caption);

    // The endpoint while this process holds it, else null.
    QLocalServer* Endpoint() const { return m_server.get(); }
    // Whether connections are closed at once (while no messenger reads them).
    void SetDrainConnections(bool drain) { m_drain = drain; }

private:
    std::unique_ptr<QLocalServer> m_server;
    bool m_drain = true;
};

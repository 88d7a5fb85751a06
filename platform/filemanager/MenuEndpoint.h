#pragma once

#include "MenuRequest.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;

namespace filemanager {

// The local socket on which the running program hears its menu items'
// clicks. Only processes of the same user are served, each for one request
// of bounded size; the handler decides which of its paths are taken.
class MenuEndpoint : public QObject {
    Q_OBJECT
public:
    // Answers for each path of the request, in order, whether it was taken
    // (nothing refuses it as a whole); it must not wait for the user.
    using Handler = std::function<std::vector<MenuReply>(const MenuRequest&)>;

    explicit MenuEndpoint(Handler handler, QObject* parent = nullptr);
    ~MenuEndpoint() override;

    // Holds the endpoint's socket; a socket left by a process that died is
    // replaced. Why it cannot, else empty.
    QString Listen();
    void Close();
    bool IsListening() const;

    static constexpr int kMaxPeers = 16;
    // A peer that has not sent its request by then is let go.
    static constexpr int kPeerMs = 10000;

private:
    class Peer;
    void acceptPeers();
    void serve(Peer* peer);

    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
    int m_peers = 0;
};

} // namespace filemanager

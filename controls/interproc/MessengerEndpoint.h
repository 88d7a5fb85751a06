#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QLocalServer;
namespace msghook {
struct CopyDataRecord;
}
class QLocalSocket;

namespace interproc {

// The local socket on which one window receives other programs' messages,
// named after the window's caption. It answers only processes of the same
// user, checks every frame and hands each message to the window as
// WM_COPYDATA, answering with the result once the window's procedure has
// returned.
class MessengerEndpoint : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Listening,  // this endpoint now holds the caption's socket
        InUse,      // a running receiver holds it
        Unavailable // no caption, or the socket could not be made
    };

    explicit MessengerEndpoint(int32_t window, QObject* parent = nullptr);
    ~MessengerEndpoint() override;

    // Moves the endpoint to the caption's socket (closing the previous one);
    // a socket left by a process that died is replaced.
    Result Listen(const QString& caption);
    void Close();
    bool IsListening() const;
    QString Caption() const { return m_caption; }
    int32_t Window() const { return m_window; }

    // The endpoint of this process at that path, if any.
    static MessengerEndpoint* OwnEndpointAt(const QString& path);

    // Why a window did not act on a message, from its answer; empty when it
    // did.
    using RefusalText = QString (*)(intptr_t answer);

    // Numbered messages other programs may send to the windows of this
    // process; every other number is answered 0 and not delivered. With
    // explain, an answer that says the window did not act goes back with the
    // reason.
    static void AcceptPlainMessage(uint32_t number, RefusalText explain = nullptr);
    static bool IsPlainMessageAccepted(uint32_t number);
    // The text of the numbered message being delivered (a macro names its
    // document there), read by the window while it handles the message;
    // empty at any other time.
    static QString DeliveredText();
    // Why the window did not act on a copy-data message it was handed; empty
    // when it did. With explain, a sender learns it with the window's result.
    using CopyDataRefusal = QString (*)(const msghook::CopyDataRecord& record);
    static void ExplainCopyData(CopyDataRefusal explain);

    // Connections served at once; a new one beyond them takes the place of
    // the one that has said nothing the longest, and is refused only while
    // every one is being served.
    static constexpr int kMaxPeers = 32;
    // A peer that sends nothing for this long is let go.
    static constexpr int kIdleMs = 30000;

private:
    class Peer;
    void acceptPeers();
    // Ends the connection that waited longest without a message; false when
    // every one is being served.
    bool letQuietestPeerGo();
    void serve(Peer* peer);

    int32_t m_window;
    QString m_caption;
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    int m_peers = 0;
};

} // namespace interproc

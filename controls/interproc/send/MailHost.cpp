/*
 * Relays frames between the standard input and output and a local socket, strictly one at a time.
 * RunMailHost reads and parses a frame, Forwarder sends it to the running program and waits for
 * the reply, and that reply or a refusal is written before the next frame is read. Forwarder also
 * remembers the start and the message shown in each tab, so that a program started later can be
 * brought up to date. A frame that is too long or cannot be parsed is refused and the loop goes
 * on; an input that ends stops it.
 */
#include "MailHost.h"

#include "platform/office/MailBridge.h"

#include <QFileInfo>
#include <QLocalSocket>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace mailhost {

namespace {

namespace mb = office::mailbridge;

constexpr int kConnectTimeoutMs = 2000;
// The program only queues a click before it answers.
constexpr int kReplyTimeoutMs = 30000;
constexpr size_t kDiscardChunk = 64 * 1024;

// Blocks until all the bytes are there; a partial read counts as failure. A size of 0 succeeds, so
// an empty body still gets as far as the parser.
bool readExactly(char* into, size_t size) {
    return std::fread(into, 1, size, stdin) == size;
}

// Skips a refused body so that the next read starts at a header again. For example, 150000 bytes
// go as 65536, 65536 and 18928.
bool discard(size_t size) {
    char chunk[kDiscardChunk];
    while (size > 0) {
        const size_t n = std::min(size, sizeof chunk);
        if (!readExactly(chunk, n))
            return false;
        size -= n;
    }
    return true;
}

void answer(const QByteArray& replyBody) {
    const QByteArray frame = mb::Frame(replyBody);
    std::fwrite(frame.constData(), 1, size_t(frame.size()), stdout);
    // Without the flush a short reply could stay in the buffer while the loop blocks on the next
    // read.
    std::fflush(stdout);
}

// The mail program shows the error; the standard error goes to its console.
void refuse(const QString& why) {
    std::fprintf(stderr, "tallybook-send: refused a mail message: %s\n", why.toUtf8().constData());
    answer(mb::Reply(false, why));
}

// The connection to the program's mail endpoint, made again when the program
// restarted; a new connection first hears what the mail program shows now.
class Forwarder {
public:
    // The program's reply body, or an empty array with why in error.
    QByteArray Forward(const QByteArray& body, const mb::Message& message, QString& error) {
        // A new connection hears what was shown before this frame.
        const bool reused = m_socket && m_socket->state() == QLocalSocket::ConnectedState;
        QByteArray reply = connected(error) ? exchange(body, error) : QByteArray();
        // The program may have ended since the last frame: asked anew, which
        // says plainly that it is not running.
        if (reply.isEmpty() && reused) {
            // Only a connection that was already open is retried, so a frame gets at most two
            // tries and a program that is not there is reported at once.
            m_socket.reset();
            reply = connected(error) ? exchange(body, error) : QByteArray();
        }
        // Must come after the exchange: connected() replays what is remembered, so a frame noted
        // earlier would go twice over a new connection. It is noted even when delivery failed, for
        // a program that starts later.
        remember(body, message);
        if (reply.isEmpty())
            m_socket.reset();
        return reply;
    }

    void Stopped() {
        QString error;
        if (connected(error))
            exchange(mb::StoppedBody(), error);
    }

private:
    // Keeps one body for each tab, the latest displayed. Other kinds leave no trace, so a replay
    // cannot repeat them.
    void remember(const QByteArray& body, const mb::Message& message) {
        using Kind = mb::Message::Kind;
        if (message.kind == Kind::Started)
            m_started = true;
        else if (message.kind == Kind::Displayed)
            m_shown[message.tab] = body;
        else if (message.kind == Kind::Closed)
            m_shown.erase(message.tab);
    }

    // Returns at once while the socket is connected. Otherwise it makes a new one and replays the
    // remembered state before the caller's own frame goes out.
    bool connected(QString& error) {
        if (m_socket && m_socket->state() == QLocalSocket::ConnectedState)
            return true;
        const QString path = mb::EndpointPath();
        m_socket = std::make_unique<QLocalSocket>();
        if (!path.isEmpty())
            m_socket->connectToServer(path);
        if (path.isEmpty() || !m_socket->waitForConnected(kConnectTimeoutMs)) {
            m_socket.reset();
            error = QStringLiteral("Tallybook is not running, or its Thunderbird buttons are off");
            return false;
        }
        if (m_started)
            exchange(QByteArrayLiteral("{\"type\":\"started\"}"), error);
        for (const auto& [tab, shown] : m_shown)
            exchange(shown, error);
        // A replay that fails aborts the socket in fail(), so the state tells whether the new
        // connection survived them all.
        return m_socket->state() == QLocalSocket::ConnectedState;
    }

    // Sends one frame and blocks for one reply. The timeout applies to each wait, not to the whole
    // exchange.
    QByteArray exchange(const QByteArray& body, QString& error) {
        m_socket->write(mb::Frame(body));
        while (m_socket->bytesToWrite() > 0)
            if (!m_socket->waitForBytesWritten(kReplyTimeoutMs))
                return fail(error);
        mb::FrameReader reader;
        for (;;) {
            if (auto reply = reader.Next())
                return *reply;
            if (!m_socket->waitForReadyRead(kReplyTimeoutMs) || !reader.Feed(m_socket->readAll()))
                return fail(error);
        }
    }

    // The empty array marks the failure for Forward, and the abort makes the next connected()
    // start afresh.
    QByteArray fail(QString& error) {
        error = QStringLiteral("Tallybook did not answer: ") + m_socket->errorString();
        m_socket->abort();
        return {};
    }

    std::unique_ptr<QLocalSocket> m_socket;
    bool m_started = false;
    std::map<int, QByteArray> m_shown;
};

} // namespace

// Tests only the shape of the arguments. The extension id is left to RunMailHost, which can answer
// a wrong one with a reason.
bool IsMailHostStart(const QStringList& arguments) {
    if (arguments.size() != 2)
        return false;
    const QFileInfo manifest(arguments[0]);
    return manifest.isAbsolute() &&
           manifest.fileName() == QString::fromLatin1(mb::kHostName) + QStringLiteral(".json");
}

int RunMailHost(const QStringList& arguments) {
    if (arguments.value(1) != QLatin1String(mb::kExtensionId)) {
        refuse(QStringLiteral("this host answers only Tallybook's mail buttons, not \"%1\"")
                   .arg(arguments.value(1).left(100)));
        return 1;
    }
    Forwarder forwarder;
    for (;;) {
        char header[sizeof(uint32_t)];
        if (!readExactly(header, sizeof header)) {
            // The mail program closed the connection: it went, or the
            // extension was turned off.
            forwarder.Stopped();
            return 0;
        }
        uint32_t length = 0;
        // The length is in the machine's own byte order: on a little-endian one, 05 00 00 00 means
        // 5.
        std::memcpy(&length, header, sizeof length);
        // Checked before the body is allocated, so an announced length cannot claim more memory
        // than the limit.
        if (length > mb::kMaxFrameBytes) {
            refuse(QStringLiteral("the message is longer than %1 bytes").arg(mb::kMaxFrameBytes));
            if (!discard(length))
                return 1;
            continue;
        }
        QByteArray body(qsizetype(length), Qt::Uninitialized);
        if (!readExactly(body.data(), length)) {
            refuse(QStringLiteral("the message ended before its %1 bytes").arg(length));
            forwarder.Stopped();
            return 1;
        }
        const mb::Parsed parsed = mb::Parse(body);
        if (!parsed.message) {
            refuse(parsed.refusal);
            continue;
        }
        QString error;
        // The program's reply goes back unchanged, even when it reports an error; only a missing
        // one becomes a refusal here.
        const QByteArray reply = forwarder.Forward(body, *parsed.message, error);
        if (reply.isEmpty())
            refuse(error);
        else
            answer(reply);
    }
}

} // namespace mailhost

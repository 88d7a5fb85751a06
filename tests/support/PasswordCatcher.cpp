/*
 * Speaks just enough of the PostgreSQL protocol to draw a password out of a client: startup
 * message in, password request out, password in, refusal out. One background thread runs serve(),
 * which hands each accepted connection to answer() and closes it afterwards, so clients are served
 * one at a time. The login count and the passwords are shared with the test's thread and are
 * touched only under m_mutex.
 */
#include "PasswordCatcher.h"

#include "LocalSocket.h"

#include <QByteArray>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kPort = 5499;
constexpr quint32 kProtocol3 = 196608;

// A stream may deliver fewer bytes than asked, so this reads on until n have come; end of stream
// or an error gives false.
bool readAll(int fd, char* out, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, out, n);
        if (got <= 0)
            return false;
        out += got;
        n -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes) {
    return localsocket::writeAll(fd, bytes.constData(), size_t(bytes.size()));
}

// The quint8 casts keep a byte of 0x80 or more from being sign-extended over the higher bytes. The
// bytes 0, 3, 0, 0 give 196608.
quint32 bigEndian(const char* p) {
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) |
           (quint32(quint8(p[2])) << 8) | quint32(quint8(p[3]));
}

void appendInt(QByteArray& out, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xff));
}

// A message of the protocol: its type byte, then a length that counts itself.
QByteArray message(char type, const QByteArray& body) {
    // A body of 4 bytes gets the length 8 and makes 9 bytes in all, as the type byte is not
    // counted.
    QByteArray out(1, type);
    appendInt(out, quint32(body.size() + 4));
    return out + body;
}

// The body of a message whose four length bytes come first (no type byte).
bool readSized(int fd, QByteArray* body) {
    char len[4];
    if (!readAll(fd, len, 4))
        return false;
    const quint32 n = bigEndian(len);
    // The length counts its own four bytes: below 4, the subtraction that follows would wrap
    // around. The upper bound limits what a client can make this allocate.
    if (n < 4 || n > 65536)
        return false;
    body->resize(qsizetype(n - 4));
    return readAll(fd, body->data(), size_t(body->size()));
}

} // namespace

PasswordCatcher::PasswordCatcher() {
    m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const QString path = m_dir.path() + QStringLiteral("/.s.PGSQL.%1").arg(kPort);
    const sockaddr_un addr = localsocket::address(path);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listener, 4) != 0)
        qFatal("PasswordCatcher: cannot listen on %s", qPrintable(path));
    // Started last, when the socket already listens, so a client can connect as soon as the
    // constructor returns.
    m_thread = std::thread([this] { serve(); });
}

PasswordCatcher::~PasswordCatcher() {
    // The flag goes first: the shutdown makes the waiting accept() fail, and the loop must then
    // find m_stop set. The descriptor is closed only after the join, while no thread uses it any
    // more.
    m_stop = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
}

QString PasswordCatcher::serverName() const {
    return m_dir.path() + QStringLiteral(",%1").arg(kPort);
}

int PasswordCatcher::logins() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins;
}

QStringList PasswordCatcher::passwords() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_passwords;
}

void PasswordCatcher::serve() {
    while (!m_stop) {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        answer(fd);
        ::close(fd);
    }
}

void PasswordCatcher::answer(int fd) {
    QByteArray startup;
    if (!readSized(fd, &startup) || startup.size() < 4 ||
        bigEndian(startup.constData()) != kProtocol3)
        return;
    {
        // Counted before the password is asked for, so a client that has none and hangs up still
        // counts as a login.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_logins;
    }
    // Authentication request 3: the password in clear text.
    QByteArray ask;
    appendInt(ask, 3);
    if (!writeAll(fd, message('R', ask)))
        return;
    char type = 0;
    QByteArray reply;
    if (!readAll(fd, &type, 1) || type != 'p' || !readSized(fd, &reply))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The password ends at its terminating zero byte.
        m_passwords << QString::fromUtf8(reply.constData());
    }
    // The literals keep their embedded zero bytes, which end each field; the last zero ends the
    // list of fields.
    const QByteArray refusal = QByteArrayLiteral("SFATAL\0VFATAL\0C28P01\0") +
                               QByteArrayLiteral("Mpassword authentication failed\0") + '\0';
    writeAll(fd, message('E', refusal));
}

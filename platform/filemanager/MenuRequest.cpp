#include "MenuRequest.h"

#include "platform/desktop/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStringDecoder>

#include <cstdint>

namespace filemanager {

namespace {

constexpr char kRequestMagic[] = "TBMR";
constexpr char kReplyMagic[] = "TBMA";

void putLength(QByteArray& out, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
}

uint32_t lengthAt(const QByteArray& in, int offset) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(in.at(offset + i))) << (8 * i);
    return n;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString CheckMenuTag(const QString& tag) {
    if (tag.isEmpty() || tag.size() > kMaxTagBytes)
        return QStringLiteral("a tag of 1 to %1 letters").arg(kMaxTagBytes);
    for (const QChar c : tag)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return QStringLiteral("a tag of letters only");
    return QString();
}

QString CheckMenuPath(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("no path");
    if (path.contains(QChar(0)))
        return QStringLiteral("a path holding NUL");
    if (!path.startsWith(QLatin1Char('/')))
        return QStringLiteral("a path that is not absolute");
    if (path.toUtf8().size() > kMaxPathBytes)
        return QStringLiteral("a path longer than %1 bytes").arg(kMaxPathBytes);
    return QString();
}

QByteArray EncodeMenuRequest(const MenuRequest& request) {
    if (!CheckMenuTag(request.tag).isEmpty() || !CheckMenuPath(request.path).isEmpty())
        return QByteArray();
    const QByteArray tag = request.tag.toLatin1();
    const QByteArray path = request.path.toUtf8();
    QByteArray out(kRequestMagic, 4);
    putLength(out, static_cast<uint32_t>(1 + tag.size() + path.size()));
    out.append(static_cast<char>(tag.size()));
    out.append(tag);
    out.append(path);
    return out;
}

MenuRequestReader::Status MenuRequestReader::Next(MenuRequest* request, QString* reason) {
    if (m_bad)
        return Status::Bad;
    const auto refuse = [&](const QString& why) {
        m_bad = true;
        m_buffer.clear();
        if (reason)
            *reason = why;
        return Status::Bad;
    };
    if (m_buffer.size() >= 4 && !m_buffer.startsWith(kRequestMagic))
        return refuse(QStringLiteral("a frame that is no menu request"));
    if (m_buffer.size() < kRequestHeaderSize)
        return Status::NeedMore;
    const uint32_t length = lengthAt(m_buffer, 4);
    if (length < 2 || length > static_cast<uint32_t>(kMaxRequestPayload))
        return refuse(QStringLiteral("a request of %1 bytes").arg(length));
    if (m_buffer.size() < kRequestHeaderSize + static_cast<qsizetype>(length))
        return Status::NeedMore;
    const QByteArray payload = m_buffer.mid(kRequestHeaderSize, length);
    m_buffer.remove(0, kRequestHeaderSize + length);
    const int tagSize = static_cast<uint8_t>(payload.at(0));
    if (tagSize + 1 >= payload.size())
        return refuse(QStringLiteral("a request whose tag leaves no path"));
    const auto path = strictUtf8(payload.mid(1 + tagSize));
    if (!path)
        return refuse(QStringLiteral("a path that is not UTF-8"));
    MenuRequest r{QString::fromLatin1(payload.mid(1, tagSize)), *path};
    if (const QString why = CheckMenuTag(r.tag); !why.isEmpty())
        return refuse(QStringLiteral("a request without %1").arg(why));
    if (const QString why = CheckMenuPath(r.path); !why.isEmpty())
        return refuse(why);
    *request = r;
    return Status::Ready;
}

qint64 MenuRequestReader::Wanted() const {
    if (m_buffer.size() < kRequestHeaderSize)
        return kRequestHeaderSize - m_buffer.size();
    const qint64 whole = kRequestHeaderSize + qint64(lengthAt(m_buffer, 4));
    return std::max<qint64>(1, whole - m_buffer.size());
}

QByteArray EncodeMenuReply(MenuReply reply) {
    QByteArray out(kReplyMagic, 4);
    out.append(static_cast<char>(reply));
    return out;
}

QString MenuEndpointPath() {
    const QString base = desktop::privateRuntimeFolder();
    if (base.isEmpty())
        return QString();
    const QString dir = base + QStringLiteral("/tallybook");
    if (!desktop::makePrivateFolder(dir).isEmpty())
        return QString();
    return dir + QStringLiteral("/shellmenu");
}

SendResult SendMenuRequest(const MenuRequest& request, int timeoutMs, QString* error) {
    const auto failed = [&](SendResult result, const QString& why) {
        if (error)
            *error = why;
        return result;
    };
    const QByteArray frame = EncodeMenuRequest(request);
    if (frame.isEmpty())
        return failed(SendResult::Refused, QStringLiteral("the request does not pass the checks"));
    const QString path = MenuEndpointPath();
    if (path.isEmpty())
        return failed(SendResult::NotRunning, QStringLiteral("no private runtime folder"));
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(deadline.remainingTime()))
        return failed(SendResult::NotRunning, socket.errorString());
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(deadline.remainingTime()))
            return failed(SendResult::Failed, socket.errorString());
    QByteArray answer;
    while (answer.size() < 5) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(deadline.remainingTime()))
            return failed(SendResult::Failed, QStringLiteral("no answer: ") + socket.errorString());
        answer.append(socket.read(5 - answer.size()));
    }
    socket.abort();
    if (answer == EncodeMenuReply(MenuReply::Accepted))
        return SendResult::Accepted;
    if (answer == EncodeMenuReply(MenuReply::Refused))
        return failed(SendResult::Refused, QStringLiteral("the program refused the request"));
    return failed(SendResult::Failed, QStringLiteral("an answer that is no menu answer"));
}

} // namespace filemanager

/*
 * Encodes, cuts and checks the frames that carry a menu click, and delivers one from the sender's
 * side. EncodeMenuRequest and MenuRequestReader mirror each other and apply the same CheckMenuTag
 * and CheckMenuPath. SendMenuRequest gets the socket path from MenuEndpointPath, writes one frame
 * and reads a reply of the form EncodeMenuReply makes. A long selection has to go through
 * SplitMenuPaths first, since one frame holds a bounded number of paths and bytes.
 */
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

// Low byte first: 300 goes out as 2C 01 00 00.
void putLength(QByteArray& out, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
}

// The caller makes sure that four bytes follow the offset. Going through uint8_t keeps a byte
// above 0x7F from being sign-extended over the higher bytes.
uint32_t lengthAt(const QByteArray& in, int offset) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(in.at(offset + i))) << (8 * i);
    return n;
}

// A plain decode would put replacement characters for malformed bytes and so name another file;
// here such bytes, a sequence cut off at the end included, give nullopt.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// The payload bytes a path takes in a frame, its end included.
int pathBytes(const QString& path) {
    return static_cast<int>(path.toUtf8().size()) + 1;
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
    // The limit counts UTF-8 bytes, not characters: a slash and 2000 characters of three bytes
    // make 6001 and are refused.
    if (path.toUtf8().size() > kMaxPathBytes)
        return QStringLiteral("a path longer than %1 bytes").arg(kMaxPathBytes);
    return QString();
}

// Tag "Open" with the path "/a" gives a payload of 1 + 4 + 3 = 8 bytes and a frame of 16. One path
// that fails its check makes the whole result empty.
QByteArray EncodeMenuRequest(const MenuRequest& request) {
    if (!CheckMenuTag(request.tag).isEmpty() || request.paths.isEmpty() ||
        request.paths.size() > kMaxRequestPaths)
        return QByteArray();
    const QByteArray tag = request.tag.toLatin1();
    QByteArray payload;
    payload.append(static_cast<char>(tag.size()));
    payload.append(tag);
    for (const QString& path : request.paths) {
        if (!CheckMenuPath(path).isEmpty())
            return QByteArray();
        payload.append(path.toUtf8());
        payload.append('\0');
    }
    if (payload.size() > kMaxRequestPayload)
        return QByteArray();
    QByteArray out(kRequestMagic, 4);
    putLength(out, static_cast<uint32_t>(payload.size()));
    return out + payload;
}

std::vector<QStringList> SplitMenuPaths(const QString& tag, const QStringList& paths) {
    std::vector<QStringList> runs;
    const int head = 1 + static_cast<int>(tag.toLatin1().size());
    int bytes = head;
    for (const QString& path : paths) {
        const int size = pathBytes(path);
        // The first path opens a run, so no run is empty. With a four-letter tag and paths of 4096
        // bytes, each takes 4097 beside a head of 5, so a run closes after 63 paths at 258116
        // bytes; a 64th would make 262213, over 262144.
        if (runs.empty() || runs.back().size() >= kMaxRequestPaths ||
            bytes + size > kMaxRequestPayload) {
            runs.emplace_back();
            bytes = head;
        }
        runs.back() << path;
        bytes += size;
    }
    return runs;
}

// A refusal is final: it drops the buffer and sets m_bad, so bytes appended later are not parsed.
// The request is written only on Ready.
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
    // Checked before the body is awaited, so a huge length cannot make the reader gather it. A
    // length of 3 leaves room for an empty path at most, which is refused further down.
    if (length < 3 || length > static_cast<uint32_t>(kMaxRequestPayload))
        return refuse(QStringLiteral("a request of %1 bytes").arg(length));
    if (m_buffer.size() < kRequestHeaderSize + static_cast<qsizetype>(length))
        return Status::NeedMore;
    const QByteArray payload = m_buffer.mid(kRequestHeaderSize, length);
    m_buffer.remove(0, kRequestHeaderSize + length);
    const int tagSize = static_cast<uint8_t>(payload.at(0));
    if (tagSize + 1 >= payload.size())
        return refuse(QStringLiteral("a request whose tag leaves no path"));
    if (!payload.endsWith('\0'))
        return refuse(QStringLiteral("a request whose last path is not ended"));
    MenuRequest r{QString::fromLatin1(payload.mid(1, tagSize)), {}};
    if (const QString why = CheckMenuTag(r.tag); !why.isEmpty())
        return refuse(QStringLiteral("a request without %1").arg(why));
    // Leaves out the last NUL, which would make split return an extra empty path. For "Open" with
    // "/a" and "/b" the payload has 11 bytes, and 11 - 4 - 2 = 5 bytes are taken from offset 5.
    const QByteArray paths = payload.mid(1 + tagSize, payload.size() - tagSize - 2);
    for (const QByteArray& bytes : paths.split('\0')) {
        if (r.paths.size() == kMaxRequestPaths)
            return refuse(QStringLiteral("a request of more than %1 paths").arg(kMaxRequestPaths));
        const auto path = strictUtf8(bytes);
        if (!path)
            return refuse(QStringLiteral("a path that is not UTF-8"));
        if (const QString why = CheckMenuPath(*path); !why.isEmpty())
            return refuse(why);
        r.paths << *path;
    }
    *request = r;
    return Status::Ready;
}

// Asks for the header alone first, as the length is unknown until then: with 5 bytes held it
// answers 3. The sum is 64-bit since the length is whatever the peer sent.
qint64 MenuRequestReader::Wanted() const {
    if (m_buffer.size() < kRequestHeaderSize)
        return kRequestHeaderSize - m_buffer.size();
    const qint64 whole = kRequestHeaderSize + qint64(lengthAt(m_buffer, 4));
    return std::max<qint64>(1, whole - m_buffer.size());
}

QByteArray EncodeMenuReply(const std::vector<MenuReply>& replies) {
    QByteArray out(kReplyMagic, 4);
    putLength(out, static_cast<uint32_t>(replies.size()));
    for (const MenuReply reply : replies)
        out.append(static_cast<char>(reply));
    return out;
}

// Both the endpoint and the sender get the path here, so they meet at the same socket.
QString MenuEndpointPath() {
    const QString base = desktop::privateRuntimeFolder();
    if (base.isEmpty())
        return QString();
    const QString dir = base + QStringLiteral("/tallybook");
    if (!desktop::makePrivateFolder(dir).isEmpty())
        return QString();
    return dir + QStringLiteral("/shellmenu");
}

// One deadline covers connecting, writing and reading together. NotRunning means nothing was sent,
// while Failed can come after the program already acted on the request.
SendResult SendMenuRequest(const MenuRequest& request, int timeoutMs, QString* error,
                           std::vector<bool>* taken) {
    const auto failed = [&](SendResult result, const QString& why) {
        if (error)
            *error = why;
        return result;
    };
    // Sized before the first return, so the caller finds one entry for each path on failure too.
    if (taken)
        taken->assign(static_cast<size_t>(request.paths.size()), false);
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
    const auto readUpTo = [&](qsizetype size) {
        while (answer.size() < size) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(deadline.remainingTime()))
                return false;
            answer.append(socket.read(size - answer.size()));
        }
        return true;
    };
    if (!readUpTo(kReplyHeaderSize))
        return failed(SendResult::Failed, QStringLiteral("no answer: ") + socket.errorString());
    if (!answer.startsWith(kReplyMagic))
        return failed(SendResult::Failed, QStringLiteral("an answer that is no menu answer"));
    const uint32_t count = lengthAt(answer, 4);
    if (count == 0) {
        socket.abort();
        return failed(SendResult::Refused, QStringLiteral("the program refused the request"));
    }
    // Checked before the statuses are read, so the reply cannot make the sender read more than it
    // asked for.
    if (count != static_cast<uint32_t>(request.paths.size()))
        return failed(SendResult::Failed, QStringLiteral("an answer for another number of paths"));
    if (!readUpTo(kReplyHeaderSize + count))
        return failed(SendResult::Failed,
                      QStringLiteral("no whole answer: ") + socket.errorString());
    socket.abort();
    bool all = true;
    for (uint32_t i = 0; i < count; ++i) {
        const char status = answer.at(kReplyHeaderSize + i);
        if (status != static_cast<char>(MenuReply::Accepted) &&
            status != static_cast<char>(MenuReply::Refused))
            return failed(SendResult::Failed, QStringLiteral("an answer that is no menu answer"));
        const bool yes = status == static_cast<char>(MenuReply::Accepted);
        all = all && yes;
        if (taken)
            (*taken)[i] = yes;
    }
    if (!all)
        return failed(SendResult::Refused, QStringLiteral("the program did not take every path"));
    return SendResult::Accepted;
}

} // namespace filemanager

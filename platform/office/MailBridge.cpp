#include "MailBridge.h"

#include "platform/desktop/RuntimeFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cmath>
#include <cstring>

namespace office::mailbridge {

namespace {

// A subject or Message-ID longer than this is no header a mail client shows.
constexpr qsizetype kMaxHeaderText = 16 * 1024;

struct Kind {
    const char* name;
    Message::Kind kind;
    // The keys the frame carries besides "type".
    QLatin1String keys[5];
};

const Kind kKinds[] = {
    {"started", Message::Kind::Started, {}},
    {"stopped", Message::Kind::Stopped, {}},
    {"closed", Message::Kind::Closed, {QLatin1String("tab")}},
    {"displayed",
     Message::Kind::Displayed,
     {QLatin1String("tab"), QLatin1String("subject"), QLatin1String("messageId")}},
    {"click",
     Message::Kind::Click,
     {QLatin1String("tab"), QLatin1String("subject"), QLatin1String("messageId"),
      QLatin1String("parameter"), QLatin1String("raw")}},
};

Parsed refused(const QString& why) {
    return {std::nullopt, why};
}

bool headerText(const QJsonValue& value, QString& into) {
    if (!value.isString())
        return false;
    into = value.toString();
    return into.size() <= kMaxHeaderText && !into.contains(QChar(0)) && into.isValidUtf16();
}

} // namespace

Parsed Parse(const QByteArray& body) {
    if (body.size() > qsizetype(kMaxFrameBytes))
        return refused(QStringLiteral("the message is longer than %1 bytes").arg(kMaxFrameBytes));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(body));
    if (utf8.hasError())
        return refused(QStringLiteral("the message is not UTF-8 text"));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    if (json.isNull() || !json.isObject())
        return refused(QStringLiteral("the message is not a JSON object") +
                       (json.isNull() ? QStringLiteral(": ") + error.errorString() : QString()));
    const QJsonObject object = json.object();
    const QString type = object.value(QLatin1String("type")).toString();
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (type == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        return refused(QStringLiteral("unknown message type \"%1\"").arg(type.left(40)));
    qsizetype expected = 1;
    for (const QLatin1String& key : kind->keys) {
        if (key.size() == 0)
            break;
        ++expected;
        if (!object.contains(key))
            return refused(QStringLiteral("the %1 message lacks \"%2\"").arg(type, key));
    }
    if (object.size() != expected)
        return refused(QStringLiteral("the %1 message carries unknown fields").arg(type));

    Message m;
    m.kind = kind->kind;
    if (object.contains(QLatin1String("tab"))) {
        const double tab = object.value(QLatin1String("tab")).toDouble(-1);
        if (tab < 0 || tab > 2147483647.0 || std::floor(tab) != tab)
            return refused(QStringLiteral("the tab is no whole number"));
        m.tab = int(tab);
    }
    if (object.contains(QLatin1String("subject")) &&
        (!headerText(object.value(QLatin1String("subject")), m.subject) ||
         !headerText(object.value(QLatin1String("messageId")), m.messageId)))
        return refused(QStringLiteral("the subject or the Message-ID is not a header's text"));
    if (m.kind == Message::Kind::Click) {
        m.parameter = object.value(QLatin1String("parameter")).toString();
        if (m.parameter != QLatin1String(kMailItemParameter) &&
            m.parameter != QLatin1String(kSaveAttachmentsParameter))
            return refused(QStringLiteral("unknown button \"%1\"").arg(m.parameter.left(40)));
        const QJsonValue raw = object.value(QLatin1String("raw"));
        if (!raw.isString())
            return refused(QStringLiteral("the mail's raw text is missing"));
        // The mail program hands the raw mail as a string of byte values.
        const QString text = raw.toString();
        for (const QChar c : text)
            if (c.unicode() > 0xFF)
                return refused(QStringLiteral("the mail's raw text holds no bytes"));
        m.raw = text.toLatin1();
        if (m.raw.isEmpty())
            return refused(QStringLiteral("the mail is empty"));
    }
    return {std::move(m), QString()};
}

QByteArray Frame(const QByteArray& body) {
    const auto length = static_cast<uint32_t>(body.size());
    QByteArray frame(sizeof length, Qt::Uninitialized);
    std::memcpy(frame.data(), &length, sizeof length);
    return frame + body;
}

QByteArray Reply(bool ok, const QString& error) {
    QJsonObject reply{{QStringLiteral("ok"), ok}};
    if (!ok)
        reply.insert(QStringLiteral("error"), error);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray StoppedBody() {
    return QByteArrayLiteral("{\"type\":\"stopped\"}");
}

QString EndpointPath() {
    const QString base = desktop::privateRuntimeFolder();
    if (base.isEmpty())
        return QString();
    const QString dir = base + QStringLiteral("/tallybook-mail");
    return desktop::makePrivateFolder(dir).isEmpty() ? dir + QStringLiteral("/bridge") : QString();
}

bool FrameReader::Feed(const QByteArray& bytes) {
    if (!m_refusal.isEmpty())
        return false;
    m_buffer.append(bytes);
    uint32_t length = 0;
    if (m_buffer.size() >= qsizetype(sizeof length)) {
        std::memcpy(&length, m_buffer.constData(), sizeof length);
        if (length > kMaxFrameBytes) {
            m_refusal = QStringLiteral("the message is longer than %1 bytes").arg(kMaxFrameBytes);
            m_buffer.clear();
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> FrameReader::Next() {
    uint32_t length = 0;
    if (m_buffer.size() < qsizetype(sizeof length))
        return std::nullopt;
    std::memcpy(&length, m_buffer.constData(), sizeof length);
    if (m_buffer.size() < qsizetype(sizeof length + length))
        return std::nullopt;
    QByteArray body = m_buffer.mid(sizeof length, length);
    m_buffer.remove(0, sizeof length + length);
    if (m_buffer.size() >= qsizetype(sizeof length)) {
        std::memcpy(&length, m_buffer.constData(), sizeof length);
        if (length > kMaxFrameBytes) {
            m_refusal = QStringLiteral("the message is longer than %1 bytes").arg(kMaxFrameBytes);
            m_buffer.clear();
        }
    }
    return body;
}

} // namespace office::mailbridge

/*
 * Turns the bytes of the mail bridge into checked messages and builds the frames and replies that
 * go back. FrameReader cuts the incoming stream into whole bodies, which wait in a queue until
 * Next hands them out. Parse takes one such body, reads it with FlatObject into key and value
 * pairs, then holds these against the table of message kinds before it fills a Message. A body
 * that breaks a rule yields a refusal text and no message. Reply and StoppedBody make bare bodies,
 * so they need Frame to put the length in front before they can travel.
 */
#include "MailBridge.h"

#include "platform/desktop/RuntimeFolder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace office::mailbridge {

namespace {

// A subject or Message-ID longer than this is no header a mail client shows.
constexpr qsizetype kMaxHeaderText = 16 * 1024;

// One row of the table Parse checks against. An empty key ends the list early; a row that fills
// all five places ends with the array.
struct Kind {
    const char* name;
    Message::Kind kind;
    // The keys the frame carries besides "type".
    QLatin1String keys[5];
};

// Parse demands exactly these keys, so a field added on the sending side is refused until its row
// names it. A row with more than five keys needs a larger array in Kind.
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

// A reader of the one shape a frame has: a flat JSON object whose values are
// texts and whole numbers. A whole mail rides in one text, so it is read in
// one pass straight into bytes, without a document tree.
class FlatObject {
public:
    // Keeps pointers into the caller's bytes and copies nothing, so the array must outlive the
    // reader.
    explicit FlatObject(const QByteArray& json)
        : m_at(json.constData()), m_end(m_at + json.size()) {}

    struct Value {
        bool isText = false;
        // A text's UTF-8 bytes (the raw mail's: its characters as bytes);
        // a number's digits.
        QByteArray bytes;
    };

    // Fills the keys and values; why not, else empty.
    QString Read(std::vector<std::pair<QByteArray, Value>>& into) {
        // Each key and value is decoded before it is stored, and reading stops at the first error.
        // The pairs read so far then stay in the list, so the caller must look at the returned
        // text first.
        skipSpace();
        if (!take('{'))
            return QStringLiteral("the message is not a JSON object");
        skipSpace();
        if (take('}'))
            return finish();
        for (;;) {
            // After a comma another key must follow: {"a":1,} fails here because the closing brace
            // is no opening quote.
            skipSpace();
            QByteArray key;
            if (!text(key, false))
                return QStringLiteral("the message is not a JSON object: a broken key");
            skipSpace();
            if (!take(':'))
                return QStringLiteral("the message is not a JSON object: no colon");
            skipSpace();
            Value value;
            if (m_at < m_end && *m_at == '"') {
                value.isText = true;
                // Under the key "raw" each character becomes one byte, while other texts stay
                // UTF-8. The reason in m_why is preferred, as it is more exact than the general
                // one.
                if (!text(value.bytes, key == "raw"))
                    return m_why.isEmpty()
                               ? QStringLiteral("the message is not a JSON object: a broken text")
                               : m_why;
            } else if (!number(value.bytes)) {
                // Nested objects, arrays, true, false and null end up here, since none begins with
                // a quote or a number's character.
                return QStringLiteral("the message is not a JSON object: a value of another kind");
            }
            for (const auto& [seen, unusedValue] : into)
                if (seen == key)
                    return QStringLiteral("the message repeats \"%1\"").arg(QString::fromUtf8(key));
            into.emplace_back(std::move(key), std::move(value));
            skipSpace();
            if (take('}'))
                return finish();
            if (!take(','))
                return QStringLiteral("the message is not a JSON object: no comma");
        }
    }

private:
    QString finish() {
        skipSpace();
        return m_at == m_end ? QString()
                             : QStringLiteral("the message is not a JSON object: text after it");
    }

    void skipSpace() {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    // Moves on only when the character matches, so a caller can try another one at the same place.
    bool take(char c) {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool number(QByteArray& into) {
        const char* from = m_at;
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        while (m_at < m_end && ((*m_at >= '0' && *m_at <= '9') || *m_at == '.' || *m_at == 'e' ||
                                *m_at == 'E' || *m_at == '+' || *m_at == '-'))
            ++m_at;
        into = QByteArray(from, m_at - from);
        return !into.isEmpty() && into != "-";
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // One code point written as UTF-8, or as a byte.
    bool put(char32_t cp, QByteArray& utf8, bool asBytes) {
        // The raw mail comes as characters U+0000 to U+00FF, one for each byte. U+00E9 is C3 A9 in
        // the frame and becomes the single byte E9; a character from U+0100 on has no byte and is
        // refused.
        if (asBytes) {
            if (cp >= 0x100)
                return fail(QStringLiteral("the mail's raw text holds no bytes"));
            utf8.append(char(cp));
            return true;
        }
        // The length follows from the size of the code point. U+20AC takes the three-byte branch
        // and gives E2 82 AC.
        if (cp < 0x80) {
            utf8.append(char(cp));
        } else if (cp < 0x800) {
            utf8.append(char(0xC0 | (cp >> 6)));
            utf8.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            utf8.append(char(0xE0 | (cp >> 12)));
            utf8.append(char(0x80 | ((cp >> 6) & 0x3F)));
            utf8.append(char(0x80 | (cp & 0x3F)));
        } else {
            utf8.append(char(0xF0 | (cp >> 18)));
            utf8.append(char(0x80 | ((cp >> 12) & 0x3F)));
            utf8.append(char(0x80 | ((cp >> 6) & 0x3F)));
            utf8.append(char(0x80 | (cp & 0x3F)));
        }
        return true;
    }

    // Reads exactly four hex digits, the highest first: "00e9" gives 0xE9. The length is checked
    // up front, so the loop needs no end check of its own.
    bool escapeUnit(char32_t& unit) {
        if (m_end - m_at < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(*m_at++);
            if (h < 0)
                return false;
            unit = unit << 4 | char32_t(h);
        }
        return true;
    }

    // Appends the decoded text up to the closing quote. It returns false with m_why still empty
    // for a bare control character or a missing end quote, and Read then supplies the general
    // reason.
    bool text(QByteArray& utf8, bool asBytes) {
        if (!take('"'))
            return false;
        while (m_at < m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            // Most of a mail is plain ASCII: copied in runs.
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                const char* close = m_at;
                while (close < m_end) {
                    const auto d = static_cast<unsigned char>(*close);
                    if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\')
                        break;
                    ++close;
                }
                utf8.append(m_at, close - m_at);
                m_at = close;
                continue;
            }
            ++m_at;
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            char32_t cp = 0;
            // What the run above left over is a backslash or a byte from 0x80 on, as the quote and
            // the control characters are already dealt with.
            if (!(c == '\\' ? escape(cp) : sequence(c, cp)))
                return false;
            if (!put(cp, utf8, asBytes))
                return false;
        }
        return false;
    }

    // The character an escape stands for, read after its backslash.
    bool escape(char32_t& cp) {
        if (m_at >= m_end)
            return false;
        const char e = *m_at++;
        static constexpr std::pair<char, char32_t> kSimple[] = {
            {'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
            {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
        };
        for (const auto& [name, value] : kSimple) {
            if (e == name) {
                cp = value;
                return true;
            }
        }
        if (e != 'u' || !escapeUnit(cp))
            return false;
        if (cp >= 0xD800 && cp < 0xDC00) {
            char32_t low = 0;
            if (!take('\\') || !take('u') || !escapeUnit(low) || low < 0xDC00 || low >= 0xE000)
                return fail(QStringLiteral("the message holds a broken character"));
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp < 0xE000) {
            // A low half without a high one before it stands for no character.
            return fail(QStringLiteral("the message holds a broken character"));
        }
        return true;
    }

    // A UTF-8 sequence from its lead byte on, checked whole.
    bool sequence(unsigned char lead, char32_t& cp) {
        int more = 0;
        // Lead bytes C0 and C1 could only start an overlong form, and those from F5 on lie past
        // U+10FFFF, so they fall through to the refusal along with stray continuation bytes.
        if (lead >= 0xC2 && lead < 0xE0) {
            more = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            more = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            more = 3;
            cp = lead & 0x07;
        } else {
            return fail(QStringLiteral("the message is not UTF-8 text"));
        }
        for (int i = 0; i < more; ++i) {
            if (m_at >= m_end || (static_cast<unsigned char>(*m_at) & 0xC0) != 0x80)
                return fail(QStringLiteral("the message is not UTF-8 text"));
            cp = cp << 6 | (static_cast<unsigned char>(*m_at++) & 0x3F);
        }
        // The lead byte alone does not rule out overlong forms, surrogates or values past
        // U+10FFFF. E0 80 80, for example, decodes to 0 and is refused because three bytes must
        // give at least 0x800.
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return fail(QStringLiteral("the message is not UTF-8 text"));
        return true;
    }

    // Returns false so that a caller can record the reason and give up in one statement.
    bool fail(const QString& why) {
        m_why = why;
        return false;
    }

    const char* m_at;
    const char* m_end;
    QString m_why;
};

bool headerText(const FlatObject::Value& value, QString& into) {
    if (!value.isText)
        return false;
    into = QString::fromUtf8(value.bytes);
    return into.size() <= kMaxHeaderText && !into.contains(QChar(0));
}

} // namespace

// The order of the checks matters: size, JSON shape, type and key set come first, and the code
// after them uses the fields of the kind without testing for null.
Parsed Parse(const QByteArray& body) {
    if (body.size() > qsizetype(kMaxFrameBytes))
        return refused(QStringLiteral("the message is longer than %1 bytes").arg(kMaxFrameBytes));
    std::vector<std::pair<QByteArray, FlatObject::Value>> fields;
    if (const QString why = FlatObject(body).Read(fields); !why.isEmpty())
        return refused(why);
    // The pointers it returns point into the list, which must not grow or shrink while they are in
    // use.
    auto field = [&](QLatin1String key) -> FlatObject::Value* {
        for (auto& [name, value] : fields)
            if (key == QLatin1String(name))
                return &value;
        return nullptr;
    };
    const FlatObject::Value* typeField = field(QLatin1String("type"));
    // A missing type, or one sent as a number, becomes an empty text, which matches no row and is
    // refused as unknown.
    const QString type =
        typeField && typeField->isText ? QString::fromUtf8(typeField->bytes) : QString();
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (type == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        return refused(QStringLiteral("unknown message type \"%1\"").arg(type.left(40)));
    // The count starts at 1 for "type", so "displayed" expects 4 fields and "click" 6. As keys
    // cannot repeat, having each listed key and the right total leaves no room for an unknown one.
    size_t expected = 1;
    for (const QLatin1String& key : kind->keys) {
        if (key.size() == 0)
            break;
        ++expected;
        if (!field(key))
            return refused(QStringLiteral("the %1 message lacks \"%2\"").arg(type, key));
    }
    if (fields.size() != expected)
        return refused(QStringLiteral("the %1 message carries unknown fields").arg(type));

    Message m;
    m.kind = kind->kind;
    if (const FlatObject::Value* tab = field(QLatin1String("tab"))) {
        bool ok = false;
        // A tab sent as text leaves ok false and is refused. The upper bound is the largest int,
        // which keeps the cast below in range; 1e2 passes as 100, while 1.5 fails the floor test.
        const double value = tab->isText ? -1 : tab->bytes.toDouble(&ok);
        if (!ok || value < 0 || value > 2147483647.0 || std::floor(value) != value)
            return refused(QStringLiteral("the tab is no whole number"));
        m.tab = int(value);
    }
    // The rows that list "subject" list "messageId" too, so finding the first makes the second
    // pointer valid. A new row must keep the two together.
    if (field(QLatin1String("subject")) &&
        (!headerText(*field(QLatin1String("subject")), m.subject) ||
         !headerText(*field(QLatin1String("messageId")), m.messageId)))
        return refused(QStringLiteral("the subject or the Message-ID is not a header's text"));
    if (m.kind == Message::Kind::Click) {
        const FlatObject::Value* parameter = field(QLatin1String("parameter"));
        // A parameter sent as a number becomes empty and is refused below as an unknown button.
        m.parameter = parameter->isText ? QString::fromUtf8(parameter->bytes) : QString();
        if (m.parameter != QLatin1String(kMailItemParameter) &&
            m.parameter != QLatin1String(kSaveAttachmentsParameter))
            return refused(QStringLiteral("unknown button \"%1\"").arg(m.parameter.left(40)));
        FlatObject::Value* raw = field(QLatin1String("raw"));
        if (!raw->isText)
            return refused(QStringLiteral("the mail's raw text is missing"));
        // The mail program hands the raw mail as a string of byte values.
        m.raw = std::move(raw->bytes);
        if (m.raw.isEmpty())
            return refused(QStringLiteral("the mail is empty"));
    }
    return {std::move(m), QString()};
}

// The header is the length in the machine's own byte order, as FrameReader reads it back. The 18
// bytes of StoppedBody give a frame of 22, starting 12 00 00 00 on a little-endian machine.
QByteArray Frame(const QByteArray& body) {
    const auto length = static_cast<uint32_t>(body.size());
    QByteArray frame(sizeof length, Qt::Uninitialized);
    std::memcpy(frame.data(), &length, sizeof length);
    return frame + body;
}

// The error text goes in only on failure; a success is just {"ok":true}, whatever was passed as
// error.
QByteArray Reply(bool ok, const QString& error) {
    QJsonObject reply{{QStringLiteral("ok"), ok}};
    if (!ok)
        reply.insert(QStringLiteral("error"), error);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Must stay in step with the "stopped" row, which allows no key besides "type".
QByteArray StoppedBody() {
    return QByteArrayLiteral("{\"type\":\"stopped\"}");
}

QString EndpointPath() {
    const QString base = desktop::privateRuntimeFolder();
    if (base.isEmpty())
        return QString();
    const QString dir = base + QStringLiteral("/tallybook-mail");
    // An empty result from makePrivateFolder counts as success here; with any other the caller
    // gets an empty path and so has no socket to use.
    return desktop::makePrivateFolder(dir).isEmpty() ? dir + QStringLiteral("/bridge") : QString();
}

// The size of m_header tells where the stream stands: below 4 the length is still arriving, at 4
// the body is. Chunks may split a frame anywhere; a 22-byte frame sent as 2 and 20 bytes completes
// on the second call.
bool FrameReader::Feed(const QByteArray& bytes) {
    // After a refusal the start of the next frame is unknown, so further bytes are ignored. Bodies
    // completed earlier stay in the queue and Next still returns them.
    if (!m_refusal.isEmpty())
        return false;
    // A frame's body is kept apart from the bytes after it, so a whole mail
    // is copied once.
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (m_header.size() < 4) {
            const qsizetype n = std::min<qsizetype>(4 - m_header.size(), bytes.size() - at);
            m_header.append(bytes.constData() + at, n);
            at += n;
            if (m_header.size() < 4)
                break;
            uint32_t length = 0;
            std::memcpy(&length, m_header.constData(), sizeof length);
            // Must come before the reserve below, which takes memory for the announced length
            // before the body has arrived.
            if (length > kMaxFrameBytes) {
                m_refusal =
                    QStringLiteral("the message is longer than %1 bytes").arg(kMaxFrameBytes);
                return false;
            }
            m_length = length;
            m_body.clear();
            m_body.reserve(qsizetype(length));
        }
        // Runs even when the header used up the chunk: nothing is appended then, but a frame of
        // length 0 is completed at once instead of waiting for more bytes.
        const qsizetype n = std::min<qsizetype>(m_length - m_body.size(), bytes.size() - at);
        m_body.append(bytes.constData() + at, n);
        at += n;
        if (m_body.size() == qsizetype(m_length)) {
            m_ready.push_back(std::move(m_body));
            // Gives the moved-from array a defined empty state; clearing the header makes the next
            // byte count as the start of a new length.
            m_body = QByteArray();
            m_header.clear();
        }
    }
    return true;
}

// Bodies come out in the order they arrived. One Feed can complete several, so a caller should
// repeat this until it gets nullopt; an empty body is a value, not the end.
std::optional<QByteArray> FrameReader::Next() {
    if (m_ready.empty())
        return std::nullopt;
    QByteArray body = std::move(m_ready.front());
    m_ready.pop_front();
    return body;
}

} // namespace office::mailbridge

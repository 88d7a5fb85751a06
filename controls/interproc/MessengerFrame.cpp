/*
 * Defines the bytes two programs exchange. A frame is a 12-byte header (magic, kind, flags,
 * payload length, all little-endian) followed by the payload; the Encode functions build a payload
 * field by field and wrap it with EncodeFrame. On arrival the caller appends as many bytes as
 * Wanted names, lets Next cut out a whole frame and passes its payload to the Decode function of
 * its kind. Decoders refuse a payload with missing or left-over bytes or with text that is not
 * UTF-8, so the field order must agree on both sides.
 */
#include "MessengerFrame.h"

#include <QStringDecoder>
#include <QtEndian>

namespace interproc {

namespace {

constexpr uint32_t kMagic = 0x50494254; // "TBIP"

void putU32(QByteArray& out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The prefix counts bytes, not characters: a single é goes out as 02 00 00 00 C3 A9.
void putText(QByteArray& out, const QByteArray& utf8) {
    putU32(out, static_cast<uint32_t>(utf8.size()));
    out.append(utf8);
}

// Reads fields off a payload; the first shortfall fails every later read.
class Cursor {
public:
    explicit Cursor(const QByteArray& data) : m_data(data) {}
    // take has already moved m_pos past the field, hence the step back by its size when reading.
    bool u32(uint32_t* v) {
        if (!take(4))
            return false;
        *v = qFromLittleEndian<uint32_t>(m_data.constData() + m_pos - 4);
        return true;
    }
    bool i32(int32_t* v) {
        uint32_t u = 0;
        if (!u32(&u))
            return false;
        *v = static_cast<int32_t>(u);
        return true;
    }
    bool i64(int64_t* v) {
        if (!take(8))
            return false;
        *v = qFromLittleEndian<int64_t>(m_data.constData() + m_pos - 8);
        return true;
    }
    // The length is checked against limit and against the bytes left before copying: 50 announced
    // with 20 left fails and leaves out untouched.
    bool bytes(uint32_t limit, QByteArray* out) {
        uint32_t n = 0;
        if (!u32(&n) || n > limit || !take(n))
            return false;
        *out = m_data.mid(m_pos - n, n);
        return true;
    }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    bool take(qsizetype n) {
        if (m_data.size() - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    // A reference, so the payload must outlive the cursor.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

bool utf8Text(const QByteArray& bytes, QString* out) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decode(bytes);
    return !decode.hasError();
}

template <class T> std::optional<T> refuse(QString* reason, const char* why) {
    if (reason)
        *reason = QString::fromLatin1(why);
    return std::nullopt;
}

} // namespace

QByteArray EncodeFrame(FrameKind kind, const QByteArray& payload) {
    // An empty result means the payload was too large; a real frame has at least its 12 header
    // bytes.
    if (static_cast<uint64_t>(payload.size()) > kMaxPayload)
        return {};
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    putU32(out, kMagic);
    char k[2];
    qToLittleEndian(static_cast<uint16_t>(kind), k);
    out.append(k, 2);
    // The flags, which Next accepts only as zero.
    out.append(2, '\0');
    putU32(out, static_cast<uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

QByteArray EncodeInfo(const EndpointInfo& info) {
    QByteArray p;
    putU32(p, static_cast<uint32_t>(info.handle));
    putText(p, info.caption.toUtf8());
    return EncodeFrame(FrameKind::Info, p);
}

QByteArray EncodeCopyData(const CopyDataMessage& message) {
    QByteArray p;
    putU32(p, static_cast<uint32_t>(message.senderHandle));
    putU32(p, static_cast<uint32_t>(message.dwData));
    putText(p, message.senderCaption.toUtf8());
    putText(p, message.data);
    return EncodeFrame(FrameKind::CopyData, p);
}

QByteArray EncodeAck(int64_t result, const QString& refusal) {
    char b[8];
    qToLittleEndian(result, b);
    QByteArray p(b, 8);
    // Without a refusal the payload is 8 bytes and DecodeAck finds its end there; a two-letter
    // refusal makes it 8 + 4 + 2 = 14.
    if (!refusal.isEmpty())
        putText(p, refusal.left(kMaxRefusalChars).toUtf8());
    return EncodeFrame(FrameKind::Ack, p);
}

QByteArray EncodePlainMessage(const PlainMessage& message) {
    QByteArray p;
    putU32(p, message.number);
    char b[16];
    qToLittleEndian(message.wParam, b);
    qToLittleEndian(message.lParam, b + 8);
    p.append(b, 16);
    putText(p, message.text);
    return EncodeFrame(FrameKind::Message, p);
}

std::optional<EndpointInfo> DecodeInfo(const QByteArray& payload, QString* reason) {
    Cursor c(payload);
    EndpointInfo info;
    QByteArray caption;
    if (!c.i32(&info.handle) || !c.bytes(kMaxCaptionBytes, &caption) || !c.atEnd())
        return refuse<EndpointInfo>(reason, "an endpoint description of the wrong size");
    if (!utf8Text(caption, &info.caption))
        return refuse<EndpointInfo>(reason, "a caption that is not UTF-8");
    return info;
}

std::optional<CopyDataMessage> DecodeCopyData(const QByteArray& payload, QString* reason) {
    Cursor c(payload);
    CopyDataMessage m;
    QByteArray caption;
    // The fields are read left to right in the order EncodeCopyData wrote them, stopping at the
    // first failure.
    if (!c.i32(&m.senderHandle) || !c.i32(&m.dwData) || !c.bytes(kMaxCaptionBytes, &caption) ||
        !c.bytes(kMaxPayload, &m.data) || !c.atEnd())
        return refuse<CopyDataMessage>(reason, "a message whose lengths do not add up");
    QString text;
    // text is decoded only as a check; m.data stays in UTF-8 bytes for the window.
    if (!utf8Text(caption, &m.senderCaption) || !utf8Text(m.data, &text))
        return refuse<CopyDataMessage>(reason, "a message text that is not UTF-8");
    return m;
}

std::optional<int64_t> DecodeAck(const QByteArray& payload, QString* reason, QString* refusal) {
    Cursor c(payload);
    int64_t result = 0;
    QByteArray why;
    if (!c.i64(&result) || (!c.atEnd() && !c.bytes(kMaxRefusalBytes, &why)) || !c.atEnd())
        return refuse<int64_t>(reason, "an acknowledgement of the wrong size");
    QString text;
    if (!utf8Text(why, &text))
        return refuse<int64_t>(reason, "a refusal that is not UTF-8");
    if (refusal)
        *refusal = text;
    return result;
}

std::optional<PlainMessage> DecodePlainMessage(const QByteArray& payload, QString* reason) {
    Cursor c(payload);
    PlainMessage m;
    if (!c.u32(&m.number) || !c.i64(&m.wParam) || !c.i64(&m.lParam) ||
        !c.bytes(kMaxPayload, &m.text) || !c.atEnd())
        return refuse<PlainMessage>(reason, "a message whose lengths do not add up");
    QString text;
    if (!utf8Text(m.text, &text))
        return refuse<PlainMessage>(reason, "a message text that is not UTF-8");
    return m;
}

FrameReader::Status FrameReader::Next(Frame* frame, QString* reason) {
    // Bad is final, since the place where the next frame starts is lost. reason is filled only by
    // the call that found the fault.
    if (m_bad)
        return Status::Bad;
    if (m_buffer.size() < kHeaderSize)
        return Status::NeedMore;
    const char* h = m_buffer.constData();
    const auto magic = qFromLittleEndian<uint32_t>(h);
    const auto kind = qFromLittleEndian<uint16_t>(h + 4);
    const auto flags = qFromLittleEndian<uint16_t>(h + 6);
    const auto length = qFromLittleEndian<uint32_t>(h + 8);
    const char* why = nullptr;
    if (magic != kMagic)
        why = "not a messenger frame";
    else if (flags != 0 || kind < uint16_t(FrameKind::Query) || kind > uint16_t(FrameKind::Message))
        why = "a frame of an unknown kind";
    else if (length > kMaxPayload)
        why = "a frame larger than the limit";
    // Judged from the header alone, so an oversized length is refused without waiting for its
    // payload.
    if (why) {
        m_bad = true;
        m_buffer.clear();
        if (reason)
            *reason = QString::fromLatin1(why);
        return Status::Bad;
    }
    // Added in 64 bits so that the sum cannot wrap. A length of 5 needs 17 bytes in the buffer.
    if (static_cast<uint64_t>(m_buffer.size()) < kHeaderSize + uint64_t(length))
        return Status::NeedMore;
    frame->kind = static_cast<FrameKind>(kind);
    frame->payload = m_buffer.mid(kHeaderSize, length);
    // Bytes after the frame stay for the next call.
    m_buffer.remove(0, kHeaderSize + length);
    return Status::Ready;
}

qint64 FrameReader::Wanted() const {
    if (m_buffer.size() < kHeaderSize)
        return kHeaderSize - m_buffer.size();
    const auto length = qFromLittleEndian<uint32_t>(m_buffer.constData() + 8);
    // With a header announcing 100 bytes and 30 of them buffered, 12 + 100 - 42 = 70 are wanted.
    // The lower bound of 1 covers a buffer that already holds the whole frame.
    return std::max<qint64>(1, kHeaderSize + qint64(length) - m_buffer.size());
}

} // namespace interproc

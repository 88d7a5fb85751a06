#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The frames two endpoints exchange over a local socket. Every frame starts
// with a fixed header (magic, kind, zero flags, payload length, little-endian)
// and is checked whole before anything acts on it.
namespace interproc {

constexpr int kHeaderSize = 12;
// The largest payload either side accepts; a frame announcing more is
// refused from its header, before its body is read.
constexpr uint32_t kMaxPayload = 1024 * 1024;
// A caption is at most 255 characters; in UTF-8 at most this many bytes.
constexpr uint32_t kMaxCaptionBytes = 255 * 4;
constexpr qsizetype kMaxRefusalChars = 1000;
constexpr uint32_t kMaxRefusalBytes = kMaxRefusalChars * 4;

enum class FrameKind : uint16_t {
    Query = 1,    // sender asks who listens here
    Info = 2,     // receiver: its window handle and caption
    CopyData = 3, // sender: a number and a text for the window
    Ack = 4,      // receiver: the window's procedure returned this
    Message = 5,  // sender: a numbered message with its two parameters
};

struct Frame {
    FrameKind kind = FrameKind::Query;
    QByteArray payload;
};

struct EndpointInfo {
    int32_t handle = 0;
    QString caption;
};

struct CopyDataMessage {
    int32_t senderHandle = 0;
    int32_t dwData = 0;
    QString senderCaption;
    // The text as UTF-8 bytes (checked to be valid UTF-8).
    QByteArray data;
};

// A numbered message for the window, as a macro of another program sends it.
// The text travels along for the window that reads it (a button's document)
// and for the receiver's log.
struct PlainMessage {
    uint32_t number = 0;
    int64_t wParam = 0;
    int64_t lParam = 0;
    QByteArray text;
};

// A whole frame ready to write; empty when the payload is too large.
QByteArray EncodeFrame(FrameKind kind, const QByteArray& payload);
QByteArray EncodeInfo(const EndpointInfo& info);
QByteArray EncodeCopyData(const CopyDataMessage& message);
// With a refusal, the reason a window gave for not acting; a longer one is
// cut to kMaxRefusalChars.
QByteArray EncodeAck(int64_t result, const QString& refusal = {});
QByteArray EncodePlainMessage(const PlainMessage& message);

// Payload decoders: none, with the reason, when the payload is malformed.
std::optional<EndpointInfo> DecodeInfo(const QByteArray& payload, QString* reason);
std::optional<CopyDataMessage> DecodeCopyData(const QByteArray& payload, QString* reason);
std::optional<int64_t> DecodeAck(const QByteArray& payload, QString* reason,
                                 QString* refusal = nullptr);
std::optional<PlainMessage> DecodePlainMessage(const QByteArray& payload, QString* reason);

// Cuts a byte stream into frames, refusing a bad header at once.
class FrameReader {
public:
    enum class Status { NeedMore, Ready, Bad };
    // Takes bytes read from the socket.
    void Append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next whole frame, or why the stream is refused. After Bad the
    // reader refuses everything.
    Status Next(Frame* frame, QString* reason);
    // How many more bytes the frame under way still needs (at least 1).
    qint64 Wanted() const;

private:
    QByteArray m_buffer;
    bool m_bad = false;
};

} // namespace interproc

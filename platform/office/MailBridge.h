#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

// What the mail program's extension, the sender as its native-messaging
// host, and the program's mail endpoint agree on. Every frame is a 32-bit
// length in the machine's byte order followed by that many bytes of UTF-8
// JSON; the same frames travel from the extension to the host and from the
// host to the program, and a reply frame answers each.
namespace office::mailbridge {

// The host the mail extension calls (the sender, under a manifest of its
// own); the manifest's file is this name plus ".json".
inline constexpr const char* kHostName = "tallybook_mail";
// The only extension the host serves as the mail program's bridge.
inline constexpr const char* kExtensionId = "tallybook-mail@tallybook";
// The folder of the mail program's user host manifests, under the home
// folder: the mail program reads the web browser's folder.
inline constexpr const char* kManifestFolder = ".mozilla/native-messaging-hosts";
// A whole raw mail travels in one frame.
constexpr uint32_t kMaxFrameBytes = 32u * 1024u * 1024u;

inline constexpr const char* kMailItemParameter = "TallybookMailItem";
inline constexpr const char* kSaveAttachmentsParameter = "TallybookSaveAthc";

struct Message {
    enum class Kind { Started, Displayed, Closed, Click, Stopped };
    Kind kind = Kind::Started;
    int tab = 0;
    QString subject;
    QString messageId;
    QString parameter;
    // The raw RFC 822 bytes of a click.
    QByteArray raw;
};

struct Parsed {
    std::optional<Message> message;
    QString refusal;
};

// Checks one frame's body whole; a refusal says why it was not taken.
Parsed Parse(const QByteArray& body);

// The frame of a body (length header first).
QByteArray Frame(const QByteArray& body);
QByteArray Reply(bool ok, const QString& error = QString());
// The body of a frame sent by the host itself when the mail program went.
QByteArray StoppedBody();

// The mail layer's own socket, in an owner-only folder; empty when no such
// folder can be had.
QString EndpointPath();

// Reads frames from a buffer as bytes arrive.
class FrameReader {
public:
    // Appends what arrived; false once the stream is broken (a frame too
    // large), which refusal() then says.
    bool Feed(const QByteArray& bytes);
    // The next whole body, if one arrived.
    std::optional<QByteArray> Next();
    const QString& refusal() const { return m_refusal; }

private:
    QByteArray m_header;
    uint32_t m_length = 0;
    QByteArray m_body;
    std::deque<QByteArray> m_ready;
    QString m_refusal;
};

} // namespace office::mailbridge

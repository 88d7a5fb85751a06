#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One click of a file manager's menu item, as the sender hands it to the
// running program: the item's tag and the one chosen path. A frame is a
// fixed header (magic, payload length, little-endian) and the payload (the
// tag's length in one byte, the tag, the path); the answer is the magic and
// one status byte. Both sides check everything before acting on it.
namespace filemanager {

// Longer paths are no path a program could open.
constexpr int kMaxPathBytes = 4096;
constexpr int kMaxTagBytes = 32;
constexpr int kRequestHeaderSize = 8;
constexpr int kMaxRequestPayload = 1 + kMaxTagBytes + kMaxPathBytes;

struct MenuRequest {
    QString tag;
    QString path;
};

enum class MenuReply : char { Accepted = 'A', Refused = 'R' };

// Why a tag or a path cannot travel; empty when it can. A tag is 1 to 32
// ASCII letters; a path is absolute UTF-8 text of at most 4096 bytes
// without NUL.
QString CheckMenuTag(const QString& tag);
QString CheckMenuPath(const QString& path);

// The whole frame; empty when the request does not pass the checks.
QByteArray EncodeMenuRequest(const MenuRequest& request);

// Cuts one request out of the bytes read so far.
class MenuRequestReader {
public:
    enum class Status { NeedMore, Ready, Bad };
    void Append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The request once whole, or why the bytes are refused (refused at
    // once from a bad header, before a body is read).
    Status Next(MenuRequest* request, QString* reason);
    // How many more bytes the frame still needs (at least 1).
    qint64 Wanted() const;

private:
    QByteArray m_buffer;
    bool m_bad = false;
};

QByteArray EncodeMenuReply(MenuReply reply);

// The socket of the menu endpoint, in the program's owner-only runtime
// folder; empty when there is no such folder.
QString MenuEndpointPath();

enum class SendResult { Accepted, Refused, NotRunning, Failed };

// The sender's side: delivers one request and waits for the answer.
SendResult SendMenuRequest(const MenuRequest& request, int timeoutMs, QString* error);

} // namespace filemanager

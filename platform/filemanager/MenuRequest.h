#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One click of a file manager's menu item, as the sender hands it to the
// running program: the item's tag and the chosen paths, a whole selection in
// one request, so that the program answers for all of them at once. A frame
// is a fixed header (magic, payload length, little-endian) and the payload
// (the tag's length in one byte, the tag, the paths each ended by NUL); the
// answer is the magic, the number of paths answered (4 bytes, little-endian)
// and a status byte for each path, in order; a request refused as a whole is
// answered for no path. Both sides check everything before acting on it.
namespace filemanager {

// Longer paths are no path a program could open.
constexpr int kMaxPathBytes = 4096;
constexpr int kMaxTagBytes = 32;
constexpr int kMaxRequestPaths = 4096;
constexpr int kRequestHeaderSize = 8;
constexpr int kReplyHeaderSize = 8;
// A selection beyond this is sent in more than one request.
constexpr int kMaxRequestPayload = 256 * 1024;

struct MenuRequest {
    QString tag;
    QStringList paths;
};

enum class MenuReply : char { Accepted = 'A', Refused = 'R' };

// Why a tag or a path cannot travel; empty when it can. A tag is 1 to 32
// ASCII letters; a path is absolute UTF-8 text of at most 4096 bytes
// without NUL.
QString CheckMenuTag(const QString& tag);
QString CheckMenuPath(const QString& path);

// The whole frame; empty when the request does not pass the checks (no
// path, too many, or more than a frame holds).
QByteArray EncodeMenuRequest(const MenuRequest& request);
// The paths cut into runs, in order, each fitting one request of that tag.
std::vector<QStringList> SplitMenuPaths(const QString& tag, const QStringList& paths);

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

// One status for each path of the request, in its order; none refuses the
// request as a whole.
QByteArray EncodeMenuReply(const std::vector<MenuReply>& replies);

// The socket of the menu endpoint, in the program's owner-only runtime
// folder; empty when there is no such folder.
QString MenuEndpointPath();

enum class SendResult { Accepted, Refused, NotRunning, Failed };

// The sender's side: delivers one request and waits for the answer.
// Accepted when every path was taken; Refused when one was not, `taken`
// (when given) then saying which were, in the request's order.
SendResult SendMenuRequest(const MenuRequest& request, int timeoutMs, QString* error,
                           std::vector<bool>* taken = nullptr);

} // namespace filemanager

#include "NativeMessagingHost.h"

#include "BrowserHost.h"
#include "EndpointConnection.h"
#include "EndpointFolder.h"

#include "platform/core/FileNames.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <optional>

namespace nativehost {

namespace {

namespace bh = interproc::browserhost;

// How long the window may take to show the card before the reply gives up.
constexpr int kOpenTimeoutMs = 5000;
constexpr int kTakeInTimeoutMs = 60000;
// The kinds of address a document has, besides a file's.
const QStringList kDocumentSchemes{QStringLiteral("http"), QStringLiteral("https"),
                                   QStringLiteral("ftp"), QStringLiteral("mailto")};

bool readExactly(char* into, size_t size) {
    return std::fread(into, 1, size, stdin) == size;
}

void writeReply(const QJsonObject& reply) {
    const QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    const auto length = static_cast<uint32_t>(json.size());
    char header[sizeof length];
    std::memcpy(header, &length, sizeof length);
    std::fwrite(header, 1, sizeof header, stdout);
    std::fwrite(json.constData(), 1, json.size(), stdout);
    std::fflush(stdout);
}

// The browser shows the error to the user; the standard error goes to its
// console.
int refuse(const QString& why) {
    std::fprintf(stderr, "tallybook-send: refused a browser request: %s\n",
                 why.toUtf8().constData());
    writeReply({{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}});
    return 1;
}

struct Request {
    QString path;
    QString refusal;
};

Request refused(const QString& why) {
    return {QString(), why};
}

// One frame from the standard input, checked whole.
Request readRequest() {
    char header[sizeof(uint32_t)];
    if (!readExactly(header, sizeof header))
        return refused(QStringLiteral("no request arrived"));
    uint32_t length = 0;
    std::memcpy(&length, header, sizeof length);
    if (length > bh::kMaxRequestBytes)
        return refused(
            QStringLiteral("the request is longer than %1 bytes").arg(bh::kMaxRequestBytes));
    QByteArray body(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!readExactly(body.data(), length))
        return refused(QStringLiteral("the request ended before its %1 bytes").arg(length));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(body));
    if (utf8.hasError())
        return refused(QStringLiteral("the request is not UTF-8 text"));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    if (json.isNull())
        return refused(QStringLiteral("the request is not JSON: ") + error.errorString());
    const QJsonObject object = json.object();
    if (!json.isObject() || object.size() != 1 || !object.value(QLatin1String("path")).isString())
        return refused(QStringLiteral("the request must be {\"path\": text}"));
    QString path = object.value(QLatin1String("path")).toString();
    // A tab's address: only the kinds a document can have. A file address
    // goes as its local path, as the extension sends it; a file of another
    // computer is none of this one's.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    if (const QRegularExpressionMatch m = scheme.match(path); m.hasMatch()) {
        const QString kind = m.captured(1).toLower();
        if (kind == QLatin1String("file")) {
            QUrl url(path);
            const QString host = url.host();
            if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive))
                return refused(
                    QStringLiteral("the file is on another computer (%1)").arg(host.left(100)));
            url.setHost(QString());
            path = url.toLocalFile();
        } else if (!kDocumentSchemes.contains(kind)) {
            return refused(QStringLiteral("\"%1:\" addresses are no documents; only http, https, "
                                          "ftp, mailto and files of this computer are taken")
                               .arg(kind.left(40)));
        }
    }
    if (path.isEmpty())
        return refused(QStringLiteral("the path is empty"));
    if (path.contains(QChar(0)))
        return refused(QStringLiteral("the path contains a NUL character"));
    // An escaped lone surrogate decodes to no text UTF-8 can carry.
    if (!path.isValidUtf16())
        return refused(QStringLiteral("the path is not valid text"));
    if (const auto c = filenames::FirstControlCharacter(path))
        return refused(QStringLiteral("the path holds a control character (%1)")
                           .arg(filenames::CodePointName(*c)));
    // A tab's address, or a file's path from the root: a relative path would
    // be taken from wherever the browser happened to start us.
    if (!path.startsWith(QLatin1Char('/')) && !scheme.match(path).hasMatch())
        return refused(QStringLiteral("the path is not absolute"));
    if (path.toUtf8().size() > bh::kMaxPathBytes)
        return refused(QStringLiteral("the path is longer than %1 bytes").arg(bh::kMaxPathBytes));
    return {path, QString()};
}

} // namespace

bool IsHostStart(const QStringList& arguments) {
    if (arguments.size() != 2)
        return false;
    const QFileInfo manifest(arguments[0]);
    return manifest.isAbsolute() &&
           manifest.fileName() == QString::fromLatin1(bh::kHostName) + QStringLiteral(".json");
}

int RunHost(const QStringList& arguments, const QString& caption) {
    if (arguments.value(1) != QLatin1String(bh::kExtensionId))
        return refuse(QStringLiteral("this host answers only the Tallybook button, not \"%1\"")
                          .arg(arguments.value(1).left(100)));
    const Request request = readRequest();
    if (!request.refusal.isEmpty())
        return refuse(request.refusal);

    const QString endpoint = interproc::EndpointPath(caption);
    interproc::EndpointConnection connection(endpoint);
    if (endpoint.isEmpty() || !connection.Open(kOpenTimeoutMs))
        return refuse(interproc::ReceiverListens(caption, kOpenTimeoutMs)
                          ? QStringLiteral("Tallybook is running but busy; try again in a moment")
                          : QStringLiteral("Tallybook is not running"));
    interproc::CopyDataMessage message;
    message.dwData = 0;
    message.data = request.path.toUtf8();
    const std::optional<int64_t> result = connection.SendCopyData(message, kTakeInTimeoutMs);
    if (!result)
        return refuse(QStringLiteral("Tallybook did not take the address in: ") +
                      connection.Error());
    // The window answers every message; one it did not act on comes with why.
    if (!connection.Refusal().isEmpty())
        return refuse(connection.Refusal());
    writeReply({{QStringLiteral("ok"), true}, {QStringLiteral("result"), double(*result)}});
    return 0;
}

} // namespace nativehost

#include "EndpointFolder.h"

#include "platform/core/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace interproc {

namespace {

constexpr int kMaxCaption = 255;
const QLatin1String kPrefix("ipc-");

} // namespace

QString EndpointFolder() {
    // The one place the messenger asks where its sockets live.
    const QString dir = AppPaths::runtimeDir() + QStringLiteral("/tallybook");
    if (!QDir(dir).exists()) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir;
}

QString EndpointPath(const QString& caption) {
    const QByteArray digest =
        QCryptographicHash::hash(caption.left(kMaxCaption).toUtf8(), QCryptographicHash::Sha256);
    return EndpointFolder() + QLatin1Char('/') + kPrefix +
           QString::fromLatin1(digest.left(16).toHex());
}

QStringList ListEndpoints() {
    static const QRegularExpression name(QStringLiteral("^ipc-[0-9a-f]{32}$"));
    const QString folder = EndpointFolder();
    QStringList out;
    const QStringList entries =
        QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& entry : entries) {
        if (name.match(entry).hasMatch())
            out << folder + QLatin1Char('/') + entry;
    }
    return out;
}

} // namespace interproc

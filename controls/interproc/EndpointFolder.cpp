#include "EndpointFolder.h"

#include "platform/desktop/RuntimeFolder.h"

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
    // Only a folder that is the user's alone: another local user must not
    // hold the endpoint's name first or reach it. Empty when there is none.
    const QString base = desktop::privateRuntimeFolder();
    if (base.isEmpty())
        return QString();
    const QString dir = base + QStringLiteral("/tallybook");
    return desktop::makePrivateFolder(dir).isEmpty() ? dir : QString();
}

QString EndpointPath(const QString& caption) {
    const QByteArray digest =
        QCryptographicHash::hash(caption.left(kMaxCaption).toUtf8(), QCryptographicHash::Sha256);
    const QString folder = EndpointFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + kPrefix + QString::fromLatin1(digest.left(16).toHex());
}

QStringList ListEndpoints() {
    static const QRegularExpression name(QStringLiteral("^ipc-[0-9a-f]{32}$"));
    const QString folder = EndpointFolder();
    QStringList out;
    if (folder.isEmpty())
        return out;
    const QStringList entries =
        QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& entry : entries) {
        if (name.match(entry).hasMatch())
            out << folder + QLatin1Char('/') + entry;
    }
    return out;
}

} // namespace interproc

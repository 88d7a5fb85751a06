/*
 * Works out the program's folders from environment variables, falling back to places under the
 * account's home. The variables are read again on each call; only the paths already warned about
 * are remembered. The settings folder lies in the program's home, so asking for it creates both
 * where they are missing.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <pwd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcAppPaths, "tallybook.core.paths", QtWarningMsg)

namespace {

// A variable set to an empty text counts as unset.
QString envOr(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString userHome() {
    // The account's home, not $HOME, so a changed environment cannot move it.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return QString::fromLocal8Bit(pw->pw_dir);
    // Reached only when the account database gives no home; here $HOME can decide.
    return QDir::homePath();
}

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthersRights =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The program's own folder holds every link name and path: made owner-only.
// One the user made wider is theirs to keep; the log says so once.
QString ensuredPrivate(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        // Makes the parents only, with the usual rights, so that the mkdir below creates the last
        // folder with its owner-only mode from the start.
        QDir().mkpath(info.absolutePath());
        QDir().mkdir(path, kOwnerOnlyFolder);
        return path;
    }
    // Shared by all threads, so the set is touched only under the lock.
    static QMutex lock;
    static QSet<QString> warned;
    if (info.isDir() && (info.permissions() & kOthersRights)) {
        const QMutexLocker locker(&lock);
        if (!warned.contains(path)) {
            warned.insert(path);
            qCWarning(lcAppPaths).noquote()
                << "The folder" << path
                << "can be read by other users; its mode is left as it is set.";
        }
    }
    return path;
}

} // namespace

namespace AppPaths {

QString defaultHome() {
    const QString data = envOr("XDG_DATA_HOME", userHome() + QStringLiteral("/.local/share"));
    return data + QStringLiteral("/tallybook");
}

QString home() {
    const QString explicitHome = qEnvironmentVariable("TALLYBOOK_HOME");
    return ensuredPrivate(explicitHome.isEmpty() ? defaultHome() : explicitHome);
}

// Compares absolute paths without resolving symbolic links, and creates no folder, unlike home().
bool isDefaultHome() {
    const QString explicitHome = qEnvironmentVariable("TALLYBOOK_HOME");
    return explicitHome.isEmpty() || QFileInfo(explicitHome).absoluteFilePath() ==
                                         QFileInfo(defaultHome()).absoluteFilePath();
}

QString sender(const QString& programFolder) {
    const QString set = qEnvironmentVariable("TALLYBOOK_SEND");
    // The set path is only made absolute, while the candidates below must be executable files.
    if (!set.isEmpty())
        return QFileInfo(set).absoluteFilePath();
    // Installed beside the program, or where the build tree puts it.
    const QDir folder(programFolder);
    // The first match wins, so an installed sender goes before the build tree's. From /build/app
    // the second candidate is /build/controls/interproc/tallybook-send.
    for (const char* candidate : {"tallybook-send", "../controls/interproc/tallybook-send"}) {
        const QFileInfo found(folder.filePath(QString::fromLatin1(candidate)));
        if (found.isFile() && found.isExecutable())
            return found.canonicalFilePath();
    }
    return QString();
}

QString sender() {
    // Needs the QCoreApplication to exist, as Qt takes the program's folder from it.
    return sender(QCoreApplication::applicationDirPath());
}

QString settingsDir() {
    const QString dir = home() + QStringLiteral("/settings");
    if (!QDir(dir).exists()) {
        QDir().mkpath(dir);
        // Done only for a folder that was missing, so a mode the user sets later stays.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir;
}

// Only names the folder, as cacheHome() does; neither creates it.
QString configHome() {
    return envOr("XDG_CONFIG_HOME", userHome() + QStringLiteral("/.config"));
}

QString cacheHome() {
    return envOr("XDG_CACHE_HOME", userHome() + QStringLiteral("/.cache"));
}

} // namespace AppPaths

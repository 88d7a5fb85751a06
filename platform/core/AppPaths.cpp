#include "AppPaths.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace {

QString envOr(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString userHome() {
    // The account's home, not $HOME, so a changed environment cannot move it.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return QString::fromLocal8Bit(pw->pw_dir);
    return QDir::homePath();
}

QString ensured(const QString& path) {
    QDir().mkpath(path);
    return path;
}

} // namespace

namespace AppPaths {

QString home() {
    const QString explicitHome = qEnvironmentVariable("TALLYBOOK_HOME");
    if (!explicitHome.isEmpty())
        return ensured(explicitHome);
    const QString data = envOr("XDG_DATA_HOME", userHome() + QStringLiteral("/.local/share"));
    return ensured(data + QStringLiteral("/tallybook"));
}

QString settingsDir() {
    const QString dir = home() + QStringLiteral("/settings");
    if (!QDir(dir).exists()) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir;
}

QString configHome() {
    return envOr("XDG_CONFIG_HOME", userHome() + QStringLiteral("/.config"));
}

QString cacheHome() {
    return envOr("XDG_CACHE_HOME", userHome() + QStringLiteral("/.cache"));
}

QString runtimeDir() {
    const QString v = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!v.isEmpty())
        return v;
    const QString dir =
        QDir::tempPath() + QStringLiteral("/tallybook-") + QString::number(geteuid());
    if (!QDir(dir).exists()) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return dir;
}

} // namespace AppPaths

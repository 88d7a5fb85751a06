/*
 * Gives a test its own folder tree and points the environment at it. Changes go through set() and
 * unset(), which first call remember(), so the destructor can put the old values back before m_dir
 * removes the folder.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>

TempHome::TempHome() {
    const QString r = m_dir.path();
    QDir().mkpath(r + QStringLiteral("/home"));
    QDir().mkpath(r + QStringLiteral("/config"));
    QDir().mkpath(r + QStringLiteral("/cache"));
    QDir().mkpath(r + QStringLiteral("/data"));
    QDir().mkpath(r + QStringLiteral("/run"));
    // Runtime folders are expected to be open to their owner only.
    QFile::setPermissions(r + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set("TALLYBOOK_HOME", r + QStringLiteral("/home"));
    set("XDG_CONFIG_HOME", r + QStringLiteral("/config"));
    set("XDG_CACHE_HOME", r + QStringLiteral("/cache"));
    set("XDG_DATA_HOME", r + QStringLiteral("/data"));
    set("XDG_RUNTIME_DIR", r + QStringLiteral("/run"));
}

TempHome::~TempHome() {
    // An empty optional marks a variable that was not set before; it is removed, not set to an
    // empty text.
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void TempHome::remember(const char* name) {
    // Only the first value is kept, since a later one would be the test's own.
    if (m_saved.count(name))
        return;
    if (qEnvironmentVariableIsSet(name))
        m_saved[name] = qgetenv(name);
    else
        m_saved[name] = std::nullopt;
}

void TempHome::set(const char* name, const QString& value) {
    remember(name);
    qputenv(name, value.toUtf8());
}

void TempHome::unset(const char* name) {
    remember(name);
    qunsetenv(name);
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

// A fresh TALLYBOOK_HOME and XDG folders for the life of the object; the
// previous environment comes back when it ends.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString path(const QString& relative) const { return root() + QLatin1Char('/') + relative; }

    // Changes or removes a variable until the object ends.
    void set(const char* name, const QString& value);
    void unset(const char* name);

private:
    void remember(const char* name);
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

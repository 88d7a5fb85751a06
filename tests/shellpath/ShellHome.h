#pragma once

#include "TallybookTest.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <ostream>
#include <utility>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A test home whose HOME and XDG user folders lie in the temporary folder.
class ShellHomeTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_userHome = home().path(QStringLiteral("user"));
        QDir().mkpath(m_userHome);
        home().set("HOME", m_userHome);
    }

    const QString& userHome() const { return m_userHome; }
    QString at(const QString& relative) const { return m_userHome + QLatin1Char('/') + relative; }

    // Writes user-dirs.dirs with the given keys and makes each folder.
    void writeUserDirs(const QList<std::pair<const char*, QString>>& dirs) {
        QFile file(home().path(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("# written by the test\n");
        for (const auto& [key, relative] : dirs) {
            file.write(
                QStringLiteral("%1=\"$HOME/%2\"\n").arg(QLatin1String(key), relative).toUtf8());
            ASSERT_TRUE(QDir().mkpath(at(relative)));
        }
    }

    static bool makeFile(const QString& path, const QByteArray& content = QByteArray()) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }

private:
    QString m_userHome;
};

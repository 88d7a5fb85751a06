#pragma once

#include "RecordingLauncher.h"
#include "TallybookTest.h"

#include "app/foundation/LangTable.h"
#include "app/foundation/SystemHelpers.h"

#include <QDir>
#include <QFile>

#include <memory>

// A folder of files to work on, this computer named THISPC, the English
// texts, and a launcher that records instead of starting programs; its
// applications are the .desktop files a test writes with addApp().
class ShellFixture : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_files = home().path(QStringLiteral("files"));
        m_data = home().path(QStringLiteral("desktop-data"));
        m_config = home().path(QStringLiteral("desktop-config"));
        QDir().mkpath(m_files);
        QDir().mkpath(m_data + QStringLiteral("/applications"));
        QDir().mkpath(m_config);
        auto launcher = std::make_unique<RecordingLauncher>(m_data, m_config);
        m_launcher = launcher.get();
        m_previous = desktop::setLauncher(std::move(launcher));
        LOAD_DEFALT();
        gComputerName = Variant("THISPC");
    }
    void TearDown() override {
        desktop::setLauncher(std::move(m_previous));
        TallybookTest::TearDown();
    }

    QString path(const QString& name) const { return m_files + QLatin1Char('/') + name; }
    // Writes a file below the folder (creating its folders) and returns its path.
    QString file(const QString& name, const QByteArray& content = "text\n") const {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return p;
    }
    void writeText(const QString& p, const QString& text) const {
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    // An application file in the desktop's applications folder.
    void addApp(const QString& id, const QString& name, const QString& exec,
                const QString& mimeTypes) const {
        writeText(m_data + QStringLiteral("/applications/") + id,
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                 "MimeType=%3\n")
                      .arg(name, exec, mimeTypes));
    }
    void writeMimeApps(const QString& text) const {
        writeText(m_config + QStringLiteral("/mimeapps.list"), text);
    }

    RecordingLauncher& launcher() { return *m_launcher; }
    // The programs the launcher was asked to run, in order.
    QStringList programs() const {
        QStringList out;
        for (const auto& s : m_launcher->started)
            out << s.program;
        return out;
    }
    QString dataDir() const { return m_data; }
    QString configDir() const { return m_config; }

private:
    QString m_files;
    QString m_data;
    QString m_config;
    RecordingLauncher* m_launcher = nullptr;
    std::unique_ptr<desktop::Launcher> m_previous;
};

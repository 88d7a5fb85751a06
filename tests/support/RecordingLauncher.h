#pragma once

#include "platform/desktop/Launcher.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <mutex>

// Records what the program hands to the desktop and starts nothing. The
// applications come from folders the test fills (none when not given).
class RecordingLauncher : public desktop::Launcher {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };

    RecordingLauncher() = default;
    RecordingLauncher(QString dataDir, QString configDir)
        : m_dataDir(std::move(dataDir)), m_configDir(std::move(configDir)) {}

    bool openUrl(const QUrl& url) override {
        opened << url;
        return handlerFound;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        started << Started{program, arguments};
        return programStarts;
    }
    std::optional<int> runProgram(const QString& program, const QStringList& arguments) override {
        started << Started{program, arguments};
        return programStarts ? std::optional<int>(runExitStatus) : std::nullopt;
    }
    desktop::ProgramOutcome runToEnd(const QString& program, const QStringList& arguments,
                                     int /*limitMs*/,
                                     const std::function<bool()>& stopAsked) override {
        {
            const std::lock_guard lock(m_startedLock);
            started << Started{program, arguments};
        }
        if (onRunToEnd)
            return onRunToEnd(program, arguments, stopAsked);
        desktop::ProgramOutcome outcome;
        if (programStarts) {
            outcome.result = desktop::ProgramOutcome::Result::Finished;
            outcome.exitCode = runExitStatus;
        }
        return outcome;
    }
    int chooseApplication(const QString& path, const QList<desktop::DesktopApp>& apps) override {
        choosers << path;
        offered = apps;
        return choice;
    }
    desktop::DesktopApps desktopApps() override {
        if (m_dataDir.isEmpty())
            return desktop::DesktopApps({}, {});
        return desktop::DesktopApps({m_dataDir}, {m_configDir});
    }

    // The local files handed to the default handler (the workbooks shown).
    QStringList openedFiles() const {
        QStringList files;
        for (const QUrl& url : opened)
            if (url.isLocalFile())
                files << url.toLocalFile();
        return files;
    }

    QList<QUrl> opened;
    QList<Started> started;
    QStringList choosers;
    QList<desktop::DesktopApp> offered;
    int choice = -1;          // the chooser's answer: an index, or -1 (cancel)
    bool handlerFound = true; // false: the desktop has no handler for what is opened
    bool programStarts = true;
    int runExitStatus = 0; // what a program run to its end gives back
    // Answers runToEnd in the program's place when set (a conversion that
    // writes its file, a print service that refuses, a run that lasts until
    // it is asked to stop). It may be called on a thread beside the window.
    std::function<desktop::ProgramOutcome(const QString&, const QStringList&,
                                          const std::function<bool()>&)>
        onRunToEnd;

private:
    std::mutex m_startedLock;
    QString m_dataDir;
    QString m_configDir;
};

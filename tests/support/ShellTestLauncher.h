#pragma once

#include "app/foundation/ShellLauncher.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Records what the shell routines ask of the desktop and starts nothing.
// The applications come from a folder the test fills.
class ShellTestLauncher : public ShellLauncher {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };

    ShellTestLauncher(QString dataDir, QString configDir)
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
    ProgramOutcome runToEnd(const QString& program, const QStringList& arguments,
                            int /*limitMs*/) override {
        started << Started{program, arguments};
        if (onRunToEnd)
            return onRunToEnd(program, arguments);
        ProgramOutcome outcome;
        if (programStarts) {
            outcome.result = ProgramOutcome::Result::Finished;
            outcome.exitCode = runExitStatus;
        }
        return outcome;
    }
    int chooseApplication(const QString& path, const QList<DesktopApp>& apps) override {
        choosers << path;
        offered = apps;
        return choice;
    }
    DesktopApps desktopApps() override { return DesktopApps({m_dataDir}, {m_configDir}); }

    QList<QUrl> opened;
    QList<Started> started;
    QStringList choosers;
    QList<DesktopApp> offered;
    int choice = -1;          // the chooser's answer: an index, or -1 (cancel)
    bool handlerFound = true; // false: the desktop has no handler for what is opened
    bool programStarts = true;
    int runExitStatus = 0; // what a program run to its end gives back
    // Answers runToEnd in the program's place when set (a conversion that
    // writes its file, a print service that refuses).
    std::function<ProgramOutcome(const QString&, const QStringList&)> onRunToEnd;

private:
    QString m_dataDir;
    QString m_configDir;
};

#include "SystemLauncher.h"

#include "DesktopLog.h"
#include "DetachedProcess.h"
#include "OpenWithChooser.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace desktop {

namespace {

// How long a run is waited for before it counts as a program that stays.
constexpr int kRunWaitMs = 5000;
// How often a run to its end looks whether it is to stop.
constexpr int kLookMs = 100;
// How long a stopped group has to end before it is killed.
constexpr int kGroupEndMs = 5000;

// Asks the process's group to end, so that its programs clean up after
// themselves (an office removes its locks); kills what is left after a while.
void stopGroup(QProcess& process) {
    const pid_t group = pid_t(process.processId());
    if (group > 0)
        ::kill(-group, SIGTERM);
    if (!process.waitForFinished(kGroupEndMs))
        process.kill();
    process.waitForFinished();
    // Children that outlived their parent are still in the group.
    QElapsedTimer clock;
    clock.start();
    while (group > 0 && ::kill(-group, 0) == 0 && clock.elapsed() < kGroupEndMs)
        QThread::msleep(50);
    if (group > 0)
        ::kill(-group, SIGKILL);
}

} // namespace

bool SystemLauncher::openUrl(const QUrl& url) {
    // Outside a sandbox the desktop's handler is xdg-open with the encoded
    // address, as Qt would start it; started here without copying the
    // process. In a sandbox Qt asks the desktop portal instead.
    const bool sandboxed =
        QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
    const QString opener =
        sandboxed ? QString() : QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        if (startDetachedProcess(opener, {QString::fromLatin1(url.toEncoded())}))
            return true;
    } else if (QDesktopServices::openUrl(url)) {
        return true;
    }
    qCWarning(lcDesktop) << "the desktop could not open" << url.toDisplayString();
    return false;
}

bool SystemLauncher::startProgram(const QString& program, const QStringList& arguments) {
    return startDetachedProcess(program, arguments).has_value();
}

std::optional<int> SystemLauncher::runProgram(const QString& program,
                                              const QStringList& arguments) {
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its messages go where a detached program's would: a program that
    // stays must never write into a pipe nobody reads.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) {
        qCWarning(lcDesktop) << "could not start" << program << process->errorString();
        delete process;
        return std::nullopt;
    }
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunWaitMs, &loop, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        // The program stays (a mail client started in the foreground); it
        // goes its own way and its object goes when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    const bool normal = process->exitStatus() == QProcess::NormalExit;
    const int code = process->exitCode();
    delete process;
    if (!normal)
        return std::nullopt;
    return code;
}

ProgramOutcome SystemLauncher::runToEnd(const QString& program, const QStringList& arguments,
                                        int limitMs, const std::function<bool()>& stopAsked) {
    ProgramOutcome outcome;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own: the office's launcher starts the converting
    // process as its child, which must go too when the run is stopped.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted()) {
        qCWarning(lcDesktop) << "could not start" << program << process.errorString();
        return outcome;
    }
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    bool timedOut = false;
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(kLookMs)) {
        stopped = stopAsked && stopAsked();
        timedOut = clock.elapsed() >= limitMs;
        if (stopped || timedOut)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        qCWarning(lcDesktop).noquote()
            << program << (stopped ? "stopped as asked" : "did not end in time; stopped");
        stopGroup(process);
        outcome.result =
            stopped ? ProgramOutcome::Result::Stopped : ProgramOutcome::Result::TimedOut;
    } else {
        outcome.result = process.exitStatus() == QProcess::NormalExit
                             ? ProgramOutcome::Result::Finished
                             : ProgramOutcome::Result::Crashed;
        outcome.exitCode = process.exitCode();
    }
    outcome.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return outcome;
}

int SystemLauncher::chooseApplication(const QString& path, const QList<DesktopApp>& apps) {
    OpenWithChooser chooser(path, apps);
    return chooser.exec() == QDialog::Accepted ? chooser.chosenIndex() : -1;
}

DesktopApps SystemLauncher::desktopApps() {
    return DesktopApps::fromEnvironment();
}

} // namespace desktop

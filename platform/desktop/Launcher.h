#pragma once

#include "DesktopApps.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace desktop {

// How a program run to its end went.
struct ProgramOutcome {
    // Stopped: stopped because the caller asked.
    enum class Result { NotStarted, Finished, Crashed, TimedOut, Stopped };
    Result result = Result::NotStarted;
    int exitCode = 0;
    // What it wrote (standard output and error), to tell the user why.
    QString output;

    bool succeeded() const { return result == Result::Finished && exitCode == 0; }
};

// Everything the program hands to the desktop: opening a file, a folder (to
// show it in the file manager) or an address (mailto: for a new mail) with
// the default handler, starting a program with an argument list (never
// through a shell) to open a file with it, running one to its end (printing,
// converting), the "Open With" choice and the registered applications. The
// program has the desktop's; tests install one that records the requests
// and starts nothing.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Hands an address, a file or a folder to the desktop's default handler.
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Runs a program to its end and gives its exit status; none when it
    // could not be started or crashed. The window keeps painting meanwhile,
    // without taking the user's input. A program still running after a few
    // seconds has put up a window of its own: it is left running and
    // counts as a success.
    virtual std::optional<int> runProgram(const QString& program, const QStringList& arguments) = 0;
    // Runs a program that does a job without a window (a conversion, a print
    // request) to its end, for at most limitMs; a program still running then,
    // or once stopAsked() holds, is stopped with every process it started.
    // It blocks the calling thread: a thread beside the window.
    virtual ProgramOutcome runToEnd(const QString& program, const QStringList& arguments,
                                    int limitMs, const std::function<bool()>& stopAsked) = 0;
    // The user's choice among the applications for a file: an index into
    // apps, or -1 when cancelled.
    virtual int chooseApplication(const QString& path, const QList<DesktopApp>& apps) = 0;
    virtual DesktopApps desktopApps() = 0;
};

// Installs a launcher and returns the one it replaces (null: the desktop's).
std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> launcher);
Launcher& launcher();

} // namespace desktop

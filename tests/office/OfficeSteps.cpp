/*
 * Runs Python scripts that connect to an office over a named pipe, and collects what a child
 * process leaves behind. A script is put between the connection code and the common ending, then
 * started by runServing, which keeps this process's events going until the child ends.
 */
#include "OfficeSteps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace {

// Reaches the office; a script ends without the interpreter's teardown,
// which a call from the office meeting it would crash.
const char* const kConnection = R"(
import os, sys, uno
local = uno.getComponentContext()
r = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = r.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[1])
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
)";
// os._exit does not flush Python's buffers, so without the explicit flush printed output could be
// lost.
const char* const kEnd = R"(
sys.stdout.flush()
os._exit(0)
)";

} // namespace

// An error raised by the call is swallowed, so the script still reaches the common ending and
// exits with 0.
const char* const kTerminateOffice = R"(
try:
    desktop.terminate()
except Exception:
    pass
)";

// The pipe is argument 1 and the document's path argument 2. The document loads hidden unless
// "shown" is the one argument after them.
const char* const kLoadDocument = R"(
from com.sun.star.beans import PropertyValue
hidden = PropertyValue(); hidden.Name = "Hidden"; hidden.Value = sys.argv[3:] != ["shown"]
desktop.loadComponentFromURL(uno.systemPathToFileUrl(sys.argv[2]), "_blank", 0, (hidden,))
)";

// The condition is tested before the deadline, so it gets one try even with 0 ms.
bool waitFor(const std::function<bool()>& condition, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

Ran runServing(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForStarted();
    // A plain blocking wait would leave this process's events unhandled while the child runs.
    waitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    // A child that crashed gives -1 instead of an exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError()).trimmed(),
            QString::fromUtf8(p.readAllStandardOutput())};
}

QStringList inOfficeArguments(const char* script, const QString& pipe, const QStringList& args) {
    return QStringList{"-c",
                       QString::fromUtf8(kConnection) + QString::fromUtf8(script) +
                           QString::fromUtf8(kEnd),
                       pipe} +
           args;
}

Ran inOffice(const char* script, const QString& pipe, const QStringList& args) {
    return runServing(QStringLiteral("/usr/bin/python3"), inOfficeArguments(script, pipe, args));
}

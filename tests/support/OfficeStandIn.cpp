/*
 * Plays the word processor and its Python bridge with two scripts, and points the program at them
 * through the home's environment. The constructor writes the bridge script and sets the pipe,
 * interpreter and log variables; Start() then runs the listener that makes the socket file. A
 * bridge reads its behaviour from the environment once, as it starts, and reports the ops it was
 * asked through the log file that Requests() reads.
 */
#include "OfficeStandIn.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace {

// The op is logged before the hang is checked, so an op that is never answered still shows in
// Requests(). Events go out before the reply to "connect". Noisy mode writes over 400 KB to
// standard error before the "version" reply; a Linux pipe holds far less by default, so with a
// pipe there the reply waits until the reader drains it.
const char* kBridge = R"(#!/usr/bin/python3
import json, os, sys, time
mode = os.environ.get("TALLYBOOK_FAKE_BRIDGE", "")
hang = os.environ.get("TALLYBOOK_FAKE_HANG", "")
log = os.environ.get("TALLYBOOK_FAKE_LOG", "")
events = [e for e in os.environ.get("TALLYBOOK_FAKE_EVENTS", "").split(",") if e]
print(json.dumps({"event": "Ready"}), flush=True)
for line in sys.stdin:
    request = json.loads(line)
    op = request["op"]
    if log:
        with open(log, "a") as f:
            f.write(op + "\n")
    if op == hang:
        time.sleep(3600)
    result = True
    if op == "connect":
        for event in events:
            print(json.dumps({"event": event}), flush=True)
    if op == "version":
        if mode == "noisy":
            for n in range(4000):
                sys.stderr.write("warning %d: %s\n" % (n, "x" * 100))
            sys.stderr.flush()
        result = "7.4"
    if op in ("documents", "addins", "bar_names", "controls"):
        result = []
    if op == "printer":
        result = "Office Printer"
    print(json.dumps({"id": request["id"], "ok": True, "result": result}), flush=True)
)";

// Prints only after listen(), so its first output means that clients can connect. It accepts
// nobody: connections wait in the backlog.
const char* kListener = R"(
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(8)
print("listening", flush=True)
time.sleep(3600)
)";

} // namespace

// m_socketFile is built from m_pipe, so m_pipe must stay declared first. User 1000 in process 4242
// gets /tmp/OSL_PIPE_1000_tallybook-standin-4242.
OfficeStandIn::OfficeStandIn(TempHome& home)
    : m_home(home),
      m_pipe(QStringLiteral("tallybook-standin-%1").arg(QCoreApplication::applicationPid())),
      m_socketFile(QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::geteuid()).arg(m_pipe)),
      m_log(home.path(QStringLiteral("bridge-requests"))) {
    const QString bridge = home.path(QStringLiteral("bridge-stand-in"));
    QFile script(bridge);
    if (script.open(QIODevice::WriteOnly)) {
        script.write(kBridge);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    m_home.set("TALLYBOOK_WORD_PIPE", m_pipe);
    m_home.set("TALLYBOOK_WORD_PYTHON", bridge);
    m_home.set("TALLYBOOK_FAKE_LOG", m_log);
}

OfficeStandIn::~OfficeStandIn() {
    Kill();
    QFile::remove(m_socketFile);
}

bool OfficeStandIn::Start() {
    Kill();
    // bind() fails on a path that exists, and a killed listener leaves its file behind.
    QFile::remove(m_socketFile);
    m_office.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), QString::fromLatin1(kListener), m_socketFile});
    return m_office.waitForReadyRead(10000);
}

void OfficeStandIn::Kill() {
    if (m_office.state() == QProcess::NotRunning)
        return;
    m_office.kill();
    m_office.waitForFinished(5000);
}

void OfficeStandIn::NeverAnswer(const QString& op) {
    m_home.set("TALLYBOOK_FAKE_HANG", op);
}

void OfficeStandIn::TellOnConnect(const QString& events) {
    m_home.set("TALLYBOOK_FAKE_EVENTS", events);
}

void OfficeStandIn::Noisy() {
    m_home.set("TALLYBOOK_FAKE_BRIDGE", QStringLiteral("noisy"));
}

QStringList OfficeStandIn::Requests() const {
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void OfficeStandIn::ForgetRequests() {
    QFile::remove(m_log);
}

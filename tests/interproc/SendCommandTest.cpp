/*
 * Runs the sender as a real child process, mostly against messengers that live in this process,
 * and judges it by its exit code, its error output and the DataReceived signals that arrive. The
 * messenger can answer only while this process's events run, which is why runSender waits in short
 * slices instead of blocking until the sender ends. A separate peer process is used where the
 * receiver has to be stopped as a whole.
 */
#include "TallybookTest.h"

#include "PeerProcess.h"

#include "controls/interproc/EndpointFolder.h"
#include "controls/interproc/InterProc.h"
#include "controls/interproc/MessengerEndpoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QWidget>

#include <csignal>
#include <memory>
#include <vector>

namespace {

struct SenderRun {
    int exitCode = -1;
    QString errors;
};

// Runs the sender while this process keeps serving its windows. Each
// argument passes through printf's %b, so a test can give bytes that are no
// text ("\\0377").
SenderRun runSender(const QList<QByteArray>& args, const QString& workingDir = QString()) {
    QProcess sender;
    // The loop turns the argument list round: each pass adds the decoded form of one argument at
    // the back and shifts the raw one off the front. The words of the for are fixed before the
    // first pass, so "a b" becomes "b A" and then "A B", in the old order. The shell drops line
    // breaks at the end of $(...), so an argument cannot end in one.
    QStringList list{
        QStringLiteral("-c"),
        QStringLiteral("bin=$1; shift; for a; do set -- \"$@\" \"$(printf %b \"$a\")\"; "
                       "shift; done; exec \"$bin\" \"$@\""),
        QStringLiteral("sh"), QStringLiteral(TALLYBOOK_SEND)};
    // A raw byte that is not UTF-8 would be replaced here, so a test has to write it as an escape
    // that printf decodes later.
    for (const QByteArray& a : args)
        list << QString::fromUtf8(a);
    sender.setWorkingDirectory(workingDir);
    sender.start(QStringLiteral("/bin/sh"), list);
    sender.waitForStarted();
    // Events may reap the sender between two waits; a wait on a finished
    // process answers false for ever.
    while (sender.state() != QProcess::NotRunning && !sender.waitForFinished(10))
        QCoreApplication::processEvents();
    return {sender.exitCode(), QString::fromLocal8Bit(sender.readAllStandardError())};
}

class SendCommandTest : public TallybookTest {};

TEST_F(SendCommandTest, WithoutARunningProgramItSaysSoAndFails) {
    const SenderRun run = runSender({"/srv/docs/a.pdf"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("Tallybook is not running")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("/srv/docs/a.pdf"));
}

TEST_F(SendCommandTest, PathsReachTheMainWindowAbsoluteAndInOrder) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tallybook Document Management Shell"));
    InterProc messenger;
    messenger.Start(&window);
    QStringList received;
    QObject::connect(&messenger, &InterProc::DataReceived,
                     [&](int32_t sender, const QString&, int32_t number, const QString& text) {
                         received << QStringLiteral("%1 %2 %3").arg(sender).arg(number).arg(text);
                     });
    const QString cwd = home().root();
    // One argument for each form: a relative path, completed with the sender's working folder; a
    // file URL, whose %20 becomes a space; a web address, passed on as it is; and an absolute path
    // beyond ASCII.
    const SenderRun run = runSender({"--number", "3", "notes/a b.txt", "file:///srv/x%20y.pdf",
                                     "https://example.org/p?q=1", "/home/u/Отчёт.odt"},
                                    cwd);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(received, QStringList({"0 3 " + cwd + "/notes/a b.txt", "0 3 /srv/x y.pdf",
                                     "0 3 https://example.org/p?q=1", "0 3 /home/u/Отчёт.odt"}));
}

TEST_F(SendCommandTest, ConnectionsHeldOpenNeitherShutTheOwnerOutNorPassForAnAbsentProgram) {
    const QString caption = QStringLiteral("Tallybook Document Management Shell");
    QWidget window;
    window.setWindowTitle(caption);
    InterProc messenger;
    messenger.Start(&window);
    QStringList received;
    QObject::connect(
        &messenger, &InterProc::DataReceived,
        [&](int32_t, const QString&, int32_t, const QString& text) { received << text; });
    // As many connections as are served at once, held without a word.
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < interproc::MessengerEndpoint::kMaxPeers; ++i) {
        held.push_back(std::make_unique<QLocalSocket>());
        held.back()->connectToServer(interproc::EndpointPath(caption));
        ASSERT_TRUE(held.back()->waitForConnected(5000)) << i;
        // Lets this process's endpoint take the connection in before the next one is made.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    SenderRun run = runSender({"/srv/docs/held.pdf"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(received, QStringList{"/srv/docs/held.pdf"});

    // A program that is there but does not answer is not called absent.
    PeerProcess stalled({QStringLiteral("receive"), QStringLiteral("Stalled receiver")});
    // The peer prints READY once its endpoint exists. Stopped before that, it could rightly be
    // reported as not running.
    ASSERT_TRUE(stalled.waitForLine(QStringLiteral("READY")).startsWith(QStringLiteral("READY")));
    ::kill(pid_t(stalled.pid()), SIGSTOP);
    // While stopped, the peer keeps its process and its socket but answers nothing, which is the
    // state the sender must tell from an absent program.
    run = runSender({"--caption", "Stalled receiver", "/srv/docs/late.pdf"});
    ::kill(pid_t(stalled.pid()), SIGCONT);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("Tallybook is running but busy")) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("not running")) << run.errors.toStdString();
}

TEST_F(SendCommandTest, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tallybook Document Management Shell"));
    InterProc messenger;
    messenger.Start(&window);
    int received = 0;
    QObject::connect(&messenger, &InterProc::DataReceived, [&] { ++received; });
    struct Case {
        const char* what;
        QList<QByteArray> args;
        const char* message;
    };
    // Several cases put the good path /a before the bad one. Were paths sent as they are checked,
    // /a would arrive and the count at the end would not be 0. The escapes \0377\0376 reach the
    // sender as the bytes FF FE, and the long path has 5001 bytes against the limit of 4096.
    const Case cases[] = {
        {"no path", {}, "usage"},
        {"an unknown option", {"--fast", "/a"}, "usage"},
        {"a number that is none", {"--number", "one", "/a"}, "whole number"},
        {"a path beyond the limit", {"/a", "/" + QByteArray(5000, 'p')}, "longer than 4096"},
        {"a path that is not UTF-8", {"/a", "/srv/\\0377\\0376.pdf"}, "not UTF-8"},
        {"a path with a line break", {"/a", "/srv/a\nb.pdf"}, "control character (U+000A)"},
        {"a path with an escape", {"/srv/\x1b[2Ja.pdf"}, "control character (U+001B)"},
        {"a button's title with a line break",
         {"--message", "1081", "--lparam", "1", "--title", "Untitled\n1"},
         "a title holds a control character (U+000A)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SenderRun run = runSender(c.args);
        // Refused arguments give 2, while a program that is absent or busy gives 1 in the tests
        // above.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
    EXPECT_EQ(received, 0);
}

} // namespace

#include "TallybookTest.h"

#include "app/integration/clsWord.h"
#include "controls/msghook/Windows.h"
#include "platform/core/AppError.h"
#include "platform/office/LibreOfficeWord.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The layer without an office: a pipe's socket file left behind by an office
// that was killed, and an interpreter that only notes each start of a bridge.
class WordConnectorTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        pipe = QStringLiteral("tallybook-stale-%1").arg(QCoreApplication::applicationPid());
        socketFile = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::geteuid()).arg(pipe);
        starts = home().path("bridge-starts");
        const QString python = home().path("python");
        QFile script(python);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(starts).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        home().set("TALLYBOOK_WORD_PIPE", pipe);
        home().set("TALLYBOOK_WORD_PYTHON", python);
    }

    void TearDown() override {
        QFile::remove(socketFile);
        TallybookTest::TearDown();
    }

    // The office's end of the pipe: a socket bound to its file; closed at
    // once, the file stays as a killed office leaves it.
    int bindSocket() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = socketFile.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    QString pipe;
    QString socketFile;
    QString starts;
};

TEST_F(WordConnectorTest, AStaleSocketFileStartsNoBridge) {
    const int fd = bindSocket();
    ASSERT_GE(fd, 0);
    ::close(fd);
    auto connector = office::DefaultWordConnector();
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(connector->GetRunningApplication(), nullptr);
    EXPECT_FALSE(QFile::exists(starts)) << "a bridge was started for a dead office";
}

TEST_F(WordConnectorTest, ABridgeThatCannotStartIsNotTriedOnEveryTick) {
    // A live listener on the pipe, but no bridge can run.
    const int fd = bindSocket();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    auto connector = office::DefaultWordConnector();
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(connector->GetRunningApplication(), nullptr);
    ::close(fd);
    QFile f(starts);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 1);
}

// A bridge that speaks the bridge's lines: it connects at once, telling the
// office's events the test names, and answers "version" as the test's mode
// says.
const char* kFakeBridge = R"(#!/usr/bin/python3
import json, os, sys, time
mode = os.environ.get("TALLYBOOK_FAKE_BRIDGE", "")
events = [e for e in os.environ.get("TALLYBOOK_FAKE_EVENTS", "").split(",") if e]
print(json.dumps({"event": "Ready"}), flush=True)
for line in sys.stdin:
    request = json.loads(line)
    result = True
    if request["op"] == "connect":
        for event in events:
            print(json.dumps({"event": event}), flush=True)
    if request["op"] == "version":
        if mode == "hang":
            time.sleep(3600)
        if mode == "noisy":
            for n in range(4000):
                sys.stderr.write("warning %d: %s\n" % (n, "x" * 100))
            sys.stderr.flush()
        result = "7.4"
    print(json.dumps({"id": request["id"], "ok": True, "result": result}), flush=True)
)";

// Notes what the layer tells of its waits, and stops one when asked to.
class RecordingNotice : public office::IWordWaitNotice {
public:
    void Waiting(const QString& what) override {
        told << what;
        if (onWaiting)
            onWaiting();
    }
    void WaitOver() override { ++over; }
    QStringList told;
    int over = 0;
    std::function<void()> onWaiting;
};

class WordBridgeWaitTest : public WordConnectorTest {
protected:
    void SetUp() override {
        WordConnectorTest::SetUp();
        const QString fake = home().path("fake-bridge");
        QFile script(fake);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kFakeBridge);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        home().set("TALLYBOOK_WORD_PYTHON", fake);
        ASSERT_NO_FATAL_FAILURE(openPipe());
        connector = office::DefaultWordConnector();
        connector->SetWaitNotice(&notice);
        // Ticks of the program's own timer while a call waits.
        startTicker(&ticker);
    }
    void TearDown() override {
        if (connector)
            connector->SetWaitNotice(nullptr);
        connector.reset();
        if (listener >= 0)
            ::close(listener);
        WordConnectorTest::TearDown();
    }
    // An office listening on the pipe.
    void openPipe() {
        listener = bindSocket();
        ASSERT_GE(listener, 0);
        ASSERT_EQ(::listen(listener, 8), 0);
    }
    void startTicker(QTimer* timer) {
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this] { ++ticks; });
        timer->start();
    }

    int listener = -1;
    std::shared_ptr<office::IWordConnector> connector;
    RecordingNotice notice;
    QTimer ticker;
    int ticks = 0;
};

TEST_F(WordBridgeWaitTest, AnOfficeThatDoesNotAnswerLeavesTheProgramRunningAndSaysWhy) {
    home().set("TALLYBOOK_FAKE_BRIDGE", QStringLiteral("hang"));
    auto app = connector->GetRunningApplication();
    ASSERT_TRUE(app);
    // On a busy machine the bridge's start may be told too: not this call's.
    notice.told.clear();
    notice.over = 0;
    QString refused;
    bool busyMeanwhile = false;
    notice.onWaiting = [&] {
        busyMeanwhile = connector->Busy();
        // A second call meanwhile is refused at once.
        try {
            app->DocumentCount();
        } catch (const AppError& e) {
            refused = e.Description();
        }
        connector->StopWaiting();
    };
    QElapsedTimer clock;
    clock.start();
    try {
        app->Version();
        ADD_FAILURE() << "an answer from a bridge that never answers";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), office::kErrNoServer);
        EXPECT_EQ(e.Description(), "Stopped waiting for LibreOffice Writer: its version.");
    }
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(notice.told, QStringList{"LibreOffice Writer: its version"});
    EXPECT_EQ(notice.over, 1);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(connector->Busy());
    EXPECT_TRUE(refused.contains("has not answered the program's earlier request yet"))
        << refused.toStdString();
    // The program's timer went on during the second the notice waited for.
    EXPECT_GE(ticks, 20);

    // The rest of what the program was doing (an attach, a detach) does not
    // start another wait on that office.
    clock.restart();
    try {
        app->DocumentCount();
        ADD_FAILURE() << "the office that did not answer was asked again";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description().contains("the user stopped waiting"))
            << e.Description().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(notice.told.size(), 1);
}

TEST_F(WordBridgeWaitTest, TheWaitWindowSaysWhatItWaitsForAndItsButtonEndsTheAttach) {
    home().set("TALLYBOOK_FAKE_BRIDGE", QStringLiteral("hang"));
    home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
    const QString program = home().path("program");
    QDir().mkpath(program);
    QFile addIn(program + "/WordAddIn3.oxt");
    ASSERT_TRUE(addIn.open(QIODevice::WriteOnly));
    addIn.write("add-in");
    addIn.close();
    QWidget window;
    clsWord word(connector);
    word.SetProgramFolder(program);
    word.SetParent(msghook::HandleOf(&window));
    const auto waitWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("WordWaitNotice"))
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    // The user reads the window and presses its button.
    QString read;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* shown = waitWindow();
        if (!shown || !shown->isVisible())
            return;
        read = shown->findChild<QLabel*>()->text();
        shown->findChild<QPushButton*>(QStringLiteral("StopWaiting"))->click();
        user.stop();
    });
    user.start(50);
    QElapsedTimer clock;
    clock.start();
    word.SubClassWordApplication();
    EXPECT_LT(clock.elapsed(), 10000) << "the attach ends soon after the click";
    EXPECT_EQ(read, "Waiting for LibreOffice Writer: its version...");
    ASSERT_TRUE(waitWindow());
    EXPECT_FALSE(waitWindow()->isVisible());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // The office that did not answer is let go.
    const QDeadlineTimer letGo(3000);
    while (word.IsWordSubclassed() && !letGo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(word.IsWordSubclassed());
}

TEST_F(WordBridgeWaitTest, TheBridgesErrorOutputIsReadAsItComes) {
    home().set("TALLYBOOK_FAKE_BRIDGE", QStringLiteral("noisy"));
    auto app = connector->GetRunningApplication();
    ASSERT_TRUE(app);
    // A bridge stuck on a full error pipe would never answer: not waited for
    // longer than this.
    QTimer::singleShot(15000, [this] { connector->StopWaiting(); });
    EXPECT_EQ(app->Version(), "7.4");
}

// An office that said it quits is not reached again on its pipe, until it
// says it stays; the next office, on a pipe file of its own, is.
TEST_F(WordBridgeWaitTest, AnOfficeThatSaidItQuitsIsNotReachedAgainOnItsPipe) {
    const struct {
        const char* events;
        bool reachedAgain;
    } cases[] = {
        {"", true},
        {"Quitting", false},
        {"Quitting,Stays", true},
        {"ApplicationQuit", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        home().set("TALLYBOOK_FAKE_EVENTS", QString::fromLatin1(c.events));
        connector = office::DefaultWordConnector();
        ASSERT_TRUE(connector->GetRunningApplication());
        EXPECT_EQ(connector->GetRunningApplication() != nullptr, c.reachedAgain);
        // A file's change time is kept in coarse ticks: the next office's
        // file is made a little later, as a real one is.
        QThread::msleep(50);
        ::close(listener);
        QFile::remove(socketFile);
        ASSERT_NO_FATAL_FAILURE(openPipe());
        EXPECT_TRUE(connector->GetRunningApplication());
    }
}

TEST_F(WordConnectorTest, EachProgramHomeHasAPipeOfItsOwn) {
    home().unset("TALLYBOOK_WORD_PIPE");
    const QString plain = QStringLiteral("tallybook-lo-%1").arg(::geteuid());
    home().unset("TALLYBOOK_HOME");
    EXPECT_EQ(office::WordPipeName(), plain) << "the default home keeps the plain name";
    home().set("TALLYBOOK_HOME", home().path("data/tallybook"));
    EXPECT_EQ(office::WordPipeName(), plain);
    QStringList names;
    for (const char* other : {"first", "second", "first"}) {
        home().set("TALLYBOOK_HOME", home().path(QString::fromLatin1(other)));
        names << office::WordPipeName();
        EXPECT_TRUE(names.last().startsWith(plain + "-")) << names.last().toStdString();
        EXPECT_EQ(names.last().size(), plain.size() + 13);
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[0], names[2]);
}

} // namespace

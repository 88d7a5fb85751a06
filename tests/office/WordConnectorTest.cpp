#include "OfficeStandIn.h"
#include "OfficeSteps.h"
#include "TallybookTest.h"
#include "WhenModalShows.h"

#include "app/integration/MSwordSubClass.h"
#include "app/integration/WordWaitNotice.h"
#include "app/integration/clsWord.h"
#include "controls/interproc/InterProc.h"
#include "controls/msghook/Windows.h"
#include "platform/core/AppError.h"
#include "platform/office/LibreOfficeWord.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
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

// The program beside the office's stand-in, with the program's own wait for
// the office.
class WordBridgeWaitTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        standIn = std::make_unique<OfficeStandIn>(home());
        ASSERT_TRUE(standIn->Start()) << "the office's stand-in did not listen";
        connector = office::DefaultWordConnector();
        connector->SetWaitNotice(&notice);
        // Ticks of the program's own timer while a call waits.
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start();
    }
    void TearDown() override {
        if (connector)
            connector->SetWaitNotice(nullptr);
        connector.reset();
        standIn.reset();
        TallybookTest::TearDown();
    }

    // The program's folder with its add-in, and the sender the add-in names.
    QString programFolder() {
        home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
        const QString program = home().path("program");
        QDir().mkpath(program);
        QFile addIn(program + "/WordAddIn3.oxt");
        EXPECT_TRUE(addIn.open(QIODevice::WriteOnly));
        addIn.write("add-in");
        return program;
    }

    // The window that says what a call waits for, while it shows.
    static QProgressDialog* waitWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("WordWaitNotice") && w->isVisible())
                return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    }

    std::unique_ptr<OfficeStandIn> standIn;
    std::shared_ptr<office::IWordConnector> connector;
    WordWaitNotice notice;
    QTimer ticker;
    int ticks = 0;
};

TEST_F(WordBridgeWaitTest, ACallWaitedForLeavesTheProgramRunningAndASecondCallIsRefused) {
    standIn->NeverAnswer(QStringLiteral("version"));
    // A call the user's command started: its wait stands over the windows.
    notice.SetUserCommand(true);
    auto app = connector->GetRunningApplication();
    ASSERT_TRUE(app);
    // What the program's own timers do while the call waits.
    QString shown;
    QString refused;
    bool busyMeanwhile = false;
    int ticksBefore = -1;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QProgressDialog* wait = waitWindow();
        if (!wait)
            return;
        user.stop();
        shown = wait->labelText();
        busyMeanwhile = connector->Busy();
        // A second call meanwhile is refused at once.
        try {
            app->DocumentCount();
        } catch (const AppError& e) {
            refused = e.Description();
        }
        ticksBefore = ticks;
        QTimer::singleShot(500, wait, [wait] { wait->findChild<QPushButton*>()->click(); });
    });
    user.start(20);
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
    EXPECT_EQ(shown, "Waiting for LibreOffice Writer: its version...");
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(connector->Busy());
    EXPECT_TRUE(refused.contains("has not answered the program's earlier request yet"))
        << refused.toStdString();
    // The program's timer went on during the half second before Cancel.
    EXPECT_GE(ticks - ticksBefore, 10);

    // The rest of what the program was doing (an attach, a detach) does not
    // start another wait on that office, nor asks it anything.
    clock.restart();
    try {
        app->DocumentCount();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), office::kErrNoServer);
    }
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(standIn->Requests().join(' '), "connect version");
}

TEST_F(WordBridgeWaitTest, TheWaitWindowSaysWhatItWaitsForAndItsCancelEndsTheAttach) {
    standIn->NeverAnswer(QStringLiteral("version"));
    const QString program = programFolder();
    QWidget window;
    clsWord word(connector);
    word.SetProgramFolder(program);
    word.SetParent(msghook::HandleOf(&window));
    // The user reads the window and presses its Cancel.
    QString read;
    const WhenModalShows<QProgressDialog> user([&](QProgressDialog& wait) {
        read = wait.labelText();
        wait.findChild<QPushButton*>()->click();
    });
    QElapsedTimer clock;
    clock.start();
    {
        // The option switched on.
        const clsWord::UserCommand command(word);
        word.SubClassWordApplication();
    }
    EXPECT_LT(clock.elapsed(), 10000) << "the attach ends soon after the click";
    EXPECT_EQ(read, "Waiting for LibreOffice Writer: its version...");
    EXPECT_FALSE(waitWindow());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // The office that did not answer is let go.
    const QDeadlineTimer letGo(3000);
    while (word.IsWordSubclassed() && !letGo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(word.IsWordSubclassed());
}

// An office that did not answer (its time ran out, or the user gave its wait
// up), at the connect or at a later call, whether the attach ran in the
// background or the user's command asked: from then on no wait holds the
// user, the program neither asks it anything nor connects to it again while
// it runs, and the window goes on taking clicks. The next office, once that
// one ended, is attached.
TEST_F(WordBridgeWaitTest, AnOfficeThatDidNotAnswerIsLeftAloneUntilItEnds) {
    enum class Road { Background, OptionSwitchedOn, PrintButton };
    const struct {
        const char* name;
        const char* unanswered;
        Road road;
        bool cancel;
    } cases[] = {
        {"time-out at the connect", "connect", Road::Background, false},
        {"Cancel at the connect", "connect", Road::OptionSwitchedOn, true},
        {"time-out at a call of the attach", "version", Road::Background, false},
        {"Cancel at the print's call", "printer", Road::PrintButton, true},
    };
    home().set("TALLYBOOK_WORD_CALL_SECONDS", QStringLiteral("1"));
    const QString program = programFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(standIn->Start());
        standIn->ForgetRequests();
        connector = office::DefaultWordConnector();
        QWidget window;
        QPushButton folder(QStringLiteral("A folder"), &window);
        int folderClicks = 0;
        QObject::connect(&folder, &QPushButton::clicked, [&] { ++folderClicks; });
        window.show();
        clsWord word(connector);
        word.SetProgramFolder(program);
        word.SetParent(msghook::HandleOf(&window));
        // Bridges started from here on leave that request unanswered.
        standIn->NeverAnswer(QString::fromLatin1(c.unanswered));
        // What the user meets: a wait window (Cancel pressed when the case
        // says so), and whether the window takes a click at any moment.
        int waitsShown = 0;
        bool wasShowing = false;
        int clicksTried = 0;
        QElapsedTimer sinceClick;
        qint64 longestGap = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QProgressDialog* wait = waitWindow();
            if (wait && !wasShowing) {
                ++waitsShown;
                if (c.cancel)
                    wait->findChild<QPushButton*>()->click();
            }
            wasShowing = wait != nullptr;
            if (wait)
                return;
            if (sinceClick.isValid())
                longestGap = std::max(longestGap, sinceClick.elapsed());
            sinceClick.start();
            QTest::mouseClick(&folder, Qt::LeftButton);
            ++clicksTried;
        });
        user.start(50);
        switch (c.road) {
        case Road::Background:
            word.AttachInBackground();
            break;
        case Road::OptionSwitchedOn: {
            const clsWord::UserCommand command(word);
            EXPECT_FALSE(word.SubClassWordApplication());
            break;
        }
        case Road::PrintButton:
            word.AttachInBackground();
            ASSERT_TRUE(waitFor([&] { return word.IsWordSubclassed(); }, 10000));
            word.ExecutePrintButton(QStringLiteral("Pdf Factory"));
            break;
        }
        // Until the program has given that office up (at once after a Cancel,
        // after the background's longer patience otherwise), and then long
        // past any pause before a retry.
        const int shownBefore = waitsShown;
        folderClicks = clicksTried = 0;
        EXPECT_TRUE(waitFor([&] { return connector->PassesBy(); }, 30000));
        waitFor([] { return false; }, 7000);
        user.stop();
        EXPECT_EQ(waitsShown, c.cancel ? 1 : 0) << "a wait stood over the windows";
        EXPECT_EQ(waitsShown, shownBefore) << "a wait came again";
        EXPECT_GT(clicksTried, 100);
        EXPECT_EQ(folderClicks, clicksTried) << "a click was held";
        EXPECT_LT(longestGap, 1000) << "the window's thread stood still";
        EXPECT_FALSE(word.IsWordSubclassed());
        EXPECT_TRUE(MSwordSubClass::IsActive()) << "its toolbar's clicks are not heard";
        const QStringList asked = standIn->Requests();
        EXPECT_EQ(asked.count("connect"), 1) << asked.join(' ').toStdString();
        EXPECT_EQ(asked.value(asked.size() - 1).toStdString(), c.unanswered)
            << asked.join(' ').toStdString();

        // That office ends; the next one answers and is attached.
        standIn->NeverAnswer(QString());
        standIn->Kill();
        QThread::msleep(50);
        ASSERT_TRUE(standIn->Start());
        EXPECT_TRUE(waitFor([&] { return word.IsWordSubclassed(); }, 10000));
        EXPECT_EQ(waitsShown, shownBefore);
        word.UnSubclassWord();
    }
}

// The user's own command asks an office that did not answer again: a click
// of its toolbar (the office answers again; the click, sent as its macro
// sends it, is heard though that office was never attached, and its card is
// taken) and the option switched on.
TEST_F(WordBridgeWaitTest, AnOfficeLeftAloneIsAskedAgainByTheUsersCommand) {
    home().set("TALLYBOOK_WORD_CALL_SECONDS", QStringLiteral("1"));
    home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
    const QString program = programFolder();
    const QString document = home().path("letter.odt");
    QFile(document).open(QIODevice::WriteOnly);
    const QString caption = QStringLiteral("Tallybook Asked Again Test");
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "a click of its toolbar" : "the option switched on");
        connector = office::DefaultWordConnector();
        QWidget window;
        window.setWindowTitle(caption);
        InterProc messenger;
        messenger.Start(&window);
        ASSERT_TRUE(messenger.HasEndpoint());
        clsWord word(connector);
        word.SetProgramFolder(program);
        word.SetParent(msghook::HandleOf(&window));
        QStringList clicked;
        QObject::connect(&word, &clsWord::CustomWordButtonClicked,
                         [&](Variant&, const QString& doc) { clicked << doc; });
        standIn->ForgetRequests();
        standIn->NeverAnswer(QStringLiteral("connect"));
        word.AttachInBackground();
        ASSERT_TRUE(waitFor([&] { return connector->PassesBy(); }, 30000));
        waitFor([] { return false; }, 2000);
        ASSERT_EQ(standIn->Requests(), QStringList{"connect"});
        // The office answers again.
        standIn->NeverAnswer(QString());
        if (click) {
            const Ran ran =
                runServing(QStringLiteral(TALLYBOOK_SEND),
                           {"--message", "1081", "--lparam", "1", "--caption", caption, document});
            EXPECT_EQ(ran.exitCode, 0) << ran.error.toStdString();
            EXPECT_TRUE(waitFor([&] { return word.IsWordSubclassed(); }, 10000));
            EXPECT_EQ(clicked, QStringList{document});
        } else {
            const clsWord::UserCommand command(word);
            EXPECT_TRUE(word.SubClassWordApplication());
        }
        EXPECT_EQ(standIn->Requests().mid(0, 3).join(' '), "connect connect version");
        word.UnSubclassWord();
    }
}

// The toolbar's print and scan, on an office that answers, that never answers
// one request, or that ends during it: the box says which.
TEST_F(WordBridgeWaitTest, PrintAndScanSayWhyTheyFailed) {
    enum class User { Waits, Cancels, KillsTheOffice };
    const struct {
        const char* name;
        bool print;
        const char* hang;
        User user;
        QString requests;
        QString box;
    } cases[] = {
        {"print answered", true, "", User::Waits, "printer set_printer execute set_printer", ""},
        {"scan answered", false, "", User::Waits, "execute", ""},
        {"print past its time", true, "printer", User::Waits, "printer",
         "LibreOffice Writer did not answer in time: no answer in 2 seconds (its printer)."},
        {"scan cancelled", false, "execute", User::Cancels, "execute",
         "Stopped waiting for LibreOffice Writer: the command to run."},
        {"office gone while printing", true, "execute", User::KillsTheOffice,
         "printer set_printer execute",
         "LibreOffice Writer is gone: it ended before it answered (the command to run)."},
    };
    home().set("TALLYBOOK_WORD_CALL_SECONDS", QStringLiteral("2"));
    const QString program = programFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!standIn->Runs()) {
            ASSERT_TRUE(standIn->Start());
        }
        connector = office::DefaultWordConnector();
        QWidget window;
        clsWord word(connector);
        word.SetProgramFolder(program);
        word.SetParent(msghook::HandleOf(&window));
        // The bridge learns what it leaves unanswered when it starts.
        standIn->NeverAnswer(QString::fromLatin1(c.hang));
        ASSERT_TRUE(word.SubClassWordApplication());
        standIn->ForgetRequests();
        boxes().clear();
        // The program keeps running its timers during the call.
        int ticksDuring = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QProgressDialog* wait = waitWindow();
            if (!wait)
                return;
            ++ticksDuring;
            if (c.user == User::Cancels && ticksDuring == 10)
                wait->findChild<QPushButton*>()->click();
            if (c.user == User::KillsTheOffice && ticksDuring == 10)
                standIn->Kill();
        });
        user.start(20);
        QElapsedTimer clock;
        clock.start();
        if (c.print)
            word.ExecutePrintButton(QStringLiteral("Pdf Factory"));
        else
            word.ExecuteInsertFromScanner();
        user.stop();
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(standIn->Requests().join(' '), c.requests);
        EXPECT_EQ(boxes().texts().join('\n'), c.box);
        if (!c.box.isEmpty()) {
            EXPECT_GE(ticksDuring, 10) << "the window's timer stood still during the call";
        }
        EXPECT_FALSE(connector->Busy());
        word.UnSubclassWord();
    }
}

TEST_F(WordBridgeWaitTest, TheBridgesErrorOutputIsReadAsItComes) {
    standIn->Noisy();
    auto app = connector->GetRunningApplication();
    ASSERT_TRUE(app);
    // A bridge stuck on a full error pipe would never answer: not waited for
    // longer than this (nor by a later test: the timer goes with the fixture).
    QTimer::singleShot(15000, &ticker, [this] { connector->StopWaiting(); });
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
        standIn->TellOnConnect(QString::fromLatin1(c.events));
        connector = office::DefaultWordConnector();
        ASSERT_TRUE(connector->GetRunningApplication());
        EXPECT_EQ(connector->GetRunningApplication() != nullptr, c.reachedAgain);
        // A file's change time is kept in coarse ticks: the next office's
        // file is made a little later, as a real one is.
        QThread::msleep(50);
        standIn->Kill();
        ASSERT_TRUE(standIn->Start());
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

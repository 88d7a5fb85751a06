/*
 * Runs the mail host as a process of its own, sends it framed JSON messages through MailHostRun
 * and checks what the connector's application object then shows in this process. A test creates
 * that object through app(), which decides when the receiving side exists; some tests do so only
 * after the host has started. Windows, bars and buttons are read by 1-based index, and clicks come
 * back through handlers that bindButtons() attaches. The connector's mail reader and its running
 * check are lambdas of the fixture, so a test can make a mail unreadable or let the mail program
 * vanish.
 */
#include "MailHostRun.h"
#include "TallybookTest.h"

#include "ForeignPeer.h"
#include "platform/core/AppError.h"
#include "platform/office/MailBridge.h"
#include "platform/office/ThunderbirdConnector.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/wait.h>

namespace {

namespace mb = office::mailbridge;

// The content of a clicked mail: its raw bytes as they arrived, read back as
// its body.
class RawMail : public office::IMailItem {
public:
    explicit RawMail(QByteArray raw) : raw(std::move(raw)) {}
    void SetUserProperty(const QString&, const QString&) override {}
    void Save() override {}
    void SaveAs(const QString&, int) override {}
    int AttachmentCount() const override { return 0; }
    QString AttachmentFileName(int) const override { return {}; }
    void AttachmentSaveAsFile(int, const QString&) override {}
    // Latin-1 maps each byte to the character of the same number, so toLatin1() in the click
    // handler gets back exactly the bytes that were read.
    QString Body() const override { return QString::fromLatin1(raw); }
    QByteArray raw;
};

// Counts a signal's emissions.
template <typename Signal>
std::shared_ptr<int> counter(office::IMailApplication* app, Signal signal) {
    // The lambda shares ownership of the count, so an emission after the test's own pointer is
    // gone still writes to live memory.
    auto count = std::make_shared<int>(0);
    QObject::connect(app, signal, [count] { ++*count; });
    return count;
}

QJsonObject displayed(int tab, const QString& subject, const QString& id) {
    return {{"type", "displayed"}, {"tab", tab}, {"subject", subject}, {"messageId", id}};
}

QJsonObject click(int tab, const QString& subject, const QString& parameter,
                  const QByteArray& raw) {
    return {{"type", "click"},        {"tab", tab},
            {"subject", subject},     {"messageId", subject + "@example.org"},
            {"parameter", parameter}, {"raw", QString::fromLatin1(raw)}};
}

QByteArray rawMail(const QString& subject) {
    // Bytes above 127 pass as they are: an 8-bit body.
    return "Subject: " + subject.toUtf8() + "\r\nMessage-ID: <" + subject.toUtf8() +
           "@example.org>\r\n\r\nbody \xE9\xFF\x80\r\n";
}

class ThunderbirdBridgeTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        // The third argument reads the member at each call, so a test that sets running to false
        // changes the answer without building a new connector.
        connector = std::make_unique<office::ThunderbirdConnector>(
            [](const QByteArray& raw) -> std::shared_ptr<office::IMailItem> {
                // Raw bytes that start with BROKEN make the reader throw; the table of bad frames
                // uses this for its mail that cannot be read.
                if (raw.startsWith("BROKEN"))
                    throw AppError(1, QStringLiteral("the mail ends in its headers"));
                return std::make_shared<RawMail>(raw);
            },
            QString(), [this] { return running; });
    }

    // The object is made at the first call, not in SetUp(), so a test can start the host and send
    // messages before the program is there. After application.reset() the next call asks the
    // connector for a new one.
    std::shared_ptr<office::IMailApplication> app() {
        if (!application)
            application = connector->CreateApplication();
        return application;
    }

    // What a pass does: the bar "Tallybook" of each window found, its buttons
    // bound by their parameter.
    void bindButtons() {
        for (int i = 1; i <= app()->InspectorCount(); ++i) {
            const auto window = app()->Inspector(i);
            // Bars are walked from the last to the first and the walk stops at the first match, so
            // at most one bar of each window is bound even if several carry the name.
            for (int b = window->CommandBarCount(); b >= 1; --b) {
                const auto bar = window->CommandBar(b);
                if (bar->Name() != "Tallybook")
                    continue;
                for (int c = 1; c <= bar->ControlCount(); ++c)
                    bind(bar->Control(c));
                break;
            }
        }
    }

    // The button is kept in bound because the signal connection lives only as long as the button
    // object does.
    void bind(const std::shared_ptr<office::IMailButton>& button) {
        bound.push_back(button);
        QObject::connect(button.get(), &office::IMailButton::Click,
                         [this](office::IMailButton* control) {
                             // The handler asks for the active window's item, not for the window
                             // the button came from. A click must therefore make its own window
                             // active before the signal goes out, or the recorded subject would be
                             // wrong.
                             const auto item = app()->ActiveInspector()->CurrentItem();
                             clicks << control->Parameter() + " " + item->Text();
                             clickedRaw = item->Body().toLatin1();
                         });
    }

    QStringList subjects() {
        QStringList out;
        for (int i = 1; i <= app()->InspectorCount(); ++i)
            out << app()->Inspector(i)->CurrentItem()->Text();
        return out;
    }

    // Members are destroyed in reverse order: the fixture lets go of the buttons, then the
    // application, then the connector. The flag that the connector's lambda reads outlives all
    // three.
    bool running = true;
    std::unique_ptr<office::ThunderbirdConnector> connector;
    std::shared_ptr<office::IMailApplication> application;
    std::vector<std::shared_ptr<office::IMailButton>> bound;
    QStringList clicks;
    QByteArray clickedRaw;
};

TEST_F(ThunderbirdBridgeTest, DisplayedMessagesAreTheMailWindowsWithTheDeclaredBar) {
    // Both counters are connected before the host runs, so no signal caused by its messages can be
    // missed.
    const auto started = counter(app().get(), &office::IMailApplication::Startup);
    const auto opened = counter(app().get(), &office::IMailApplication::NewInspector);
    MailHostRun host;
    EXPECT_TRUE(host.Send(QJsonObject{{"type", "started"}}).value("ok").toBool());
    EXPECT_TRUE(host.Send(displayed(1, "Invoice 7", "a@x")).value("ok").toBool());
    EXPECT_TRUE(host.Send(displayed(2, "Отчёт", "b@x")).value("ok").toBool());
    EXPECT_EQ(*started, 1);
    EXPECT_EQ(*opened, 2);
    // Windows are listed in the order their tabs were first shown, while the active one is the tab
    // shown last.
    EXPECT_EQ(subjects(), (QStringList{"Invoice 7", "Отчёт"}));
    EXPECT_EQ(app()->ActiveInspector()->CurrentItem()->Text(), "Отчёт");
    EXPECT_EQ(app()->ActiveInspector()->CurrentItem()->Class(), office::kOlMail);

    const auto window = app()->Inspector(1);
    ASSERT_EQ(window->CommandBarCount(), 1);
    const auto bar = window->CommandBar(1);
    EXPECT_EQ(bar->Name(), "Tallybook");
    ASSERT_EQ(bar->ControlCount(), 2);
    EXPECT_EQ(bar->Control(1)->Parameter(), "TallybookMailItem");
    EXPECT_EQ(bar->Control(1)->Caption(), "Save With Tallybook");
    EXPECT_EQ(bar->Control(2)->Parameter(), "TallybookSaveAthc");
    EXPECT_EQ(bar->Control(2)->Caption(), "Save Attachements");

    // Another message in the same tab replaces its item, not its window.
    EXPECT_TRUE(host.Send(displayed(1, "Invoice 8", "c@x")).value("ok").toBool());
    EXPECT_EQ(subjects(), (QStringList{"Invoice 8", "Отчёт"}));
    // Showing a new message in tab 1 also makes that tab active again, though it keeps its first
    // place in the list.
    EXPECT_EQ(app()->ActiveInspector()->CurrentItem()->Text(), "Invoice 8");
    EXPECT_TRUE(host.Send(QJsonObject{{"type", "closed"}, {"tab", 2}}).value("ok").toBool());
    EXPECT_EQ(subjects(), QStringList{"Invoice 8"});
    // Until a click brings the mail, only its headers are there.
    EXPECT_THROW(app()->Inspector(1)->CurrentItem()->AttachmentCount(), AppError);

    // The mail program went: the host tells the program, and nothing is shown.
    EXPECT_EQ(host.Close(), 0);
    // The end of the host reaches this process later than Close() returns, so the empty list is
    // waited for instead of read at once.
    EXPECT_TRUE(WaitUntil([&] { return app()->InspectorCount() == 0; }));
}

TEST_F(ThunderbirdBridgeTest, AClickWaitsForAPassAndCarriesTheRawMail) {
    // Called for its effect alone: the receiving side has to exist before the host sends its first
    // message.
    app();
    MailHostRun host;
    const QByteArray raw = rawMail("Quarterly");
    // A window no pass has seen yet: the click waits, it is not lost.
    const QJsonObject reply = host.Send(click(5, "Quarterly", "TallybookSaveAthc", raw));
    EXPECT_TRUE(reply.value("ok").toBool()) << reply.value("error").toString().toStdString();
    // Pending events are handled first, so a click delivered too early would show up in the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(clicks.isEmpty());
    bindButtons();
    ASSERT_TRUE(WaitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QStringList{"TallybookSaveAthc Quarterly"});
    EXPECT_EQ(clickedRaw, raw) << "the mail's bytes arrive unchanged";

    // Once bound, clicks go at once; one on another window makes it the
    // active one, whose item the click carries.
    clicks.clear();
    // bindButtons() is not run again for tab 6, yet its click is expected in the handler: a
    // binding made through one window serves the same parameter in another.
    host.Send(displayed(6, "Minutes", "m@x"));
    host.Send(click(6, "Minutes", "TallybookMailItem", rawMail("Minutes")));
    ASSERT_TRUE(WaitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QStringList{"TallybookMailItem Minutes"});
    EXPECT_EQ(clickedRaw, rawMail("Minutes"));
}

TEST_F(ThunderbirdBridgeTest, BarsAndButtonsAddedOrDeletedLiveOnlyInTheProgram) {
    app();
    MailHostRun host;
    host.Send(displayed(1, "Plans", "p@x"));
    const auto window = app()->Inspector(1);
    // The bar starts with two controls, so deleting one leaves one. The index 1 then stands for
    // what was the second button.
    window->CommandBar(1)->Control(1)->Delete();
    EXPECT_EQ(window->CommandBar(1)->ControlCount(), 1);
    window->CommandBar(1)->Delete();
    EXPECT_EQ(window->CommandBarCount(), 0);

    // A pass puts the bar back; a click reaches the button it added.
    const auto bar = window->AddCommandBar("Tallybook", true);
    const auto button = bar->AddControl(office::kMsoControlButton, true);
    button->SetParameter("TallybookMailItem");
    EXPECT_EQ(window->CommandBarCount(), 1);
    // Sent before the new button is bound, so this click too has to wait for the pass that
    // follows.
    host.Send(click(1, "Plans", "TallybookMailItem", rawMail("Plans")));
    bindButtons();
    ASSERT_TRUE(WaitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QStringList{"TallybookMailItem Plans"});
    // A button no bar holds any more gets no click.
    EXPECT_THROW(window->CommandBar(2), AppError);
}

TEST_F(ThunderbirdBridgeTest, BadFramesAreRefusedAndNothingReachesTheProgram) {
    const auto opened = counter(app().get(), &office::IMailApplication::NewInspector);
    MailHostRun host;
    // One MiB over the limit, and really sent in full. The length prefix is true, so a reader that
    // refuses the frame can still skip exactly its bytes and find the next one.
    const QByteArray huge(mb::kMaxFrameBytes + 1024 * 1024, 'a');
    QByteArray oversized(4, Qt::Uninitialized);
    const auto hugeLength = static_cast<uint32_t>(huge.size());
    // The prefix is copied in the machine's own byte order, four bytes long.
    std::memcpy(oversized.data(), &hugeLength, 4);
    // Each row pairs a whole frame with a phrase its error must contain. For the raw text row,
    // U+0416 lies above 255 and so stands for no single byte; it is put in by two replacements
    // because JSON text may or may not have a space after the colon.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } table[] = {
        {"a 33 MiB frame", oversized + huge, "longer than"},
        {"broken JSON", mb::Frame("{\"type\": \"displayed\", \"tab\": "), "not a JSON object"},
        {"not UTF-8", mb::Frame("{\"type\": \"\xff\"}"), "not UTF-8"},
        {"an unknown type", mb::Frame("{\"type\": \"open\"}"), "unknown message type"},
        {"an unknown parameter",
         mb::Frame(QJsonDocument(click(1, "S", "TallybookDelete", "x")).toJson()),
         "unknown button"},
        {"a field too many", mb::Frame(R"({"type":"closed","tab":1,"path":"/etc/passwd"})"),
         "unknown fields"},
        {"a broken tab", mb::Frame(QJsonDocument(displayed(-1, "S", "i")).toJson()),
         "no whole number"},
        {"raw text that is no bytes",
         mb::Frame(QJsonDocument(click(1, "S", "TallybookMailItem", "x"))
                       .toJson()
                       .replace("\"raw\":\"x\"", "\"raw\":\"\\u0416\"")
                       .replace("\"raw\": \"x\"", "\"raw\": \"\\u0416\"")),
         "holds no bytes"},
        {"a mail that cannot be read",
         mb::Frame(QJsonDocument(click(1, "S", "TallybookMailItem", "BROKEN")).toJson()),
         "cannot be read"},
    };
    bindButtons();
    for (const auto& row : table) {
        const QJsonObject reply = host.SendBytes(row.bytes);
        // The default of true makes a reply without an "ok" field fail the check, so a refusal has
        // to be stated.
        EXPECT_FALSE(reply.value("ok").toBool(true)) << row.name;
        EXPECT_TRUE(reply.value("error").toString().contains(row.why))
            << row.name << ": " << reply.value("error").toString().toStdString();
    }
    // Anything still queued is delivered before the counts are read, otherwise a late signal would
    // go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(app()->InspectorCount(), 0);
    EXPECT_EQ(*opened, 0);
    EXPECT_TRUE(clicks.isEmpty());
    // The stream stays in step: the next good frame is taken.
    EXPECT_TRUE(host.Send(displayed(1, "After", "z@x")).value("ok").toBool());
    EXPECT_EQ(subjects(), QStringList{"After"});
}

TEST_F(ThunderbirdBridgeTest, AnotherExtensionIsRefused) {
    app();
    MailHostRun host(QStringLiteral("tallybook-button@tallybook"));
    const QJsonObject reply = host.Send(displayed(1, "S", "i"));
    EXPECT_FALSE(reply.value("ok").toBool(true));
    EXPECT_TRUE(reply.value("error").toString().contains("tallybook-button@tallybook"));
    // The host is expected to end by itself after the refusal, and its exit code means something
    // only once the process has stopped.
    EXPECT_TRUE(WaitUntil([&] { return host.Process().state() == QProcess::NotRunning; }));
    EXPECT_EQ(host.Process().exitCode(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(app()->InspectorCount(), 0);
}

TEST_F(ThunderbirdBridgeTest, AProgramStartedLaterHearsWhatIsShown) {
    MailHostRun host;
    EXPECT_TRUE(host.Send(QJsonObject{{"type", "started"}})
                    .value("error")
                    .toString()
                    .contains("not running"));
    // This message is refused like the one before, as no program is there. Its window is still
    // expected below, so the host has to remember what it could not deliver.
    host.Send(displayed(3, "Early", "e@x"));
    // The counter is attached as soon as the object exists. The single Startup then comes with the
    // next message, although "started" was sent before there was a program.
    const auto started = counter(app().get(), &office::IMailApplication::Startup);
    EXPECT_TRUE(host.Send(displayed(4, "Later", "l@x")).value("ok").toBool());
    EXPECT_EQ(*started, 1);
    EXPECT_EQ(subjects(), (QStringList{"Early", "Later"}));
    EXPECT_EQ(app()->ActiveInspector()->CurrentItem()->Text(), "Later");
}

TEST_F(ThunderbirdBridgeTest, AProgramThatEndedIsSaidToBeNotRunning) {
    MailHostRun host;
    app();
    ASSERT_TRUE(host.Send(displayed(1, "S", "i")).value("ok").toBool());
    // The program ends while the mail program keeps its host.
    application.reset();
    connector.reset();
    // The host process is still alive here, so it must answer with an error and not wait for a
    // program that has gone.
    const QString error = host.Send(displayed(2, "T", "j")).value("error").toString();
    EXPECT_TRUE(error.contains("Tallybook is not running")) << error.toStdString();
}

TEST_F(ThunderbirdBridgeTest, QuitWhenTheMailProgramIsGoneNeverStartingIt) {
    const auto quit = counter(app().get(), &office::IMailApplication::Quit);
    MailHostRun host;
    host.Send(displayed(1, "S", "i"));
    EXPECT_EQ(app()->ExplorerCount(), 1);
    running = false;
    // Reading the count is what makes the changed flag noticed. No event loop runs in the test
    // before the next check, so Quit must already have been emitted, and only once.
    EXPECT_EQ(app()->ExplorerCount(), 0);
    EXPECT_EQ(*quit, 1);
    EXPECT_EQ(app()->InspectorCount(), 0);
    // A new application object does not start it either.
    application.reset();
    EXPECT_EQ(app()->ExplorerCount(), 0);
    EXPECT_EQ(app()->Version(), "11.0");
}

TEST_F(ThunderbirdBridgeTest, APeerOfAnotherUserIsRefused) {
    app();
    const pid_t peer = StartForeignPeer(mb::EndpointPath().toUtf8(),
                                        mb::Frame(QJsonDocument(displayed(1, "S", "i")).toJson()));
    if (peer < 0)
        GTEST_SKIP() << "only root can start a peer of another user";
    int status = -1;
    // WNOHANG makes waitpid return 0 while the child still runs, so the condition is polled and
    // the thread that owns the application object is not blocked while the peer tries to connect.
    ASSERT_TRUE(WaitUntil([&] { return waitpid(peer, &status, WNOHANG) == peer; }, 15000));
    // The exit status may be read only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    // 2: it could not even connect (the folder is the owner's alone); 0: refused.
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2) << WEXITSTATUS(status);
    EXPECT_EQ(app()->InspectorCount(), 0);
}

} // namespace

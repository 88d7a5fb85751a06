/*
 * Tests the messenger between processes and inside this one: finding windows by caption or handle,
 * delivery, refusal of bad input, and how an endpoint follows its window's caption. Receiver
 * objects collect what arrives here as text lines, while a helper process plays the other side and
 * reports in lines such as READY, SENT and RECV. Some tests skip the sender and write raw frames
 * to the endpoint's socket. This process often serves and waits at once, so waits must pump the Qt
 * event loop: a blocking wait would keep the receiver from answering. Tests that count windows or
 * endpoints rely on the captions they set up themselves.
 */
#include "ForeignPeer.h"
#include "PeerProcess.h"
#include "TallybookTest.h"

#include "controls/interproc/EndpointFolder.h"
#include "controls/interproc/InterProc.h"
#include "controls/interproc/MessengerFrame.h"
#include "controls/interproc/frmAbout.h"
#include "controls/msghook/Windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLocalSocket>
#include <QPushButton>
#include <QWidget>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

using interproc::FrameKind;

// A window of this process that receives at the endpoint of its caption and
// keeps what arrives as "sender|caption|number|text".
struct Receiver {
    // The caption is set before Start, so the endpoint can be taken at once. If another receiver
    // already holds that caption, this one is left without an endpoint.
    explicit Receiver(const QString& caption) {
        window.setWindowTitle(caption);
        messenger.Start(&window);
        QObject::connect(
            &messenger, &InterProc::DataReceived,
            [this](int32_t sender, const QString& from, int32_t number, const QString& text) {
                received
                    << QStringLiteral("%1|%2|%3|%4").arg(sender).arg(from).arg(number).arg(text);
            });
    }
    // Valid because the constructor has called Start; a messenger never started has 0 as its
    // window.
    int32_t handle() const { return messenger.ParentWindow(); }
    // Declared before the messenger so that it is destroyed after it: the messenger never outlives
    // the window it was started with.
    QWidget window;
    InterProc messenger;
    QStringList received;
};

// The helper sends captions and texts as base64, so spaces and line breaks in them cannot upset
// the splitting of its lines.
QString decoded(const QString& base64) {
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

// "RECV sender caption number text" as "sender|caption|number|text".
QString receivedLine(const QString& line) {
    // Empty parts are kept, so an empty text still makes five fields: "RECV 7 QQ== 99 " becomes
    // "7|A|99|". Any other shape is returned as it is, and the failing comparison then shows it.
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.size() != 5)
        return line;
    return QStringLiteral("%1|%2|%3|%4").arg(f[1], decoded(f[2]), f[3], decoded(f[4]));
}

// Returns on success and on timeout alike, so callers must check the outcome themselves. The
// condition is tested again after each round of events and may have side effects, as in
// rawExchange.
void pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Writes raw bytes to an endpoint of this process and pumps events until the
// receiver answers with a whole frame or hangs up; the frame, if any.
std::optional<interproc::Frame> rawExchange(const QString& path, const QByteArray& bytes,
                                            bool* hungUp) {
    QLocalSocket socket;
    socket.connectToServer(path);
    // The server is in this process, so connecting needs the event loop as well.
    pumpUntil([&] { return socket.state() == QLocalSocket::ConnectedState; });
    socket.write(bytes);
    interproc::FrameReader reader;
    std::optional<interproc::Frame> answer;
    // Each round drains the socket into the reader and tries for one frame. Reading comes before
    // the look at the connection state, so an answer that arrives together with the hang-up is
    // still found.
    pumpUntil([&] {
        reader.Append(socket.readAll());
        interproc::Frame frame;
        if (reader.Next(&frame, nullptr) == interproc::FrameReader::Status::Ready)
            answer = frame;
        return answer || socket.state() != QLocalSocket::ConnectedState;
    });
    *hungUp = socket.state() != QLocalSocket::ConnectedState;
    // No frame together with hungUp false means the receiver stayed silent until the timeout,
    // which callers can thus tell from a refusal.
    return answer;
}

class InterProcTest : public TallybookTest {};

TEST_F(InterProcTest, AnotherProcessReachesThisWindowByCaptionOrHandle) {
    Receiver main(QStringLiteral("Tallybook Receiver Main"));
    Receiver other(QStringLiteral("Unrelated Window"));
    ASSERT_TRUE(main.messenger.HasEndpoint());
    // The helper takes its arguments as text, so the handle is passed as digits.
    const QString handleText = QString::number(main.handle());
    struct Case {
        const char* method;
        QString target;
        bool caseInsensitive;
        int count;
        bool mainGets;
        bool otherGets;
    };
    // Method 0 compares the whole caption, 1 looks for the target inside it, 2 reads the target as
    // a handle, and 7 is treated like 1. An empty target matches nothing with 0 but each captioned
    // window with 1: the two receivers and the sender's own make 3.
    const Case cases[] = {
        {"0", "Tallybook Receiver Main", false, 1, true, false},
        {"0", "tallybook receiver main", false, 0, false, false},
        {"0", "tallybook receiver main", true, 1, true, false},
        {"0", "", false, 0, false, false},
        {"1", "Receiver M", false, 1, true, false},
        {"1", "WINDOW", true, 1, false, true},
        // Every window with a caption, the sender's own included.
        {"1", "", false, 3, true, true},
        {"7", "Unrelated", false, 1, false, true},
        {"2", handleText, false, 1, true, false},
        {"2", "Tallybook Receiver Main", false, 0, false, false},
    };
    // The space and the non-ASCII letter check that the text survives both the command line and
    // the transfer.
    const QString text = QStringLiteral("/srv/docs/Report ü 2008.pdf");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target.toStdString());
        main.received.clear();
        other.received.clear();
        QStringList args{"send", c.method, c.target, "1", text};
        if (c.caseInsensitive)
            args << "ci";
        PeerProcess peer(args);
        const QStringList sent = peer.waitForLine("SENT ").split(QLatin1Char(' '));
        // Guards the indexing below: a line that never came would split into fewer than three
        // parts. The parts are the word SENT, the number of windows reached and the sender's
        // handle.
        ASSERT_EQ(sent.size(), 3) << peer.errors().toStdString();
        EXPECT_EQ(sent[1].toInt(), c.count);
        const QString expected = sent[2] + QStringLiteral("|peer sender|1|") + text;
        // There is no further wait: by the time the sender reports its count, the message must
        // already be with the receiver.
        EXPECT_EQ(main.received, c.mainGets ? QStringList{expected} : QStringList{});
        EXPECT_EQ(other.received, c.otherGets ? QStringList{expected} : QStringList{});
    }
}

TEST_F(InterProcTest, ThisProcessReachesAnotherProcessWindow) {
    PeerProcess peer({"receive", "Peer Receiver"});
    const QString ready = peer.waitForLine("READY ");
    ASSERT_FALSE(ready.isEmpty()) << peer.errors().toStdString();
    // The line is "READY handle"; the handle is the target of the first send.
    const int32_t peerWindow = ready.section(QLatin1Char(' '), 1).toInt();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Test Sender"));
    InterProc sender;
    sender.Start(&window);
    QStringList before;
    // Lets each step below change what happens in BeforeSend without connecting again; while it is
    // empty, the event is only recorded.
    std::function<void(bool&)> onBefore;
    QObject::connect(&sender, &InterProc::BeforeSend,
                     [&](int32_t handle, const QString& caption, bool& cancel) {
                         before << QStringLiteral("%1|%2").arg(handle).arg(caption);
                         if (onBefore)
                             onBefore(cancel);
                     });
    const QString ours = QString::number(sender.ParentWindow()) + QStringLiteral("|Test Sender|");

    // The target is given as a handle in text form, yet BeforeSend must still report the caption
    // of the window found.
    sender.SetTargetSearchMethod(kvHandle);
    sender.SetTarget(Variant(QString::number(peerWindow)));
    sender.SetLongData(1);
    sender.SetStringData(QStringLiteral("/home/u/מסמך.pdf"));
    EXPECT_EQ(sender.Send(), 1);
    EXPECT_EQ(before, QStringList{QStringLiteral("%1|Peer Receiver").arg(peerWindow)});
    EXPECT_EQ(receivedLine(peer.waitForLine("RECV ")), ours + QStringLiteral("1|/home/u/מסמך.pdf"));

    // A cancelled window gets nothing; a handler's new values go out.
    sender.SetTargetSearchMethod(kvWholeCaption);
    sender.SetTarget(Variant(QStringLiteral("Peer Receiver")));
    onBefore = [](bool& cancel) { cancel = true; };
    // A cancelled window isn't counted. That nothing went out shows in the next RECV line: a
    // message sent here would come first and carry the number 1, not 99.
    EXPECT_EQ(sender.Send(), 0);
    // Number and text must be read after BeforeSend, or the old values would go out. The new ones
    // stay set, so the later sends still carry 99.
    onBefore = [&](bool&) {
        sender.SetLongData(99);
        sender.SetStringData(QString());
    };
    EXPECT_EQ(sender.Send(), 1);
    EXPECT_EQ(receivedLine(peer.waitForLine("RECV ")), ours + QStringLiteral("99|"));

    // A text beyond the limit does not go out; the next one does.
    onBefore = nullptr;
    // 2 * 1024 * 1024 is 2,097,152 characters, beyond what may be sent. The send reaches 0
    // windows, and the same sender must still work right after it.
    sender.SetStringData(QString(2 * 1024 * 1024, QLatin1Char('x')));
    EXPECT_EQ(sender.Send(), 0);
    sender.SetStringData(QStringLiteral("/after"));
    EXPECT_EQ(sender.Send(), 1);
    EXPECT_EQ(receivedLine(peer.waitForLine("RECV ")), ours + QStringLiteral("99|/after"));
}

TEST_F(InterProcTest, ASenderFindsTheReceiverThatTookTheCaptionSince) {
    // Kept across both runs while the receiving process changes. A sender that held on to the
    // first process would fail in the second run.
    InterProc sender;
    sender.SetTarget(Variant(QStringLiteral("Restarted Receiver")));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        PeerProcess peer({"receive", "Restarted Receiver"});
        ASSERT_FALSE(peer.waitForLine("READY ").isEmpty()) << peer.errors().toStdString();
        for (int i = 0; i < 2; ++i) {
            // Gives 10, 11, 20 and 21, so a line from another run or send cannot pass for the
            // expected one.
            sender.SetLongData(run * 10 + i);
            EXPECT_EQ(sender.Send(), 1);
            EXPECT_EQ(receivedLine(peer.waitForLine("RECV ")).section('|', 2, 2),
                      QString::number(run * 10 + i));
        }
    }
}

TEST_F(InterProcTest, SendsInsideThisProcess) {
    Receiver a(QStringLiteral("Alpha Window"));
    // At 300 characters the caption is longer than the 255 that are kept, which two rows below
    // make use of.
    Receiver b(QString(300, QLatin1Char('b')));
    QWidget untitled;
    // The window has a handle but no caption, so it must not be reached, not even by its handle.
    const int32_t untitledHandle = msghook::HandleOf(&untitled);
    InterProc sender;
    int events = 0;
    QObject::connect(&sender, &InterProc::BeforeSend, [&](int32_t, const QString&, bool& cancel) {
        ++events;
        // Counting comes before cancelling, so a row with -1 shows events without any delivery.
        cancel = sender.LongData() == -1;
    });
    struct Case {
        const char* what;
        int32_t method;
        Variant target;
        int32_t longData;
        int count;
        int events;
        int aGets;
        int bGets;
    };
    // events counts the windows found, count those that took the message. With -1 both windows are
    // found and cancelled: 2 events, count 0. For the long caption, 255 letters match the cut form
    // while the full 300 match nothing.
    const Case cases[] = {
        {"a number for a caption method", kvWholeCaption, Variant(int32_t(5)), 1, 0, 0, 0, 0},
        {"a text that is no number for the handle", kvHandle, Variant("Alpha Window"), 1, 0, 0, 0,
         0},
        {"the handle as a text", kvHandle, Variant(QString::number(a.handle())), 1, 1, 1, 1, 0},
        {"the handle as a number", kvHandle, Variant(a.handle()), 1, 1, 1, 1, 0},
        {"a window without a caption", kvHandle, Variant(untitledHandle), 1, 0, 0, 0, 0},
        {"a caption cut at 255", kvWholeCaption, Variant(QString(255, QLatin1Char('b'))), 1, 1, 1,
         0, 1},
        {"the uncut caption", kvWholeCaption, Variant(QString(300, QLatin1Char('b'))), 1, 0, 0, 0,
         0},
        {"every window, both cancelled", kvPartialCaption, Variant(QString()), -1, 0, 2, 0, 0},
        {"every window", kvPartialCaption, Variant(QString()), 3, 2, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.received.clear();
        b.received.clear();
        events = 0;
        sender.SetTargetSearchMethod(c.method);
        sender.SetTarget(c.target);
        sender.SetLongData(c.longData);
        sender.SetStringData(QStringLiteral("x"));
        EXPECT_EQ(sender.Send(), c.count);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(a.received.size(), c.aGets);
        EXPECT_EQ(b.received.size(), c.bGets);
    }
    // Never started: it sends 0 as its window, and its data arrives whole.
    EXPECT_EQ(a.received.size() + b.received.size(), 2);
    EXPECT_EQ(a.received.value(0), QStringLiteral("0||3|x"));
}

TEST_F(InterProcTest, APeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a peer as another user";
    Receiver guarded(QStringLiteral("Guarded Window"));
    const QByteArray path = interproc::EndpointPath(QStringLiteral("Guarded Window")).toLocal8Bit();
    // Let the other user reach the socket, so that only the receiver's check
    // of its peer stands in the way.
    const auto reach =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    for (const QString& dir :
         {home().root(), home().path(QStringLiteral("run")), interproc::EndpointFolder()})
        ASSERT_TRUE(QFile::setPermissions(dir, reach));
    ASSERT_TRUE(QFile::setPermissions(QString::fromLocal8Bit(path),
                                      reach | QFile::ReadOther | QFile::WriteOther));
    // A query and a message in one go: an answer to the first or delivery of the second would each
    // show that the foreign user got through.
    const QByteArray request =
        interproc::EncodeFrame(FrameKind::Query, {}) +
        interproc::EncodeCopyData({0, 1, QString(), QByteArray("/etc/shadow")});

    const pid_t child = StartForeignPeer(path, request);
    ASSERT_GE(child, 0);
    int status = 0;
    // Polls with WNOHANG because the child is talking to a receiver in this very process; a
    // blocking waitpid would stop the event loop that has to turn it away.
    pumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 15000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the receiver answered, 2: no connection";
    EXPECT_TRUE(guarded.received.isEmpty());

    // The receiver goes on serving its own user.
    bool hungUp = false;
    // The same query from the receiver's own user gets an Info frame, so the refusal was due to
    // the user and not to the request.
    const auto answer = rawExchange(QString::fromLocal8Bit(path),
                                    interproc::EncodeFrame(FrameKind::Query, {}), &hungUp);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, FrameKind::Info);
}

TEST_F(InterProcTest, MalformedFramesAreRefusedAndServingGoesOn) {
    Receiver r(QStringLiteral("Sturdy Window"));
    const QString path = interproc::EndpointPath(QStringLiteral("Sturdy Window"));
    // The header is 12 bytes, little-endian: magic at 0, a 16-bit kind at 4 and the payload length
    // at 8. Bytes 6 and 7 stay zero.
    auto header = [](uint32_t magic, uint16_t kind, uint32_t length) {
        QByteArray h(12, '\0');
        qToLittleEndian(magic, h.data());
        qToLittleEndian(kind, h.data() + 4);
        qToLittleEndian(length, h.data() + 8);
        return h;
    };
    const QByteArray good = interproc::EncodeFrame(FrameKind::Query, {});
    // Taken from a valid frame, so the rows built with it are refused for their length or kind and
    // not for a wrong magic.
    const uint32_t magic = qFromLittleEndian<uint32_t>(good.constData());
    QByteArray uneven = interproc::EncodeCopyData({0, 1, QString(), QByteArray("abc")});
    uneven.chop(1);
    // Lowers the header's length to match the byte cut off. The frame is complete by its header,
    // so the receiver cannot just wait for more, but the lengths inside no longer fit. Changing
    // the low byte alone works while it needs no borrow.
    uneven[8] = char(uneven[8] - 1);
    QByteArray shortMessage = interproc::EncodePlainMessage({1081, 0, 1, QByteArray("/a")});
    shortMessage.chop(4);
    shortMessage[8] = char(shortMessage[8] - 4);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each row must end in a hang-up without an answer. The 100 MB row announces 104,857,600 bytes
    // but sends 65,536, so it has to be refused on the announced length instead of waiting for the
    // rest.
    const Case cases[] = {
        {"garbage", QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n")},
        {"a 100 MB frame", header(magic, 3, 100u * 1024 * 1024) + QByteArray(64 * 1024, 'x')},
        {"an unknown kind", header(magic, 9, 0)},
        {"lengths that do not add up", uneven},
        {"a text that is not UTF-8",
         interproc::EncodeCopyData({0, 1, QString(), QByteArray("\xff\xfe/x")})},
        {"an acknowledgement from a sender", interproc::EncodeAck(0)},
        {"a numbered message cut short", shortMessage},
        {"a numbered message whose text is not UTF-8",
         interproc::EncodePlainMessage({1081, 0, 1, QByteArray("\xff/x")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool hungUp = false;
        EXPECT_FALSE(rawExchange(path, c.bytes, &hungUp));
        // Separates a refusal from a receiver that merely says nothing until the timeout.
        EXPECT_TRUE(hungUp);
    }
    EXPECT_TRUE(r.received.isEmpty());

    // Whole frames, even arriving together, are still served.
    bool hungUp = false;
    // Two frames in one write: the query is answered, and the message behind it must not be lost.
    const auto answer = rawExchange(
        path, good + interproc::EncodeCopyData({0, 4, QStringLiteral("raw"), QByteArray("/a")}),
        &hungUp);
    EXPECT_FALSE(hungUp);
    ASSERT_TRUE(answer);
    const auto info = interproc::DecodeInfo(answer->payload, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->handle, r.handle());
    EXPECT_EQ(info->caption, "Sturdy Window");
    // rawExchange returns with the first answer, when the second frame may not have been handled
    // yet.
    pumpUntil([&] { return !r.received.isEmpty(); });
    EXPECT_EQ(r.received, QStringList{"0|raw|4|/a"});
}

TEST_F(InterProcTest, TheEndpointFollowsTheCaptionAndOneCaptionHasOneReceiver) {
    Receiver r(QStringLiteral("First Caption"));
    const QString first = interproc::EndpointPath(QStringLiteral("First Caption"));
    EXPECT_TRUE(interproc::ListEndpoints().contains(first));
    r.window.setWindowTitle(QStringLiteral("Second Caption"));
    // No pumping in between: the endpoint moves as the title is set. A list of exactly one also
    // proves that the old caption's endpoint is gone.
    EXPECT_EQ(interproc::ListEndpoints(),
              QStringList{interproc::EndpointPath(QStringLiteral("Second Caption"))});

    Receiver twin(QStringLiteral("Second Caption"));
    EXPECT_FALSE(twin.messenger.HasEndpoint());
    EXPECT_EQ(twin.messenger.TakeEndpoint(QStringLiteral("Second Caption")),
              interproc::MessengerEndpoint::Result::InUse);
    PeerProcess peer({"receive", "Second Caption"});
    // The helper ends with status 3 when it cannot take the caption.
    EXPECT_EQ(peer.waitForEnd(), 3) << "another process cannot take it either";

    r.window.setWindowTitle(QString());
    EXPECT_TRUE(interproc::ListEndpoints().isEmpty()) << "a window without caption has none";
    // The twin did not step in by itself when the caption became free, as the empty list above
    // shows; it has to ask again.
    EXPECT_EQ(twin.messenger.TakeEndpoint(QStringLiteral("Second Caption")),
              interproc::MessengerEndpoint::Result::Listening);
}

TEST_F(InterProcTest, PropertiesKeepTheirDefaults) {
    InterProc p;
    QStringList changed;
    QObject::connect(&p, &InterProc::PropertyChanged, [&](const QString& n) { changed << n; });
    // Reading an empty set leaves the defaults. The handler is already connected, and the later
    // comparison of changed shows that reading raises no PropertyChanged.
    p.ReadProperties({});
    EXPECT_EQ(p.LongData(), 0);
    EXPECT_EQ(p.StringData(), "");
    EXPECT_TRUE(p.Target().isString());
    EXPECT_TRUE(p.CaseSensitiveSearch());
    EXPECT_EQ(p.TargetSearchMethod(), kvWholeCaption);
    // Values equal to their defaults are not written, so an untouched messenger writes nothing.
    EXPECT_TRUE(p.WriteProperties().isEmpty());

    p.SetLongData(5);
    p.SetStringData(QStringLiteral("s"));
    p.SetTarget(Variant(int32_t(77)));
    p.SetCaseSensitiveSearch(false);
    p.SetTargetSearchMethod(kvHandle);
    EXPECT_EQ(changed, QStringList({"LongData", "StringData", "Target", "CaseSensitiveSearch",
                                    "TargetSearchMethod"}));
    InterProc copy;
    copy.ReadProperties(p.WriteProperties());
    EXPECT_EQ(copy.LongData(), 5);
    EXPECT_EQ(copy.StringData(), "s");
    // The target was set as a number and must come back as one, since the caption methods find
    // nothing for a number.
    EXPECT_FALSE(copy.Target().isString());
    EXPECT_EQ(copy.Target().toInt(), 77);
    EXPECT_FALSE(copy.CaseSensitiveSearch());
    EXPECT_EQ(copy.TargetSearchMethod(), kvHandle);
}

TEST_F(InterProcTest, TheAboutBoxNamesTheLibrary) {
    frmAbout box;
    EXPECT_EQ(box.lblProduct->text(), "Tallybook Messenger");
    EXPECT_EQ(box.lblVersion->text(), "Version 6.26");
    EXPECT_TRUE(box.lblMail->text().contains("mailto:tallybook@localhost"));
    box.show();
    // The button itself has to close the box; nothing else in the test hides it.
    box.cmdOK->click();
    EXPECT_FALSE(box.isVisible());
}

} // namespace

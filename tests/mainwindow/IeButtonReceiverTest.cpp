/*
 * Follows an address from the browser's button into the program: a real sender process reads one
 * length-prefixed JSON frame, passes the path to the main window as a WM_COPYDATA message, and
 * replies with a frame that tells the outcome. In the window a receiver sits in a chain of window
 * procedures; it may take the path in, and the message also goes on to the shell message queue
 * below. The tests compare two records: taken for the receiver and queued() for the queue. Window
 * and test share one event loop, so waiting for a sender has to keep that loop running.
 */
#include "PaneFixture.h"

#include "ScriptedWord.h"
#include "app/doccard/F_LinkCard.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/RegistrySettings.h"
#include "app/integration/MSwordSubClass.h"
#include "app/integration/clsWord.h"
#include "app/integration/mIeButtonSupport.h"
#include "app/mainwindow/IeButtonPort.h"
#include "app/mainwindow/ShellMessageQueue.h"
#include "controls/interproc/BrowserHost.h"
#include "controls/msghook/WindowMessage.h"
#include "controls/msghook/WindowProcedure.h"
#include "controls/msghook/Windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <cstring>
#include <functional>
#include <memory>

namespace {

namespace bh = interproc::browserhost;

constexpr int32_t kWatchFolder = 5;

// One request frame as the browser writes it.
QByteArray frame(const QByteArray& body, uint32_t length) {
    // The length goes first, as four bytes in the machine's own byte order, then the body.
    // {"path":"/a"} has 13 bytes and gives a frame of 17. The length is a parameter of its own so
    // that a test can announce more than it sends, such as 40 for those 13.
    QByteArray out(sizeof length, Qt::Uninitialized);
    std::memcpy(out.data(), &length, sizeof length);
    return out + body;
}
QByteArray frame(const QByteArray& body) {
    return frame(body, static_cast<uint32_t>(body.size()));
}
QByteArray request(const QString& path) {
    return frame(QJsonDocument(QJsonObject{{"path", path}}).toJson(QJsonDocument::Compact));
}

struct HostRun {
    int exitCode = -1;
    // The reply frame's JSON; empty when the frame was malformed.
    QJsonObject reply;
};

// A handler below the receiver that answers with results of its own.
class LowerHandler : public msghook::WindowProcedure {
public:
    // The receiver has no use for this message, so an answer of 4242 can only have come up from
    // this handler.
    static constexpr uint32_t kOwnMessage = 0x8123;
    intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) override {
        // The rest of the chain runs first and its result is replaced afterwards. The queue below
        // therefore still gets the message, while the sender sees 77.
        const intptr_t below = msghook::CallWindowProc(saved, hWnd, uMsg, wParam, lParam);
        if (uMsg == msghook::WM_COPYDATA)
            return 77;
        return uMsg == kOwnMessage ? 4242 : below;
    }
    // The handler that was current before this one. It has to be set before a message arrives and
    // is put back when this handler leaves; it is not owned here.
    msghook::WindowProcedure* saved = nullptr;
};

class IeButtonReceiverTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be checked here before rows are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        addFolderRow(kWatchFolder, QStringLiteral("Inbox"));
        RegSetAutoFolder(QString::number(kWatchFolder));
    }
    void TearDown() override {
        // The intake set by countIntake holds this, so it is dropped before anything it uses goes
        // away. Then the card closes while its window still exists, and the base class cleans up
        // last.
        mIeButtonSupport::SetDocPathIntake({});
        closeCard();
        w.reset();
        PaneTest::TearDown();
    }

    // The program as it starts with the option on: the receiver is hooked
    // through the real port.
    void startHooked(bool hooked = true) {
        // Written before Form_Load, which decides from this setting whether the receiver is
        // hooked.
        RegSetHookIeToolbar(hooked);
        w = makeWindow([&](MainWindowServices& s) {
            s.ieButton = std::make_unique<IeButtonPort>();
            s.newWord = [this] { return MakeInstalledWord(office); };
        });
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        hWnd = msghook::HandleOf(w.get());
        // The queue is drained only where a test says so.
        w->TimerEventProcessor.stop();
    }

    // Counts what the receiver takes in, then hands it to the window's intake.
    void countIntake(const std::function<void()>& during = {}) {
        mIeButtonSupport::SetDocPathIntake(
            [this, during](const QString& path, bool alone, int16_t source) {
                // Noted as path, alone and source, so "/tmp/two.pdf|0|0" is a path that is not
                // stand-alone and has source 0. The entry is made before during runs, so a nested
                // request already finds it in the list.
                taken << QStringLiteral("%1|%2|%3").arg(path).arg(alone).arg(source);
                if (during)
                    during();
                w->ResponceToDocPathInput(Variant(path), alone, source, {});
            });
    }

    // Hooks through the port, which points the receiver at the window's
    // intake; the test counts what it takes in.
    void hook(IeButtonPort& port) {
        port.HookIeButtonMessages(hWnd);
        countIntake();
    }

    // The sender started as the browser starts its host, fed one frame.
    std::unique_ptr<QProcess>
    startHost(const QByteArray& input,
              const QString& extension = QString::fromLatin1(bh::kExtensionId)) {
        auto host = std::make_unique<QProcess>();
        // The browser starts its host with the manifest's path and the extension's id, so the
        // sender gets the same two arguments.
        const QString manifest =
            QDir(home().home())
                .filePath(QStringLiteral("%1/%2.json").arg(bh::kManifestFolder, bh::kHostName));
        host->start(QStringLiteral(TALLYBOOK_SEND), {manifest, extension});
        EXPECT_TRUE(host->waitForStarted());
        host->write(input);
        // Ends the input, so a sender still waiting for the rest of a short frame sees the end
        // instead of waiting forever.
        host->closeWriteChannel();
        return host;
    }
    HostRun finishHost(QProcess& host) {
        // The sender waits for an answer from a window that lives in this very thread. Blocking
        // here until the process ends would leave both sides waiting for each other.
        EXPECT_TRUE(pumpUntil([&] { return host.state() == QProcess::NotRunning; }));
        HostRun run;
        run.exitCode = host.exitCode();
        const QByteArray out = host.readAllStandardOutput();
        uint32_t length = 0;
        // The reply is parsed only if the announced length matches the bytes that follow:
        // {"ok":true} has 11, so the output must be 15 long. Stray output before or after the
        // frame leaves the reply empty, and the checks on it fail.
        if (out.size() >= 4)
            std::memcpy(&length, out.constData(), sizeof length);
        if (out.size() >= 4 && length == static_cast<uint32_t>(out.size() - 4))
            run.reply = QJsonDocument::fromJson(out.mid(4)).object();
        return run;
    }
    HostRun runHost(const QByteArray& input,
                    const QString& extension = QString::fromLatin1(bh::kExtensionId)) {
        auto host = startHost(input, extension);
        return finishHost(*host);
    }
    // Runs the sender from the command line with no frame and no reply, so the exit code is all
    // there is to check.
    int runSender(const QStringList& arguments) {
        QProcess sender;
        sender.start(QStringLiteral(TALLYBOOK_SEND), arguments);
        EXPECT_TRUE(sender.waitForStarted());
        EXPECT_TRUE(pumpUntil([&] { return sender.state() == QProcess::NotRunning; }));
        return sender.exitCode();
    }

    // The button's request was refused because its receiver is off.
    static bool refusedAsOff(const HostRun& run) {
        // Reports each mismatch by itself and returns the combined result, so a caller sees the
        // actual text when the refusal was a different one.
        const QString error = run.reply.value("error").toString();
        EXPECT_EQ(run.exitCode, 1) << error.toStdString();
        EXPECT_TRUE(error.contains("is off in its options")) << error.toStdString();
        return run.exitCode == 1 && error.contains("is off in its options");
    }

    // Null when no card is loaded or the loaded form is of another type, since qobject_cast passes
    // null through.
    static F_LinkCard* card() {
        return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    }
    static void closeCard() {
        if (F_LinkCard* c = card())
            c->Butt_CANCEL->click();
    }
    // Lists the waiting messages as number|path without taking them out, so it can be called
    // repeatedly.
    QStringList queued() const {
        QStringList out;
        for (const auto& m : w->colShellMessages().Waiting())
            out << QStringLiteral("%1|%2").arg(m.ShellParam).arg(m.path);
        return out;
    }
    cLinkList& record() { return w->O_LinkList(); }

    // Shared with the window's newWord service, so what a test sets here is what the window's Word
    // objects find.
    std::shared_ptr<ScriptedWordOffice> office = std::make_shared<ScriptedWordOffice>();
    int32_t hWnd = 0;
    QStringList taken;
};

TEST_P(IeButtonReceiverTest, AddressesFromTheBrowserOpenTheirCardAsAnotherProgramsRequest) {
    startHooked();
    ASSERT_TRUE(mIeButtonSupport::IsHooked());
    const QString local = file(QStringLiteral("Jahresbericht März/über blick.pdf"));
    const QString page = QStringLiteral("https://example.org/a?b=1&c=%20d#top");
    // The extension sends a file's path; a file address is taken as one too.
    const QString localhost = QStringLiteral("file://localhost") +
                              QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded).mid(7);
    for (const auto& [sent, path] :
         {std::pair{page, page}, std::pair{local, local},
          std::pair{QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded), local},
          std::pair{localhost, local},
          std::pair{QStringLiteral("mailto:office@example.org"),
                    QStringLiteral("mailto:office@example.org")},
          std::pair{QStringLiteral("ftp://example.org/pub/a.pdf"),
                    QStringLiteral("ftp://example.org/pub/a.pdf")}}) {
        // Three rounds in a row expect the same local path. Without closing the card and clearing
        // the record, a later one could pass on what the earlier one left.
        closeCard();
        record().ClearFields();
        const HostRun run = runHost(request(sent));
        EXPECT_EQ(run.exitCode, 0) << path.toStdString();
        EXPECT_EQ(run.reply.value("ok"), QJsonValue(true)) << path.toStdString();
        EXPECT_EQ(run.reply.value("result"), QJsonValue(0)) << "the intake's own answer";
        ASSERT_TRUE(card()) << "the card was shown before the host replied";
        EXPECT_EQ(record().path.toString(), path);
        EXPECT_EQ(record().FOLDER_ID.toInt(), kWatchFolder);
        EXPECT_EQ(gActSource, 0);
        EXPECT_FALSE(w->isMinimized()) << "no stand-alone card";
    }
    // The copies below the receiver wait in the queue with number 0, unserved.
    w->TimerEventProcessor_Timer();
    EXPECT_EQ(queued(),
              (QStringList{"0|" + page, "0|" + local, "0|" + local, "0|" + local,
                           "0|mailto:office@example.org", "0|ftp://example.org/pub/a.pdf"}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(IeButtonReceiverTest, RequestsTheHostRefusesNeverReachTheProgram) {
    startHooked();
    countIntake();
    const QByteArray tooLong(bh::kMaxRequestBytes + 1 - 12, 'a');
    // A null extension stands for the real id, while an empty one is passed on as an empty
    // argument. Rows without a reason leave why empty, and since each text contains the empty
    // string, they ask only for some error message.
    struct {
        const char* name;
        QByteArray input;
        QString extension;
        const char* why = "";
    } table[] = {
        {"a script address", request("javascript:alert(1)"), {}, "\"javascript:\" addresses"},
        {"a made-up scheme", request("x:../../etc/passwd"), {}, "\"x:\" addresses"},
        {"a data address", request("data:text/html,<b>x</b>"), {}, "\"data:\" addresses"},
        {"a file of another computer",
         request("file://otherhost/etc/passwd"),
         {},
         "another computer (otherhost)"},
        {"announced longer than 64 KiB", frame("{\"path\":\"/a\"}", bh::kMaxRequestBytes + 1), {}},
        {"longer than 64 KiB", frame("{\"path\":\"" + tooLong + "\"}"), {}},
        {"another extension", request("/tmp/a.pdf"), QStringLiteral("other@example.org")},
        {"no extension", request("/tmp/a.pdf"), QStringLiteral("")},
        {"not JSON", frame("path=/tmp/a.pdf"), {}},
        {"a JSON array", frame("[\"/tmp/a.pdf\"]"), {}},
        {"without the path", frame("{\"url\":\"https://example.org\"}"), {}},
        {"a path that is no text", frame("{\"path\":42}"), {}},
        {"an extra member", frame("{\"path\":\"/a\",\"x\":1}"), {}},
        {"an empty path", request(""), {}},
        {"a NUL in the path", frame("{\"path\":\"/tmp/a\\u0000.pdf\"}"), {}},
        {"a NUL in a file address", request("file:///tmp/a%00.pdf"), {}},
        {"a lone surrogate", frame("{\"path\":\"/tmp/\\ud800.pdf\"}"), {}},
        {"a line break in the path", request("/tmp/a\nb.pdf"), {}},
        {"an escape in the path", request("/tmp/\x1b[31mred.pdf"), {}},
        {"a line break in a file address", request("file:///tmp/a%0Ab.pdf"), {}},
        {"a relative path", request("../../etc/passwd"), {}},
        {"a bare file name", request("report.pdf"), {}},
        {"invalid UTF-8", frame("{\"path\":\"/tmp/\xff\xfe.pdf\"}"), {}},
        {"a path over 4096 bytes", request("/" + QString(bh::kMaxPathBytes, QLatin1Char('p'))), {}},
        {"a frame cut short", frame("{\"path\":\"/a\"}", 40), {}},
        {"no frame", QByteArray("\x01\x00", 2), {}},
    };
    for (const auto& row : table) {
        const HostRun run =
            runHost(row.input,
                    row.extension.isNull() ? QString::fromLatin1(bh::kExtensionId) : row.extension);
        EXPECT_EQ(run.exitCode, 1) << row.name;
        EXPECT_EQ(run.reply.value("ok"), QJsonValue(false)) << row.name;
        EXPECT_FALSE(run.reply.value("error").toString().isEmpty()) << row.name;
        EXPECT_TRUE(run.reply.value("error").toString().contains(QString::fromUtf8(row.why)))
            << row.name << ": " << run.reply.value("error").toString().toStdString();
    }
    // Neither the receiver nor the queue has an entry, so the sender refused before it sent a
    // message.
    EXPECT_TRUE(taken.isEmpty()) << taken.join('\n').toStdString();
    EXPECT_EQ(w->colShellMessages().Count(), 0u) << "nothing reached the window";
    EXPECT_FALSE(card());
    // The largest path still goes.
    const QString longest = "/" + QString(bh::kMaxPathBytes - 1, QLatin1Char('p'));
    // A slash and kMaxPathBytes - 1 letters make exactly the limit. The refused row above is one
    // byte longer, which pins the limit from both sides.
    EXPECT_EQ(runHost(request(longest)).exitCode, 0);
    EXPECT_EQ(taken, QStringList{longest + "|0|0"});
}

TEST_P(IeButtonReceiverTest, WithoutTheProgramTheHostSaysSo) {
    // No window is made in this test, so the sender finds nobody to send to.
    const HostRun run = runHost(request("https://example.org/"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.reply.value("error").toString(), QStringLiteral("Tallybook is not running"));
}

TEST_P(IeButtonReceiverTest, HookingAndUnhookingKeepOneHandlerAndTheRestOfTheChain) {
    startHooked(false);
    countIntake();
    // The handler on top before any hooking. Getting this same pointer back proves that an unhook
    // restored the chain exactly.
    msghook::WindowProcedure* const below = msghook::GetWindowProc(hWnd);
    IeButtonPort port;

    // Not hooked: the message reaches only the rest of the chain, and the
    // button learns that nothing took it in.
    EXPECT_FALSE(mIeButtonSupport::IsInChain());
    EXPECT_TRUE(refusedAsOff(runHost(request("/tmp/one.pdf"))));
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_EQ(queued(), QStringList{"0|/tmp/one.pdf"});

    // Unhooking when not hooked changes nothing.
    port.UnhookIeButtonMessages(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), below);

    // Hooked twice: one handler takes each message in once.
    hook(port);
    // After hooking, the receiver is the top of the chain. If the second hook stacked another
    // copy, this pointer would change and each path would be taken in twice.
    msghook::WindowProcedure* const receiver = msghook::GetWindowProc(hWnd);
    EXPECT_NE(receiver, below);
    hook(port);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), receiver);
    EXPECT_EQ(runHost(request("/tmp/two.pdf")).exitCode, 0);
    EXPECT_EQ(taken, QStringList{"/tmp/two.pdf|0|0"});

    // One unhook takes it out whole; a second does nothing.
    port.UnhookIeButtonMessages(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), below);
    EXPECT_FALSE(mIeButtonSupport::IsInChain());
    port.UnhookIeButtonMessages(hWnd);
    EXPECT_EQ(msghook::GetWindowProc(hWnd), below);
    EXPECT_TRUE(refusedAsOff(runHost(request("/tmp/three.pdf"))));
    EXPECT_EQ(taken, QStringList{"/tmp/two.pdf|0|0"});
    // The queue has all three paths, whether the receiver was hooked or not, as it sits further
    // down the chain.
    EXPECT_EQ(queued(), (QStringList{"0|/tmp/one.pdf", "0|/tmp/two.pdf", "0|/tmp/three.pdf"}));
}

TEST_P(IeButtonReceiverTest, UnhookedBelowTheWordReceiverItStaysInactiveUntilHookedAgain) {
    startHooked();
    countIntake();
    const QString doc = file(QStringLiteral("letter.odt"));
    // The startup folder lies in the test's own home and is created before the scripted Word
    // starts.
    office->state.startupPath = QDir(home().home()).filePath(QStringLiteral("word-startup"));
    QDir().mkpath(office->state.startupPath);
    office->Start();
    office->running->OpenDocument(doc);
    // This puts the word receiver on top, so the browser's receiver is now in the middle of the
    // chain.
    ASSERT_TRUE(w->oWordDocs()->SubClassWordApplication());
    msghook::WindowProcedure* const word = msghook::GetWindowProc(hWnd);
    ASSERT_TRUE(MSwordSubClass::IsActive());

    IeButtonPort port;
    port.UnhookIeButtonMessages(hWnd);
    // The word receiver above still passes messages to the browser's one, so that one cannot
    // simply be taken out. It stays in the chain, merely inactive, which is why IsInChain and
    // IsHooked differ here.
    EXPECT_EQ(msghook::GetWindowProc(hWnd), word) << "the chain is unchanged";
    EXPECT_TRUE(mIeButtonSupport::IsInChain());
    EXPECT_FALSE(mIeButtonSupport::IsHooked());

    // Inactive: the browser's path passes to the handlers below only ...
    EXPECT_TRUE(refusedAsOff(runHost(request("/tmp/passed.pdf"))));
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_EQ(queued(), QStringList{"0|/tmp/passed.pdf"});
    // ... and the word processor's buttons still reach their receiver above.
    EXPECT_EQ(runSender({"--message", "1081", "--lparam", "1", doc}), 0);
    // The sender may have ended before the card is up, so the test waits for card and path
    // together. Source 2 marks the word processor's button, where the browser's gives 0.
    ASSERT_TRUE(pumpUntil([&] { return card() && record().path.toString() == doc; }));
    EXPECT_EQ(gActSource, 2);
    closeCard();
    w->showNormal();

    // Hooked again: active once more, and no second copy on top.
    hook(port);
    // The top handler is still the word receiver, so the browser's one was switched on again in
    // its old place.
    EXPECT_EQ(msghook::GetWindowProc(hWnd), word);
    EXPECT_TRUE(mIeButtonSupport::IsHooked());
    EXPECT_EQ(runHost(request("/tmp/taken.pdf")).exitCode, 0);
    EXPECT_EQ(taken, QStringList{"/tmp/taken.pdf|0|0"});

    // The word receiver leaves from above: the browser's handler is on top.
    w->WordSubclassOff();
    EXPECT_NE(msghook::GetWindowProc(hWnd), word);
    EXPECT_EQ(runHost(request("/tmp/after.pdf")).exitCode, 0);
    EXPECT_EQ(taken, (QStringList{"/tmp/taken.pdf|0|0", "/tmp/after.pdf|0|0"}));
}

// Another program's "show the card" (number 1) is the queue's: the receiver
// leaves it, so that a card closed at once is not shown again by a second
// copy of the same message.
TEST_P(IeButtonReceiverTest, ARequestOfNumberOneGivesOneCardFromTheQueue) {
    startHooked();
    countIntake();
    const QString path = file(QStringLiteral("once.pdf"));
    // A bare path is sent with number 1, as the queue's entry shows.
    EXPECT_EQ(runSender({path}), 0);
    EXPECT_TRUE(taken.isEmpty()) << "not by the receiver";
    EXPECT_EQ(queued(), QStringList{"1|" + path});
    w->TimerEventProcessor.start();
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    EXPECT_EQ(record().path.toString(), path);
    closeCard();
    // Two rounds of the queue's timer and more: no card comes again.
    QElapsedTimer waited;
    waited.start();
    // Ends early if a card does come back, otherwise after 600 ms, long enough for a second copy
    // in the queue to be served.
    pumpUntil([&] { return card() != nullptr || waited.elapsed() > 600; });
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(w->colShellMessages().Waiting().empty());

    // Another number stays the receiver's, taken in at once.
    const QString other = file(QStringLiteral("other.pdf"));
    EXPECT_EQ(runSender({"--number", "2", other}), 0);
    EXPECT_EQ(taken, QStringList{other + "|0|0"});
}

TEST_P(IeButtonReceiverTest, EveryMessageGoesOnWithTheResultOfTheChainBelow) {
    startHooked(false);
    LowerHandler lower;
    // Set before the receiver is hooked, so that it lies between the receiver and the rest of the
    // chain.
    lower.saved = msghook::SetWindowProc(hWnd, &lower);
    IeButtonPort port;
    hook(port);

    EXPECT_EQ(msghook::SendMessage(hWnd, LowerHandler::kOwnMessage, 1, 2), 4242);
    const HostRun run = runHost(request("https://example.org/x"));
    EXPECT_EQ(run.reply.value("result"), QJsonValue(77)) << "the reply follows the chain's return";
    EXPECT_EQ(taken, QStringList{"https://example.org/x|0|0"});

    // Bytes that are not UTF-8 are not taken in, and still pass on.
    const QByteArray bytes("/tmp/\xff.pdf");
    // SendMessage returns only after the chain has handled the message, so the record can point at
    // a local buffer. The length is given separately and has to match the bytes.
    msghook::CopyDataRecord record;
    record.cbData = static_cast<uint32_t>(bytes.size());
    record.lpData = bytes.constData();
    EXPECT_EQ(
        msghook::SendMessage(hWnd, msghook::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&record)),
        77);
    EXPECT_EQ(taken.size(), 1);
    EXPECT_EQ(queued().size(), 2) << "the rest of the chain had both";

    // The handlers leave in reverse order: first the receiver on top, then lower. As lower is a
    // local object, it has to be out of the chain before the test ends.
    port.UnhookIeButtonMessages(hWnd);
    msghook::SetWindowProc(hWnd, lower.saved);
}

TEST_P(IeButtonReceiverTest, ACopyDataArrivingWhileBusyIsPassedOnNotTakenIn) {
    startHooked();
    // The intake pumps messages while it shows the card: a second button
    // click arrives meanwhile.
    HostRun second;
    countIntake([&] {
        // The path is noted before this runs, so the size is 1 for the first request only. If the
        // second were wrongly taken in, the size would be 2 and no further sender would start.
        if (taken.size() == 1)
            second = runHost(request("/tmp/second.pdf"));
    });
    const HostRun first = runHost(request("/tmp/first.pdf"));
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(second.exitCode, 1) << "told it was not taken in";
    EXPECT_TRUE(second.reply.value("error").toString().contains("busy"))
        << second.reply.value("error").toString().toStdString();
    EXPECT_EQ(taken, QStringList{"/tmp/first.pdf|0|0"});
    // The second path stands first because it went down the chain while the first was still inside
    // the intake. The first is passed on only when its intake has returned.
    EXPECT_EQ(queued(), (QStringList{"0|/tmp/second.pdf", "0|/tmp/first.pdf"}));
    EXPECT_EQ(record().path.toString(), "/tmp/first.pdf");
}

LINK_LIST_ENGINES(IeButtonReceiverTest);

} // namespace

// A click on "Save Attachements" of a 25 MB mail with 20 attachments: from the
// frame the mail program writes to its host until the attachment list is
// shown, through the real host process, the mail endpoint and the mail parser.
#include "platform/office/MailBridge.h"
#include "platform/office/MimeMailItem.h"
#include "platform/office/ThunderbirdConnector.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

namespace mb = office::mailbridge;

constexpr int kAttachments = 20;
constexpr qsizetype kMailBytes = 25 * 1000 * 1000;

// Builds a multipart mail whose attachments all carry the same content. Each one's share is
// 25,000,000 / 20 = 1,250,000 characters of Base64, which is 937,500 raw bytes. Line ends come on
// top: 16,448 lines add 32,896 bytes per attachment, so the whole mail is about 25.7 MB, and that
// is what mail_MB reports.
QByteArray bigMail() {
    QByteArray mail = "From: a@example.org\r\nTo: b@example.org\r\nSubject: Scans\r\n"
                      "Message-ID: <scans@example.org>\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                      "Content-Type: text/plain\r\n\r\nTwenty scans.\r\n";
    // Base64 makes 4 bytes of 3; each attachment gets its share of the mail.
    const qsizetype each = kMailBytes / kAttachments * 3 / 4;
    QByteArray content(each, Qt::Uninitialized);
    // A fixed formula, not random data, so every run parses the same bytes.
    for (qsizetype i = 0; i < each; ++i)
        content[i] = char((i * 131) ^ (i >> 7));
    const QByteArray encoded = content.toBase64();
    QByteArray lines;
    // Base64 in mail is wrapped at 76 characters. The last line is shorter, here 28 characters,
    // because mid returns just what is left. Each line ends in CRLF, so the boundary that follows
    // an attachment starts on a line of its own.
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + "\r\n";
    for (int n = 1; n <= kAttachments; ++n)
        mail += "--b\r\nContent-Type: application/octet-stream\r\n"
                "Content-Disposition: attachment; filename=\"scan" +
                QByteArray::number(n) + ".tif\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                lines;
    return mail + "--b--\r\n";
}

void BM_SaveAttachmentsClickToList(benchmark::State& state) {
    QTemporaryDir dir;
    // Both variables are set before the connector is made and the host started; the host inherits
    // them and so works in the same temporary folders.
    qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("run")).toUtf8());
    qputenv("TALLYBOOK_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    QDir().mkpath(dir.filePath(QStringLiteral("run")));
    // The XDG rules ask for a runtime folder that its owner alone can use.
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    office::ThunderbirdConnector connector(
        [](const QByteArray& raw) -> std::shared_ptr<office::IMailItem> {
            return office::MimeMailItem::Open(raw);
        },
        QString(), [] { return true; });
    const auto app = connector.CreateApplication();

    const QByteArray raw = bigMail();
    // Built once, ahead of the loop, so that making the mail and encoding the JSON are not timed.
    // The mail is plain ASCII, so fromLatin1 keeps it byte for byte; in the JSON text each CR and
    // LF grows to a two-character escape.
    const QByteArray frame =
        mb::Frame(QJsonDocument(QJsonObject{{"type", "click"},
                                            {"tab", 1},
                                            {"subject", "Scans"},
                                            {"messageId", "scans@example.org"},
                                            {"parameter", mb::kSaveAttachmentsParameter},
                                            {"raw", QString::fromLatin1(raw)}})
                      .toJson(QJsonDocument::Compact));

    // The mail program writes to the host's input as fast as the host reads:
    // a pipe written from a thread of its own.
    const QByteArray fifo = dir.filePath(QStringLiteral("host-input")).toUtf8();
    ::mkfifo(fifo.constData(), 0600);
    // Opened for both ends first, so the host's opening does not wait.
    const int input = ::open(fifo.constData(), O_RDWR | O_CLOEXEC);
    QProcess host;
    host.setStandardInputFile(QString::fromUtf8(fifo));
    host.start(QStringLiteral(TALLYBOOK_SEND),
               {QDir::temp().filePath(QStringLiteral("tallybook_mail.json")),
                QString::fromLatin1(mb::kExtensionId)});
    host.waitForStarted();
    // The frame is far larger than a pipe's buffer, so write blocks until the host reads, and it
    // may take just a part: the position moves on by what was accepted. An error or a zero result
    // ends the writing.
    auto writeFrame = [input, &frame] {
        for (qsizetype at = 0; at < frame.size();) {
            const ssize_t n = ::write(input, frame.constData() + at, size_t(frame.size() - at));
            if (n <= 0)
                return;
            at += n;
        }
    };

    // The list the attachment window shows: one row per attachment.
    QTreeWidget list;
    bool shown = false;
    // Holds the buttons so that they and their connections live through all iterations. It also
    // marks the binding as done: connecting a second time would run the handler twice for each
    // click.
    std::vector<std::shared_ptr<office::IMailButton>> bound;
    // Inspectors, controls and attachments are counted from 1, hence the loops up to and including
    // the count.
    auto bindAll = [&] {
        for (int i = 1; i <= app->InspectorCount(); ++i) {
            const auto bar = app->Inspector(i)->CommandBar(1);
            for (int c = 1; c <= bar->ControlCount(); ++c) {
                const auto button = bar->Control(c);
                if (button->Parameter() != QLatin1String(mb::kSaveAttachmentsParameter))
                    continue;
                bound.push_back(button);
                // The mail is looked up at the click, not at binding, so the handler shows
                // whichever item is current then. Clearing first keeps the list at 20 rows;
                // without it three clicks would leave 60. The flag is set last, since it ends the
                // wait in the timed loop.
                QObject::connect(button.get(), &office::IMailButton::Click, [&] {
                    const auto item = app->ActiveInspector()->CurrentItem();
                    list.clear();
                    for (int a = 1; a <= item->AttachmentCount(); ++a)
                        new QTreeWidgetItem(&list, {item->Text() + QStringLiteral("~~") +
                                                    item->AttachmentFileName(a)});
                    list.show();
                    shown = true;
                });
            }
        }
    };

    QElapsedTimer clock;
    for (auto _ : state) {
        shown = false;
        clock.start();
        std::thread writer(writeFrame);
        // The handlers run inside processEvents on this thread, so the loop must keep pumping. It
        // also ends when the host stops running, as no click could arrive any more. There is no
        // inspector to bind to at first, so the binding falls into the first iteration.
        while (!shown && host.state() == QProcess::Running) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (bound.empty() && app->InspectorCount() > 0)
                bindAll();
        }
        writer.join();
        // Each iteration overwrites this counter, so it shows the last click, while the
        // benchmark's own time is the mean.
        state.counters["ms"] = double(clock.nsecsElapsed()) / 1e6;
        list.hide();
    }
    state.counters["mail_MB"] = double(raw.size()) / 1e6;
    if (list.topLevelItemCount() != kAttachments)
        state.SkipWithError("the list does not show every attachment");
    ::close(input);
    // Closing our descriptor gives up the pipe's last write end, so the host's next read finds the
    // end of its input. O_CLOEXEC matters here: had the host inherited the descriptor, it would
    // hold the pipe open itself. Qt's default limit of 30 seconds bounds the wait.
    host.waitForFinished();
}
BENCHMARK(BM_SaveAttachmentsClickToList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

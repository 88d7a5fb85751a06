// tallybook-send: hands paths to the running program, one message each
// (number 1 asks for the document's card). File-manager actions, browser
// and mail extensions and other programs run it. With --message it sends one
// numbered message instead (the word processor's toolbar buttons) and prints
// the window's answer, or fails with the reason the window gave for not
// acting on it. A message carries its PATH, or the --title of a document
// that has none, to the window.
#include "EndpointConnection.h"
#include "EndpointFolder.h"
#include "InterProc.h"
#include "MailHost.h"
#include "MenuMode.h"
#include "NativeMessagingHost.h"

#include "platform/core/FileNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>

#include <cstdio>

namespace {

constexpr const char* kMainCaption = "Tallybook Document Management Shell";
// Longer texts are no path a program could open.
constexpr qsizetype kMaxPathBytes = 4096;

int fail(int code, const QString& message) {
    std::fprintf(stderr, "tallybook-send: %s\n", message.toLocal8Bit().constData());
    return code;
}

int usage() {
    return fail(2, QStringLiteral("usage: tallybook-send [--number N] [--caption TEXT] PATH...\n"
                                  "       tallybook-send --message N [--wparam W] [--lparam L] "
                                  "[--caption TEXT] [--title TEXT] [PATH]"));
}

constexpr int kMessageTimeoutMs = 10000;
// A running program that did not take a message is asked again this often,
// this far apart, before the sender gives up.
constexpr int kBusyTries = 3;
constexpr unsigned long kBusyPauseMs = 1000;
constexpr int kListenProbeMs = 1000;

// Why nothing was delivered: a program that is not there, or one that is
// there and did not take it.
int notTaken(const QString& caption, const QString& what) {
    if (interproc::ReceiverListens(caption, kListenProbeMs))
        return fail(1, QStringLiteral("Tallybook is running but busy: it did not take %1; try "
                                      "again in a moment")
                           .arg(what));
    return fail(
        1, QStringLiteral("Tallybook is not running: no window \"%1\" took %2").arg(caption, what));
}

int sendPlain(const QString& caption, const interproc::PlainMessage& message) {
    const QString path = interproc::EndpointPath(caption);
    interproc::EndpointConnection connection(path);
    if (path.isEmpty() || !connection.Open(kMessageTimeoutMs))
        return notTaken(caption, QStringLiteral("message %1").arg(message.number));
    const auto result = connection.SendPlainMessage(message, kMessageTimeoutMs);
    if (!result)
        return fail(1, QStringLiteral("the message was not delivered: %1").arg(connection.Error()));
    // A window that says why it did not act has refused the message.
    if (!connection.Refusal().isEmpty())
        return fail(1, connection.Refusal());
    std::printf("%lld\n", static_cast<long long>(*result));
    return 0;
}

// The path as the receiving program will need it: absolute, or a URL as given.
QString outgoing(const QString& argument) {
    const QUrl url(argument);
    if (url.isLocalFile())
        return url.toLocalFile();
    if (argument.contains(QLatin1String("://")))
        return argument;
    return QFileInfo(argument).absoluteFilePath();
}

// A path or title the receiver could show or open: no control character, and
// no longer than a path may be. 0 when it is fine, else the exit code.
int checkedText(const QString& text, const QString& what) {
    if (const auto c = filenames::FirstControlCharacter(text))
        return fail(2,
                    QStringLiteral("%1 holds a control character (%2): %3")
                        .arg(what, filenames::CodePointName(*c),
                             QString::fromLatin1(text.left(60).toUtf8().toPercentEncoding("/ "))));
    if (text.toUtf8().size() > kMaxPathBytes)
        return fail(2, QStringLiteral("%1 longer than %2 bytes: %3...")
                           .arg(what)
                           .arg(kMaxPathBytes)
                           .arg(text.left(60)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The mail program starts the sender as its extension's host.
    if (mailhost::IsMailHostStart(app.arguments().mid(1)))
        return mailhost::RunMailHost(app.arguments().mid(1));
    // The web browser starts the sender as its native-messaging host.
    if (nativehost::IsHostStart(app.arguments().mid(1)))
        return nativehost::RunHost(app.arguments().mid(1), QString::fromLatin1(kMainCaption));
    if (argc > 1 && qstrcmp(argv[1], kMenuModeOption) == 0)
        return RunMenuMode(argc, argv);
    int32_t number = 1;
    QString caption = QString::fromLatin1(kMainCaption);
    QStringList paths;
    // What a message names when it has no path: a document never saved.
    QString title;
    bool plain = false;
    interproc::PlainMessage message;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString arg = utf8(raw);
        if (utf8.hasError())
            return fail(2, QStringLiteral("an argument is not UTF-8 text: %1")
                               .arg(QString::fromLatin1(raw.toPercentEncoding("/ "))));
        const bool numeric = arg == QLatin1String("--number") ||
                             arg == QLatin1String("--message") ||
                             arg == QLatin1String("--wparam") || arg == QLatin1String("--lparam");
        if ((numeric || arg == QLatin1String("--caption") || arg == QLatin1String("--title")) &&
            i + 1 < argc) {
            const QString value = QString::fromUtf8(argv[++i]);
            if (arg == QLatin1String("--caption")) {
                caption = value;
                continue;
            }
            if (arg == QLatin1String("--title")) {
                if (const int bad = checkedText(value, QStringLiteral("a title")))
                    return bad;
                title = value;
                continue;
            }
            bool ok = false;
            if (arg != QLatin1String("--number")) {
                const qlonglong n = value.toLongLong(&ok);
                if (!ok)
                    return fail(
                        2, QStringLiteral("%1 needs a whole number, not \"%2\"").arg(arg, value));
                if (arg == QLatin1String("--message")) {
                    if (n < 0 || n > 0xFFFF)
                        return fail(2, QStringLiteral("--message takes 0 to 65535"));
                    plain = true;
                    message.number = static_cast<uint32_t>(n);
                } else if (arg == QLatin1String("--wparam")) {
                    message.wParam = n;
                } else {
                    message.lParam = n;
                }
                continue;
            }
            number = value.toInt(&ok);
            if (!ok)
                return fail(2,
                            QStringLiteral("--number needs a whole number, not \"%1\"").arg(value));
            continue;
        }
        if (arg.startsWith(QLatin1String("--")))
            return usage();
        const QString path = outgoing(arg);
        if (const int bad = checkedText(path, QStringLiteral("a path")))
            return bad;
        paths << path;
    }
    if (plain) {
        if (paths.size() > 1 || caption.isEmpty())
            return usage();
        message.text = (paths.isEmpty() ? title : paths.front()).toUtf8();
        return sendPlain(caption, message);
    }
    if (paths.isEmpty() || caption.isEmpty())
        return usage();

    InterProc messenger;
    messenger.SetTargetSearchMethod(kvWholeCaption);
    messenger.SetTarget(Variant(caption));
    messenger.SetLongData(number);
    for (const QString& path : paths) {
        messenger.SetStringData(path);
        bool taken = messenger.Send() != 0;
        // A running program may be busy for a moment: it is asked again.
        for (int tries = 1;
             !taken && tries < kBusyTries && interproc::ReceiverListens(caption, kListenProbeMs);
             ++tries) {
            QThread::msleep(kBusyPauseMs);
            taken = messenger.Send() != 0;
        }
        if (!taken)
            return notTaken(caption, path);
    }
    return 0;
}

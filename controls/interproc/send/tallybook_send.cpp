// tallybook-send: hands paths to the running program, one message each
// (number 1 asks for the document's card). File-manager actions, browser
// and mail extensions and other programs run it.
#include "InterProc.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>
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
    return fail(2, QStringLiteral("usage: tallybook-send [--number N] [--caption TEXT] PATH..."));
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int32_t number = 1;
    QString caption = QString::fromLatin1(kMainCaption);
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString arg = utf8(raw);
        if (utf8.hasError())
            return fail(2, QStringLiteral("an argument is not UTF-8 text: %1")
                               .arg(QString::fromLatin1(raw.toPercentEncoding("/ "))));
        if ((arg == QLatin1String("--number") || arg == QLatin1String("--caption")) &&
            i + 1 < argc) {
            const QString value = QString::fromUtf8(argv[++i]);
            if (arg == QLatin1String("--caption")) {
                caption = value;
                continue;
            }
            bool ok = false;
            number = value.toInt(&ok);
            if (!ok)
                return fail(2,
                            QStringLiteral("--number needs a whole number, not \"%1\"").arg(value));
            continue;
        }
        if (arg.startsWith(QLatin1String("--")))
            return usage();
        const QString path = outgoing(arg);
        if (path.toUtf8().size() > kMaxPathBytes)
            return fail(2, QStringLiteral("a path longer than %1 bytes: %2...")
                               .arg(kMaxPathBytes)
                               .arg(path.left(60)));
        paths << path;
    }
    if (paths.isEmpty() || caption.isEmpty())
        return usage();

    InterProc messenger;
    messenger.SetTargetSearchMethod(kvWholeCaption);
    messenger.SetTarget(Variant(caption));
    messenger.SetLongData(number);
    for (const QString& path : paths) {
        messenger.SetStringData(path);
        if (messenger.Send() == 0)
            return fail(1, QStringLiteral("Tallybook is not running: no window \"%1\" took %2")
                               .arg(caption, path));
    }
    return 0;
}

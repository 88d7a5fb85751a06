#include "MenuMode.h"

#include "platform/filemanager/MenuRequest.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList kTags = {QStringLiteral("ShowCard"), QStringLiteral("ShowSearch"),
                           QStringLiteral("OutToExcell")};
// The card may first ask for a login; the answer comes before that.
constexpr int kAnswerMs = 10000;

int refuse(int code, const QString& message) {
    std::fprintf(stderr, "tallybook-send: %s\n", message.toLocal8Bit().constData());
    return code;
}

} // namespace

int RunMenuMode(int argc, char** argv) {
    if (argc != 4)
        return refuse(2, QStringLiteral("usage: tallybook-send --menu ShowCard|ShowSearch|"
                                        "OutToExcell PATH..."));
    const QString tag = QString::fromLatin1(argv[2]);
    if (!kTags.contains(tag))
        return refuse(2, QStringLiteral("not a menu item: %1").arg(tag.left(40)));
    const QByteArray raw(argv[3]);
    if (raw.size() > filemanager::kMaxPathBytes)
        return refuse(
            2, QStringLiteral("a path longer than %1 bytes").arg(filemanager::kMaxPathBytes));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString given = utf8(raw);
    if (utf8.hasError() || given.isEmpty())
        return refuse(2, QStringLiteral("the path is not UTF-8 text"));
    // A script of the file manager may hand a name within its folder.
    const QString path =
        given.startsWith(QLatin1Char('/')) ? given : QFileInfo(given).absoluteFilePath();
    if (const QString why = filemanager::CheckMenuPath(path); !why.isEmpty())
        return refuse(2, QStringLiteral("refused %1").arg(why));
    QString error;
    switch (filemanager::SendMenuRequest({tag, path}, kAnswerMs, &error)) {
    case filemanager::SendResult::Accepted:
        return 0;
    case filemanager::SendResult::NotRunning:
        return refuse(1, QStringLiteral("Tallybook is not running (or its file-manager menu is "
                                        "off): start it to use its menu items"));
    case filemanager::SendResult::Refused:
        return refuse(2, QStringLiteral("Tallybook refused the request: %1").arg(error));
    case filemanager::SendResult::Failed:
        break;
    }
    return refuse(1, QStringLiteral("the request was not delivered: %1").arg(error));
}

int RunMenuModeForEach(int argc, char** argv) {
    if (argc <= 4)
        return RunMenuMode(argc, argv);
    // Each path is a click of its own; one refused does not stop the others.
    int worst = 0;
    for (int i = 3; i < argc; ++i) {
        char* one[] = {argv[0], argv[1], argv[2], argv[i], nullptr};
        worst = std::max(worst, RunMenuMode(4, one));
    }
    return worst;
}

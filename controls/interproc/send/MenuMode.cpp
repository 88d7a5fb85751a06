/*
 * Turns a command line of a menu tag and paths into requests to the running program. Each path is
 * checked and made absolute first, and those that pass are sent in the runs SplitMenuPaths makes
 * of them. A refused path is named on the standard error and the others still go, whereas a
 * program that is absent or does not answer ends the work at once.
 */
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
    // Four is the least: the program's name, the option, the tag and one path.
    if (argc < 4)
        return refuse(2, QStringLiteral("usage: tallybook-send --menu ShowCard|ShowSearch|"
                                        "OutToExcell PATH..."));
    const QString tag = QString::fromLatin1(argv[2]);
    if (!kTags.contains(tag))
        return refuse(2, QStringLiteral("not a menu item: %1").arg(tag.left(40)));
    // Becomes 2 at the first refusal and stays so, because success never resets it; code 1 returns
    // directly. With three paths of which the second is too long, the other two are still sent and
    // the exit code is 2.
    int worst = 0;
    QStringList paths;
    for (int i = 3; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (raw.size() > filemanager::kMaxPathBytes) {
            worst = refuse(
                2, QStringLiteral("a path longer than %1 bytes").arg(filemanager::kMaxPathBytes));
            continue;
        }
        // A new decoder for each argument, so that an error in one path does not carry over to the
        // next.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString given = utf8(raw);
        if (utf8.hasError() || given.isEmpty()) {
            worst = refuse(2, QStringLiteral("the path is not UTF-8 text"));
            continue;
        }
        // A script of the file manager may hand a name within its folder.
        const QString path =
            given.startsWith(QLatin1Char('/')) ? given : QFileInfo(given).absoluteFilePath();
        if (const QString why = filemanager::CheckMenuPath(path); !why.isEmpty()) {
            worst = refuse(2, QStringLiteral("refused %1").arg(why));
            continue;
        }
        paths << path;
    }
    for (const QStringList& run : filemanager::SplitMenuPaths(tag, paths)) {
        QString error;
        std::vector<bool> taken;
        switch (filemanager::SendMenuRequest({tag, run}, kAnswerMs, &error, &taken)) {
        case filemanager::SendResult::Accepted:
            continue;
        case filemanager::SendResult::NotRunning:
            return refuse(1, QStringLiteral("Tallybook is not running (or its file-manager menu is "
                                            "off): start it to use its menu items"));
        case filemanager::SendResult::Refused:
            // The program tells its user why; the file manager's log gets the names.
            for (qsizetype i = 0; i < run.size(); ++i)
                if (!taken[static_cast<size_t>(i)])
                    worst = refuse(2, QStringLiteral("Tallybook did not take %1").arg(run[i]));
            // The general reason is printed only when nothing in the run was taken. If one of
            // three paths was taken, the other two are named and the reason is left out. The exit
            // code was already set in the loop above.
            if (std::none_of(taken.begin(), taken.end(), [](bool yes) { return yes; }) &&
                !error.isEmpty())
                refuse(2, QStringLiteral("Tallybook refused the request: %1").arg(error));
            continue;
        case filemanager::SendResult::Failed:
            return refuse(1, QStringLiteral("the request was not delivered: %1").arg(error));
        }
    }
    return worst;
}

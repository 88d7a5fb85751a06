/*
 * Gathers refused paths by reason and tells them together in a message box from the event loop.
 * Add logs the paths, groups them and queues show; show takes the gathered groups, has Text word
 * them and puts up the box. The two flags keep Add from queuing a second show or one for a moment
 * when a box is up.
 */
#include "NotTakenNotice.h"

#include "MainWindowLog.h"

#include "app/foundation/LangTable.h"
#include "platform/ui/MsgBox.h"

#include <QTimer>

#include <algorithm>

NotTakenNotice::NotTakenNotice(QObject* parent) : QObject(parent) {}

void NotTakenNotice::Add(const QStringList& paths, const QString& why) {
    if (paths.isEmpty())
        return;
    for (const QString& path : paths)
        qCWarning(lcMainWindow).noquote() << "not taken:" << path << "-" << why;
    auto group = std::find_if(m_refused.begin(), m_refused.end(),
                              [&](const auto& g) { return g.first == why; });
    if (group == m_refused.end())
        m_refused.emplace_back(why, paths);
    else
        group->second << paths;
    // After the work under way, which may refuse more; a box up now shows
    // them when it closes.
    if (!m_scheduled && !m_showing) {
        m_scheduled = true;
        // A zero timer runs once control is back in the event loop; with this as its context it is
        // cancelled if the notice is destroyed first.
        QTimer::singleShot(0, this, &NotTakenNotice::show);
    }
}

QString NotTakenNotice::Text(const std::vector<std::pair<QString, QStringList>>& refused) {
    qsizetype total = 0;
    for (const auto& group : refused)
        total += group.second.size();
    const bool hebrew = gLanguage == 2;
    QString text;
    if (hebrew)
        text = total == 1 ? QStringLiteral("מסמך אחד לא נלקח.")
                          : QStringLiteral("%1 מסמכים לא נלקחו.").arg(total);
    else
        text = total == 1 ? QStringLiteral("1 document was not taken.")
                          : QStringLiteral("%1 documents were not taken.").arg(total);
    int named = 0;
    for (const auto& [why, paths] : refused) {
        if (named == kMaxNamed)
            break;
        text += QStringLiteral("\n\n") + why + QLatin1Char(':');
        // With groups of 20 and 10 paths the second gives its first 5, named reaches 25 and the
        // text ends with "and 5 more".
        for (const QString& path : paths.mid(0, kMaxNamed - named))
            text += QLatin1Char('\n') + path;
        named += static_cast<int>(std::min<qsizetype>(paths.size(), kMaxNamed - named));
    }
    if (total > named)
        text += hebrew ? QStringLiteral("\n\nועוד %1.").arg(total - named)
                       : QStringLiteral("\n\nand %1 more.").arg(total - named);
    return text;
}

void NotTakenNotice::show() {
    m_scheduled = false;
    if (m_refused.empty())
        return;
    // Emptied before the box goes up, so that refusals added meanwhile are kept apart for the next
    // one.
    const auto refused = std::exchange(m_refused, {});
    m_showing = true;
    MsgBox(Text(refused), vbExclamation);
    m_showing = false;
    // Add queues nothing while m_showing is set, so later refusals would stay untold without this.
    if (!m_refused.empty() && !m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &NotTakenNotice::show);
    }
}

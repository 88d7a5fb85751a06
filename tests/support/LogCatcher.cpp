/*
 * Collects Qt's log messages while a catcher lives. The message handler is a plain function, so it
 * finds the current catcher through a global pointer. Each catcher remembers the outer one and the
 * handler before it, and its destructor puts both back, so nested catchers must end in reverse
 * order.
 */
#include "LogCatcher.h"

#include <QLoggingCategory>

namespace {

LogCatcher* gCatcher = nullptr;

} // namespace

LogCatcher::LogCatcher(const QString& rules) : m_outer(gCatcher) {
    gCatcher = this;
    m_previous = qInstallMessageHandler(&LogCatcher::handle);
    QLoggingCategory::setFilterRules(rules);
}

LogCatcher::~LogCatcher() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(m_previous);
    gCatcher = m_outer;
}

void LogCatcher::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only the innermost catcher stores the message, and nothing is passed on to the previous
    // handler.
    if (gCatcher)
        gCatcher->m_messages.push_back(
            {type, QString::fromUtf8(context.category ? context.category : ""), text});
}

QStringList LogCatcher::texts(const QString& category) const {
    QStringList out;
    for (const Message& m : m_messages)
        if (m.category == category)
            out << m.text;
    return out;
}

QString LogCatcher::all() const {
    QStringList out;
    for (const Message& m : m_messages)
        out << m.category + QStringLiteral(": ") + m.text;
    return out.join(QLatin1Char('\n'));
}

/*
 * A stopwatch in whole seconds that can also append lines to a log file. WatchStart and WatchStop
 * record the two times that ReadStopper compares.
 */
#include "clsTimer.h"

#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>

QDateTime clsTimer::now() const {
    // Whole seconds, as the date-time values the watch keeps.
    QDateTime t = clock ? clock() : QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
}

void clsTimer::WatchStart() {
    m_start = now();
    m_elapsed = 0;
}

void clsTimer::WatchStop() {
    m_stop = now();
    m_elapsed = m_start.secsTo(m_stop);
}

QString clsTimer::ReadStopper() const {
    if (!m_start.isValid() || !m_stop.isValid())
        return QStringLiteral("00:00");
    // Whole hours drop out: 3725 seconds leave 125, shown as "02:05".
    const qint64 seconds = qAbs(m_start.secsTo(m_stop)) % 3600;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool clsTimer::WriteToLog(const QString& text) const {
    const QString folder = LogFilePath.isEmpty() ? AppPaths::home() : LogFilePath;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    QFile file(QDir(folder).filePath(QStringLiteral("timerlog.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray line = text.toUtf8() + '\n';
    // A partial write counts as failure.
    return file.write(line) == line.size();
}

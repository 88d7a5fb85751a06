#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// A stopwatch between two calls.
class clsTimer {
public:
    // The folder of "timerlog.txt".
    QString LogFilePath;

    // The clock the stopwatch reads; the local time unless a test sets one.
    std::function<QDateTime()> clock;

    void WatchStart();
    void WatchStop();
    // Minutes and seconds between start and stop, "nn:ss"; whole hours are
    // dropped. "00:00" before the watch has been started and stopped.
    QString ReadStopper() const;
    // Seconds between start and stop.
    qint64 Elapsed() const { return m_elapsed; }
    // Appends the text as a line to "timerlog.txt" in LogFilePath (the
    // program's folder when none is set), creating the folder first.
    // False when the file cannot be written.
    bool WriteToLog(const QString& text) const;

private:
    QDateTime now() const;
    QDateTime m_start;
    QDateTime m_stop;
    qint64 m_elapsed = 0;
};

#pragma once

#include <QProcess>
#include <QStringList>

// The messenger's other process (tests/interproc/peer), run while this
// process keeps serving its own windows.
class PeerProcess {
public:
    explicit PeerProcess(const QStringList& args);
    ~PeerProcess();

    // Pumps this process's events until the peer printed a line that starts
    // with the prefix (given back whole; each line once), or until it ended.
    QString waitForLine(const QString& prefix, int timeoutMs = 20000);
    // Pumps events until the peer ended; its exit code (-1 on a time-out).
    int waitForEnd(int timeoutMs = 20000);
    QStringList lines() const { return m_lines; }
    qint64 pid() const { return m_process.processId(); }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    void collect();
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    // Lines waitForLine has looked at.
    qsizetype m_scanned = 0;
};

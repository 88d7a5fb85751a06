/*
 * Starts the peer, then waits on it in slices of at most 10 ms with this process's events served
 * between them, so that a peer that needs an answer from a window here can get one. Output bytes
 * gather in m_pending, complete lines move on to m_lines, and m_scanned keeps how far waitForLine
 * has read.
 */
#include "PeerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

PeerProcess::PeerProcess(const QStringList& args) {
    m_process.setProgram(QStringLiteral(TALLYBOOK_INTERPROC_PEER));
    m_process.setArguments(args);
    m_process.start();
    m_process.waitForStarted();
}

PeerProcess::~PeerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void PeerProcess::collect() {
    m_pending += m_process.readAllStandardOutput();
    for (qsizetype nl = m_pending.indexOf('\n'); nl >= 0; nl = m_pending.indexOf('\n')) {
        m_lines << QString::fromUtf8(m_pending.left(nl));
        m_pending.remove(0, nl + 1);
    }
}

QString PeerProcess::waitForLine(const QString& prefix, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        collect();
        while (m_scanned < m_lines.size()) {
            // The index moves on before the test, so a line that does not match is passed over for
            // later calls too.
            const QString& line = m_lines[m_scanned++];
            if (line.startsWith(prefix))
                return line;
        }
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return QString();
        m_process.waitForReadyRead(10);
        QCoreApplication::processEvents();
    }
}

int PeerProcess::waitForEnd(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (m_process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return -1;
        m_process.waitForFinished(10);
        QCoreApplication::processEvents();
    }
    // Picks up output still buffered when the peer ended, so lines() is complete.
    collect();
    return m_process.exitCode();
}

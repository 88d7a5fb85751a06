/*
 * Plays the mail program's side: it writes length-prefixed frames to the host's standard input and
 * takes each reply from its standard output. The endpoint the host talks to is served by this
 * process, so each wait is short and followed by a turn of the event loop; a plain blocking wait
 * could leave both sides waiting. Bytes read past one reply stay in m_out for the next.
 */
#include "MailHostRun.h"

#include "platform/office/MailBridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>

#include <cstring>

MailHostRun::MailHostRun(const QString& extensionId) {
    // The mail program names the manifest it found; the host reads its name.
    m_process.start(QStringLiteral(TALLYBOOK_SEND),
                    {QDir::temp().filePath(QStringLiteral("tallybook_mail.json")), extensionId});
    m_process.waitForStarted();
}

MailHostRun::~MailHostRun() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QJsonObject MailHostRun::Send(const QByteArray& body) {
    return SendBytes(office::mailbridge::Frame(body));
}

QJsonObject MailHostRun::Send(const QJsonObject& message) {
    return Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QJsonObject MailHostRun::SendBytes(const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const qint64 n = m_process.write(bytes.constData() + at, bytes.size() - at);
        if (n <= 0)
            return {};
        at += n;
        // Drain the pipe while serving: the host may wait on the program.
        while (m_process.bytesToWrite() > 0 && m_process.state() == QProcess::Running) {
            m_process.waitForBytesWritten(10);
            QCoreApplication::processEvents();
        }
    }
    return nextReply();
}

QJsonObject MailHostRun::nextReply() {
    QDeadlineTimer deadline(20000);
    for (;;) {
        // Taken before the read, so that once it says the host has ended, the read below has
        // fetched the last of its output.
        const bool ended = m_process.state() == QProcess::NotRunning;
        m_out += m_process.readAllStandardOutput();
        uint32_t length = 0;
        if (m_out.size() >= 4) {
            // The length is in the machine's own byte order. It is copied out because the buffer
            // need not be aligned for a 32-bit read.
            std::memcpy(&length, m_out.constData(), 4);
            if (m_out.size() >= qsizetype(4 + length)) {
                const QByteArray body = m_out.mid(4, length);
                m_out.remove(0, 4 + length);
                return QJsonDocument::fromJson(body).object();
            }
        }
        // An empty object means that no reply came; a body that is no JSON object gives the same.
        if (deadline.hasExpired() || ended)
            return {};
        m_process.waitForReadyRead(10);
        QCoreApplication::processEvents();
    }
}

int MailHostRun::Close() {
    // The host sees the end of its input, its sign to finish.
    m_process.closeWriteChannel();
    WaitUntil([this] { return m_process.state() == QProcess::NotRunning; });
    return m_process.exitCode();
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the time, so one that already holds succeeds even with a
    // time-out of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

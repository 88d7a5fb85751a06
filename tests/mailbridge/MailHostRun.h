#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <functional>

// The sender started as the mail program starts its host, fed frames on its
// standard input while this process keeps serving the mail endpoint.
class MailHostRun {
public:
    explicit MailHostRun(const QString& extensionId = QStringLiteral("tallybook-mail@tallybook"));
    ~MailHostRun();

    // Writes one frame of that body and waits for its reply.
    QJsonObject Send(const QByteArray& body);
    QJsonObject Send(const QJsonObject& message);
    // Writes raw bytes (a broken or oversized frame) and waits for a reply.
    QJsonObject SendBytes(const QByteArray& bytes);
    // Closes the input as the mail program does when it goes; the exit code.
    int Close();

    QProcess& Process() { return m_process; }

private:
    QJsonObject nextReply();

    QProcess m_process;
    QByteArray m_out;
};

// Lets this process's events run until the condition holds or the time ends.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

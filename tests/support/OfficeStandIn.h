#pragma once

#include "TempHome.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// The word processor on the program's pipe, without LibreOffice: a process
// of its own listens on the pipe's socket file (the layer knows the office by
// that process), and an interpreter in the bridge's place speaks the bridge's
// lines: it connects at once, answers every request but the one op named,
// which it never answers, and notes each request's op. The pipe, the bridge
// and the log are set in the home's environment for the object's life.
class OfficeStandIn {
public:
    explicit OfficeStandIn(TempHome& home);
    ~OfficeStandIn();
    OfficeStandIn(const OfficeStandIn&) = delete;
    OfficeStandIn& operator=(const OfficeStandIn&) = delete;

    // The office listens on a pipe file of its own; false when it did not.
    bool Start();
    // Its process ends; its socket file stays, as a killed office leaves it.
    void Kill();
    bool Runs() const { return m_office.state() == QProcess::Running; }

    // Bridges started from now on never answer this op ("" answers all).
    void NeverAnswer(const QString& op);
    // Office events told when the bridge connects, comma-separated.
    void TellOnConnect(const QString& events);
    // The bridge writes thousands of lines to its standard error at "version".
    void Noisy();

    // The ops asked since the last Forget, in order.
    QStringList Requests() const;
    void ForgetRequests();

private:
    TempHome& m_home;
    QString m_pipe;
    QString m_socketFile;
    QString m_log;
    QProcess m_office;
};

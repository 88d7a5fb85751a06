/*
 * Makes a local account with useradd and removes it with userdel, both retried because other tests
 * may hold the account lock. If it cannot be made or looked up, m_unavailable says why and give()
 * refuses.
 */
#include "ThrowawayUser.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

bool run(const QString& program, const QStringList& args, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        *output = program + QStringLiteral(" did not finish: ") + p.errorString();
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

ThrowawayUser::ThrowawayUser() {
    if (::geteuid() != 0) {
        m_unavailable = QStringLiteral("making another local user needs root");
        return;
    }
    // The process number keeps tests that run side by side from choosing the same name.
    m_name = QStringLiteral("tbprobe%1").arg(QCoreApplication::applicationPid());
    QString output;
    // Tests run side by side; useradd refuses while another holds the lock.
    bool made = false;
    // Ten attempts with a second between them, so at most nine seconds of sleep.
    for (int attempt = 0; attempt < 10 && !made; ++attempt) {
        if (attempt)
            QThread::sleep(1);
        made = run(QStringLiteral("useradd"),
                   {QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                    QStringLiteral("/usr/sbin/nologin"), m_name},
                   &output);
    }
    if (!made) {
        m_unavailable = QStringLiteral("useradd failed: ") + output;
        return;
    }
    // Set before the lookup, so the account is removed even when the lookup fails.
    m_made = true;
    const passwd* pw = ::getpwnam(m_name.toLocal8Bit().constData());
    if (!pw) {
        m_unavailable = QStringLiteral("the new user %1 cannot be looked up").arg(m_name);
        return;
    }
    m_uid = pw->pw_uid;
    m_gid = pw->pw_gid;
}

ThrowawayUser::~ThrowawayUser() {
    if (!m_made)
        return;
    QString output;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (run(QStringLiteral("userdel"), {m_name}, &output))
            return;
        QThread::sleep(1);
    }
}

// Without the first check, an account that was not made would still have m_uid 0, which is root.
bool ThrowawayUser::give(const QString& path) const {
    return m_unavailable.isEmpty() &&
           ::lchown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0;
}

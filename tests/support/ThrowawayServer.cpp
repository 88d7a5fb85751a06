#include "ThrowawayServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Runs a server program, as the postgres account when the test runs as root
// (the server refuses root).
bool runServerTool(const QString& tool, const QStringList& args, QString* output) {
    QString program = kBin + tool;
    QStringList arguments = args;
    if (::geteuid() == 0) {
        arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                QStringLiteral("--"), program} +
                    args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) {
        *output = tool + QStringLiteral(" did not finish: ") + p.errorString();
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

ThrowawayServer::ThrowawayServer() : m_dir(QStringLiteral("/tmp/tbpg-XXXXXX")) {
    if (!QFileInfo::exists(kBin + QStringLiteral("initdb"))) {
        m_unavailable = QStringLiteral("no PostgreSQL 15 server programs in ") + kBin;
        return;
    }
    if (!m_dir.isValid()) {
        m_unavailable = QStringLiteral("no temporary folder for the cluster");
        return;
    }
    if (::geteuid() == 0) {
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir.path()});
        m_user = QStringLiteral("postgres");
    } else {
        m_user = qEnvironmentVariable("USER");
    }
    QString output;
    if (!runServerTool(QStringLiteral("initdb"),
                       {QStringLiteral("-D"), m_dir.path() + QStringLiteral("/data"),
                        QStringLiteral("-U"), m_user, QStringLiteral("--auth=trust"),
                        QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8")},
                       &output)) {
        m_unavailable = QStringLiteral("initdb failed: ") + output.right(400);
        return;
    }
    m_made = true;
    if (!start())
        m_unavailable = QStringLiteral("the throwaway server does not start");
}

ThrowawayServer::~ThrowawayServer() {
    if (m_made)
        stop();
    // The cluster's files belong to postgres; the folder is removed as root.
    m_dir.remove();
}

bool ThrowawayServer::pgCtl(const QStringList& args, QString* output) const {
    return runServerTool(
        QStringLiteral("pg_ctl"),
        QStringList{QStringLiteral("-D"), m_dir.path() + QStringLiteral("/data")} + args, output);
}

bool ThrowawayServer::start() {
    QString output;
    return pgCtl({QStringLiteral("-l"), m_dir.path() + QStringLiteral("/server.log"),
                  QStringLiteral("-w"), QStringLiteral("-o"),
                  QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' "
                                 "-c fsync=off -p %2")
                      .arg(m_dir.path())
                      .arg(port()),
                  QStringLiteral("start")},
                 &output);
}

bool ThrowawayServer::stop() {
    QString output;
    return pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                  QStringLiteral("stop")},
                 &output);
}

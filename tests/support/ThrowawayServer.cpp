/*
 * Builds a private PostgreSQL cluster in a temporary folder, starts it and adds one login with a
 * password. The constructor runs initdb, rewrites the access rules, starts the server and creates
 * the role in that order, and the first step that fails leaves its reason in m_unavailable. Server
 * programs run through runServerTool(), which changes account under root. ThrowawayServerSettings
 * then directs the environment to the server for as long as it lives.
 */
#include "ThrowawayServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
const QString kGuardedUser = QStringLiteral("tb_guarded");

// Runs a server program, as the postgres account when the test runs as root
// (the server refuses root).
bool runServerTool(const QString& tool, const QStringList& args, QString* output) {
    QString program = kBin + tool;
    QStringList arguments = args;
    if (::geteuid() == 0) {
        // The "--" ends runuser's own options, so that ones such as -D reach the server program.
        arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                QStringLiteral("--"), program} +
                    args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    // Errors and normal output arrive in one text, which the callers quote in their reasons.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) {
        *output = tool + QStringLiteral(" did not finish: ") + p.errorString();
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A crashed program can leave an exit code too, so both conditions are needed.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// The folder also holds the server's socket, and the system limits a socket's path to roughly a
// hundred bytes, so the path has to stay short.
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
        // The folder was made by root, but initdb runs as postgres and must write in it.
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
    // Set before the server starts, so the destructor also stops it when a later step fails.
    m_made = true;
    // One login is checked by password; every other one is trusted.
    QFile hba(m_dir.path() + QStringLiteral("/data/pg_hba.conf"));
    QByteArray rules;
    if (hba.open(QIODevice::ReadOnly))
        rules = hba.readAll();
    hba.close();
    // The server uses the first rule that matches, so the guarded login's line goes ahead of the
    // trusting ones; at the end it would never be reached. The file must be complete before
    // start(), because the server reads it then.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("local all " + kGuardedUser.toUtf8() + " scram-sha-256\n" + rules) < 0) {
        m_unavailable = QStringLiteral("cannot write pg_hba.conf");
        return;
    }
    hba.close();
    if (!start()) {
        m_unavailable = QStringLiteral("the throwaway server does not start");
        return;
    }
    // A host that begins with a slash is taken as a socket folder, so psql connects without the
    // network.
    if (!runServerTool(QStringLiteral("psql"),
                       {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"),
                        QString::number(port()), QStringLiteral("-U"), m_user, QStringLiteral("-d"),
                        QStringLiteral("postgres"), QStringLiteral("-c"),
                        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                            .arg(kGuardedUser, guardedPassword())},
                       &output))
        m_unavailable = QStringLiteral("cannot make the guarded login: ") + output.right(400);
}

ThrowawayServer::~ThrowawayServer() {
    // The server has to stop before its data folder is removed from under it.
    if (m_made)
        stop();
    // The cluster's files belong to postgres; the folder is removed as root.
    m_dir.remove();
}

QString ThrowawayServer::guardedUser() const {
    return kGuardedUser;
}

QString ThrowawayServer::guardedPassword() const {
    return QStringLiteral("Right-Pw-7391");
}

bool ThrowawayServer::pgCtl(const QStringList& args, QString* output) const {
    return runServerTool(
        QStringLiteral("pg_ctl"),
        QStringList{QStringLiteral("-D"), m_dir.path() + QStringLiteral("/data")} + args, output);
}

// Without listen addresses the server is reached only through the socket in its own folder, so the
// fixed port does not clash with another cluster's. -w waits until the server is ready, so a true
// result means that tests can connect.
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

// Immediate mode skips the orderly shutdown, so the next start() goes through crash recovery. -w
// returns once the server is down.
bool ThrowawayServer::stop() {
    QString output;
    return pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                  QStringLiteral("stop")},
                 &output);
}

ThrowawayServerSettings::ThrowawayServerSettings(const ThrowawayServer& server) {
    // Only the pointers to the names are stored, which works because string literals last for the
    // whole program.
    for (const char* name : {"TALLYBOOK_PG_HOST", "TALLYBOOK_PG_PORT", "TALLYBOOK_PG_USER"})
        m_saved.emplace_back(name, qgetenv(name));
    qputenv("TALLYBOOK_PG_HOST", server.socketFolder().toUtf8());
    qputenv("TALLYBOOK_PG_PORT", QByteArray::number(server.port()));
    qputenv("TALLYBOOK_PG_USER", server.user().toUtf8());
}

ThrowawayServerSettings::~ThrowawayServerSettings() {
    for (const auto& [name, value] : m_saved)
        qputenv(name, value);
}

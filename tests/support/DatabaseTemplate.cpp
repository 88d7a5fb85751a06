#include "DatabaseTemplate.h"

#include "RecordingPresenter.h"

#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <cstdio>
#include <map>
#include <string>

// Written by the build: a hash of the sources that make the templates.
extern const char* const kTallybookTemplateKey;

namespace database_template {
namespace {

const char* const kMakeVar = "TALLYBOOK_TEMPLATE_MAKE";
const char* const kEngineVar = "TALLYBOOK_TEMPLATE_ENGINE";
const char* const kTargetVar = "TALLYBOOK_TEMPLATE_TARGET";
const char kMadeMark[] = "tallybook template made";
// One advisory lock for every template of a server: copies share it, making
// or dropping a template takes it alone.
const char* const kLockKey = "7262737";
// Templates of another key (older code) go once they are this old.
const qint64 kStaleSeconds = 24 * 3600;

std::map<std::string, DatabaseTemplate>& registry() {
    static std::map<std::string, DatabaseTemplate> makers;
    return makers;
}

[[noreturn]] void fail(const QString& text) {
    throw AppError(ado::errGeneric, text);
}

// Starts this program again to fill target with t's content.
void runMaker(const DatabaseTemplate& t, DbEngine engine, const QString& target) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kMakeVar), QString::fromLatin1(t.name));
    env.insert(QString::fromLatin1(kEngineVar),
               engine == DbEngine::File ? QStringLiteral("File") : QStringLiteral("Server"));
    env.insert(QString::fromLatin1(kTargetVar), target);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A program without the maker's hook runs no test and says nothing made.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=-*")});
    const bool finished = p.waitForFinished(240000);
    if (!finished)
        p.kill();
    const QString output = QString::fromLocal8Bit(p.readAll());
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !output.contains(QLatin1String(kMadeMark)))
        fail(QStringLiteral("the template '%1' could not be made: %2")
                 .arg(QString::fromLatin1(t.name), output.right(2000)));
}

// The build tree's cache, unless TALLYBOOK_TEST_CACHE names another.
QString cacheRoot() {
    const QString chosen = qEnvironmentVariable("TALLYBOOK_TEST_CACHE");
    return chosen.isEmpty() ? QStringLiteral(TALLYBOOK_TEST_CACHE_DIR) : chosen;
}

QString cacheFolder() {
    return cacheRoot() + QLatin1Char('/') + key();
}

// Another key's folder belongs to code this build no longer has.
void removeOtherKeys() {
    QDir root(cacheRoot());
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry != key())
            QDir(root.filePath(entry)).removeRecursively();
}

void copyFile(const DatabaseTemplate& t, const QString& filePath) {
    const QString folder = cacheFolder();
    const QString source =
        folder + QLatin1Char('/') + QLatin1String(t.name) + QStringLiteral(".db");
    if (!QFileInfo::exists(source)) {
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("cannot make the test cache folder ") + folder);
        QLockFile lock(source + QStringLiteral(".lock"));
        // Only a holder that has died lets go: making may take long on a busy machine.
        lock.setStaleLockTime(0);
        if (!lock.lock())
            fail(QStringLiteral("cannot lock ") + lock.fileName());
        if (!QFileInfo::exists(source)) {
            const QString building = source + QStringLiteral(".building");
            const auto removeBuilding = [&building] {
                for (const char* suffix : {"", "-wal", "-shm"})
                    QFile::remove(building + QLatin1String(suffix));
            };
            removeBuilding();
            try {
                ado::Connection::CreateDatabaseFile(building);
                runMaker(t, DbEngine::File, building);
                // The maker's last connection folds the write-ahead log into the file.
                if (QFileInfo(building + QStringLiteral("-wal")).size() > 0)
                    fail(QStringLiteral("the template '%1' was left with a write-ahead log")
                             .arg(QString::fromLatin1(t.name)));
                QFile::remove(building + QStringLiteral("-wal"));
                QFile::remove(building + QStringLiteral("-shm"));
                if (!QFile::rename(building, source))
                    fail(QStringLiteral("cannot keep the template ") + source);
            } catch (const AppError&) {
                removeBuilding();
                throw;
            }
            removeOtherKeys();
        }
    }
    if (QFileInfo::exists(filePath))
        fail(QStringLiteral("Database '%1' already exists.").arg(filePath));
    if (!QFile::copy(source, filePath))
        fail(QStringLiteral("cannot copy the template to ") + filePath);
    // Owner-only, as a database file the program makes.
    QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner);
}

bool serverHas(const ado::Connection& admin, const QString& database) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT datname FROM pg_database WHERE datname = ?"), admin,
            {Variant(database)}, ado::adOpenForwardOnly, ado::adLockReadOnly);
    return !rs.Eof();
}

void lock(ado::Connection& admin, bool shared) {
    admin.Execute(
        QStringLiteral("SELECT pg_advisory_lock%1(%2)")
            .arg(shared ? QStringLiteral("_shared") : QString(), QLatin1String(kLockKey)));
}

void unlock(ado::Connection& admin, bool shared) {
    admin.Execute(
        QStringLiteral("SELECT pg_advisory_unlock%1(%2)")
            .arg(shared ? QStringLiteral("_shared") : QString(), QLatin1String(kLockKey)));
}

// Drops the templates of other keys that nobody has made for a day: a
// developer's long-lived server would otherwise keep one for every change.
void dropStaleTemplates(ado::Connection& admin) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT datname, shobj_description(oid, 'pg_database') FROM "
                           "pg_database WHERE datistemplate = 't' AND datname LIKE 'tbt%'"),
            admin, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    QStringList stale;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString name = rs.Fields(0).Value().toString();
        const Variant made = rs.Fields(1).Value();
        if (name.startsWith(QLatin1String("tbt_")) && !name.endsWith(QLatin1Char('_') + key()) &&
            (made.isNull() || now - made.toString().toLongLong() > kStaleSeconds))
            stale << name;
    }
    rs.Close();
    for (const QString& name : stale) {
        try {
            admin.Execute(QStringLiteral("ALTER DATABASE ") + name +
                          QStringLiteral(" IS_TEMPLATE 0"));
            admin.Execute(QStringLiteral("DROP DATABASE ") + name);
        } catch (const AppError&) {
            // In use by a run of that code after all: it stays until next time.
        }
    }
}

void makeServerTemplate(ado::Connection& admin, const DatabaseTemplate& t, const QString& name) {
    const QString building = name + QStringLiteral("_building");
    admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + building +
                  QStringLiteral(" WITH (FORCE)"));
    admin.Execute(QStringLiteral("CREATE DATABASE ") + building);
    try {
        runMaker(t, DbEngine::Server, building);
    } catch (const AppError&) {
        admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + building +
                      QStringLiteral(" WITH (FORCE)"));
        throw;
    }
    // Waits for the maker's sessions to end; a template takes no connections.
    admin.Execute(QStringLiteral("ALTER DATABASE ") + building + QStringLiteral(" RENAME TO ") +
                  name);
    admin.Execute(QStringLiteral("ALTER DATABASE ") + name +
                  QStringLiteral(" WITH IS_TEMPLATE 1 ALLOW_CONNECTIONS 0"));
    admin.Execute(QStringLiteral("COMMENT ON DATABASE ") + name + QStringLiteral(" IS '") +
                  QString::number(QDateTime::currentSecsSinceEpoch()) + QLatin1Char('\''));
    dropStaleTemplates(admin);
}

void copyServer(const DatabaseTemplate& t, const QString& database) {
    const QString name = QStringLiteral("tbt_") + QLatin1String(t.name) + QLatin1Char('_') + key();
    ado::Connection admin;
    // Waits for another program's making however long it takes.
    admin.setCommandTimeout(0);
    admin.Open(EngineDatabase::serverParams());
    lock(admin, true);
    if (!serverHas(admin, name)) {
        unlock(admin, true);
        lock(admin, false);
        if (!serverHas(admin, name))
            makeServerTemplate(admin, t, name);
        unlock(admin, false);
        lock(admin, true);
    }
    // A plain copy of the files: the template is small, and logging every
    // page of it costs more than the two checkpoints.
    admin.Execute(QStringLiteral("CREATE DATABASE ") + database + QStringLiteral(" TEMPLATE ") +
                  name + QStringLiteral(" STRATEGY FILE_COPY"));
    unlock(admin, true);
}

} // namespace

bool add(const DatabaseTemplate& t) {
    registry().emplace(t.name, t);
    return true;
}

QString key() {
    return QString::fromLatin1(kTallybookTemplateKey).left(16);
}

void copyTo(EngineDatabase& db, const DatabaseTemplate& t, DbEngine engine,
            const QString& filePath) {
    if (engine == DbEngine::File) {
        copyFile(t, filePath);
        db.useFile(filePath);
        return;
    }
    const QString database = EngineDatabase::newServerDatabaseName();
    copyServer(t, database);
    db.adoptServerDatabase(database);
    // Each installation on a server has a reader login of its own, which
    // statements users type run as.
    db.connect().MakeReaderRole();
}

std::optional<int> runMakerIfAsked() {
    const QByteArray name = qgetenv(kMakeVar);
    if (name.isEmpty())
        return std::nullopt;
    const QString engine = qEnvironmentVariable(kEngineVar);
    const QString target = qEnvironmentVariable(kTargetVar);
    for (const char* var : {kMakeVar, kEngineVar, kTargetVar})
        qunsetenv(var);
    const auto found = registry().find(name.toStdString());
    if (found == registry().end()) {
        std::fprintf(stderr, "no template named %s in this program\n", name.constData());
        return 2;
    }
    auto presenter = std::make_unique<RecordingPresenter>();
    RecordingPresenter& boxes = *presenter;
    ui::setPresenter(std::move(presenter));
    QString error;
    try {
        EngineDatabase db;
        if (engine == QLatin1String("File"))
            db.useFile(target);
        else
            db.useServerDatabase(target);
        error = found->second.make(db);
    } catch (const AppError& e) {
        error = e.Description();
    }
    if (error.isEmpty() && !boxes.texts().isEmpty())
        error = QStringLiteral("boxes were shown: ") + boxes.texts().join(QStringLiteral(" / "));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", kMadeMark);
    return 0;
}

} // namespace database_template

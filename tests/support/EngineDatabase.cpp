/*
 * Gives a test one database, in a file or on the test server, and shorthands that run SQL on it.
 * The use, create and adopt calls fill the connection parameters that later calls read, so one of
 * them has to come first. For the server, create copies a template that a second run of this
 * program makes, while a file is made directly. The name of an owned server database is kept apart
 * from the parameters, and the destructor drops a database only when that name is set.
 */
#include "EngineDatabase.h"

#include "DatabaseTemplate.h"

#include "platform/ado/PgEngine.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SessionPool.h"
#include "platform/core/AppError.h"

#include <QUuid>

#include <sqlite3.h>

std::string dbEngineName(const ::testing::TestParamInfo<DbEngine>& info) {
    return info.param == DbEngine::File ? "File" : "Server";
}

void PrintTo(DbEngine engine, std::ostream* os) {
    *os << (engine == DbEngine::File ? "File" : "Server");
}

bool EngineDatabase::serverConfigured() {
    return !qEnvironmentVariable("TALLYBOOK_PG_HOST").isEmpty();
}

bool EngineDatabase::serverRequired() {
    return qEnvironmentVariable("TALLYBOOK_REQUIRE_PG") == QLatin1String("1");
}

ado::ConnectionParams EngineDatabase::serverParams() {
    ado::ConnectionParams p;
    p.provider = QStringLiteral("SQLOLEDB");
    p.server = qEnvironmentVariable("TALLYBOOK_PG_HOST");
    p.port = qEnvironmentVariable("TALLYBOOK_PG_PORT");
    p.user = qEnvironmentVariable("TALLYBOOK_PG_USER");
    // Databases are created and dropped from a session here, because the server refuses to drop
    // the one a session is connected to.
    p.database = QStringLiteral("postgres");
    return p;
}

namespace {

// What a new database holds before its first statement: the engine's own
// tables and functions, which its first connection makes.
QString prepareEmpty(const EngineDatabase& db) {
    db.connect();
    return QString();
}

const DatabaseTemplate kEmpty{"empty", prepareEmpty};
// Registered during static initialisation, so that the restarted program finds the maker by its
// name; without this it would exit with 2 and no template would be made.
[[maybe_unused]] const bool kEmptyAdded = database_template::add(kEmpty);

} // namespace

void EngineDatabase::useFile(const QString& filePath) {
    m_engine = DbEngine::File;
    m_params = ado::ConnectionParams();
    m_params.provider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    m_params.dataSource = filePath;
}

void EngineDatabase::create(DbEngine engine, const QString& filePath) {
    if (engine == DbEngine::File) {
        ado::Connection::CreateDatabaseFile(filePath);
        useFile(filePath);
        return;
    }
    database_template::copyTo(*this, kEmpty, engine, filePath);
}

void EngineDatabase::useServerDatabase(const QString& name) {
    m_engine = DbEngine::Server;
    m_params = serverParams();
    m_params.database = name;
    // An empty name means not owned, so the destructor leaves this database alone;
    // adoptServerDatabase sets the name after this call for that reason.
    m_serverDatabase.clear();
}

void EngineDatabase::adoptServerDatabase(const QString& name) {
    useServerDatabase(name);
    m_serverDatabase = name;
}

QString EngineDatabase::newServerDatabaseName() {
    // Id128 gives 32 hex digits without dashes or braces; with 16 of them the name has 19
    // characters and needs no quotes in SQL.
    return QStringLiteral("tb_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

void EngineDatabase::endKeptSessions() const {
    if (isServer())
        ado::SessionPool::instance().clear(ado::PgEngine::keyFor(m_params));
}

void EngineDatabase::createCLocaleServerDatabase() {
    dropOwnDatabase();
    const QString name = newServerDatabaseName();
    ado::Connection admin;
    admin.Open(serverParams());
    // PostgreSQL takes a locale that differs from the template's only when copying template0.
    admin.Execute(QStringLiteral("CREATE DATABASE ") + name +
                  QStringLiteral(" TEMPLATE template0 LC_CTYPE 'C' LC_COLLATE 'C'"));
    adoptServerDatabase(name);
}

EngineDatabase::~EngineDatabase() {
    dropOwnDatabase();
}

void EngineDatabase::dropOwnDatabase() noexcept {
    if (m_serverDatabase.isEmpty())
        return;
    ado::ConnectionParams admin = m_params;
    admin.database = QStringLiteral("postgres");
    // Kept sessions would hold the database open; the server's stay.
    endKeptSessions();
    // A failed drop is swallowed, since the destructor comes through here and must not throw.
    try {
        ado::Connection cn;
        cn.Open(admin);
        cn.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_serverDatabase +
                   QStringLiteral(" WITH (FORCE)"));
    } catch (const AppError&) {
    }
    m_serverDatabase.clear();
}

ado::Connection EngineDatabase::connect() const {
    ado::Connection cn;
    cn.Open(m_params);
    return cn;
}

long EngineDatabase::exec(const QString& sql, const ado::Params& values) const {
    return connect().Execute(sql, values);
}

void EngineDatabase::execAll(const QStringList& statements) const {
    // One connection serves the whole list, so what a statement sets for its session still holds
    // for the next; exec opens a new one each time.
    ado::Connection cn = connect();
    for (const QString& s : statements)
        cn.Execute(s);
}

void EngineDatabase::execOnFile(const QString& sql) const {
    ASSERT_FALSE(isServer()) << "a raw SQLite statement on the server";
    sqlite3* file = nullptr;
    const int opened = sqlite3_open(path().toUtf8().constData(), &file);
    char* error = nullptr;
    const int rc = opened == SQLITE_OK
                       ? sqlite3_exec(file, sql.toUtf8().constData(), nullptr, nullptr, &error)
                       : opened;
    // Copied before the free and the close, which end the texts; the handle's own message serves
    // when opening failed.
    const QString why = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(file));
    sqlite3_free(error);
    sqlite3_close(file);
    EXPECT_EQ(rc, SQLITE_OK) << why.toStdString() << "\n" << sql.toStdString();
}

QStringList EngineDatabase::rows(const QString& sql, const ado::Params& values,
                                 const QString& nullText) const {
    ado::Recordset rs;
    rs.Open(sql, connect(), values, ado::adOpenForwardOnly, ado::adLockReadOnly);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const Variant v = rs.Fields(i).Value();
            fields << (v.isNull() ? nullText : v.toString());
        }
        // With the default nullText, a row of 1, null and x becomes "1|<null>|x".
        out << fields.join(u'|');
    }
    return out;
}

QStringList EngineDatabase::columns(const QString& table) const {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM ") + table, connect(), ado::adOpenForwardOnly,
            ado::adLockReadOnly, ado::adCmdUnknown);
    // The names come from the recordset and not from a row, so an empty table has them too.
    return rs.fieldNames();
}

QStringList EngineDatabase::tables() const {
    ado::Recordset rs = connect().OpenSchema(ado::adSchemaTables);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext())
        if (rs["TABLE_TYPE"].Value().toString() == QLatin1String("TABLE"))
            out << rs["TABLE_NAME"].Value().toString();
    return out;
}

/*
 * Implements the connection as a thin handle over shared state: copies point to the same Shared,
 * so opening, closing or changing the timeout through one copy shows in them all. Open() turns the
 * provider and connection string into parameters and gets an engine for them; statements,
 * transactions and schema reads then go through engine(), which raises an error while none is
 * held. Holding an engine is what being open means here. Close(), or the end of the last copy,
 * hands the engine to the session pool.
 */
#include "Connection.h"

#include "AdoError.h"
#include "AdoLog.h"
#include "Engine.h"
#include "Recordset.h"
#include "RecordsetData.h"
#include "SessionPool.h"
#include "SqliteEngine.h"
#include "Transaction.h"
#include "platform/core/SwallowedError.h"

#include <optional>

namespace ado {

struct Connection::Shared {
    QString provider;
    QString connectionString;
    int timeout = 30;
    std::unique_ptr<Engine> engine;
    // The last Open failed; its error told why.
    bool openFailed = false;

    // Hands over a null pointer when the connection was closed before or never opened.
    ~Shared() { SessionPool::instance().give(std::move(engine)); }
};

Connection::Connection() : m_state(std::make_shared<Shared>()) {}
Connection::~Connection() = default;
Connection::Connection(const Connection&) = default;
Connection& Connection::operator=(const Connection&) = default;

QString Connection::Provider() const {
    return m_state->provider;
}

void Connection::setProvider(const QString& provider) {
    if (m_state->engine)
        raise(errObjectOpen);
    m_state->provider = provider;
}

QString Connection::ConnectionString() const {
    return m_state->connectionString;
}

void Connection::setConnectionString(const QString& text) {
    if (m_state->engine)
        raise(errObjectOpen);
    m_state->connectionString = text;
}

int Connection::CommandTimeout() const {
    return m_state->timeout;
}

void Connection::setCommandTimeout(int seconds) {
    if (seconds < 0)
        raise(errArgumentsWrong);
    m_state->timeout = seconds;
    // An open engine takes the new limit at once; otherwise openEngine() gets it at the next Open.
    if (m_state->engine)
        m_state->engine->setTimeout(seconds);
}

int Connection::State() const {
    return m_state->engine ? adStateOpen : adStateClosed;
}

EngineKind Connection::kind() const {
    return m_state->engine ? m_state->engine->kind() : EngineKind::None;
}

void Connection::Open(const QString& connectionString, const QString& userId,
                      const QString& password, long) {
    // An empty argument keeps what is already set, so Open() without arguments uses the stored
    // string. A userId or password given here wins over the one in the string.
    if (!connectionString.isEmpty())
        setConnectionString(connectionString);
    ConnectionParams params = ConnectionParams::parse(m_state->provider, m_state->connectionString);
    if (!userId.isEmpty())
        params.user = userId;
    if (!password.isEmpty())
        params.password = password;
    Open(params);
}

void Connection::Open(const ConnectionParams& params) {
    if (m_state->engine)
        raise(errObjectOpen);
    // Set before the attempt, so a provider named in the connection string replaces the earlier
    // one even if the open then fails.
    m_state->provider = params.provider;
    qCDebug(lcAdo).noquote() << "opening" << describeForLog(params);
    try {
        m_state->engine = openEngine(params, m_state->timeout);
        m_state->openFailed = false;
    } catch (const AppError& e) {
        // Remembered so that Close() and engine() raise the follow-on error instead of the plain
        // one.
        m_state->openFailed = true;
        qCWarning(lcAdo).noquote() << "open failed:" << describeForLog(params) << "- error"
                                   << e.Number() << e.Description();
        throw;
    }
}

bool Connection::OpenFailed() const {
    return !m_state->engine && m_state->openFailed;
}

void Connection::Close() {
    if (!m_state->engine) {
        if (m_state->openFailed)
            raiseFollowOn(errObjectClosed);
        raise(errObjectClosed);
    }
    // Taken out of the shared state first, so all copies count as closed while the rollback runs
    // and also if it fails.
    std::unique_ptr<Engine> engine = std::move(m_state->engine);
    // Work left in a transaction is not kept, as with any closed connection.
    if (engine->inTransaction()) {
        // A failed rollback is noted and dropped, so the engine still goes to the pool and Close()
        // does not fail because of it.
        try {
            engine->rollback();
        } catch (const AppError&) {
            noteSwallowed(lcAdo);
        }
    }
    SessionPool::instance().give(std::move(engine));
}

// The reference is good only while the connection is open: Close() through any copy takes the
// engine away.
Engine& Connection::engine() const {
    if (!m_state->engine) {
        if (m_state->openFailed)
            raiseFollowOn(errInvalidConnection);
        raise(errInvalidConnection);
    }
    return *m_state->engine;
}

long Connection::Execute(const QString& sql, const Params& params, long) {
    Engine& e = engine();
    try {
        return e.execute(sql, params);
    } catch (const AppError& error) {
        // The statement's text only: bound values may hold what the user typed.
        qCWarning(lcAdo).noquote()
            << "statement failed: error" << error.Number() << error.Description() << "-" << sql;
        throw;
    }
}

long Connection::ExecuteEach(const QString& sql, const std::vector<Params>& rows) {
    Engine& e = engine();
    // Checked before anything runs, so a list of uneven length changes no rows. With no rows the
    // loop body is skipped and front() is not called.
    for (const Params& params : rows)
        if (params.size() != rows.front().size())
            raise(errGeneric, QStringLiteral("Each run of the statement needs %1 values.")
                                  .arg(rows.front().size()));
    // Its own transaction unless the caller holds one.
    std::optional<Transaction> own;
    // BeginTrans() refuses a second transaction on the connection, so one the caller holds is
    // joined, and committing it is left to the caller.
    if (!e.inTransaction())
        own.emplace(*this);
    try {
        const long changed = e.executeEach(sql, rows);
        if (own)
            own->Commit();
        return changed;
    } catch (const AppError& error) {
        qCWarning(lcAdo).noquote()
            << "statement failed: error" << error.Number() << error.Description() << "-" << sql;
        throw;
    }
}

void Connection::MakeReaderRole() {
    engine().makeReaderRole();
}

void Connection::HideSecretColumns(const QString& table) {
    engine().hideSecretColumns(table);
}

void Connection::MakeDialectFunctions() {
    engine().makeDialectFunctions();
}

void Connection::ReadPagesInOrder() {
    engine().readPagesInOrder();
}

void Connection::Cancel() const {
    // No error when closed, unlike the calls that go through engine().
    if (m_state->engine)
        m_state->engine->interrupt();
}

long Connection::BeginTrans() {
    Engine& e = engine();
    if (e.inTransaction())
        raise(errGeneric, QStringLiteral("Only one transaction can be open on a connection."));
    e.begin();
    return 1;
}

void Connection::CommitTrans() {
    Engine& e = engine();
    if (!e.inTransaction())
        raise(errGeneric, QStringLiteral("No transaction is active."));
    e.commit();
}

void Connection::RollbackTrans() {
    Engine& e = engine();
    if (!e.inTransaction())
        raise(errGeneric, QStringLiteral("No transaction is active."));
    e.rollback();
}

bool Connection::inTransaction() const {
    return m_state->engine && m_state->engine->inTransaction();
}

Recordset Connection::OpenSchema(int schema) const {
    auto data = std::make_shared<RecordsetData>();
    data->cursorType = adOpenStatic;
    data->lockType = adLockReadOnly;
    // A copy of the handle, so the recordset keeps the shared state alive after the caller's own
    // Connection is gone.
    data->connection = *this;
    data->load(engine().schema(schema));
    return Recordset(data);
}

bool Connection::EnsureTextIndex(const TextIndex& index) const {
    return engine().ensureTextIndex(index);
}

TextIndexKind Connection::TextIndexHeld(const TextIndex& index) const {
    return engine().textIndexKind(index);
}

void Connection::CreateDatabaseFile(const QString& path) {
    SqliteEngine::createFile(path);
}

} // namespace ado

/*
 * Ties a connection's transaction to an object's lifetime, with m_open telling whether a rollback
 * is still owed.
 */
#include "platform/ado/Transaction.h"

#include "AdoLog.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

namespace ado {

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    m_connection.BeginTrans();
    m_open = true;
}

Transaction::~Transaction() {
    Rollback();
}

void Transaction::Commit() {
    m_connection.CommitTrans();
    // Reached only if CommitTrans did not throw; otherwise the destructor still rolls back.
    m_open = false;
}

void Transaction::Rollback() noexcept {
    if (!m_open)
        return;
    // Cleared first, so a failed rollback is not tried again.
    m_open = false;
    try {
        if (m_connection.State() == adStateOpen && m_connection.inTransaction())
            m_connection.RollbackTrans();
    } catch (const AppError&) {
        noteSwallowed(lcAdo);
    }
}

} // namespace ado

/*
 * Switches a connection's engine to read-only for a block, and back only if the connection is
 * still open.
 */
#include "platform/ado/ReadOnlyScope.h"

#include "platform/ado/Engine.h"

namespace ado {

ReadOnlyScope::ReadOnlyScope(const Connection& connection) : m_connection(connection) {
    m_connection.engine().beginReadOnly();
}

ReadOnlyScope::~ReadOnlyScope() {
    if (m_connection.State() == adStateOpen)
        m_connection.engine().endReadOnly();
}

} // namespace ado

#pragma once

#include "platform/ado/Connection.h"

namespace ado {

// While it lives, the statements of a connection can only read: a statement
// that would change data or schema fails with the engine's error and leaves
// nothing behind. Meant for statements that users wrote; refused (errGeneric)
// inside a transaction of the connection.
class ReadOnlyScope {
public:
    explicit ReadOnlyScope(const Connection& connection);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

private:
    Connection m_connection;
};

} // namespace ado

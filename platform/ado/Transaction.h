#pragma once

#include "platform/ado/Connection.h"

namespace ado {

// One transaction on a connection: begun when made, rolled back when it goes
// out of scope without Commit(), so an error or exception passing through
// leaves nothing of the batch behind.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    // Rolls back now; a failure to roll back is ignored (closing the
    // connection drops the work anyway).
    void Rollback() noexcept;
    bool isOpen() const { return m_open; }

private:
    Connection& m_connection;
    bool m_open = false;
};

} // namespace ado

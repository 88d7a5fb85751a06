#pragma once

#include <QtGlobal>

namespace ado {

// What the read of a statement a user typed has handed the program so far,
// against the bounds of its whole result (kTypedResultRows,
// kTypedResultBytes): each value counts the room it takes in a row and the
// bytes of its text.
class TypedResultBound {
public:
    // Counts a row of `values` values whose texts take `textBytes`; fails
    // with errMultipleStep, saying which bound it passed, once the result
    // has passed one.
    void count(int values, qint64 textBytes);
    void reset() noexcept;

private:
    qint64 m_rows = 0;
    qint64 m_bytes = 0;
};

} // namespace ado

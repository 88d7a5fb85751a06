#pragma once

namespace ado {

// Another session held the row or table past the lock wait.
constexpr long errLocked = 3218;

// A statement waits at most this long for a lock another session holds,
// whatever the connection's own time limit, so that a window waits a few
// seconds and can say so.
constexpr int kLockWaitSeconds = 5;

} // namespace ado

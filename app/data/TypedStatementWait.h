#pragma once

#include <functional>

class AppError;

// Runs work, a read with a statement a user typed, on a thread of its own
// while the program's windows keep answering. After a moment a box with
// Cancel shows; Cancel, or the end of the program, calls cancel (which ends
// the statement on the database) until the work has ended. work shows no
// box and touches no window. What work throws is thrown here; a run given
// up throws TypedStatementCancelled(). Off the window's thread, or without
// windows, work just runs.
void WaitForTypedStatement(const std::function<void()>& cancel, const std::function<void()>& work);

// What a typed statement the user gave up ends with: errTimeout, "The
// statement was cancelled.".
AppError TypedStatementCancelled();

#pragma once

#include "platform/core/AppError.h"

#include <QString>

// A write that waited its few seconds on a row or table another session
// holds comes back with a lock error. The window then says so and offers to
// try again; nothing of the write was stored.
enum class LockWaitAnswer {
    NotALock, // another error: the caller shows it as before
    TryAgain,
    GiveUp,
};

// For a lock error, a box naming what was not stored ("the card") with Retry
// and Cancel; any other error shows nothing.
LockWaitAnswer AskAfterLockWait(const AppError& error, const QString& what);

// Runs the write; after a lock wait asks, and runs it again while the user
// says so. False when the user gave up; any other error goes on to the
// caller.
template <class Write> bool WriteAskingAfterLockWaits(const QString& what, Write&& write) {
    for (;;) {
        try {
            write();
            return true;
        } catch (const AppError& error) {
            switch (AskAfterLockWait(error, what)) {
            case LockWaitAnswer::NotALock:
                throw;
            case LockWaitAnswer::GiveUp:
                return false;
            case LockWaitAnswer::TryAgain:
                break;
            }
        }
    }
}

/*
 * Turns a lock error into a question to the user, and the reply into the value on which the loop
 * in WriteAskingAfterLockWaits repeats or ends the write.
 */
#include "LockWait.h"

#include "DataLog.h"

#include "platform/ado/LockWaitLimit.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

LockWaitAnswer AskAfterLockWait(const AppError& error, const QString& what) {
    if (error.Number() != ado::errLocked)
        return LockWaitAnswer::NotALock;
    qCWarning(lcData).noquote() << "a write waited" << ado::kLockWaitSeconds
                                << "seconds on another session's lock:" << what;
    const int answer =
        MsgBox(QStringLiteral("Another user or window is changing the same data right now, so %1 "
                              "was not stored. Try again?")
                   .arg(what),
               vbRetryCancel | vbExclamation);
    // Any reply other than Retry counts as giving up, so no write repeats unasked.
    return answer == vbRetry ? LockWaitAnswer::TryAgain : LockWaitAnswer::GiveUp;
}

#include "TypedStatementWait.h"

#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"
#include "platform/ui/BackgroundWork.h"

#include <QApplication>
#include <QThread>

void WaitForTypedStatement(const std::function<void()>& cancel, const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    bool gaveUp = false;
    BackgroundWork wait(QApplication::activeWindow(), QStringLiteral("TypedStatementWait"),
                        QStringLiteral("Running the statement..."));
    wait.setOnCancel([&] {
        gaveUp = true;
        cancel();
    });
    bool ended = false;
    try {
        ended = wait.run([&](BackgroundWork::Progress&) {
            work();
            return true;
        });
    } catch (const AppError&) {
        // The statement's own error after a cancel only says it was ended.
        if (!gaveUp)
            throw;
    }
    if (gaveUp || !ended)
        throw AppError(ado::errTimeout, QStringLiteral("The statement was cancelled."));
}

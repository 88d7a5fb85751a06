#include "TypedStatementWait.h"

#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"
#include "platform/ui/BackgroundWork.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace {

constexpr int kQuietWaitMs = 250;

} // namespace

void WaitForTypedStatement(const std::function<void()>& cancel, const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    // The box stands over the window the user looks at: the active one, or
    // at the start the splash, which is shown above every other window.
    QWidget* over = QApplication::activeWindow();
    if (!over)
        over = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (over || !w->isVisible() || w->windowFlags().testFlag(Qt::Popup))
            continue;
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            over = w;
    }
    BackgroundWork wait(over, QStringLiteral("TypedStatementWait"),
                        QStringLiteral("Running the statement..."));
    wait.setTitle(QStringLiteral("Running the statement"));
    // Most statements end at once: the windows' events wait for them, as
    // they did when the statements ran on this thread, so that nothing
    // starts in between.
    wait.setQuietWait(kQuietWaitMs);
    // The statement's own error after a cancel only says it was ended.
    wait.setOnCancel(cancel);
    const bool ended = wait.run([&](BackgroundWork::Progress&) {
        work();
        return true;
    });
    if (!ended)
        throw TypedStatementCancelled();
}

AppError TypedStatementCancelled() {
    return AppError(ado::errTimeout, QStringLiteral("The statement was cancelled."));
}

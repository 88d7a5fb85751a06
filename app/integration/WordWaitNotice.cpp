#include "WordWaitNotice.h"

#include "platform/ui/BackgroundWork.h"

#include <QApplication>
#include <QThread>

void WordWaitNotice::Await(const QString& what, const std::function<void()>& call,
                           const std::function<void()>& stop) {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without windows there is nothing to keep painting.
    if (!qobject_cast<const QApplication*>(app) || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    // The word processor serves the whole program: its wait stands over
    // every window.
    BackgroundWork wait(nullptr, QStringLiteral("WordWaitNotice"),
                        QStringLiteral("Waiting for %1...").arg(what));
    wait.setOnCancel(stop);
    if (!m_userCommand)
        wait.setWindowless();
    // The call says itself how it ended, also when it was given up.
    wait.run([&](BackgroundWork::Progress&) {
        call();
        return true;
    });
}

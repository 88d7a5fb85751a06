#include "BackgroundWork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>
#include <utility>

namespace {

// How often the window is told the progress and the end is looked for.
constexpr int kPollMs = 50;
// A short piece of work ends before its window would only flash.
constexpr int kShowAfterMs = 300;

} // namespace

BackgroundWork::BackgroundWork(QWidget* parent, QString objectName, QString label)
    : m_parent(parent), m_objectName(std::move(objectName)), m_label(std::move(label)) {}

bool BackgroundWork::run(const std::function<bool(Progress&)>& work) {
    Progress progress;
    std::atomic<bool> done{false};
    bool finished = false;
    std::exception_ptr error;

    // The window may go with its parent while the work runs.
    QPointer<QProgressDialog> dialog =
        new QProgressDialog(m_label, QStringLiteral("Cancel"), 0, 0, m_parent);
    dialog->setObjectName(m_objectName);
    dialog->setWindowModality(m_parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setMinimumDuration(kShowAfterMs);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    QObject::connect(dialog, &QProgressDialog::canceled,
                     [&progress] { progress.m_cancelled = true; });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done) {
            loop.quit();
            return;
        }
        if (!dialog || progress.m_cancelled)
            return;
        if (dialog->wasCanceled()) {
            progress.m_cancelled = true;
            return;
        }
        dialog->setMaximum(progress.m_maximum);
        dialog->setValue(progress.m_value);
    });

    std::thread worker([&] {
        try {
            finished = work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        // Ends the wait at once rather than at the next look.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    poll.start();
    loop.exec();
    // The loop also ends when the program quits: the work is then given up.
    if (!done)
        progress.m_cancelled = true;
    worker.join();
    delete dialog.data();
    if (error)
        std::rethrow_exception(error);
    return finished;
}

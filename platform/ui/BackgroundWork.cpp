#include "BackgroundWork.h"

#include "platform/core/AppError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// How often the window is told the progress and the end is looked for.
constexpr int kPollMs = 50;
// A short piece of work ends before its window would only flash.
constexpr int kShowAfterMs = 300;

// A progress window that stays until the work has ended: Cancel, Esc and the
// close box only ask the work to stop, so the window it guards never takes
// input while the work still runs.
class WorkWindow : public QProgressDialog {
public:
    WorkWindow(const QString& label, QWidget* parent)
        : QProgressDialog(label, QStringLiteral("Cancel"), 0, 0, parent) {
        QObject::disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    }
    void reject() override { emit canceled(); }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        emit canceled();
    }
};

// The progress window blocks its windows only once it shows, some time after
// the work began: until then the user's input to them is dropped, as it is
// once it shows, so that nothing starts in a window that waits for the work.
class InputHold : public QObject {
public:
    InputHold(QProgressDialog* dialog, QWidget* guarded)
        : m_dialog(dialog), m_guarded(guarded), m_everyWindow(!guarded) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget || !m_dialog || m_dialog->isVisible())
            return false;
        // An application-wide window blocks every window but its own.
        const bool held = m_everyWindow ? widget->window() != m_dialog
                                        : m_guarded && widget->window() == m_guarded->window();
        // A key the focus takes is no shortcut of the window's either.
        if (held && event->type() == QEvent::ShortcutOverride)
            event->accept();
        return held;
    }

private:
    QPointer<QProgressDialog> m_dialog;
    QPointer<QWidget> m_guarded;
    const bool m_everyWindow;
};

} // namespace

void BackgroundWork::Progress::setLabel(const QString& label) {
    std::lock_guard lock(m_labelLock);
    m_label = label;
}

std::optional<QString> BackgroundWork::Progress::takeLabel() {
    std::lock_guard lock(m_labelLock);
    return std::exchange(m_label, std::nullopt);
}

BackgroundWork::BackgroundWork(QWidget* parent, QString objectName, QString label)
    : m_parent(parent), m_objectName(std::move(objectName)), m_label(std::move(label)) {}

bool BackgroundWork::run(const std::function<bool(Progress&)>& work) {
    Progress progress;
    std::atomic<bool> done{false};
    // The quiet wait is woken by the work's end, not by a look now and then.
    std::mutex doneLock;
    std::condition_variable ended;
    bool finished = false;
    std::exception_ptr error;

    // The window may go with its parent while the work runs.
    QPointer<QProgressDialog> dialog;
    if (!m_windowless) {
        dialog = new WorkWindow(m_label, m_parent);
        dialog->setObjectName(m_objectName);
        if (!m_title.isEmpty())
            dialog->setWindowTitle(m_title);
        dialog->setWindowModality(m_parent ? Qt::WindowModal : Qt::ApplicationModal);
        dialog->setMinimumDuration(kShowAfterMs);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
    }

    // Work ended by force fails with an error of its own, which is not the
    // caller's to show.
    bool forced = false;
    const auto force = [&] {
        if (!m_onCancel)
            return;
        forced = true;
        m_onCancel();
    };

    QEventLoop loop;
    const auto showProgress = [&] {
        if (!dialog || progress.m_cancelled)
            return;
        if (const auto label = progress.takeLabel())
            dialog->setLabelText(*label);
        dialog->setMaximum(progress.m_maximum);
        dialog->setValue(progress.m_value);
    };
    if (dialog)
        QObject::connect(dialog, &QProgressDialog::canceled, [&] {
            if (progress.m_cancelled || !dialog)
                return;
            progress.m_cancelled = true;
            force();
            dialog->setLabelText(QStringLiteral("Cancelling..."));
            if (auto* button = dialog->findChild<QPushButton*>())
                button->setEnabled(false);
        });

    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            loop.quit();
        else if (progress.m_cancelled && m_onCancel)
            force();
        else
            showProgress();
    });

    std::thread worker([&] {
        try {
            finished = work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(doneLock);
            done = true;
        }
        ended.notify_all();
        // Ends the wait at once rather than at the next look.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    poll.start();
    std::optional<InputHold> hold;
    if (dialog)
        hold.emplace(dialog, m_parent);
    if (m_quietWaitMs > 0) {
        std::unique_lock lock(doneLock);
        ended.wait_for(lock, std::chrono::milliseconds(m_quietWaitMs), [&] { return done.load(); });
    }
    if (!done)
        loop.exec();
    // The loop also ends when the program quits: the work is then given up.
    if (!done)
        progress.m_cancelled = true;
    while (!done && m_onCancel) {
        force();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    worker.join();
    delete dialog.data();
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const AppError&) {
            if (!forced)
                throw;
        }
    }
    return finished && !progress.m_cancelled;
}

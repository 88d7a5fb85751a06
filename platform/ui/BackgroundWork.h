#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Runs a piece of work on a thread of its own while a progress window with a
// Cancel button stands over a window. The caller waits in an event loop of
// its own, so every window keeps painting and answering meanwhile.
class BackgroundWork {
public:
    // What the work sees: it tells how far it has come and asks whether the
    // user gave it up. Used from the work's thread.
    class Progress {
    public:
        void setMaximum(int maximum) { m_maximum = maximum; }
        void setValue(int value) { m_value = value; }
        // Shown in place of the window's text from now on, unless the work
        // was given up meanwhile.
        void setLabel(const QString& label);
        bool cancelled() const { return m_cancelled; }

    private:
        friend class BackgroundWork;
        std::optional<QString> takeLabel();

        std::atomic<int> m_maximum{0};
        std::atomic<int> m_value{0};
        std::atomic<bool> m_cancelled{false};
        std::mutex m_labelLock;
        std::optional<QString> m_label;
    };

    // The progress window is named objectName, shows label and stands over
    // parent (over the whole program when parent is null).
    BackgroundWork(QWidget* parent, QString objectName, QString label);

    // Called on this thread when the user gives the work up, and again until
    // it has ended (a request may come before the work reached the point it
    // stops), also when the program ends meanwhile: for work that cannot
    // look at Progress::cancelled, such as a statement the database runs.
    // The AppError such work then ends with is the cancel's own: run returns
    // false instead of throwing it.
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    // Waits this long for the work before any event is handled: work that
    // ends meanwhile lets nothing else run in between, as a call would.
    void setQuietWait(int ms) { m_quietWaitMs = ms; }
    // The progress window's title; the program's name when not set.
    void setTitle(QString title) { m_title = std::move(title); }
    // No window and no input held: work the user did not ask for, which the
    // user goes on working beside. Only the program's end gives it up.
    void setWindowless() { m_windowless = true; }

    // Runs work and returns its answer once it has ended: true when it did all
    // it had to and nobody gave it up meanwhile. A Cancel that comes after the
    // work could no longer stop still counts: the caller then undoes what the
    // work left. An exception the work throws is thrown again here.
    bool run(const std::function<bool(Progress&)>& work);

private:
    QPointer<QWidget> m_parent;
    QString m_objectName;
    QString m_label;
    std::function<void()> m_onCancel;
    QString m_title;
    int m_quietWaitMs = 0;
    bool m_windowless = false;
};

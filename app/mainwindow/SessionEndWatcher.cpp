/*
 * Joins the termination signals and the session manager's request to save into one SessionEnding
 * signal. Repeats are not merged, so a receiver may hear it more than once.
 */
#include "SessionEndWatcher.h"

#include "platform/desktop/TerminationSignals.h"

#include <QGuiApplication>
#include <QSessionManager>

SessionEndWatcher::SessionEndWatcher(QObject* parent)
    : QObject(parent), m_signals(new desktop::TerminationSignals(this)) {
    connect(m_signals, &desktop::TerminationSignals::terminationRequested, this,
            [this] { emit SessionEnding(); });
    // Without a GUI application the cast gives null and only the termination signals are watched.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { emit SessionEnding(); });
    }
}

SessionEndWatcher::~SessionEndWatcher() = default;

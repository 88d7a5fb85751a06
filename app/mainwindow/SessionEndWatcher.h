#pragma once

#include <QObject>

namespace desktop {
class TerminationSignals;
}

// Turns SIGTERM, SIGHUP, SIGINT and the desktop session's end into one signal
// on the event loop, so they all take the same road out.
class SessionEndWatcher : public QObject {
    Q_OBJECT
public:
    explicit SessionEndWatcher(QObject* parent = nullptr);
    ~SessionEndWatcher() override;

signals:
    void SessionEnding();

private:
    desktop::TerminationSignals* m_signals = nullptr;
};

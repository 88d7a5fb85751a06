#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and the desktop session's end into one signal on the
// event loop, so they take the same road out as the end of the session.
class SessionEndWatcher : public QObject {
    Q_OBJECT
public:
    explicit SessionEndWatcher(QObject* parent = nullptr);
    ~SessionEndWatcher() override;

signals:
    void SessionEnding();

private:
    QSocketNotifier* m_notifier = nullptr;
};

#pragma once

#include <QObject>

class QSocketNotifier;

namespace desktop {

// Turns the signals that ask a process to end (SIGTERM, SIGHUP, SIGINT) into
// one Qt signal on the event loop, where the program can end in good order.
// While an object lives the signals no longer end the process by themselves;
// its destruction puts back the handlers that were there before.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the signals could not be caught (no descriptor pair).
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    // The signal's number (SIGTERM, SIGHUP or SIGINT).
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace desktop

#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

// What a wait between pages does with time: lets pending events run and
// sleeps. Tests install one that runs no real time.
class PacerClock {
public:
    virtual ~PacerClock() = default;
    virtual void ProcessEvents() = 0;
    // False when no time can pass any more: the program is ending.
    virtual bool Sleep(int milliseconds) = 0;
};

// The clock of the running program.
std::shared_ptr<PacerClock> RealPacerClock();

// Paces a multipage scan between two pages: waits, keeping the windows
// alive, for the owner's next (1), pause (2) or stop (3) in STATUS, or for
// PauseTime to run out.
class clsPageFeader : public QObject {
    Q_OBJECT
public:
    explicit clsPageFeader(std::shared_ptr<PacerClock> clock = RealPacerClock(),
                           QObject* parent = nullptr);

    // 0 wait, 1 next, 2 pause, 3 stop.
    int32_t STATUS = 0;
    // Milliseconds after which an unpaused wait ends by itself.
    int32_t PauseTime = 0;

    // True: go on with the next page; false: stop the run.
    bool WaitForNextPageCommand();

    // Ends the running wait and every later one with false: the owner is
    // going away. Without it a paused wait never returns. The end of the
    // program aborts a wait too.
    void Abort() { m_aborted = true; }
    bool Aborted() const { return m_aborted; }

signals:
    void StartWait();
    // Raised with STATUS (already back at 0) when next or stop ended a wait.
    void CommandReceived(int32_t& status);

private:
    static constexpr int kCycleMs = 100;
    static constexpr int64_t kCounterLimit = 100000000;
    std::shared_ptr<PacerClock> m_clock;
    bool m_aborted = false;
};

#include "clsPageFeader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

class EventLoopClock : public PacerClock {
public:
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    // The sleep keeps painting and input going rather than freezing the
    // windows for each cycle. Once the program was told to end, an event
    // loop returns at once: without the check a paused wait would spin.
    bool Sleep(int milliseconds) override {
        QEventLoop loop;
        bool slept = false;
        QTimer::singleShot(milliseconds, &loop, [&] {
            slept = true;
            loop.quit();
        });
        loop.exec();
        return slept;
    }
};

} // namespace

std::shared_ptr<PacerClock> RealPacerClock() {
    return std::make_shared<EventLoopClock>();
}

clsPageFeader::clsPageFeader(std::shared_ptr<PacerClock> clock, QObject* parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : RealPacerClock()) {}

bool clsPageFeader::WaitForNextPageCommand() {
    // Ties go to the even number: 150 and 250 both give 2 cycles.
    const auto limit = static_cast<int64_t>(std::nearbyint(PauseTime / double(kCycleMs)));
    emit StartWait();
    int64_t counter = 0;
    while (STATUS == 0 || STATUS == 2) {
        m_clock->ProcessEvents();
        if (m_aborted)
            return false;
        if (counter > limit && STATUS != 2)
            break;
        if (!m_clock->Sleep(kCycleMs)) {
            m_aborted = true;
            return false;
        }
        counter = std::min(counter + 1, kCounterLimit);
    }
    if (m_aborted)
        return false;
    switch (STATUS) {
    case 1:
        STATUS = 0;
        emit CommandReceived(STATUS);
        return true;
    case 3:
        STATUS = 0;
        emit CommandReceived(STATUS);
        return false;
    default:
        return counter >= limit;
    }
}

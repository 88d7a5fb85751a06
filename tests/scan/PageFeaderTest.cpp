// The wait between pages of a multipage run, on a clock that runs no real
// time: commands arrive from the event processing of a chosen cycle.
#include "Watchdog.h"

#include "app/scan/clsPageFeader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Counts sleeps; before the cycle that follows sleep n, writes what the
// script holds for n into the pacer's STATUS (or aborts it for -1).
class ScriptedClock : public PacerClock {
public:
    std::map<int, int> commands;
    clsPageFeader* pacer = nullptr;
    int sleeps = 0;
    int cycles = 0;
    // The sleep of this number finds the program ending.
    int programEndsAt = -1;
    // Stops a wait that would never return.
    int cycleLimit = 100000;

    void ProcessEvents() override {
        if (++cycles >= cycleLimit) {
            ADD_FAILURE() << "the wait did not return";
            pacer->Abort();
            return;
        }
        const auto it = commands.find(sleeps);
        if (it == commands.end())
            return;
        if (it->second < 0)
            pacer->Abort();
        else
            pacer->STATUS = it->second;
        commands.erase(it);
    }
    bool Sleep(int milliseconds) override {
        EXPECT_EQ(milliseconds, 100);
        return ++sleeps != programEndsAt;
    }
};

struct WaitCase {
    const char* name;
    int pauseTime;
    int statusBefore;
    std::map<int, int> commands; // sleeps so far -> status written (-1 aborts)
    bool result;
    int sleeps;
    std::vector<int> commandsReceived;
    int statusAfter;
    int programEndsAt = -1;
};

TEST(PageFeader, WaitsTable) {
    const std::vector<WaitCase> cases = {
        {"never set: one sleep", 0, 0, {}, true, 1, {}, 0},
        {"150 rounds to 2", 150, 0, {}, true, 3, {}, 0},
        {"250 rounds to 2", 250, 0, {}, true, 3, {}, 0},
        {"the scan window's time", 10000, 0, {}, true, 101, {}, 0},
        {"negative: no sleep", -1000, 0, {}, true, 0, {}, 0},
        {"next before the call", 10000, 1, {}, true, 0, {0}, 0},
        {"stop before the call", 10000, 3, {}, false, 0, {0}, 0},
        {"pause, later next", 10000, 2, {{500, 1}}, true, 500, {0}, 0},
        {"pause during the wait, later next", 10000, 0, {{3, 2}, {900, 1}}, true, 900, {0}, 0},
        {"pause, later stop", 300, 2, {{50, 3}}, false, 50, {0}, 0},
        {"next during the wait: taken after that cycle's sleep",
         10000,
         0,
         {{7, 1}},
         true,
         8,
         {0},
         0},
        {"unknown value before the limit", 10000, 0, {{4, 4}}, false, 5, {}, 4},
        {"unknown value once the limit is reached", 1000, 0, {{9, 4}}, true, 10, {}, 4},
        {"abort during a pause", 10000, 2, {{20, -1}}, false, 20, {}, 2},
        {"the program ends during a pause", 10000, 2, {}, false, 4, {}, 2, 4},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ScriptedClock>();
        clsPageFeader pacer(clock);
        clock->pacer = &pacer;
        clock->commands = c.commands;
        clock->programEndsAt = c.programEndsAt;
        pacer.PauseTime = c.pauseTime;
        pacer.STATUS = c.statusBefore;
        std::vector<QString> events;
        std::vector<int> received;
        QObject::connect(&pacer, &clsPageFeader::StartWait, [&] { events.push_back("StartWait"); });
        QObject::connect(&pacer, &clsPageFeader::CommandReceived, [&](int32_t& status) {
            events.push_back("CommandReceived");
            received.push_back(status);
        });
        EXPECT_EQ(pacer.WaitForNextPageCommand(), c.result);
        EXPECT_EQ(clock->sleeps, c.sleeps);
        EXPECT_EQ(received, c.commandsReceived);
        EXPECT_EQ(pacer.STATUS, c.statusAfter);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "StartWait");
        EXPECT_EQ(std::count(events.begin(), events.end(), QString("StartWait")), 1);
    }
}

TEST(PageFeader, TakenCommandsLeaveTheNextWaitCleanAndAnAbortStays) {
    auto clock = std::make_shared<ScriptedClock>();
    clsPageFeader pacer(clock);
    clock->pacer = &pacer;
    pacer.PauseTime = 200;
    pacer.STATUS = 1;
    EXPECT_TRUE(pacer.WaitForNextPageCommand());
    EXPECT_EQ(clock->sleeps, 0);
    // The next wait starts at 0 and times out.
    EXPECT_TRUE(pacer.WaitForNextPageCommand());
    EXPECT_EQ(clock->sleeps, 3);
    pacer.Abort();
    pacer.STATUS = 2;
    EXPECT_FALSE(pacer.WaitForNextPageCommand());
    EXPECT_EQ(clock->sleeps, 3);
}

// Terminate or the session's end during a paused run: the program's event
// loop is told to end while the wait runs inside it. The wait must give up
// at once instead of spinning, so that the program can end.
TEST(PageFeader, APausedWaitEndsWithinASecondOfTheProgramsEnd) {
    clsPageFeader pacer;
    pacer.PauseTime = 10000;
    pacer.STATUS = 2;
    bool result = true;
    qint64 afterEnd = -1;
    QElapsedTimer sinceEnd;
    const Watchdog watchdog(std::chrono::seconds(30), "a paused wait after the program's end");
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(300, [&] {
            sinceEnd.start();
            QCoreApplication::exit(0);
        });
        result = pacer.WaitForNextPageCommand();
        afterEnd = sinceEnd.elapsed();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(result);
    EXPECT_GE(afterEnd, 0);
    EXPECT_LT(afterEnd, 1000);
    EXPECT_EQ(pacer.STATUS, 2) << "the pause is left as it was";
}

} // namespace

#include "TallybookTest.h"

#include "platform/core/AppError.h"
#include "platform/ui/BackgroundWork.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// A window the work stands over, and a timer that plays the user: it runs
// whenever the window's event loop runs and sees the progress window.
class BackgroundWorkTest : public TallybookTest {
protected:
    bool runWatched(const std::function<bool(BackgroundWork::Progress&)>& work,
                    const std::function<void(QProgressDialog&)>& user) {
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("Work")))
                user(*dialog);
        });
        watch.start();
        return BackgroundWork(&window, QStringLiteral("Work"), QStringLiteral("Working..."))
            .run(work);
    }

    // Spins on the work's thread until the flag is up.
    static void waitFor(const std::atomic<bool>& flag) {
        while (!flag)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    QWidget window;
};

TEST_F(BackgroundWorkTest, ProgressIsShownWhileTheWindowAnswers) {
    std::atomic<bool> seen{false};
    bool modal = false;
    const bool finished = runWatched(
        [&](BackgroundWork::Progress& progress) {
            progress.setMaximum(10);
            progress.setValue(4);
            // The work goes on only once the window showed how far it came:
            // the window answered while the work ran.
            waitFor(seen);
            progress.setValue(10);
            return true;
        },
        [&](QProgressDialog& dialog) {
            modal = dialog.windowModality() == Qt::WindowModal;
            if (dialog.maximum() == 10 && dialog.value() == 4)
                seen = true;
        });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(modal) << "the window waits for the work";
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr) << "the progress window is gone";
}

TEST_F(BackgroundWorkTest, CancelStopsTheWork) {
    bool clicked = false;
    const bool finished = runWatched(
        [](BackgroundWork::Progress& progress) {
            progress.setMaximum(1);
            while (!progress.cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        },
        [&](QProgressDialog& dialog) {
            if (clicked)
                return;
            auto* cancel = dialog.findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
            cancel->click();
            clicked = true;
        });
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(finished);
}

TEST_F(BackgroundWorkTest, AnErrorOfTheWorkReachesTheCaller) {
    try {
        runWatched(
            [](BackgroundWork::Progress&) -> bool {
                throw AppError(75, QStringLiteral("disk full"), QStringLiteral("w"));
            },
            [](QProgressDialog&) {});
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_EQ(e.Description(), QStringLiteral("disk full"));
    }
}

} // namespace

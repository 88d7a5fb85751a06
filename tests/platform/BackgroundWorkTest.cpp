#include "TallybookTest.h"

#include "platform/core/AppError.h"
#include "platform/ui/BackgroundWork.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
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
                    const std::function<void(QProgressDialog&)>& user,
                    std::function<void()> onCancel = {}) {
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("Work")))
                user(*dialog);
        });
        watch.start();
        BackgroundWork background(&window, QStringLiteral("Work"), QStringLiteral("Working..."));
        if (onCancel)
            background.setOnCancel(std::move(onCancel));
        return background.run(work);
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

// Before the progress window shows, the window it stands over takes no
// input either: a click or key there would start something in a window that
// waits for the work. Another window takes it, and the window does again once
// the work has ended.
TEST_F(BackgroundWorkTest, TheWindowTakesNoInputBeforeTheProgressShows) {
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    window.addAction(action);
    int shortcuts = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    QWidget other;
    auto* otherButton = new QPushButton(QStringLiteral("Go"), &other);
    int clicks = 0;
    int otherClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    std::atomic<bool> tried{false};
    bool hidden = false;
    runWatched(
        [&](BackgroundWork::Progress&) {
            waitFor(tried);
            return true;
        },
        [&](QProgressDialog& dialog) {
            if (tried)
                return;
            hidden = !dialog.isVisible();
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            QTest::keyClick(button, Qt::Key_G, Qt::ControlModifier);
            QTest::mouseClick(otherButton, Qt::LeftButton);
            tried = true;
        });
    EXPECT_TRUE(hidden) << "tried before the progress window showed";
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(shortcuts, 0);
    EXPECT_EQ(otherClicks, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1) << "the window takes input after the work";
    EXPECT_EQ(shortcuts, 1) << "and its shortcuts";
}

// A window that stays on top and came up while the work ran, before its
// progress window showed (the link card, made active meanwhile), would hide
// that window: the card would then look as if it took clicks, which the
// hidden window blocks.
TEST_F(BackgroundWorkTest, TheProgressStaysAboveAWindowOnTopThatCameMeanwhile) {
    QWidget card;
    card.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::atomic<bool> shown{false};
    bool above = false;
    runWatched(
        [&](BackgroundWork::Progress&) {
            waitFor(shown);
            return true;
        },
        [&](QProgressDialog& dialog) {
            if (!card.isVisible())
                card.show();
            if (dialog.isVisible() && !shown) {
                above = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                shown = true;
            }
        });
    EXPECT_TRUE(above) << "the progress window stays on top as the card does";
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

// The work's last step cannot stop: it says so, and a Cancel given meanwhile
// still wins although the work then ends with all done. Until it ends the
// window stays, says it is cancelling and takes no second Cancel, whichever
// way the user cancelled.
TEST_F(BackgroundWorkTest, ACancelDuringALastStepThatCannotStopStillWins) {
    struct Way {
        const char* name;
        std::function<void(QProgressDialog&)> cancel;
    };
    const Way ways[] = {
        {"Cancel button", [](QProgressDialog& d) { d.findChild<QPushButton*>()->click(); }},
        {"Esc", [](QProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box",
         [](QProgressDialog& d) {
             QCloseEvent close;
             QApplication::sendEvent(&d, &close);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::atomic<bool> cancellingShown{false};
        bool cancelled = false;
        bool closedEarly = false;
        const bool finished = runWatched(
            [&](BackgroundWork::Progress& progress) {
                progress.setMaximum(0);
                progress.setLabel(QStringLiteral("Finishing..."));
                // The last step runs to its end whatever the user does.
                const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!cancellingShown && std::chrono::steady_clock::now() < giveUpAt)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            },
            [&](QProgressDialog& dialog) {
                const QString text = dialog.findChild<QLabel*>()->text();
                if (!cancelled) {
                    if (text == QStringLiteral("Finishing...") && dialog.isVisible()) {
                        way.cancel(dialog);
                        cancelled = true;
                    }
                    return;
                }
                if (!dialog.isVisible())
                    closedEarly = true;
                if (text == QStringLiteral("Cancelling...") &&
                    !dialog.findChild<QPushButton*>()->isEnabled() && dialog.isVisible())
                    cancellingShown = true;
            });
        EXPECT_TRUE(cancelled) << "the window said it was finishing";
        EXPECT_TRUE(cancellingShown) << "the window said it was cancelling";
        EXPECT_FALSE(closedEarly) << "the window stayed until the work ended";
        EXPECT_FALSE(finished) << "the Cancel won";
    }
}

// Work that ends within the quiet wait is taken as a call's answer: no event
// of the window runs in between, and the wait ends with the work, however
// long it could have been (a wait of the whole hour would time the test out).
TEST_F(BackgroundWorkTest, WorkEndedWithinTheQuietWaitRunsNoEventAndEndsTheWait) {
    bool timerRan = false;
    QTimer::singleShot(0, &window, [&] { timerRan = true; });
    BackgroundWork background(&window, QStringLiteral("Work"), QStringLiteral("Working..."));
    background.setQuietWait(3600 * 1000);
    const bool finished = background.run([](BackgroundWork::Progress&) { return true; });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(timerRan) << "an event ran while the window waited quietly";
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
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

// Work that cannot look at the Cancel is ended by force, as a statement the
// database runs: the error it then fails with is the cancel's own, and the
// caller only hears that the work was given up.
TEST_F(BackgroundWorkTest, TheErrorOfWorkEndedByForceIsTheCancels) {
    std::atomic<bool> ended{false};
    bool clicked = false;
    const bool finished = runWatched(
        [&](BackgroundWork::Progress&) -> bool {
            waitFor(ended);
            throw AppError(75, QStringLiteral("statement ended"), QStringLiteral("w"));
        },
        [&](QProgressDialog& dialog) {
            if (clicked || !dialog.isVisible())
                return;
            dialog.findChild<QPushButton*>()->click();
            clicked = true;
        },
        [&] { ended = true; });
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(finished);
}

} // namespace

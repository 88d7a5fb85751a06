#include "TallybookTest.h"

#include "platform/ui/ModalStacking.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

class ModalStackingTest : public TallybookTest {};

// Whether the dialog, and its native window, stay on top while shown.
struct Stacking {
    bool widget = false;
    bool native = false;
};

Stacking stackingWhileShown(QDialog& dialog, const std::function<void(QDialog&)>& show) {
    Stacking seen;
    QTimer::singleShot(0, &dialog, [&] {
        seen.widget = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.native = dialog.windowHandle() &&
                      dialog.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        dialog.reject();
    });
    show(dialog);
    QApplication::processEvents();
    dialog.hide();
    return seen;
}

// A window of the program that stays on top (the link card) hides every
// window that does not, whichever window opened it: a modal one would then
// block every window while the user cannot reach it. Every modal window
// stays on top while such a window is up, however it is shown; a window that
// blocks nothing is left alone.
TEST_F(ModalStackingTest, ModalWindowsStayAboveAWindowOfTheProgramThatStaysOnTop) {
    const std::function<void(QDialog&)> exec = [](QDialog& d) { d.exec(); };
    const std::function<void(QDialog&)> modalShow = [](QDialog& d) {
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
    };
    const std::function<void(QDialog&)> windowModalShow = [](QDialog& d) {
        d.setWindowModality(Qt::WindowModal);
        d.show();
    };
    const std::function<void(QDialog&)> plainShow = [](QDialog& d) {
        d.setWindowModality(Qt::NonModal);
        d.show();
    };
    const struct {
        const char* what;
        bool cardUp;
        std::function<void(QDialog&)> show;
        bool onTop;
    } table[] = {
        {"exec() over the card", true, exec, true},
        {"application modal over the card", true, modalShow, true},
        {"window modal over the card", true, windowModalShow, true},
        {"not modal over the card", true, plainShow, false},
        {"exec() with no window on top", false, exec, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        QWidget owner;
        owner.show();
        QWidget card;
        card.setWindowFlag(Qt::WindowStaysOnTopHint);
        if (row.cardUp)
            card.show();
        QDialog dialog(&owner);
        // Made once before, as a form kept for the next use is.
        dialog.winId();
        const Stacking seen = stackingWhileShown(dialog, row.show);
        EXPECT_EQ(seen.widget, row.onTop);
        EXPECT_EQ(seen.native, row.onTop) << "the window system is told";
    }
}

// A form kept for the next use: on top while the card was up, not once the
// card went; one that stays on top by its own maker's choice keeps it.
TEST_F(ModalStackingTest, AKeptFormLetsGoOnceNothingIsOnTopAndOwnChoicesStay) {
    const std::function<void(QDialog&)> exec = [](QDialog& d) { d.exec(); };
    QWidget card;
    card.setWindowFlag(Qt::WindowStaysOnTopHint);
    card.show();
    QDialog kept;
    EXPECT_TRUE(stackingWhileShown(kept, exec).widget);
    card.hide();
    EXPECT_FALSE(stackingWhileShown(kept, exec).widget);
    EXPECT_FALSE(stackingWhileShown(kept, exec).native);

    QDialog own;
    own.setWindowFlag(Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(stackingWhileShown(own, exec).widget);
}

} // namespace

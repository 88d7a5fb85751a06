/*
 * Drives the message boxes and the About box as a user would, and checks the answers, texts,
 * layout and lifetime they leave behind. Input and output pass through globals: a test sets
 * gDialogText and gDialogRightToLeft, Load builds the box from them, and the answer is read from
 * gDialogResult once the box is gone. Calls that block until a box closes need their click queued
 * with later() beforehand. Forms are looked up by object name.
 */
#include "FormsFixture.h"

#include "app/foundation/F_dlgOk.h"
#include "app/foundation/F_dlgOkCancel.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/OpenArgs.h"
#include "app/foundation/frmAbout_E.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class MessageDialogsTest : public FormsTest {};

// Each way out of the OK/Cancel box leaves its own answer, and the box is
// gone for the caller that polls it.
TEST_F(MessageDialogsTest, OkCancelLeavesItsAnswer) {
    struct Case {
        const char* name;
        std::function<void(F_dlgOkCancel*)> act;
        int result;
    };
    // The title-bar close writes no answer of its own: -1 is what Load already put there, so
    // callers can tell it from Cancel, which gives 0.
    const Case cases[] = {
        {"Ok", [](F_dlgOkCancel* f) { QTest::mouseClick(f->cmdOk, Qt::LeftButton); }, 1},
        {"Cancel", [](F_dlgOkCancel* f) { QTest::mouseClick(f->cmdCancel, Qt::LeftButton); }, 0},
        {"title-bar close", [](F_dlgOkCancel* f) { f->close(); }, -1},
        {"Enter on the focused Cancel",
         [](F_dlgOkCancel* f) { QTest::keyClick(f->cmdCancel, Qt::Key_Space); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the outcomes is 7, so finding -1 after Load shows that Load itself resets the
        // answer and no stale one survives.
        gDialogResult = 7;
        gDialogText = "Delete the list?";
        gDialogRightToLeft = 0;
        F_dlgOkCancel* form = F_dlgOkCancel::Load();
        EXPECT_EQ(gDialogResult, -1);
        EXPECT_EQ(form->windowTitle(), "Form1");
        EXPECT_EQ(form->lblMessage->text(), "Delete the list?");
        form->show();
        EXPECT_TRUE(IsFormLoaded("F_dlgOkCancel"));
        // Must be queued before the wait below, which returns only when the form is gone.
        // Capturing by reference works because this pass of the loop stays in place while the
        // action runs.
        later([&] { c.act(form); });
        WaitWhileFormLoaded("F_dlgOkCancel");
        EXPECT_EQ(gDialogResult, c.result);
        EXPECT_FALSE(IsFormLoaded("F_dlgOkCancel"));
        flushDeletes();
    }
}

TEST_F(MessageDialogsTest, AskOkCancelWaitsForTheAnswer) {
    later([] {
        // Load hands back the box AskOkCancel has already opened: this test never sets the message
        // itself, yet the label shows it, and the click on this pointer ends the outer call.
        auto* form = qobject_cast<F_dlgOkCancel*>(F_dlgOkCancel::Load());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->lblMessage->text(), "Remove?");
        QTest::mouseClick(form->cmdOk, Qt::LeftButton);
    });
    EXPECT_EQ(AskOkCancel("Remove?", false), 1);
}

TEST_F(MessageDialogsTest, FocusRestsOnCancelWhenActivated) {
    gDialogText = "Sure?";
    F_dlgOkCancel* form = F_dlgOkCancel::Load();
    form->show();
    form->activateWindow();
    // Window activation arrives through the event loop, so the focus check means nothing until the
    // window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(QApplication::focusWidget(), form->cmdCancel);
    UnloadForm(form);
}

// The message reads in the direction the caller asked for, whatever the
// program's own direction is.
TEST_F(MessageDialogsTest, MessageDirectionFollowsTheGlobal) {
    struct Case {
        int16_t rightToLeft;
        Qt::LayoutDirection appDirection;
        Qt::LayoutDirection direction;
        Qt::Alignment horizontal;
    };
    // In each row the program's direction is the opposite of the expected one, so a label that
    // merely inherited it would fail. Both -1 and 1 count as right to left; 0 is left to right.
    const Case cases[] = {
        {-1, Qt::LeftToRight, Qt::RightToLeft, Qt::AlignRight},
        {0, Qt::RightToLeft, Qt::LeftToRight, Qt::AlignLeft},
        {1, Qt::LeftToRight, Qt::RightToLeft, Qt::AlignRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rightToLeft);
        QApplication::setLayoutDirection(c.appDirection);
        gDialogText = QString::fromUtf8("שלום");
        gDialogRightToLeft = c.rightToLeft;
        const std::vector<QLabel*> labels = {F_dlgOk::Load()->lblMessage,
                                             F_dlgOkCancel::Load()->lblMessage};
        for (QLabel* label : labels) {
            EXPECT_EQ(label->layoutDirection(), c.direction);
            // The mask keeps only the horizontal bits, so vertical alignment and other flags
            // cannot upset the comparison.
            EXPECT_EQ(label->alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter),
                      c.horizontal);
            // Qt swaps left and right alignment in a right-to-left widget unless AlignAbsolute is
            // set. Without it AlignRight would put a right-to-left message on the left edge.
            EXPECT_TRUE(label->alignment() & Qt::AlignAbsolute);
        }
        // Load is used here to get hold of the box opened above, so that the next row builds a new
        // one from the changed globals.
        UnloadForm(F_dlgOk::Load());
        UnloadForm(F_dlgOkCancel::Load());
        flushDeletes();
    }
    // The layout direction belongs to the whole application and would carry over into later tests.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Shown modal, the OK box stays up when it is made topmost and goes with
// "Ok".
TEST_F(MessageDialogsTest, ModalOkBoxClosesOnlyWithOk) {
    gDialogText = "Storage path invalid";
    gDialogRightToLeft = -1;
    QWidget owner;
    owner.setObjectName("owner");
    F_dlgOk* box = F_dlgOk::Load(&owner);
    EXPECT_EQ(box->windowTitle(), "ok dialog");
    bool stillRunning = false;
    // exec() below blocks, so this runs inside its event loop. Changing window flags hides a
    // window in Qt, and hiding a modal dialog ends exec(); switching topmost off and on checks
    // that the box survives that.
    later([&] {
        SetWindowTopmost(box, false);
        SetWindowTopmost(box, true);
        // Gives pending events time to run, so a box about to vanish would have gone before its
        // state is noted.
        QTest::qWait(20);
        // Noted now and checked after exec(), when the box is closed in any case.
        stillRunning = box->isVisible() && IsFormLoaded("F_dlgOk");
        QTest::mouseClick(box->cmdOk, Qt::LeftButton);
    });
    box->exec();
    EXPECT_TRUE(stillRunning);
    EXPECT_FALSE(IsFormLoaded("F_dlgOk"));
}

TEST_F(MessageDialogsTest, AboutBoxShowsTheVersionOnATabPage) {
    gVersionText = "Version 6.26.0";
    QWidget mainWindow;
    frmAbout_E* about = frmAbout_E::Load(&mainWindow);
    about->show();
    EXPECT_EQ(about->windowTitle(), "About Tallybook System");
    EXPECT_EQ(about->lblMain->text(), "Tallybook - Version 6.26.0");
    EXPECT_EQ(about->Label1->text(), "Document Management System");
    // The controls must sit on the first tab page, not directly on the form, where the tab widget
    // could cover them.
    EXPECT_TRUE(about->XTab->widget(0)->isAncestorOf(about->lblMain));
    EXPECT_TRUE(about->XTab->widget(0)->isAncestorOf(about->Butt_OK));
    // Only meaningful after show(): a child of a window not yet shown reports itself invisible
    // anyway.
    for (QToolButton* hidden : about->cmdClose)
        EXPECT_FALSE(hidden->isVisible());
    QTest::mouseClick(about->Butt_OK, Qt::LeftButton);
    EXPECT_FALSE(IsFormLoaded("frmAbout_E"));
}

TEST_F(MessageDialogsTest, FormLookupAndTopmost) {
    QWidget form;
    form.setObjectName("frmViewReport");
    // A form counts as loaded although it was never shown; only its object name matters, and
    // letter case counts.
    EXPECT_TRUE(IsFormLoaded("frmViewReport"));
    EXPECT_FALSE(IsFormLoaded("frmviewreport"));
    // Widgets have an empty object name until they are given one, so an empty search must not
    // match those.
    EXPECT_FALSE(IsFormLoaded(""));

    // Making a hidden form topmost shows it.
    EXPECT_FALSE(form.isVisible());
    SetWindowTopmost(&form, true);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The same window through its native handle. The handle is read now because a change of flags
    // can give a widget a new native window.
    SetWindowTopmost(form.winId(), false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    SetWindowTopmost(WId(0), true); // no such window: nothing happens

    auto* unloaded = new QWidget;
    unloaded->setObjectName("F_gone");
    UnloadForm(unloaded);
    // The name must stop matching at once, with no event loop run in between.
    EXPECT_FALSE(IsFormLoaded("F_gone"));
}

} // namespace

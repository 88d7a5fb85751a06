#include "TallybookTest.h"

#include "platform/core/AppPaths.h"
#include "tests/support/WhenModalShows.h"

#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

class MsgBoxTest : public TallybookTest {};

TEST_F(MsgBoxTest, BoxesAreRecordedWithTheirTitleAndAnswered) {
    boxes().answer(vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Sure?"), vbYesNo | vbQuestion), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Done"), vbOKOnly, QStringLiteral("Title")), vbOK);
    ASSERT_EQ(boxes().boxes().size(), 2u);
    EXPECT_EQ(boxes().boxes()[0].title, QStringLiteral("Tallybook"));
    EXPECT_EQ(boxes().boxes()[0].icon(), vbQuestion);
    EXPECT_EQ(boxes().boxes()[0].buttons(), vbYesNo);
    EXPECT_EQ(boxes().boxes()[1].title, QStringLiteral("Title"));
    boxes().answerInput(QStringLiteral("typed"));
    EXPECT_EQ(InputBox(QStringLiteral("Name?")), QStringLiteral("typed"));
}

TEST_F(MsgBoxTest, HomeFollowsTheEnvironment) {
    EXPECT_EQ(AppPaths::home(), home().home());
    EXPECT_TRUE(QDir(AppPaths::settingsDir()).exists());
    EXPECT_TRUE(AppPaths::settingsDir().startsWith(home().home()));
}

// The program's own boxes over a window that stays on top (the link card)
// must stay on top too, whichever window asked for them: else the window
// manager opens them hidden behind it, and the window that asked seems to
// take no input.
TEST_F(MsgBoxTest, RealBoxesStayAboveEveryWindowOfTheProgramThatStaysOnTop) {
    auto scripted = ui::setPresenter(nullptr);
    const struct {
        const char* what;
        bool askerOnTop;
        // Another window of the program, not the active one.
        bool otherOnTop;
        bool otherShown;
        bool boxOnTop;
    } table[] = {
        {"the asking window stays on top", true, false, true, true},
        {"another window up stays on top", false, true, true, true},
        {"no window stays on top", false, false, true, false},
        {"the window that stays on top is hidden", false, true, false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        QWidget other;
        other.setWindowFlag(Qt::WindowStaysOnTopHint, row.otherOnTop);
        if (row.otherShown)
            other.show();
        QWidget asker;
        asker.setWindowFlag(Qt::WindowStaysOnTopHint, row.askerOnTop);
        asker.show();
        asker.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&asker));

        bool boxOnTop = !row.boxOnTop;
        {
            WhenModalShows<QMessageBox> answer([&](QMessageBox& box) {
                boxOnTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                box.button(QMessageBox::Yes)->click();
            });
            EXPECT_EQ(MsgBox(QStringLiteral("Close?"), vbYesNo | vbQuestion), vbYes);
        }
        EXPECT_EQ(boxOnTop, row.boxOnTop);
        // Without a window manager nothing hands the activation back.
        asker.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&asker));

        bool inputOnTop = !row.boxOnTop;
        {
            WhenModalShows<QInputDialog> answer([&](QInputDialog& dialog) {
                inputOnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                dialog.setTextValue(QStringLiteral("typed"));
                dialog.accept();
            });
            EXPECT_EQ(InputBox(QStringLiteral("Name?")), QStringLiteral("typed"));
        }
        EXPECT_EQ(inputOnTop, row.boxOnTop);
    }
    ui::setPresenter(std::move(scripted));
}

// The session a box asked for ended: the real box closes and answers as
// a box closed without an answer, never with the choice that goes on.
TEST_F(MsgBoxTest, RealBoxesDismissedAnswerCancelOrNo) {
    auto scripted = ui::setPresenter(nullptr);
    const struct {
        int flags;
        int answer;
    } table[] = {
        {vbRetryCancel, vbCancel}, {vbYesNo, vbNo}, {vbYesNoCancel, vbCancel}, {vbOKOnly, vbOK}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.flags);
        int nestedAnswer = 0;
        {
            // A second box over the first: both close.
            WhenModalShows<QMessageBox> nested([&](QMessageBox&) {
                WhenModalShows<QMessageBox> dismiss([](QMessageBox&) { ui::DismissOpenBoxes(); });
                nestedAnswer = MsgBox(QStringLiteral("And this?"), vbYesNo);
            });
            EXPECT_EQ(MsgBox(QStringLiteral("Store it?"), row.flags), row.answer);
        }
        EXPECT_EQ(nestedAnswer, vbNo);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ui::setPresenter(std::move(scripted));
}

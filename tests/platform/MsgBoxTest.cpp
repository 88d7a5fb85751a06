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

// The program's own boxes, raised while a window is active: over a window that
// stays on top (the link card) they must stay on top too, or the window
// manager opens them hidden behind it and the card seems to ignore the key.
TEST_F(MsgBoxTest, RealBoxesStayAboveAnActiveWindowThatStaysOnTop) {
    auto scripted = ui::setPresenter(nullptr);
    for (const bool onTop : {true, false}) {
        SCOPED_TRACE(onTop ? "on top" : "normal");
        QWidget owner;
        owner.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

        bool boxOnTop = !onTop;
        {
            WhenModalShows<QMessageBox> answer([&](QMessageBox& box) {
                boxOnTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                box.button(QMessageBox::Yes)->click();
            });
            EXPECT_EQ(MsgBox(QStringLiteral("Close?"), vbYesNo | vbQuestion), vbYes);
        }
        EXPECT_EQ(boxOnTop, onTop);
        // Without a window manager nothing hands the activation back.
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

        bool inputOnTop = !onTop;
        {
            WhenModalShows<QInputDialog> answer([&](QInputDialog& dialog) {
                inputOnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                dialog.setTextValue(QStringLiteral("typed"));
                dialog.accept();
            });
            EXPECT_EQ(InputBox(QStringLiteral("Name?")), QStringLiteral("typed"));
        }
        EXPECT_EQ(inputOnTop, onTop);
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

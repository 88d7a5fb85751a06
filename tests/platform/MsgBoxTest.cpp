#include "TallybookTest.h"

#include "platform/core/AppPaths.h"

#include <QDir>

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

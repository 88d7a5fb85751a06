#include "TallybookTest.h"

#include "controls/interproc/frmAbout.h"

#include <QLabel>

using AboutBoxTest = TallybookTest;

// The contact link starts a mail through the program's launcher, so a test
// (or a desktop without a mail program) sees the request instead of a mail
// program opening.
TEST_F(AboutBoxTest, ContactLinkAsksTheLauncherForAMail) {
    frmAbout about;
    emit about.lblMail->linkActivated(QStringLiteral("mailto:tallybook@localhost"));
    EXPECT_EQ(launches().opened, QList<QUrl>{QUrl(QStringLiteral("mailto:tallybook@localhost"))});
}

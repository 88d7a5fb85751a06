/*
 * Drives the login dialog through its widgets against a users database with one known user, then
 * checks the widgets, the dialog result and the globals gLoggedIn, gUserName, gUserRole and
 * gPermits(). SetUp writes the user and a permit row; most tests then show the dialog with open()
 * and type, click or send keys. A successful login sets the name and loads that user's permits but
 * leaves gUserRole alone, so the role checks call ApplyCurrentUserRole() afterwards, as a caller
 * of the dialog must.
 */
#include "UsersDbTest.h"

#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/F_LoginR.h"

#include "platform/ui/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class LoginDialogTest : public UsersDbTest {
protected:
    void SetUp() override {
        UsersDbTest::SetUp();
        // The user is added through C_Users with the plain password the tests later type. The
        // permit row is tied to it by name, not by id, so both must say "dana".
        C_Users maker;
        maker.User = "dana";
        maker.PWD = "pw1";
        ASSERT_TRUE(maker.Add());
        insertPermit(1, "dana");
    }

    // Shows the dialog as exec() would, without blocking the test.
    void open(F_LoginR& dialog) {
        dialog.open();
        // Focus and key handling depend on the window being active; processEvents() then delivers
        // the show and activation events before a test looks at focusWidget().
        QApplication::setActiveWindow(&dialog);
        QCoreApplication::processEvents();
    }
};
TALLYBOOK_DB_ENGINES(LoginDialogTest);

TEST_P(LoginDialogTest, TheDialogHasItsControlsInPlace) {
    F_LoginR dialog;
    EXPECT_EQ(dialog.windowTitle(), "login to the Dociment Management system");
    // Never narrower than designed, and wide enough for its caption in the
    // application's font, whatever font that is.
    const int caption = QFontMetrics(QApplication::font()).horizontalAdvance(dialog.windowTitle());
    EXPECT_GE(dialog.width(), ui::PixelsFromTwips(3705));
    EXPECT_GT(dialog.width(), caption);
    EXPECT_EQ(dialog.height(), ui::PixelsFromTwips(1665));
    EXPECT_EQ(dialog.Label1->text(), "User:");
    EXPECT_EQ(dialog.Label2->text(), "Password:");
    EXPECT_EQ(dialog.Password->echoMode(), QLineEdit::Password);
    // What a screen reader says of each box.
    for (auto [box, name] : {std::pair{dialog.UserName, "User:"}, {dialog.Password, "Password:"}}) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromLatin1(name));
    }
    EXPECT_EQ(dialog.btnOk->text(), "Ok");
    EXPECT_EQ(dialog.btnCancel->text(), "Cancel");
    EXPECT_EQ(dialog.UserName->geometry(), ui::RectFromTwips(1305, 120, 2295, 285));
    // The band's top and height add up to the dialog's height, 1395 + 270 = 1665 twips, so it ends
    // at the bottom edge. Its width is taken from the dialog, because a long caption can make that
    // wider than 3705.
    const QRect status = ui::RectFromTwips(0, 1395, 3705, 270);
    EXPECT_EQ(dialog.lblStatus->geometry(), QRect(0, status.top(), dialog.width(), status.height()))
        << "the status band spans the whole dialog";
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
    // Loaded with the timer that keeps it on top once more.
    EXPECT_TRUE(dialog.tmrActivate.isActive());
    EXPECT_EQ(dialog.tmrActivate.interval(), 5000);
}

TEST_P(LoginDialogTest, ShowingPutsItOnTopWithTheFocusInTheUserBox) {
    F_LoginR dialog;
    open(dialog);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.focusWidget(), dialog.UserName);
    // Called by hand, so the test need not wait the five seconds the timer is loaded with.
    dialog.tmrActivate_Timer();
    EXPECT_FALSE(dialog.tmrActivate.isActive()) << "the timer fires once";
    EXPECT_EQ(dialog.tmrActivate.interval(), 0);
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
}

TEST_P(LoginDialogTest, EnterMovesOnAndEscInATextBoxDoesNothing) {
    F_LoginR dialog;
    open(dialog);
    QTest::keyClicks(dialog.UserName, "dana");
    QTest::keyClick(dialog.UserName, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), dialog.Password);
    // The keys go straight to each box, whichever has the focus, and neither may close the dialog.
    QTest::keyClick(dialog.Password, Qt::Key_Escape);
    QTest::keyClick(dialog.UserName, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(dialog.Password, "pw1");
    QTest::keyClick(dialog.Password, Qt::Key_Enter);
    EXPECT_EQ(dialog.focusWidget(), dialog.btnOk);
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the password box does not log in";
    EXPECT_EQ(gLoggedIn, 0);
    // Only this key press on the button logs in; until then gLoggedIn has stayed 0 although both
    // boxes were filled.
    QTest::keyClick(dialog.btnOk, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gLoggedIn, -1);
}

TEST_P(LoginDialogTest, EscClosesOnlyWhenTheFormHasTheKey) {
    F_LoginR dialog;
    open(dialog);
    dialog.btnOk->setFocus();
    QTest::keyClick(dialog.btnOk, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // With the focus on the form itself no child takes the key, so Esc now rejects the dialog.
    dialog.setFocus();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(gLoggedIn, 0);
}

TEST_P(LoginDialogTest, AFailedLoginShowsWhyAndKeepsTheTexts) {
    F_LoginR dialog;
    open(dialog);
    dialog.btnOk->click();
    EXPECT_TRUE(dialog.isVisible()) << "no name: nothing happens";
    EXPECT_TRUE(dialog.lblStatus->text().isEmpty());

    dialog.UserName->setText("dana");
    dialog.Password->setText("wrong");
    // The focus is put in the password box first, so that finding it in the user box later proves
    // the failed login moved it there.
    dialog.Password->setFocus();
    dialog.btnOk->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.lblStatus->text(), "Invalid user name and password, login failed");
    // The reason may wrap to several lines, so the label must be at least as high as its text
    // needs at the current width. The dialog has to grow with it: QRect::bottom() is top + height
    // - 1, hence the comparison with height() - 1.
    EXPECT_GE(dialog.lblStatus->height(),
              dialog.lblStatus->heightForWidth(dialog.lblStatus->width()))
        << "the reason shows whole";
    EXPECT_EQ(dialog.lblStatus->geometry().bottom(), dialog.height() - 1);
    EXPECT_EQ(dialog.UserName->text(), "dana");
    EXPECT_EQ(dialog.Password->text(), "wrong");
    EXPECT_EQ(dialog.focusWidget(), dialog.UserName);
    EXPECT_EQ(gLoggedIn, 0);
    EXPECT_TRUE(gUserName.isEmpty());

    // An unknown name gives the same text as a wrong password, so the message does not tell which
    // of the two was at fault.
    dialog.UserName->setText("ghost");
    dialog.btnOk->click();
    EXPECT_EQ(dialog.lblStatus->text(), "Invalid user name and password, login failed");
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(LoginDialogTest, ASuccessfulLoginLoadsTheRolesOfTheUser) {
    F_LoginR dialog;
    open(dialog);
    dialog.UserName->setText("dana");
    dialog.Password->setText("pw1");
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gLoggedIn, -1);
    EXPECT_EQ(gUserName, "dana");
    EXPECT_TRUE(gPermits().IsUserAdded("dana", 1));
    EXPECT_EQ(gUserRole, 0) << "the caller applies the role";
    ApplyCurrentUserRole();
    EXPECT_EQ(gUserRole, 1);
}

TEST_P(LoginDialogTest, ACancelledLoginKeepsTheUserAndRole) {
    insertPermit(2, "eli");
    // The earlier login is set up by hand: name, flag and permits are all in place before the role
    // is derived from them.
    gUserName = "eli";
    gLoggedIn = -1;
    gPermits().LoadUserAddedPermits("eli");
    ApplyCurrentUserRole();
    ASSERT_EQ(gUserRole, 2);
    {
        // The inner scope destroys the dialog before the checks, so they also cover whatever
        // closing it does.
        F_LoginR dialog;
        open(dialog);
        dialog.UserName->setText("dana");
        dialog.Password->setText("wrong");
        dialog.btnOk->click();
        dialog.btnCancel->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // The role is derived again from the loaded permits. Had the failed attempt loaded those of
    // "dana", this would give 1 instead of 2.
    ApplyCurrentUserRole();
    EXPECT_EQ(gUserName, "eli");
    EXPECT_EQ(gUserRole, 2);
    EXPECT_TRUE(gPermits().IsUserAdded("eli", 2));
}

#include "app/users/LoginDecision.h"

#include <gtest/gtest.h>

// Every combination of the start-up inputs, with what the user meets.
TEST(LoginDecisionTest, StartUpFollowsTheLoginTable) {
    enum Meets { Silent, Dialog, NoDialogLoggedIn, Nothing, FullAccess };
    struct Case {
        bool loginOnStart, admin, hidden, noUsers;
        Meets meets;
    };
    const Case cases[] = {
        // "loginOnStart" off: an administrator gives the silent login ...
        {false, true, false, false, Silent},
        {false, true, true, false, Silent},
        {false, true, false, true, Silent},
        // ... none gives everybody full access.
        {false, false, false, false, FullAccess},
        {false, false, true, false, FullAccess},
        {false, false, false, true, FullAccess},
        // "loginOnStart" on: the dialog, unless no user is stored ...
        {true, true, false, false, Dialog},
        {true, false, false, false, Dialog},
        {true, true, false, true, NoDialogLoggedIn},
        {true, false, false, true, NoDialogLoggedIn},
        // ... and nothing before the window is first opened when hidden.
        {true, true, true, false, Nothing},
        {true, false, true, true, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "L=" << c.loginOnStart << " A=" << c.admin
                                          << " HIDE=" << c.hidden << " empty=" << c.noUsers);
        Meets got = Nothing;
        switch (StartupLoginDecision(c.loginOnStart, c.admin, c.hidden)) {
        case StartupLogin::Silent:
            got = Silent;
            break;
        case StartupLogin::FullAccess:
            got = FullAccess;
            break;
        case StartupLogin::WaitForTray:
            got = Nothing;
            break;
        case StartupLogin::LoginCheck:
            got = LoginCheckDecision(c.noUsers, false, false) == LoginCheck::ShowDialog
                      ? Dialog
                      : NoDialogLoggedIn;
            break;
        }
        EXPECT_EQ(got, c.meets);
    }
}

TEST(LoginDecisionTest, TheLoginCheckAsksOnlyWhenItMust) {
    struct Case {
        bool noUsers, forced, loggedIn;
        LoginCheck check;
    };
    const Case cases[] = {
        {true, true, false, LoginCheck::NoUsers},
        {true, false, true, LoginCheck::NoUsers},
        {false, false, true, LoginCheck::AlreadyLoggedIn},
        {false, true, true, LoginCheck::ShowDialog},
        {false, false, false, LoginCheck::ShowDialog},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginCheckDecision(c.noUsers, c.forced, c.loggedIn), c.check)
            << c.noUsers << c.forced << c.loggedIn;
    // A cancelled dialog keeps the window hidden only while a login is required.
    EXPECT_FALSE(MayShowAfterDialog(true, false));
    EXPECT_TRUE(MayShowAfterDialog(true, true));
    EXPECT_TRUE(MayShowAfterDialog(false, false));
}

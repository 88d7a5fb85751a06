/*
 * Pure rules over flags, with no stored state: the first condition that fits decides, so the order
 * of the tests matters.
 */
#include "LoginDecision.h"

StartupLogin StartupLoginDecision(bool loginOnStart, bool adminDefined, bool hiddenStart) {
    // With loginOnStart set, the check runs even if no administrator exists.
    if (!adminDefined && !loginOnStart)
        return StartupLogin::FullAccess;
    if (!loginOnStart)
        return StartupLogin::Silent;
    return hiddenStart ? StartupLogin::WaitForTray : StartupLogin::LoginCheck;
}

LoginCheck LoginCheckDecision(bool noUsersDefined, bool forced, bool loggedIn) {
    if (noUsersDefined)
        return LoginCheck::NoUsers;
    if (!forced && loggedIn)
        return LoginCheck::AlreadyLoggedIn;
    return LoginCheck::ShowDialog;
}

bool MayShowAfterDialog(bool loginOnStart, bool loggedIn) {
    return !loginOnStart || loggedIn;
}

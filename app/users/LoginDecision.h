#pragma once

// The login rules of start-up and of the main window's login check, apart
// from the window so that every combination can be checked directly.

// What start-up does once the database is upgraded.
enum class StartupLogin {
    Silent,      // the operating-system user with its stored roles, no password
    LoginCheck,  // the login check (not forced) now; a failed one keeps the window hidden
    WaitForTray, // started hidden: the check runs when the window is first opened
    FullAccess,  // nobody is administrator yet: everybody is, in memory
};

StartupLogin StartupLoginDecision(bool loginOnStart, bool adminDefined, bool hiddenStart);

// What the login check does before it applies the role.
enum class LoginCheck {
    NoUsers,         // no users stored: logged in without a dialog
    AlreadyLoggedIn, // not forced and logged in: nothing to ask
    ShowDialog,
};

LoginCheck LoginCheckDecision(bool noUsersDefined, bool forced, bool loggedIn);

// Whether the window may be shown after the dialog closed.
bool MayShowAfterDialog(bool loginOnStart, bool loggedIn);

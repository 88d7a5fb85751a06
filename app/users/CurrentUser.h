#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

class C_Permits;
class C_Users;

// The program user of the session and the rights that come with the role.
// The login code sets them; the document model only reads them.

// Login name, or the Windows user name without a login ("0" when that is
// blank); the empty text before a login and after log-off.
extern QString gUserName;
// USER_ID after a login, Null after log-off, Empty before.
extern Variant gUserId;
// EMAIL after a login; empty after log-off.
extern QString gUserEmail;
// 1 administrator, 2 general user, 0 before the first role is applied.
extern int16_t gUserRole;
// Truth values (-1/0): true exactly while the user is an administrator.
extern int16_t gCanAddFolders;
extern int16_t gCanDeleteFolders;
// Truth value (-1/0): a login succeeded or none is needed; never set back.
extern int16_t gLoggedIn;

// The users table and the current user's roles, made on first use (the
// first use reads the database).
C_Users& gUsers();
C_Permits& gPermits();

// Role 1 held by gUserName gives the administrator and both folder rights;
// anything else the general user without them. Open windows then follow
// the new rights (UserRights::UserChanged).
void ApplyCurrentUserRole();
// Nobody: no roles, no name, the general user's rights. gLoggedIn stays.
void LogOffCurrentUser();

// Back to the state before any login, the two objects dropped (tests).
void ResetCurrentUserGlobals();

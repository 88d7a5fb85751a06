#pragma once

#include <QString>

#include <cstdint>

// The program user of the session and the rights that come with the role.
// The login code sets them; the document model only reads them.

// Login name, or the Windows user name without a login ("0" when that is
// blank); the empty text before a login and after log-off.
extern QString gUserName;
// 1 administrator, 2 general user, 0 before the first role is applied.
extern int16_t gUserRole;
// Truth values (-1/0): true exactly while the user is an administrator.
extern int16_t gCanAddFolders;
extern int16_t gCanDeleteFolders;

// Back to the state before any login (tests).
void ResetCurrentUserGlobals();

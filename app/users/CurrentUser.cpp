#include "CurrentUser.h"
#include "platform/core/GlobalsReset.h"

#include "app/data/DatabaseSession.h"

#include "C_Permits.h"
#include "C_Users.h"
#include "UserRights.h"

#include <memory>

QString gUserName;
Variant gUserId;
QString gUserEmail;
int16_t gUserRole = 0;
int16_t gCanAddFolders = 0;
int16_t gCanDeleteFolders = 0;
int16_t gLoggedIn = 0;

namespace {

std::unique_ptr<C_Users>& usersObject() {
    static std::unique_ptr<C_Users> users;
    return users;
}

std::unique_ptr<C_Permits>& permitsObject() {
    static std::unique_ptr<C_Permits> permits;
    return permits;
}

} // namespace

C_Users& gUsers() {
    auto& users = usersObject();
    if (!users)
        users = std::make_unique<C_Users>();
    return *users;
}

C_Permits& gPermits() {
    auto& permits = permitsObject();
    if (!permits)
        permits = std::make_unique<C_Permits>();
    return *permits;
}

void ApplyCurrentUserRole() {
    const bool admin = gPermits().IsUserAdded(gUserName, 1);
    gUserRole = admin ? 1 : 2;
    gCanAddFolders = admin ? -1 : 0;
    gCanDeleteFolders = admin ? -1 : 0;
    UserRights::CurrentUserChanged();
}

void LogOffCurrentUser() {
    gPermits().ClearUserAddedPermits();
    gUserId = Variant::null();
    gUserName.clear();
    gUserEmail.clear();
    gUserRole = 2;
    ApplyCurrentUserRole();
}

namespace {

// A new session: nobody is logged in and the roles are read again, from its
// database, when next asked. Quietly: the login or log-off that follows the
// renewal tells the windows who works now.
void forgetCurrentUser() {
    permitsObject().reset();
    // Nobody had a role yet: the session starts as the program does.
    if (gUserRole == 0 && gUserName.isEmpty())
        return;
    gUserId = Variant::null();
    gUserName.clear();
    gUserEmail.clear();
    gUserRole = 2;
    gCanAddFolders = 0;
    gCanDeleteFolders = 0;
}

} // namespace
TALLYBOOK_SESSION_HOLDER(forgetCurrentUser);

void ResetCurrentUserGlobals() {
    gUserName.clear();
    gUserId = Variant();
    gUserEmail.clear();
    gUserRole = 0;
    gCanAddFolders = 0;
    gCanDeleteFolders = 0;
    gLoggedIn = 0;
    usersObject().reset();
    permitsObject().reset();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetCurrentUserGlobals);

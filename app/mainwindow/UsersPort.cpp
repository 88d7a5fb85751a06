#include "UsersPort.h"

#include "app/foundation/RegistrySettings.h"
#include "app/users/CurrentUser.h"
#include "platform/core/GlobalsReset.h"

int16_t gLoggedIn = 0;

void ResetLoggedIn() {
    gLoggedIn = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetLoggedIn);

bool PendingC_Permits::IsToLogInWhenStart() {
    return RegGetLoginOnStart();
}

void PendingC_Permits::ArrPermitsSetPermit(int16_t role, const QString& userName, const QString&) {
    m_roles[role].insert(userName);
}

bool PendingC_Permits::IsUserAdded(const QString& userName, int16_t role) {
    return m_roles.value(role).contains(userName);
}

void PendingC_Permits::ApplyCurrentUserRole() {
    const bool admin = IsUserAdded(gUserName, 1);
    gUserRole = admin ? 1 : 2;
    gCanAddFolders = admin ? -1 : 0;
    gCanDeleteFolders = admin ? -1 : 0;
}

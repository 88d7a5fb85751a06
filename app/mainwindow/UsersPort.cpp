/*
 * Forwards the main window's questions and orders to the permit and user globals, to free
 * functions or to the login dialog, and keeps no state.
 */
#include "UsersPort.h"

#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/F_LoginR.h"
#include "app/users/UserRights.h"

bool ProgramPermits::IsAnyAdminDefined() {
    return gPermits().IsAnyAdminDefined();
}

bool ProgramPermits::IsToLogInWhenStart() {
    return gPermits().IsToLogInWhenStart();
}

void ProgramPermits::ArrPermitsSetPermit(int16_t role, const QString& userName,
                                         const QString& extra) {
    gPermits().ArrPermitsSetPermit(Variant(int32_t{role}), Variant(userName), Variant(extra));
}

void ProgramPermits::LoadUserAddedPermits(const QString& userName) {
    gPermits().LoadUserAddedPermits(userName);
}

bool ProgramPermits::SessionIsAdministrator() {
    return UserRights::SessionIsAdministrator();
}

// The leading :: in the body picks the free function; without it the method would call itself
// without end.
void ProgramPermits::ApplyCurrentUserRole() {
    ::ApplyCurrentUserRole();
}

void ProgramPermits::LogOffCurrentUser() {
    ::LogOffCurrentUser();
}

bool ProgramUsers::IsNoUsersDefined() {
    return gUsers().IsNoUsersDefined();
}

void ProgramLogin::ShowModal(QWidget* owner) {
    // A new dialog is made for each call, and exec returns once it is closed.
    F_LoginR dialog(owner);
    dialog.exec();
}

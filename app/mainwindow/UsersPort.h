#pragma once

#include "app/users/CurrentUser.h"

#include <QString>

#include <cstdint>

class QWidget;

// What the main window asks of the users subsystem: roles, the users table
// and the login dialog. The program's versions below go to gPermits, gUsers
// and F_LoginR; tests put scripted ones in their place.

class IC_Permits {
public:
    virtual ~IC_Permits() = default;
    // The role table holds an Administrator assignment.
    virtual bool IsAnyAdminDefined() = 0;
    // The "loginOnStart" setting.
    virtual bool IsToLogInWhenStart() = 0;
    // Gives the user a role in memory only (1 Administrator, 2 General User).
    virtual void ArrPermitsSetPermit(int16_t role, const QString& userName,
                                     const QString& extra) = 0;
    virtual void LoadUserAddedPermits(const QString& userName) = 0;
    // The session's user has an administrator's rights, as the commands
    // ask them now.
    virtual bool SessionIsAdministrator() = 0;
    // Sets the role and the folder rights of the current user.
    virtual void ApplyCurrentUserRole() = 0;
    // Nobody is logged in any more; gLoggedIn stays.
    virtual void LogOffCurrentUser() = 0;
};

class IC_Users {
public:
    virtual ~IC_Users() = default;
    virtual bool IsNoUsersDefined() = 0;
};

class IF_LoginR {
public:
    virtual ~IF_LoginR() = default;
    // Runs the login dialog modally; it sets gLoggedIn and the user itself.
    virtual void ShowModal(QWidget* owner) = 0;
};

class ProgramPermits : public IC_Permits {
public:
    bool IsAnyAdminDefined() override;
    bool IsToLogInWhenStart() override;
    void ArrPermitsSetPermit(int16_t role, const QString& userName, const QString& extra) override;
    void LoadUserAddedPermits(const QString& userName) override;
    bool SessionIsAdministrator() override;
    void ApplyCurrentUserRole() override;
    void LogOffCurrentUser() override;
};

class ProgramUsers : public IC_Users {
public:
    bool IsNoUsersDefined() override;
};

class ProgramLogin : public IF_LoginR {
public:
    void ShowModal(QWidget* owner) override;
};

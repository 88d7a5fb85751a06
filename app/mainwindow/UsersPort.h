#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

class QWidget;

// What the main window asks of the users subsystem: roles, the users table
// and the login dialog. Until that subsystem is built, the pending versions
// below stand in: the role table holds no administrator (so everybody gets
// full rights at start), the roles given at run time live in memory, the
// users table is empty and the login dialog never opens.

// Truth value (-1/0): a user is logged in (by the dialog, silently, or by the
// rules that give everybody rights).
extern int16_t gLoggedIn;
void ResetLoggedIn();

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
    virtual bool IsUserAdded(const QString& userName, int16_t role) = 0;
    // Sets the role and the folder rights of the current user.
    virtual void ApplyCurrentUserRole() = 0;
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

class PendingC_Permits : public IC_Permits {
public:
    bool IsAnyAdminDefined() override { return false; }
    bool IsToLogInWhenStart() override;
    void ArrPermitsSetPermit(int16_t role, const QString& userName, const QString&) override;
    void LoadUserAddedPermits(const QString&) override {}
    bool IsUserAdded(const QString& userName, int16_t role) override;
    // Administrator rights exactly while the current user holds role 1.
    void ApplyCurrentUserRole() override;

private:
    QHash<int16_t, QSet<QString>> m_roles;
};

class PendingC_Users : public IC_Users {
public:
    bool IsNoUsersDefined() override { return true; }
};

class PendingF_LoginR : public IF_LoginR {
public:
    void ShowModal(QWidget*) override {}
};

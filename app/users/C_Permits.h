#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <vector>

class QListWidget;

// One role and, in memory, the user name that holds it.
struct PermitItem {
    int32_t PermitId = 0;
    QString PermitName; // PERMIT_E, empty when Null
    Variant UserName;   // the holder, or Null / Empty when the loaded user lacks it
    Variant PermitPwd;
};

// The roles of T_PERMITS (ordered by their English name) and which of them
// one user name holds, in memory and in T_UserPermits. Only role 1 carries a
// right anywhere. Database errors are shown in a box and leave the memory as
// far as it got.
class C_Permits {
public:
    C_Permits();

    // Reads the roles again; every in-memory holder is gone afterwards.
    void ReloadPermits();
    void ClearUserAddedPermits();
    // The stored roles of that name replace the in-memory ones; the empty
    // name keeps them as they are.
    void LoadUserAddedPermits(const QString& userName);
    // In memory only; nothing happens without a role and a non-blank name.
    void ArrPermitsSetPermit(const Variant& permitId, const Variant& userName,
                             const Variant& permitPwd);
    // Stores the assignment (an existing one is left as it is), then marks it.
    bool AddUserPermit(const Variant& permitId, const Variant& userName, const Variant& permitPwd);
    void ArrPermitsRemPermit(const Variant& permitId, const Variant& userName,
                             const Variant& permitPwd);
    // Deletes the stored assignment, then clears it in memory.
    bool RemUserPermit(const Variant& permitId, const Variant& userName, const Variant& permitPwd);
    // The names of the roles with a holder / without one, the role id as
    // each entry's data (Qt::UserRole).
    void LoadUserAddedToListBox(QListWidget* list) const;
    void LoadNotAddedToListBox(QListWidget* list) const;
    // The in-memory holder of the role is exactly that name (letter case
    // counts); false for the empty name.
    bool IsUserAdded(const QString& userName, int32_t permitId) const;
    // Some stored assignment has role 1 (asks the database every time).
    bool IsAnyAdminDefined();
    // The "loginOnStart" setting.
    bool IsToLogInWhenStart();

    // The roles in order, with their in-memory holders.
    const std::vector<PermitItem>& Items() const { return ArrPermits; }

private:
    void LoadPermits();
    bool DbAddUserPermit(const Variant& permitId, const Variant& userName,
                         const Variant& permitPwd);
    bool DbRemUserPermit(const Variant& permitId, const Variant& userName);
    void fillListBox(QListWidget* list, bool withHolder) const;

    std::vector<PermitItem> ArrPermits;
};

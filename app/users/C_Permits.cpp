/*
 * Keeps the list of roles in memory, marks which of them a user name holds and carries changes to
 * the database. Adding and removing follow one order: the right is asked, the database is written,
 * UserRights is told, and only then is the memory changed. The constructor reads the roles without
 * holders, so LoadUserAddedPermits has to run before the list boxes or IsUserAdded can reflect a
 * user's stored roles.
 */
#include "C_Permits.h"

#include "UserRights.h"
#include "UsersStore.h"

#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"

#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QListWidget>

namespace {

bool isSet(const Variant& v) {
    return HasValue(v) && !IsBlankString(v);
}

void showError(const AppError& e) {
    MsgBox(e.Description(), vbOKOnly);
}

} // namespace

// Starts with one default item, id 0 and no name, which stays when no roles are found or the read
// fails.
C_Permits::C_Permits() : ArrPermits(1) {
    LoadPermits();
}

void C_Permits::LoadPermits() {
    try {
        const std::vector<PermitRow> rows = UsersStore::Permits();
        // An empty result keeps the previous list, as an error does.
        if (rows.empty())
            return;
        // Built aside and moved in whole, so the list is not seen half filled. The new items have
        // no holder yet.
        std::vector<PermitItem> items;
        for (const PermitRow& row : rows) {
            PermitItem item;
            item.PermitId = row.Id;
            item.PermitName = row.Name;
            items.push_back(item);
        }
        ArrPermits = std::move(items);
    } catch (const AppError& e) {
        showError(e);
    }
}

void C_Permits::ReloadPermits() {
    LoadPermits();
}

void C_Permits::ClearUserAddedPermits() {
    for (PermitItem& item : ArrPermits) {
        item.UserName = Variant::null();
        item.PermitPwd = Variant::null();
    }
}

void C_Permits::LoadUserAddedPermits(const QString& userName) {
    if (userName.isEmpty())
        return;
    // Cleared before the read, so when the query fails the previous user's roles are not shown as
    // this user's.
    ClearUserAddedPermits();
    try {
        for (const UserPermitRow& row : UsersStore::PermitsOfUser(userName))
            ArrPermitsSetPermit(row.PermitId, row.UserName, row.PermitPwd);
    } catch (const AppError& e) {
        showError(e);
    }
}

void C_Permits::ArrPermitsSetPermit(const Variant& permitId, const Variant& userName,
                                    const Variant& permitPwd) {
    // An id that is not a number is ignored too, which keeps toInt below meaningful.
    if (!isSet(userName) || !isSet(permitId) || !permitId.isNumeric())
        return;
    // The loop does not stop at a match; an id that is not in the list changes nothing.
    for (PermitItem& item : ArrPermits) {
        if (item.PermitId == permitId.toInt()) {
            item.UserName = userName;
            item.PermitPwd = permitPwd;
        }
    }
}

void C_Permits::ArrPermitsRemPermit(const Variant& permitId, const Variant& userName,
                                    const Variant&) {
    if (!isSet(userName) || !isSet(permitId) || !permitId.isNumeric())
        return;
    // The holder is not compared with userName: the role is cleared whoever is marked as holding
    // it.
    for (PermitItem& item : ArrPermits) {
        if (item.PermitId == permitId.toInt()) {
            item.UserName = Variant::null();
            item.PermitPwd = Variant::null();
        }
    }
}

bool C_Permits::AddUserPermit(const Variant& permitId, const Variant& userName,
                              const Variant& permitPwd) {
    if (!UserRights::Ask(RightsCommand::GiveRole))
        return false;
    // The database goes first, so a refused or failed write leaves the role unmarked in memory.
    if (!DbAddUserPermit(permitId, userName, permitPwd))
        return false;
    ArrPermitsSetPermit(permitId, userName, permitPwd);
    return true;
}

bool C_Permits::DbAddUserPermit(const Variant& permitId, const Variant& userName,
                                const Variant& permitPwd) {
    if (!HasValue(permitId)) {
        MsgBox(QStringLiteral("No valid permit accepted, action cancelled"), vbOKOnly);
        return false;
    }
    if (!HasValue(userName) || IsBlankString(userName)) {
        MsgBox(QStringLiteral("No valid user accepted, action cancelled"), vbOKOnly);
        return false;
    }
    try {
        UsersStore::AddUserPermit(permitId, userName, permitPwd);
        // Told after the write, so that rights worked out from here on can take the new assignment
        // into account.
        UserRights::RolesChanged();
        return true;
    } catch (const AppError& e) {
        showError(e);
        return false;
    }
}

bool C_Permits::RemUserPermit(const Variant& permitId, const Variant& userName,
                              const Variant& permitPwd) {
    if (!UserRights::Ask(RightsCommand::TakeRole))
        return false;
    // As when adding, a failed delete leaves the in-memory mark in place.
    if (!DbRemUserPermit(permitId, userName))
        return false;
    ArrPermitsRemPermit(permitId, userName, permitPwd);
    return true;
}

bool C_Permits::DbRemUserPermit(const Variant& permitId, const Variant& userName) {
    try {
        UsersStore::RemoveUserPermit(permitId, userName);
        UserRights::RolesChanged();
        return true;
    } catch (const AppError& e) {
        showError(e);
        return false;
    }
}

void C_Permits::fillListBox(QListWidget* list, bool withHolder) const {
    list->clear();
    for (const PermitItem& item : ArrPermits) {
        // A role passes for exactly one value of withHolder, so the two list boxes divide the
        // roles between them without overlap.
        if (HasValue(item.UserName) != withHolder)
            continue;
        // Constructing the entry with the list as parent appends it and gives the list ownership,
        // so it is not deleted here.
        auto* entry = new QListWidgetItem(item.PermitName, list);
        entry->setData(Qt::UserRole, item.PermitId);
    }
}

void C_Permits::LoadUserAddedToListBox(QListWidget* list) const {
    fillListBox(list, true);
}

void C_Permits::LoadNotAddedToListBox(QListWidget* list) const {
    fillListBox(list, false);
}

bool C_Permits::IsUserAdded(const QString& userName, int32_t permitId) const {
    if (userName.isEmpty())
        return false;
    for (const PermitItem& item : ArrPermits)
        if (item.PermitId == permitId && NzString(item.UserName) == userName)
            return true;
    return false;
}

bool C_Permits::IsAnyAdminDefined() {
    try {
        // A failed read also answers false, after its message box, so false alone does not prove
        // that there is no administrator.
        return UsersStore::AnyAdministrator();
    } catch (const AppError& e) {
        showError(e);
        return false;
    }
}

bool C_Permits::IsToLogInWhenStart() {
    return RegGetLoginOnStart();
}

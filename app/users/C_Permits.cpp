#include "C_Permits.h"

#include "UsersDb.h"

#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"

#include "platform/ado/Recordset.h"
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

C_Permits::C_Permits() : ArrPermits(1) {
    LoadPermits();
}

void C_Permits::LoadPermits() {
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T_PERMITS ORDER BY PERMIT_E"), cn, ado::adOpenStatic,
                ado::adLockReadOnly);
        if (rs.Eof())
            return;
        std::vector<PermitItem> items;
        for (; !rs.Eof(); rs.MoveNext()) {
            PermitItem item;
            item.PermitId = rs["PERMIT_ID"].Value().toInt();
            item.PermitName = NzString(rs["PERMIT_E"].Value());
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
    ClearUserAddedPermits();
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T_UserPermits WHERE UserName=?"), cn,
                ado::Params{Variant(userName)}, ado::adOpenStatic, ado::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext())
            ArrPermitsSetPermit(rs["PERMIT_ID"].Value(), rs["UserName"].Value(),
                                rs["PermitPwd"].Value());
    } catch (const AppError& e) {
        showError(e);
    }
}

void C_Permits::ArrPermitsSetPermit(const Variant& permitId, const Variant& userName,
                                    const Variant& permitPwd) {
    if (!isSet(userName) || !isSet(permitId) || !permitId.isNumeric())
        return;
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
    for (PermitItem& item : ArrPermits) {
        if (item.PermitId == permitId.toInt()) {
            item.UserName = Variant::null();
            item.PermitPwd = Variant::null();
        }
    }
}

bool C_Permits::AddUserPermit(const Variant& permitId, const Variant& userName,
                              const Variant& permitPwd) {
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
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T_UserPermits WHERE PERMIT_ID=? AND UserName=?"), cn,
                ado::Params{KeyParam(permitId), userName}, ado::adOpenKeyset,
                ado::adLockOptimistic);
        if (rs.Eof()) {
            rs.AddNew();
            rs["PERMIT_ID"] = KeyParam(permitId);
            rs["UserName"] = BlankToNull(userName);
            rs["PermitPwd"] = BlankToNull(permitPwd);
            rs.Update();
        }
        return true;
    } catch (const AppError& e) {
        showError(e);
        return false;
    }
}

bool C_Permits::RemUserPermit(const Variant& permitId, const Variant& userName,
                              const Variant& permitPwd) {
    if (!DbRemUserPermit(permitId, userName))
        return false;
    ArrPermitsRemPermit(permitId, userName, permitPwd);
    return true;
}

bool C_Permits::DbRemUserPermit(const Variant& permitId, const Variant& userName) {
    try {
        ado::Connection cn = OpenUsersDb();
        cn.Execute(QStringLiteral("DELETE FROM T_UserPermits WHERE PERMIT_ID=? AND UserName=?"),
                   ado::Params{KeyParam(permitId), userName});
        return true;
    } catch (const AppError& e) {
        showError(e);
        return false;
    }
}

void C_Permits::fillListBox(QListWidget* list, bool withHolder) const {
    list->clear();
    for (const PermitItem& item : ArrPermits) {
        if (HasValue(item.UserName) != withHolder)
            continue;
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
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT PERMIT_ID FROM T_UserPermits WHERE PERMIT_ID=?"), cn,
                ado::Params{Variant(int32_t{1})}, ado::adOpenForwardOnly, ado::adLockReadOnly);
        return !rs.Eof();
    } catch (const AppError& e) {
        showError(e);
        return false;
    }
}

bool C_Permits::IsToLogInWhenStart() {
    return RegGetLoginOnStart();
}

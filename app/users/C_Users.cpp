#include "C_Users.h"

#include "C_Permits.h"
#include "CurrentUser.h"
#include "LoginThrottle.h"
#include "UserRights.h"
#include "UsersLog.h"
#include "UsersStore.h"
#include "app/data/DatabaseSession.h"
#include "app/data/LockWait.h"

#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/TreeCtl.h"

#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/ui/MsgBox.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

const QString kLoginFailed = QStringLiteral("Invalid user name and password, login failed");

bool isMissing(const Variant& v) {
    return !HasValue(v) || IsBlankString(v);
}

// An unknown name, or a user whose password needs no hash work, costs as
// much as a wrong password, so the time a failed login takes does not tell
// whether the name exists or how its password is stored.
void spendVerifyTime(const QString& typed) {
    static const QString dummy = crypto::HashPassword(QStringLiteral("no user has this"));
    crypto::VerifyPassword(dummy, typed);
}

// Null stands for the empty password; a hash is verified; anything else is
// a password from before hashing, compared exactly.
bool passwordMatches(const Variant& stored, const QString& typed) {
    const QString text = HasValue(stored) ? stored.toString() : QString();
    if (HasValue(stored) && crypto::IsPasswordHash(text))
        return crypto::VerifyPassword(text, typed);
    spendVerifyTime(typed);
    if (!HasValue(stored))
        return typed.isEmpty();
    return !text.isEmpty() && crypto::EqualInConstantTime(text, typed);
}

// A user name as the log shows it: bounded, whatever was typed.
QString logged(const QString& userName) {
    return userName.left(64);
}

// Failures count against the users the database matched, however the name
// was typed: the server may match names that Qt folds apart. A name that
// matches nobody is slowed under its own text; the two kinds of key never
// meet.
void showError_C_Users(const AppError& e) {
    MsgBox(e.Description(), vbOKOnly);
}

} // namespace

C_Users::C_Users()
    : msg_NoUserIdError(QStringLiteral("There is no User Index provided, error")),
      msg_UserNameEmpty(QStringLiteral("There is no User Name provided, cancel")),
      msg_LoginNoUsName(QStringLiteral("There is no User Name provided, cancel")) {
    ValidateDataTables();
}

void C_Users::ValidateDataTables() {
    if (UsersStore::CreateTableIfMissing())
        return;
    try {
        UsersStore::WidenPasswordColumn();
        UsersStore::AddFailedLoginColumns();
    } catch (const AppError& e) {
        showError_C_Users(e);
    }
}

QString C_Users::GetNewUserName() {
    try {
        // Names are looked up as the database compares them: without case.
        QSet<QString> taken;
        for (const QString& name : UsersStore::Names())
            taken.insert(name.toCaseFolded());
        QString candidate = QStringLiteral("New User");
        for (int counter = 1; taken.contains(candidate.toCaseFolded()); ++counter)
            candidate = QStringLiteral("New User(%1)").arg(counter);
        User = Variant(candidate);
        return candidate;
    } catch (const AppError& e) {
        showError_C_Users(e);
        return QString();
    }
}

bool C_Users::Add() {
    if (!UserRights::Ask(RightsCommand::AddUser))
        return false;
    if (isMissing(User)) {
        MsgBox(msg_UserNameEmpty, vbCritical);
        return false;
    }
    try {
        USER_ID = UsersStore::AddUser({Variant(), User, PWD, EMAIL});
        return true;
    } catch (const AppError& e) {
        ErrMessage = e.Description();
        return false;
    }
}

bool C_Users::Save() {
    if (!UserRights::Ask(RightsCommand::SaveUserCard))
        return false;
    if (isMissing(User)) {
        MsgBox(msg_UserNameEmpty, vbExclamation);
        return false;
    }
    if (isMissing(USER_ID)) {
        MsgBox(msg_NoUserIdError, vbCritical);
        return false;
    }
    try {
        // The hash LoadData put into PWD comes back unchanged and is kept.
        // A lock held elsewhere asks Retry or Cancel; the boxes keep what
        // was typed either way.
        bool found = false;
        if (!WriteAskingAfterLockWaits(QStringLiteral("the user card"), [&] {
                found = UsersStore::SavePasswordAndEmail(USER_ID, PWD, EMAIL);
            }))
            return false;
        if (!found)
            ErrMessage = QStringLiteral("the user is no longer in the database");
        return found;
    } catch (const AppError& e) {
        ErrMessage = e.Description();
        return false;
    }
}

bool C_Users::UpdateName() {
    if (!UserRights::Ask(RightsCommand::RenameUser))
        return false;
    if (isMissing(USER_ID)) {
        MsgBox(msg_NoUserIdError, vbCritical);
        return false;
    }
    if (isMissing(User)) {
        MsgBox(msg_UserNameEmpty, vbExclamation);
        return false;
    }
    try {
        if (UsersStore::NameTakenByOther(User, USER_ID)) {
            if (gLanguage == 1 || gLanguage == 3)
                MsgBox(QStringLiteral("user already exist, update cancelled"), vbCritical);
            else if (gLanguage == 2)
                MsgBox(QStringLiteral("שם המשתמש כבר קיים, פעולה בוטלה"), vbCritical);
            return false;
        }
        const std::optional<UserRow> before = UsersStore::UserById(USER_ID);
        bool renamed = false;
        if (!WriteAskingAfterLockWaits(QStringLiteral("the user's new name"),
                                       [&] { renamed = UsersStore::Rename(USER_ID, User); }) ||
            !renamed)
            return false;
        // The session's own user renamed: its roles are stored under the
        // new name, and the rights are asked by name.
        if (before && !gUserName.isEmpty() && NzString(before->Name) == gUserName) {
            gUserName = NzString(User);
            gPermits().LoadUserAddedPermits(gUserName);
            ApplyCurrentUserRole();
        }
        return true;
    } catch (const AppError& e) {
        showError_C_Users(e);
        return false;
    }
}

bool C_Users::Del() {
    if (!UserRights::Ask(RightsCommand::DeleteUser))
        return false;
    if (isMissing(USER_ID)) {
        MsgBox(msg_NoUserIdError, vbCritical);
        return false;
    }
    try {
        const bool deleted = UsersStore::Delete(USER_ID);
        if (deleted)
            UserRights::RolesChanged();
        return deleted;
    } catch (const AppError& e) {
        showError_C_Users(e);
        return false;
    }
}

bool C_Users::LoadData(const Variant& userId) {
    if (!userId.isNumeric()) {
        MsgBox(msg_NoUserIdError, vbCritical);
        return false;
    }
    USER_ID = userId;
    try {
        const std::optional<UserRow> row = UsersStore::UserById(userId);
        if (!row)
            return false;
        User = row->Name;
        PWD = row->Password;
        EMAIL = row->Email;
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcUsers);
        return false;
    }
}

void C_Users::DefineTree(TreeCtl* tree, const ImageList* images) {
    tree->SetImageList(images);
    tree->SetStyle(7);
    tree->SetBorderStyle(1);
}

bool C_Users::LoadToTree(TreeCtl* tree) {
    try {
        const std::vector<UserRow> users = UsersStore::UsersByName();
        const QString root = QStringLiteral("R");
        tree->Add(QString(), tvwLast, root, QStringLiteral("Users"), Img_TreeRootFold);
        NodePtr last;
        for (const UserRow& user : users)
            last = tree->Add(root, tvwChild, QStringLiteral("U%1").arg(user.Id.toInt()),
                             NzString(user.Name), Img_TreeFoldClos, Img_TreeFoldOpen);
        if (!last)
            return false;
        last->EnsureVisible();
        NodePtr first = tree->Node(1);
        tree->SetSelectedItem(first);
        first->EnsureVisible();
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description() + QStringLiteral(" Error Number ") + QString::number(e.Number()),
               vbOKOnly);
        return false;
    }
}

bool C_Users::IsNoUsersDefined() {
    try {
        return !UsersStore::HasUsers();
    } catch (const AppError& e) {
        showError_C_Users(e);
        return false;
    }
}

bool C_Users::Login(const QString& userName, const QString& password) {
    if (userName.isEmpty()) {
        ErrMessage = msg_LoginNoUsName;
        return false;
    }
    LoginThrottle& throttle = gLoginThrottle();
    try {
        const std::vector<UserRow> users = UsersStore::UsersNamed(userName);
        // Each user found keeps its failures on its row; a name that finds
        // nobody is slowed in memory under what was typed.
        std::vector<FailedLogins> failed;
        for (const UserRow& user : users)
            failed.push_back(UsersStore::FailedLoginsOf(user.Id));
        qint64 wait = users.empty() ? throttle.WaitBefore(userName) : 0;
        for (const FailedLogins& record : failed)
            wait = std::max(wait, throttle.WaitOf(record));
        if (wait > 0) {
            const qint64 seconds = (wait + 999) / 1000;
            ErrMessage =
                QStringLiteral("Too many failed logins, wait %1 %2")
                    .arg(seconds)
                    .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
            qCWarning(lcUsers) << "login as" << logged(userName) << "refused: tried again" << wait
                               << "ms too soon";
            return false;
        }
        if (users.empty())
            spendVerifyTime(password);
        for (size_t i = 0; i < users.size(); ++i) {
            const UserRow& user = users[i];
            const Variant& stored = user.Password;
            if (!passwordMatches(stored, password))
                continue;
            if (failed[i].Failures != 0) {
                try {
                    UsersStore::SetFailedLogins(user.Id, FailedLogins());
                } catch (const AppError& e) {
                    qCWarning(lcUsers) << "the failed logins of user id" << user.Id.toString()
                                       << "stay stored:" << e.Number();
                }
            }
            // Another user: the session starts anew for them, nothing of
            // the one before carried over.
            if (NzString(user.Name) != gUserName)
                DatabaseSession::Renew(DatabaseSession::InUse());
            gUserId = user.Id;
            gUserName = NzString(user.Name);
            gUserEmail = NzString(user.Email);
            // A password from before hashing is hashed at its first use.
            if (HasValue(stored) && !crypto::IsPasswordHash(stored.toString())) {
                try {
                    UsersStore::SetPassword(gUserId, password);
                } catch (const AppError& e) {
                    qCWarning(lcUsers) << "the password of user id" << gUserId.toString()
                                       << "stays unhashed:" << e.Number();
                }
            }
            return true;
        }
        ErrMessage = kLoginFailed;
        int failures = 0;
        if (users.empty()) {
            wait = throttle.Failed(userName);
            failures = throttle.Failures(userName);
        }
        for (size_t i = 0; i < users.size(); ++i) {
            const FailedLogins next = throttle.AfterFailure(failed[i]);
            UsersStore::SetFailedLogins(users[i].Id, next);
            wait = std::max(wait, throttle.WaitOf(next));
            failures = std::max(failures, static_cast<int>(next.Failures));
        }
        qCWarning(lcUsers) << "failed login as" << logged(userName) << "-" << failures
                           << "in a row, next try in" << wait << "ms";
        return false;
    } catch (const AppError& e) {
        ErrMessage = e.Description();
        return false;
    }
}

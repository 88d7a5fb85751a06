#include "C_Users.h"

#include "CurrentUser.h"
#include "LoginThrottle.h"
#include "UsersDb.h"
#include "UsersLog.h"

#include "app/controls/TreeCtl.h"
#include "app/data/DB_CONNECT.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"

#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/ui/MsgBox.h"

#include <QSet>

namespace {

const QString kTable = QStringLiteral("T_USERS");
const QString kLoginFailed = QStringLiteral("Invalid user name and password, login failed");

bool isMissing(const Variant& v) {
    return !HasValue(v) || IsBlankString(v);
}

ColumnDef textColumn(const char* name, int16_t size) {
    ColumnDef d;
    d.Name = QString::fromLatin1(name);
    d.TypeName = QStringLiteral("TEXT");
    d.Size = size;
    return d;
}

ColumnDefList usersTableDefs() {
    ColumnDef id;
    id.Name = QStringLiteral("USER_ID");
    id.TypeName = QStringLiteral("INT");
    id.NotNull = -1;
    id.IsKey = -1;
    id.KeyName = QStringLiteral("pkUserID");
    id.KeyColumns = QStringLiteral("USER_ID");
    return {id, textColumn("UserName", 20), textColumn("UserPwd", C_Users::kPasswordColumnSize),
            textColumn("EMAIL", 80)};
}

// What UserPwd receives for a typed password: Null for none, else its hash.
Variant storedPassword(const Variant& password) {
    if (isMissing(password))
        return Variant::null();
    return Variant(crypto::HashPassword(password.toString()));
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

void showError_C_Users(const AppError& e) {
    MsgBox(e.Description(), vbOKOnly);
}

// The row of one user id (none when no row has it).
ado::Recordset userRow(const ado::Connection& cn, const Variant& id, int cursorType) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_USERS WHERE USER_ID=?"), cn, ado::Params{KeyParam(id)},
            cursorType,
            cursorType == ado::adOpenStatic ? ado::adLockReadOnly : ado::adLockOptimistic);
    return rs;
}

} // namespace

C_Users::C_Users()
    : msg_NoUserIdError(QStringLiteral("There is no User Index provided, error")),
      msg_UserNameEmpty(QStringLiteral("There is no User Name provided, cancel")),
      msg_LoginNoUsName(QStringLiteral("There is no User Name provided, cancel")) {
    ValidateDataTables();
}

void C_Users::ValidateDataTables() {
    const QString dbPath = GetDbLocation();
    if (!TableExists(dbPath, kTable)) {
        CreateTableFromDefs(dbPath, kTable, usersTableDefs());
        return;
    }
    try {
        WidenTextColumn(dbPath, kTable, QStringLiteral("UserPwd"), kPasswordColumnSize);
    } catch (const AppError& e) {
        showError_C_Users(e);
    }
}

int32_t C_Users::NewID() {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT Max(USER_ID) AS MAX_ID FROM T_USERS;"), cn, ado::adOpenStatic,
            ado::adLockReadOnly);
    rs.MoveFirst();
    const Variant max = rs["MAX_ID"].Value();
    return HasValue(max) ? max.toInt() + 1 : 1;
}

QString C_Users::GetNewUserName() {
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT UserName FROM T_USERS"), cn, ado::adOpenStatic,
                ado::adLockReadOnly);
        // Names are looked up as the database compares them: without case.
        QSet<QString> taken;
        for (; !rs.Eof(); rs.MoveNext())
            taken.insert(NzString(rs["UserName"].Value()).toCaseFolded());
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
    if (isMissing(User)) {
        MsgBox(msg_UserNameEmpty, vbCritical);
        return false;
    }
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(kTable, cn, ado::adOpenKeyset, ado::adLockOptimistic, ado::adCmdTableDirect);
        rs.AddNew();
        rs["USER_ID"] = Variant(NewID());
        rs["UserName"] = BlankToNull(User);
        rs["UserPwd"] = storedPassword(PWD);
        rs["EMAIL"] = BlankToNull(EMAIL);
        USER_ID = rs["USER_ID"].Value();
        rs.Update();
        return true;
    } catch (const AppError& e) {
        ErrMessage = e.Description();
        return false;
    }
}

bool C_Users::Save() {
    if (isMissing(User)) {
        MsgBox(msg_UserNameEmpty, vbExclamation);
        return false;
    }
    if (isMissing(USER_ID)) {
        MsgBox(msg_NoUserIdError, vbCritical);
        return false;
    }
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs = userRow(cn, USER_ID, ado::adOpenKeyset);
        if (rs.Eof())
            return false;
        rs.MoveFirst();
        // The hash LoadData put into PWD comes back unchanged: keep it.
        const Variant stored = rs["UserPwd"].Value();
        const bool unchangedHash = HasValue(PWD) && HasValue(stored) &&
                                   PWD.toString() == stored.toString() &&
                                   crypto::IsPasswordHash(stored.toString());
        if (!unchangedHash)
            rs["UserPwd"] = storedPassword(PWD);
        rs["EMAIL"] = BlankToNull(EMAIL);
        rs.Update();
        return true;
    } catch (const AppError& e) {
        ErrMessage = e.Description();
        return false;
    }
}

bool C_Users::UpdateName() {
    if (isMissing(USER_ID)) {
        MsgBox(msg_NoUserIdError, vbCritical);
        return false;
    }
    if (isMissing(User)) {
        MsgBox(msg_UserNameEmpty, vbExclamation);
        return false;
    }
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Recordset other;
        other.Open(QStringLiteral("select * from T_USERS where UserName=? and USER_ID<>?"), cn,
                   ado::Params{User, KeyParam(USER_ID)}, ado::adOpenKeyset, ado::adLockOptimistic);
        if (!other.Eof()) {
            if (gLanguage == 1 || gLanguage == 3)
                MsgBox(QStringLiteral("user already exist, update cancelled"), vbCritical);
            else if (gLanguage == 2)
                MsgBox(QStringLiteral("שם המשתמש כבר קיים, פעולה בוטלה"), vbCritical);
            return false;
        }
        other.Close();
        // The user row and its role assignments change together or not at all.
        ado::Transaction trans(cn);
        ado::Recordset rs = userRow(cn, USER_ID, ado::adOpenKeyset);
        if (rs.Eof())
            return false;
        const Variant oldName = rs["UserName"].Value();
        rs["UserName"] = BlankToNull(User);
        rs.Update();
        cn.Execute(QStringLiteral("update T_UserPermits set UserName=? where UserName=?"),
                   ado::Params{User, oldName});
        trans.Commit();
        return true;
    } catch (const AppError& e) {
        showError_C_Users(e);
        return false;
    }
}

bool C_Users::Del() {
    if (isMissing(USER_ID)) {
        MsgBox(msg_NoUserIdError, vbCritical);
        return false;
    }
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Transaction trans(cn);
        ado::Recordset rs = userRow(cn, USER_ID, ado::adOpenKeyset);
        if (rs.Eof())
            return false;
        const Variant name = rs["UserName"].Value();
        if (HasValue(name))
            cn.Execute(QStringLiteral("DELETE FROM T_UserPermits WHERE UserName=?"),
                       ado::Params{name});
        rs.Delete();
        trans.Commit();
        return true;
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
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs = userRow(cn, userId, ado::adOpenStatic);
        if (rs.Eof())
            return false;
        User = rs["UserName"].Value();
        PWD = rs["UserPwd"].Value();
        EMAIL = rs["EMAIL"].Value();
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
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T_USERS WHERE USER_ID Is Not Null ORDER BY UserName"),
                cn, ado::adOpenStatic, ado::adLockReadOnly);
        const QString root = QStringLiteral("R");
        tree->Add(QString(), tvwLast, root, QStringLiteral("Users"), Img_TreeRootFold);
        NodePtr last;
        for (; !rs.Eof(); rs.MoveNext())
            last =
                tree->Add(root, tvwChild, QStringLiteral("U%1").arg(rs["USER_ID"].Value().toInt()),
                          NzString(rs["UserName"].Value()), Img_TreeFoldClos, Img_TreeFoldOpen);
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
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(kTable, cn, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdTableDirect);
        return rs.RecordCount() == 0;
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
    if (const qint64 wait = throttle.WaitBefore(userName); wait > 0) {
        const qint64 seconds = (wait + 999) / 1000;
        ErrMessage = QStringLiteral("Too many failed logins, wait %1 %2")
                         .arg(seconds)
                         .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
        qCWarning(lcUsers) << "login as" << logged(userName) << "refused: tried again" << wait
                           << "ms too soon";
        return false;
    }
    try {
        ado::Connection cn = OpenUsersDb();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T_USERS WHERE UserName=?"), cn,
                ado::Params{Variant(userName)}, ado::adOpenStatic, ado::adLockReadOnly);
        if (rs.Eof())
            spendVerifyTime(password);
        for (; !rs.Eof(); rs.MoveNext()) {
            const Variant stored = rs["UserPwd"].Value();
            if (!passwordMatches(stored, password))
                continue;
            throttle.Succeeded(userName);
            gUserId = rs["USER_ID"].Value();
            gUserName = NzString(rs["UserName"].Value());
            gUserEmail = NzString(rs["EMAIL"].Value());
            // A password from before hashing is hashed at its first use.
            if (HasValue(stored) && !crypto::IsPasswordHash(stored.toString())) {
                try {
                    cn.Execute(QStringLiteral("UPDATE T_USERS SET UserPwd=? WHERE USER_ID=?"),
                               ado::Params{storedPassword(Variant(password)), gUserId});
                } catch (const AppError& e) {
                    qCWarning(lcUsers) << "the password of user id" << gUserId.toString()
                                       << "stays unhashed:" << e.Number();
                }
            }
            return true;
        }
        ErrMessage = kLoginFailed;
        const qint64 wait = throttle.Failed(userName);
        qCWarning(lcUsers) << "failed login as" << logged(userName) << "-"
                           << throttle.Failures(userName) << "in a row, next try in" << wait
                           << "ms";
        return false;
    } catch (const AppError& e) {
        ErrMessage = e.Description();
        return false;
    }
}

/*
 * Reads and writes the user accounts, the roles they hold and their failed-login records. The
 * functions that work on rows open a connection for each call, except AdministratorsOf, which uses
 * its caller's; those that shape the table work on the database path. T_USERS is keyed by USER_ID,
 * but T_UserPermits refers to a user by name, so renaming and deleting change both tables in one
 * transaction. Typed passwords go through storedPassword before they are written. The failed-login
 * columns must exist before their record is read or written.
 */
#include "UsersStore.h"

#include "UsersDb.h"

#include "app/data/DB_CONNECT.h"
#include "app/data/KeyCounter.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/crypto/PasswordHash.h"

namespace UsersStore {

namespace {

const QString kTable = QStringLiteral("T_USERS");

struct FailedLoginColumn {
    const char* name;
    const char* type;
};
// Used both for a new table and for adding to an existing one, so the two end up with the same
// columns. The times are BIGINT because milliseconds since the epoch do not fit into 32 bits.
const FailedLoginColumn kFailedLoginColumns[] = {
    {"FAILED_LOGINS", "INT"}, {"LAST_FAILED_LOGIN", "BIGINT"}, {"LOGIN_WAIT_UNTIL", "BIGINT"}};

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
    ColumnDefList defs{id, textColumn("UserName", 20), textColumn("UserPwd", kPasswordColumnSize),
                       textColumn("EMAIL", 80)};
    for (const FailedLoginColumn& c : kFailedLoginColumns) {
        ColumnDef d;
        d.Name = QString::fromLatin1(c.name);
        d.TypeName = QString::fromLatin1(c.type);
        defs.push_back(d);
    }
    return defs;
}

// What UserPwd receives for a typed password: Null for none, else its hash.
Variant storedPassword(const Variant& password) {
    // A blank password is stored as Null, not as the hash of a blank text, so that no password has
    // a single stored form.
    if (!HasValue(password) || IsBlankString(password))
        return Variant::null();
    return Variant(crypto::HashPassword(password.toString()));
}

// The row of one user id (none when no row has it).
ado::Recordset userRow(const ado::Connection& cn, const Variant& id, int cursorType) {
    ado::Recordset rs;
    // The cursor type also chooses the lock: a static cursor is for reading, and any other gets a
    // lock that lets the caller change or delete the row through the recordset.
    rs.Open(QStringLiteral("SELECT * FROM T_USERS WHERE USER_ID=?"), cn, ado::Params{KeyParam(id)},
            cursorType,
            cursorType == ado::adOpenStatic ? ado::adLockReadOnly : ado::adLockOptimistic);
    return rs;
}

// The password is handed out as stored, normally a hash; SavePasswordAndEmail recognises it when
// it comes back.
UserRow readRow(ado::Recordset& rs) {
    return {rs["USER_ID"].Value(), rs["UserName"].Value(), rs["UserPwd"].Value(),
            rs["EMAIL"].Value()};
}

std::vector<UserRow> readRows(ado::Recordset& rs) {
    std::vector<UserRow> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back(readRow(rs));
    return out;
}

} // namespace

bool CreateTableIfMissing() {
    const QString dbPath = GetDbLocation();
    if (TableExists(dbPath, kTable))
        return false;
    // A new table already has the full password width and the failed-login columns, so it needs
    // neither of the two upgrade functions below.
    CreateTableFromDefs(dbPath, kTable, usersTableDefs());
    return true;
}

void WidenPasswordColumn() {
    WidenTextColumn(GetDbLocation(), kTable, QStringLiteral("UserPwd"), kPasswordColumnSize);
}

void AddFailedLoginColumns() {
    const QString dbPath = GetDbLocation();
    // Each column is tested by itself, so a run that stopped after the first one can be repeated
    // and adds just the missing ones.
    for (const FailedLoginColumn& c : kFailedLoginColumns)
        if (!ColumnExists(dbPath, kTable, QString::fromLatin1(c.name)))
            AddColumn(dbPath, kTable, QString::fromLatin1(c.name), QString::fromLatin1(c.type),
                      Variant(), Variant());
}

QStringList Names() {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    // Without ORDER BY the names come in no promised order; UsersByName sorts.
    rs.Open(QStringLiteral("SELECT UserName FROM T_USERS"), cn, ado::adOpenStatic,
            ado::adLockReadOnly);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext())
        out << NzString(rs["UserName"].Value());
    return out;
}

std::optional<UserRow> UserById(const Variant& id) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs = userRow(cn, id, ado::adOpenStatic);
    if (rs.Eof())
        return std::nullopt;
    return readRow(rs);
}

// Can give several rows, since the table's key covers USER_ID and not the name. Whether letter
// case matters is left to the database's comparison.
std::vector<UserRow> UsersNamed(const QString& name) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_USERS WHERE UserName=?"), cn,
            ado::Params{Variant(name)}, ado::adOpenStatic, ado::adLockReadOnly);
    return readRows(rs);
}

std::vector<UserRow> UsersByName() {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_USERS WHERE USER_ID Is Not Null ORDER BY UserName"), cn,
            ado::adOpenStatic, ado::adLockReadOnly);
    return readRows(rs);
}

bool HasUsers() {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(kTable, cn, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdTableDirect);
    return rs.RecordCount() != 0;
}

bool NameTakenByOther(const Variant& name, const Variant& id) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    // Leaving out the user's own row lets a user keep the present name. For a new user, pass a
    // number no row has: in SQL a comparison with Null is not true for any row, so a Null id would
    // find no clash.
    rs.Open(QStringLiteral("select * from T_USERS where UserName=? and USER_ID<>?"), cn,
            ado::Params{name, KeyParam(id)}, ado::adOpenKeyset, ado::adLockOptimistic);
    return !rs.Eof();
}

Variant AddUser(const UserRow& row) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(kTable, cn, ado::adOpenKeyset, ado::adLockOptimistic, ado::adCmdTableDirect);
    // Counted with the row: a deleted user's key is never handed out again.
    ado::Transaction transaction(cn);
    const int32_t newId = KeyCounter::Take(cn, kTable, QStringLiteral("USER_ID"));
    rs.AddNew();
    rs["USER_ID"] = Variant(newId);
    rs["UserName"] = BlankToNull(row.Name);
    rs["UserPwd"] = storedPassword(row.Password);
    rs["EMAIL"] = BlankToNull(row.Email);
    // Read while the new row is still the current one, so the caller gets the id as the recordset
    // holds it.
    const Variant id = rs["USER_ID"].Value();
    rs.Update();
    transaction.Commit();
    return id;
}

// A blank password is written too and clears the stored one. A caller that wants to keep the
// password has to pass back the stored hash.
bool SavePasswordAndEmail(const Variant& id, const Variant& typedPassword, const Variant& email) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs = userRow(cn, id, ado::adOpenKeyset);
    if (rs.Eof())
        return false;
    rs.MoveFirst();
    // The hash a load gave out comes back unchanged: keep it.
    const Variant stored = rs["UserPwd"].Value();
    // Hashing a returned hash again would lock the user out, as the real password would no longer
    // match. If the stored value equals the typed one but is not a hash, the test fails on purpose
    // and the value is replaced by its hash.
    const bool unchangedHash = HasValue(typedPassword) && HasValue(stored) &&
                               typedPassword.toString() == stored.toString() &&
                               crypto::IsPasswordHash(stored.toString());
    if (!unchangedHash)
        rs["UserPwd"] = storedPassword(typedPassword);
    rs["EMAIL"] = BlankToNull(email);
    rs.Update();
    return true;
}

FailedLogins FailedLoginsOf(const Variant& id) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT FAILED_LOGINS, LAST_FAILED_LOGIN, LOGIN_WAIT_UNTIL FROM T_USERS "
                           "WHERE USER_ID=?"),
            cn, ado::Params{KeyParam(id)}, ado::adOpenForwardOnly, ado::adLockReadOnly);
    FailedLogins out;
    // An unknown id gives the same empty record as a user without failures.
    if (rs.Eof())
        return out;
    // AddUser leaves these columns unset, so Null is normal until a first record is stored and
    // reads as 0.
    const auto number = [&rs](const char* column) {
        const Variant v = rs[QString::fromLatin1(column)].Value();
        return HasValue(v) ? v.toLongLong() : int64_t{0};
    };
    out.Failures = static_cast<int32_t>(number("FAILED_LOGINS"));
    out.LastMs = number("LAST_FAILED_LOGIN");
    out.UntilMs = number("LOGIN_WAIT_UNTIL");
    return out;
}

// Replaces the whole record and adds nothing to it: the caller reads the old one, lets
// LoginThrottle::AfterFailure count, and stores the result. An id without a row changes nothing.
void SetFailedLogins(const Variant& id, const FailedLogins& failed) {
    ado::Connection cn = OpenUsersDb();
    cn.Execute(QStringLiteral("UPDATE T_USERS SET FAILED_LOGINS=?, LAST_FAILED_LOGIN=?, "
                              "LOGIN_WAIT_UNTIL=? WHERE USER_ID=?"),
               ado::Params{Variant(failed.Failures), Variant(failed.LastMs),
                           Variant(failed.UntilMs), KeyParam(id)});
}

// Takes typed text only. Unlike SavePasswordAndEmail it does not recognise a stored hash and would
// hash it again; an empty text stores Null.
void SetPassword(const Variant& id, const QString& typedPassword) {
    ado::Connection cn = OpenUsersDb();
    cn.Execute(QStringLiteral("UPDATE T_USERS SET UserPwd=? WHERE USER_ID=?"),
               ado::Params{storedPassword(Variant(typedPassword)), id});
}

bool Rename(const Variant& id, const Variant& newName) {
    ado::Connection cn = OpenUsersDb();
    ado::Transaction trans(cn);
    ado::Recordset rs = userRow(cn, id, ado::adOpenKeyset);
    if (rs.Eof())
        return false;
    // Must be read before the new name is assigned, because the role rows are found by the old
    // one.
    const Variant oldName = rs["UserName"].Value();
    rs["UserName"] = BlankToNull(newName);
    rs.Update();
    // Without this the renamed user would lose every role, and a sole administrator the
    // administrator's rights with them.
    cn.Execute(QStringLiteral("update T_UserPermits set UserName=? where UserName=?"),
               ado::Params{newName, oldName});
    trans.Commit();
    return true;
}

bool Delete(const Variant& id) {
    ado::Connection cn = OpenUsersDb();
    ado::Transaction trans(cn);
    ado::Recordset rs = userRow(cn, id, ado::adOpenKeyset);
    if (rs.Eof())
        return false;
    const Variant name = rs["UserName"].Value();
    // Role rows left behind would pass to the next user created under the same name. A Null name
    // equals no row in SQL, so there is nothing to delete for it.
    if (HasValue(name))
        cn.Execute(QStringLiteral("DELETE FROM T_UserPermits WHERE UserName=?"), ado::Params{name});
    rs.Delete();
    trans.Commit();
    return true;
}

std::vector<PermitRow> Permits() {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_PERMITS ORDER BY PERMIT_E"), cn, ado::adOpenStatic,
            ado::adLockReadOnly);
    std::vector<PermitRow> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({rs["PERMIT_ID"].Value().toInt(), NzString(rs["PERMIT_E"].Value())});
    return out;
}

std::vector<UserPermitRow> PermitsOfUser(const QString& userName) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_UserPermits WHERE UserName=?"), cn,
            ado::Params{Variant(userName)}, ado::adOpenStatic, ado::adLockReadOnly);
    std::vector<UserPermitRow> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({rs["PERMIT_ID"].Value(), rs["UserName"].Value(), rs["PermitPwd"].Value()});
    return out;
}

void AddUserPermit(const Variant& permitId, const Variant& userName, const Variant& permitPwd) {
    ado::Connection cn = OpenUsersDb();
    ado::Recordset rs;
    // The search for the pair also serves as the target of the insert. If the user already has the
    // role, the call ends without a second row and leaves the stored PermitPwd as it was.
    rs.Open(QStringLiteral("SELECT * FROM T_UserPermits WHERE PERMIT_ID=? AND UserName=?"), cn,
            ado::Params{KeyParam(permitId), userName}, ado::adOpenKeyset, ado::adLockOptimistic);
    if (!rs.Eof())
        return;
    rs.AddNew();
    rs["PERMIT_ID"] = KeyParam(permitId);
    rs["UserName"] = BlankToNull(userName);
    rs["PermitPwd"] = BlankToNull(permitPwd);
    rs.Update();
}

void RemoveUserPermit(const Variant& permitId, const Variant& userName) {
    ado::Connection cn = OpenUsersDb();
    // Taking away a role the user does not hold deletes nothing and raises no error here.
    cn.Execute(QStringLiteral("DELETE FROM T_UserPermits WHERE PERMIT_ID=? AND UserName=?"),
               ado::Params{KeyParam(permitId), userName});
}

bool AnyAdministrator() {
    ado::Connection cn = OpenUsersDb();
    // The empty name only fills the placeholder; the count for the user is ignored.
    return AdministratorsOf(cn, QString()).any;
}

// Role id 1 is the administrator's. It is bound twice because the placeholders are filled by
// position, one for each count.
Administrators AdministratorsOf(ado::Connection& cn, const QString& userName) {
    // One round trip: the rights are asked before every search and command.
    const Variant administrator(int32_t{1});
    ado::Recordset rs;
    rs.Open(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM T_UserPermits WHERE PERMIT_ID=?) AS ANY_HELD, "
            "(SELECT COUNT(*) FROM T_UserPermits WHERE PERMIT_ID=? AND UserName=?) AS USER_HELD"),
        cn, ado::Params{administrator, administrator, Variant(userName)}, ado::adOpenForwardOnly,
        ado::adLockReadOnly);
    // Two counts without an outer FROM give exactly one row, so no test for Eof is needed. If one
    // other user holds the role, the counts are 1 and 0, which gives any true and user false:
    // administratorNow then refuses.
    return {rs["ANY_HELD"].Value().toInt() > 0, rs["USER_HELD"].Value().toInt() > 0};
}

} // namespace UsersStore

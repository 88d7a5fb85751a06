#pragma once

#include "platform/ado/Connection.h"
#include "platform/core/Variant.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// One row of T_USERS as it is stored: Password holds the stored hash (or a
// password from before hashing), Null for none.
struct UserRow {
    Variant Id;
    Variant Name;
    Variant Password;
    Variant Email;
};

// The failed logins in a row of one user, kept on its T_USERS row so that
// a restart or another computer finds them; times in milliseconds since the
// epoch, all 0 for none.
struct FailedLogins {
    int32_t Failures = 0;
    int64_t LastMs = 0;  // the last failure
    int64_t UntilMs = 0; // no try before
};

// One role of T_PERMITS.
struct PermitRow {
    int32_t Id = 0;
    QString Name; // PERMIT_E, empty when Null
};

// One role assignment of T_UserPermits.
struct UserPermitRow {
    Variant PermitId;
    Variant UserName;
    Variant PermitPwd;
};

// The program's users in T_USERS, the roles in T_PERMITS and their
// assignments in T_UserPermits, on the main database. Typed passwords are stored as salted
// hashes, an empty one as Null. Database errors reach the caller as AppError.
namespace UsersStore {

// Width of UserPwd: a hash string of the password library fits.
constexpr int16_t kPasswordColumnSize = 128;

// Creates T_USERS when it is missing; true when it did.
bool CreateTableIfMissing();
// Widens an older UserPwd for hashes.
void WidenPasswordColumn();
// Adds the failed-login columns to an older T_USERS.
void AddFailedLoginColumns();

// Every user name, as stored.
QStringList Names();
// The user of that id, if there is one.
std::optional<UserRow> UserById(const Variant& id);
// The users of that name (the database compares as it does).
std::vector<UserRow> UsersNamed(const QString& name);
// Every user with an id, by name.
std::vector<UserRow> UsersByName();
bool HasUsers();
// True when another user than id has that name.
bool NameTakenByOther(const Variant& name, const Variant& id);

// Adds a user with a new id and returns it; row.Password is the typed one.
Variant AddUser(const UserRow& row);
// Writes the typed password and the e-mail address of a user; a password that
// is the stored hash itself keeps it. False when the user is gone.
bool SavePasswordAndEmail(const Variant& id, const Variant& typedPassword, const Variant& email);
// The failed logins of that user (none for a user that is gone).
FailedLogins FailedLoginsOf(const Variant& id);
void SetFailedLogins(const Variant& id, const FailedLogins& failed);

// Stores the typed password's hash for the user.
void SetPassword(const Variant& id, const QString& typedPassword);
// Renames the user; its role assignments move along, together or not at
// all. False when the user is gone.
bool Rename(const Variant& id, const Variant& newName);
// Deletes the user and the role assignments of its name, together or not at
// all. False when the user is gone.
bool Delete(const Variant& id);

// Every role, by its English name.
std::vector<PermitRow> Permits();
// The role assignments of that user name.
std::vector<UserPermitRow> PermitsOfUser(const QString& userName);
// Stores the assignment; an existing one is left as it is.
void AddUserPermit(const Variant& permitId, const Variant& userName, const Variant& permitPwd);
void RemoveUserPermit(const Variant& permitId, const Variant& userName);
// Some assignment has role 1.
bool AnyAdministrator();
// Whether some assignment has role 1 and whether that user name's has,
// read in one statement.
struct Administrators {
    bool any = false;
    bool user = false;
};
Administrators AdministratorsOf(ado::Connection& cn, const QString& userName);

} // namespace UsersStore

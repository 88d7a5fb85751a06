/*
 * Decides whether the current user may run a command, from a table of rules and the roles stored
 * at that moment. The rule found in kRules picks the right in memory that counts while no
 * administrator is stored; once one is, the stored role alone decides. Ask and Require start from
 * the same answer as May and differ in how they report a refusal. Changes of user or role go out
 * through the signal of the single instance, and listeners then ask again.
 */
#include "UserRights.h"

#include "C_Permits.h"
#include "CurrentUser.h"
#include "UsersDb.h"
#include "UsersLog.h"
#include "UsersStore.h"

#include "app/foundation/SessionScope.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// Who may run a command.
enum class Who {
    // An administrator, or anybody while no administrator is stored:
    // until then nobody can be told apart.
    AdministratorOnceOneExists,
    // Only an administrator; before any is stored, the folder rights and
    // the role the start gave in memory (full access gives them).
    FolderAdder,
    FolderDeleter,
    // The role, which also shows every user's links.
    AdministratorRole,
};

// The refusal text serves the log, the box and the exception; the icon is used by the box alone.
struct Rule {
    RightsCommand command;
    Who who;
    const char* refusal;
    int icon = vbExclamation;
};

// "Permission denied" in the program's error numbers.
constexpr long kPermissionDenied = 70;

// The first row that matches a command is used, so a second row for the same command would have no
// effect.
const Rule kRules[] = {
    {RightsCommand::AddUser, Who::AdministratorOnceOneExists,
     "Only an administrator may add a user."},
    {RightsCommand::RenameUser, Who::AdministratorOnceOneExists,
     "Only an administrator may rename a user."},
    {RightsCommand::DeleteUser, Who::AdministratorOnceOneExists,
     "Only an administrator may delete a user."},
    {RightsCommand::SaveUserCard, Who::AdministratorOnceOneExists,
     "Only an administrator may change a user's password or e-mail address."},
    {RightsCommand::GiveRole, Who::AdministratorOnceOneExists,
     "Only an administrator may give a role."},
    {RightsCommand::TakeRole, Who::AdministratorOnceOneExists,
     "Only an administrator may take a role away."},
    {RightsCommand::SaveSecurityOptions, Who::AdministratorOnceOneExists,
     "Only an administrator may change the security options."},
    {RightsCommand::AddBasisRecord, Who::AdministratorOnceOneExists,
     "Only an administrator may add to a shared list."},
    {RightsCommand::ChangeBasisRecord, Who::AdministratorOnceOneExists,
     "Only an administrator may change a shared list."},
    {RightsCommand::CreateList, Who::AdministratorOnceOneExists,
     "Only an administrator may create a list."},
    {RightsCommand::ChangeListDesign, Who::AdministratorOnceOneExists,
     "Only an administrator may change a list's design."},
    {RightsCommand::DeleteList, Who::AdministratorOnceOneExists,
     "Only an administrator may delete a list."},
    {RightsCommand::AddCustomField, Who::AdministratorOnceOneExists,
     "Only an administrator may add a custom field."},
    {RightsCommand::ChangeCustomField, Who::AdministratorOnceOneExists,
     "Only an administrator may change a custom field."},
    {RightsCommand::RemoveCustomField, Who::AdministratorOnceOneExists,
     "Only an administrator may remove a custom field."},
    {RightsCommand::MoveCustomField, Who::AdministratorOnceOneExists,
     "Only an administrator may move a custom field."},
    {RightsCommand::AddAuthor, Who::AdministratorOnceOneExists,
     "Only an administrator may add an author."},
    {RightsCommand::RenameAuthor, Who::AdministratorOnceOneExists,
     "Only an administrator may rename an author."},
    {RightsCommand::DeleteAuthor, Who::AdministratorOnceOneExists,
     "Only an administrator may delete an author."},
    {RightsCommand::AddFolder, Who::FolderAdder, "Current user have no rights to add folder",
     vbOKOnly},
    {RightsCommand::DeleteFolder, Who::FolderDeleter,
     "Current user have no rights to delete folder", vbOKOnly},
    {RightsCommand::ChangeOtherUsersLink, Who::AdministratorRole,
     "Only an administrator may change the private links of another user."},
    {RightsCommand::ShareOtherComputersLink, Who::AdministratorRole,
     "Only an administrator may share or unshare a link stored from another computer."},
};

// Gives nullptr for a command without a row, so each caller has to test the result before using
// it.
const Rule* ruleOf(RightsCommand command) {
    const auto* found = std::find_if(std::begin(kRules), std::end(kRules),
                                     [command](const Rule& r) { return r.command == command; });
    return found == std::end(kRules) ? nullptr : found;
}

// Asked at the moment of the command, not as the login read it: a role
// taken away while the program runs takes the rights with it at once.
// While no administrator is stored, the rights the start gave in memory
// hold (full access, or a guest's). A database that cannot say gives none.
bool administratorNow(bool rightsBeforeAnyAdministrator,
                      const std::function<ado::Connection()>& open = OpenUsersDb) {
    try {
        // Opening the connection belongs inside the try: a failure to connect then ends as a
        // refusal like a failed query, not as an exception in a caller that only wanted a yes or
        // no.
        ado::Connection cn = open();
        const UsersStore::Administrators held = UsersStore::AdministratorsOf(cn, gUserName);
        // The user's name plays no part yet, so a guest passes too when the right handed in is
        // true.
        if (!held.any)
            return rightsBeforeAnyAdministrator;
        // A guest has an empty name and is refused here even if a stored role row should carry an
        // empty name.
        return !gUserName.isEmpty() && held.user;
    } catch (const AppError& e) {
        qCWarning(lcUsers) << "roles not read, no administrator's rights:" << e.Number();
        return false;
    }
}

bool allowed(const Rule* rule) {
    if (!rule)
        return false;
    switch (rule->who) {
    case Who::AdministratorOnceOneExists:
        // Passing true lets anybody through until an administrator is stored, yet a failed read
        // still refuses.
        return administratorNow(true);
    case Who::FolderAdder:
        // The flag counts only before an administrator is stored. With one stored, a user without
        // the role is refused even if gCanAddFolders is set.
        return administratorNow(gCanAddFolders != 0);
    case Who::FolderDeleter:
        return administratorNow(gCanDeleteFolders != 0);
    case Who::AdministratorRole:
        return administratorNow(gUserRole == 1);
    }
    // Each Who value returns above; this refuses a value outside the enumeration.
    return false;
}

void logRefusal(RightsCommand command) {
    qCWarning(lcUsers).noquote() << "refused"
                                 << (gUserName.isEmpty() ? QStringLiteral("a guest") : gUserName)
                                 << ":" << UserRights::Refusal(command);
}

} // namespace

UserRights& UserRights::instance() {
    // Made at the first call and kept until the program ends, so connections to its signal stay
    // valid across changes of user.
    static UserRights rights;
    return rights;
}

bool UserRights::May(RightsCommand command) {
    return allowed(ruleOf(command));
}

QString UserRights::Refusal(RightsCommand command) {
    const Rule* rule = ruleOf(command);
    return rule ? QString::fromUtf8(rule->refusal)
                : QStringLiteral("This command is not allowed for any user.");
}

bool UserRights::Ask(RightsCommand command) {
    if (May(command))
        return true;
    logRefusal(command);
    const Rule* rule = ruleOf(command);
    // The rule may be null here, because a command without one is refused as well; it then gets
    // the general text and the default icon.
    MsgBox(Refusal(command), rule ? rule->icon : vbExclamation);
    return false;
}

// Call it before the first write of an operation: the exception leaves the caller at this point,
// and nothing done earlier is undone here.
void UserRights::Require(RightsCommand command) {
    if (May(command))
        return;
    logRefusal(command);
    throw RightsRefused(kPermissionDenied, Refusal(command));
}

bool UserRights::SessionIsAdministrator() {
    // Before any administrator is stored, the role in memory answers, so a start with full access
    // counts as administrator here.
    return administratorNow(gUserRole == 1);
}

bool UserRights::SessionSeesEveryLink(const ado::Connection& cn) {
    // The lambda returns a copy of the caller's connection object, so no further one is opened
    // through OpenUsersDb. Capturing by reference is enough, since administratorNow calls it
    // before returning.
    return administratorNow(gUserRole == 1, [&cn] { return cn; });
}

void UserRights::RolesChanged() {
    emit instance().UserChanged();
}

void UserRights::CurrentUserChanged() {
    // gUserName and the rights in memory must already be those of the new user, because slots
    // connected directly run inside this emit and may ask May at once. SessionScope hears of the
    // user after them.
    emit instance().UserChanged();
    SessionScope::UserIs(gUserName);
}

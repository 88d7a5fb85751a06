#pragma once

#include "platform/ado/Connection.h"
#include "platform/core/AppError.h"

#include <QObject>
#include <QString>

// Every command that writes what users share or what guards it.
enum class RightsCommand {
    AddUser,
    RenameUser,
    DeleteUser,
    SaveUserCard, // password and e-mail address
    GiveRole,
    TakeRole,
    SaveSecurityOptions,
    AddBasisRecord,
    ChangeBasisRecord,
    CreateList,
    ChangeListDesign,
    DeleteList,
    AddCustomField,
    ChangeCustomField,
    RemoveCustomField,
    MoveCustomField,
    AddAuthor,
    RenameAuthor,
    DeleteAuthor,
    AddFolder,
    DeleteFolder,
    // Delete, move or change a link another user keeps private.
    ChangeOtherUsersLink,
    // Share or unshare a link stored from another computer.
    ShareOtherComputersLink,
};

// A store refused a write for the current user; nothing was written.
class RightsRefused : public AppError {
public:
    using AppError::AppError;
};

// Whether the user logged in now may run a command. Each command asks at
// the moment it writes, so a window opened by another user, or a question
// box answered after a log-off, cannot carry that user's rights along. A
// command without a rule is refused.
class UserRights : public QObject {
    Q_OBJECT
public:
    static UserRights& instance();

    // Asks the database whether an administrator exists; no message.
    static bool May(RightsCommand command);
    // For commands: true when allowed; otherwise the refusal is logged and
    // shown in a box, and the result is false.
    static bool Ask(RightsCommand command);
    // For stores whose callers show errors: raises RightsRefused when refused.
    static void Require(RightsCommand command);
    // The box's text when the command is refused.
    static QString Refusal(RightsCommand command);

    // Whether the session's user has an administrator's rights now, asked
    // as the commands ask them: what the status bar names.
    static bool SessionIsAdministrator();
    // The same check for what the lists show, asked on the main database's
    // connection cn: every user's links, or the user's own. A database out of
    // reach gives the own links without a box; the read that follows says why.
    static bool SessionSeesEveryLink(const ado::Connection& cn);

    // The login code calls this after each change of the current user.
    static void CurrentUserChanged();
    // Called after a role was given or taken or a user deleted: the rights
    // of the session's user may follow.
    static void RolesChanged();

signals:
    // Windows that stay open read their rights again (after a change of
    // user or of the roles).
    void UserChanged();

private:
    UserRights() = default;
};

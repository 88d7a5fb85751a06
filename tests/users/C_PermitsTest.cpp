/*
 * Checks how roles are listed, given to users, stored and turned into rights. Most tests put rows
 * into T_UserPermits, load one user's roles into a C_Permits object and compare the object's list
 * with the expected holders. Rights take another path: the roles must be loaded into the global
 * gPermits() before ApplyCurrentUserRole() sets the role and folder globals from them. The last
 * test bypasses that loaded list and changes the stored rows alone, to see that UserRights::May
 * follows the table.
 */
#include "UsersDbTest.h"

#include "app/foundation/RegistrySettings.h"
#include "app/users/C_Permits.h"
#include "app/users/CurrentUser.h"
#include "app/users/UserRights.h"

#include <QListWidget>

using PermitsTest = UsersDbTest;
TALLYBOOK_DB_ENGINES(PermitsTest);

namespace {

// Writes each row as "text=id", so that one comparison covers the wording, the order and the id
// kept under Qt::UserRole.
QStringList entries(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text() + "=" + list.item(i)->data(Qt::UserRole).toString();
    return out;
}

// Writes each role as "id:user", with "-" where no user is loaded, so roles without a holder show
// up as well.
QStringList holders(const C_Permits& permits) {
    QStringList out;
    for (const PermitItem& item : permits.Items())
        out << QString::number(item.PermitId) + ":" +
                   (item.UserName.isEmptyOrNull() ? QString("-") : item.UserName.toString());
    return out;
}

} // namespace

TEST_P(PermitsTest, RolesLoadInNameOrderAndAssignmentsFollowOneUser) {
    // Role 2 has two holders in the table, but the object keeps one name per role: that of the
    // user loaded last.
    insertPermit(1, "ann");
    insertPermit(2, "ann");
    insertPermit(2, "ben");
    C_Permits permits;
    EXPECT_EQ(holders(permits), (QStringList{"1:-", "2:-"}));
    permits.LoadUserAddedPermits("ann");
    EXPECT_EQ(holders(permits), (QStringList{"1:ann", "2:ann"}));
    EXPECT_TRUE(permits.IsUserAdded("ann", 1));
    EXPECT_FALSE(permits.IsUserAdded("Ann", 1)) << "letter case counts in memory";
    EXPECT_FALSE(permits.IsUserAdded("ben", 2));

    permits.LoadUserAddedPermits("");
    EXPECT_EQ(holders(permits), (QStringList{"1:ann", "2:ann"})) << "the empty name keeps them";
    permits.LoadUserAddedPermits("ben");
    EXPECT_EQ(holders(permits), (QStringList{"1:-", "2:ben"}));
    // Unlike the empty name, an unknown one is a real request, and it clears what the previous
    // user left.
    permits.LoadUserAddedPermits("nobody");
    EXPECT_EQ(holders(permits), (QStringList{"1:-", "2:-"}));

    permits.ClearUserAddedPermits();
    // After clearing, the slots hold no name, and an empty name must not count as a match for
    // them.
    EXPECT_FALSE(permits.IsUserAdded("", 1));
    permits.ArrPermitsSetPermit(1, "", "");
    permits.ArrPermitsSetPermit(Variant::null(), "zoe", "");
    EXPECT_EQ(holders(permits), (QStringList{"1:-", "2:-"})) << "no name or no role: nothing";
    permits.ArrPermitsSetPermit(1, "zoe", "");
    EXPECT_TRUE(permits.IsUserAdded("zoe", 1));
    permits.ArrPermitsRemPermit(1, "someone else", "");
    EXPECT_FALSE(permits.IsUserAdded("zoe", 1)) << "the name is not compared";
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(PermitsTest, AThirdRoleIsListedInOrderAndGrantsNothing) {
    // The new role has the highest id but a name that sorts between the other two, so the expected
    // order 1, 3, 2 can come from sorting by name and not by id.
    db().exec("INSERT INTO T_PERMITS (PERMIT_ID, PERMIT_H, PERMIT_E) VALUES (3, 'x', 'Auditor')");
    insertPermit(3, "ann");
    insertPermit(2, "ann");
    C_Permits permits;
    permits.LoadUserAddedPermits("ann");
    QListWidget added, notAdded;
    permits.LoadUserAddedToListBox(&added);
    permits.LoadNotAddedToListBox(&notAdded);
    EXPECT_EQ(entries(added), (QStringList{"Auditor=3", "General User=2"}));
    EXPECT_EQ(entries(notAdded), (QStringList{"Administrator=1"}));
    // Reloading drops the assignments, so all three roles are free again. The widget still holds a
    // row from the earlier call, and expecting exactly three rows shows that filling it empties it
    // first.
    permits.ReloadPermits();
    permits.LoadNotAddedToListBox(&notAdded);
    EXPECT_EQ(entries(notAdded), (QStringList{"Administrator=1", "Auditor=3", "General User=2"}));

    // The global instance decides the current user's rights.
    gUserName = "ann";
    gPermits().LoadUserAddedPermits("ann");
    ApplyCurrentUserRole();
    EXPECT_EQ(gUserRole, 2);
    EXPECT_EQ(gCanAddFolders, 0);
    EXPECT_EQ(gCanDeleteFolders, 0);
}

// The apostrophe in the name has to pass through adding, the check for duplicates and removing
// without breaking the SQL.
TEST_P(PermitsTest, AssignmentsAreStoredOnceAndRemoved) {
    actAsAdministrator("o'neil");
    C_Permits permits;
    EXPECT_FALSE(permits.IsAnyAdminDefined());
    // Any stored role 1 counts, whether or not that user exists.
    ASSERT_TRUE(permits.AddUserPermit(1, "o'neil", ""));
    EXPECT_TRUE(permits.IsAnyAdminDefined());
    EXPECT_TRUE(permits.IsUserAdded("o'neil", 1));
    // Clearing affects memory alone. The second add finds the row in the table, reports success
    // and fills memory again, and the query below still shows a single row.
    permits.ClearUserAddedPermits();
    ASSERT_TRUE(permits.AddUserPermit(1, "o'neil", "")) << "stored already";
    EXPECT_TRUE(permits.IsUserAdded("o'neil", 1));
    EXPECT_EQ(db().rows("SELECT PERMIT_ID, UserName, PermitPwd FROM T_UserPermits"),
              QStringList{"1|o'neil|<null>"});

    // A user name of more than 20 characters does not fit.
    EXPECT_FALSE(permits.AddUserPermit(2, QString(21, u'u'), ""));
    // The failed insert shows one box, and memory must not list a role that was not stored.
    EXPECT_EQ(boxes().texts().size(), 1);
    EXPECT_FALSE(permits.IsUserAdded(QString(21, u'u'), 2));
    boxes().clear();

    // A missing role and a missing user are refused with a box of their own, in the order of these
    // two calls.
    EXPECT_FALSE(permits.AddUserPermit(Variant::null(), "ann", ""));
    EXPECT_FALSE(permits.AddUserPermit(2, "", ""));
    EXPECT_EQ(boxes().texts(), (QStringList{"No valid permit accepted, action cancelled",
                                            "No valid user accepted, action cancelled"}));

    ASSERT_TRUE(permits.RemUserPermit(1, "o'neil", ""));
    EXPECT_FALSE(permits.IsUserAdded("o'neil", 1));
    EXPECT_FALSE(permits.IsAnyAdminDefined());
    EXPECT_TRUE(db().rows("SELECT UserName FROM T_UserPermits").isEmpty());
}

// The same object answers differently after the setting changes, so the setting is read at each
// call and not kept from construction.
TEST_P(PermitsTest, TheLoginOnStartSettingIsRead) {
    C_Permits permits;
    EXPECT_FALSE(permits.IsToLogInWhenStart());
    RegSetLoginOnStart(true);
    EXPECT_TRUE(permits.IsToLogInWhenStart());
}

// Sets the session up by hand as a logged-in administrator, with -1 for yes, to prove that log-off
// resets what it finds. The role falls back to 2, and the global list forgets ann as well.
TEST_P(PermitsTest, LoggingOffLeavesNobodyWithGuestRights) {
    insertPermit(1, "ann");
    gUserName = "ann";
    gUserId = 4;
    gUserEmail = "ann@example.org";
    gLoggedIn = -1;
    gPermits().LoadUserAddedPermits("ann");
    ApplyCurrentUserRole();
    EXPECT_EQ(gUserRole, 1);
    EXPECT_EQ(gCanAddFolders, -1);
    EXPECT_EQ(gCanDeleteFolders, -1);

    LogOffCurrentUser();
    EXPECT_TRUE(gUserName.isEmpty());
    EXPECT_TRUE(gUserId.isNull());
    EXPECT_TRUE(gUserEmail.isEmpty());
    EXPECT_EQ(gUserRole, 2);
    EXPECT_EQ(gCanAddFolders, 0);
    EXPECT_EQ(gCanDeleteFolders, 0);
    EXPECT_EQ(gLoggedIn, -1) << "log-off does not ask for a new login";
    EXPECT_FALSE(gPermits().IsUserAdded("ann", 1));
}

// The rights follow the stored roles while the program runs, not the ones
// the login read: each command asks at its own moment.
TEST_P(PermitsTest, ARoleChangedByAnotherSessionCountsAtTheNextCommand) {
    insertPermit(1, "ann");
    // A second administrator keeps role 1 held after ann's row is deleted, so the refusals below
    // concern ann and not a table without administrators.
    insertPermit(1, "root");
    gUserName = "ann";
    gPermits().LoadUserAddedPermits("ann");
    ApplyCurrentUserRole();
    const RightsCommand commands[] = {RightsCommand::AddUser, RightsCommand::AddBasisRecord,
                                      RightsCommand::AddFolder, RightsCommand::DeleteFolder,
                                      RightsCommand::ChangeOtherUsersLink};
    for (RightsCommand command : commands)
        EXPECT_TRUE(UserRights::May(command)) << static_cast<int>(command);

    // The row is deleted behind the program's back: gPermits() still lists ann as administrator,
    // so an answer taken from memory would wrongly stay true.
    exec("DELETE FROM T_UserPermits WHERE UserName='ann'");
    for (RightsCommand command : commands)
        EXPECT_FALSE(UserRights::May(command)) << "taken away: " << static_cast<int>(command);

    exec("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, 'ann')");
    for (RightsCommand command : commands)
        EXPECT_TRUE(UserRights::May(command)) << "given back: " << static_cast<int>(command);
}

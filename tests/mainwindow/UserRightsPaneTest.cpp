/*
 * Checks that the rights kept in T_UserPermits decide what a user sees and may do in the panes. A
 * pass prepares the tables, starts a fresh window under the process owner's name and compares
 * results such as the links listed, the status bar text and the outcome of the add-folder command.
 * The old window is dropped before resetGlobals, and the rows have to be in place before start(),
 * because the silent login applies them there.
 */
#include "PaneFixture.h"

#include "app/foundation/FormHelpers.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/frmAbout_E.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/F_UserPermitsH.h"
#include "app/widgets/TreeCtl.h"

#include <QListWidget>
#include <QTabBar>

namespace {

using UserRightsPaneTest = PaneTest;

} // namespace

LINK_LIST_ENGINES(UserRightsPaneTest);

// The silent login applies the stored roles of the process owner: the
// folder commands and the links of other users follow them.
TEST_P(UserRightsPaneTest, TheSilentLoginsRoleReachesThePanes) {
    const QString owner = GetWindowsUserName().toString();
    ASSERT_FALSE(owner.isEmpty());
    struct Case {
        const char* what;
        bool ownerIsAdmin;
        QStringList keys;
        int folders;
    };
    const Case cases[] = {
        {"general user", false, {"L1", "L3", "L4", "L5"}, 1},
        {"administrator", true, {"L1", "L2", "L3", "L4", "L5"}, 2},
    };
    addFolderRow(1, "Shared place");
    // For a general user link 2 is the one left out: it belongs to someone else and is not shared.
    // The owner's own link, the two with a null or "0" user and the shared one stay, which gives
    // L1, L3, L4 and L5.
    const struct {
        int32_t id;
        Variant user;
        int shared;
    } links[] = {{1, Variant(owner), 0},
                 {2, Variant(QStringLiteral("someone else")), 0},
                 {3, Variant::null(), 0},
                 {4, Variant(QStringLiteral("0")), 0},
                 {5, Variant(QStringLiteral("someone else")), -1}};
    for (const auto& l : links) {
        addLinkWithId(l.id, 1, QStringLiteral("link %1").arg(l.id),
                      QStringLiteral("/docs/%1.txt").arg(l.id));
        exec(QStringLiteral("UPDATE T_LINKS SET UserName=?, SHARED=? WHERE LINK_ID=?"),
             {l.user, Variant(int32_t(l.shared)), Variant(l.id)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM T_UserPermits"));
        exec(QStringLiteral("DELETE FROM T_FOLDERS WHERE FOLDER_ID<>1"));
        // Somebody holds permit 1 in both cases. With no administrator at all the start would give
        // full rights, and the general user would not be tested.
        exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, ?)"),
             {Variant(c.ownerIsAdmin ? owner : QStringLiteral("someone else"))});
        w.reset();
        resetGlobals();
        boxes().clear();
        start();
        EXPECT_EQ(gUserName, owner);
        EXPECT_EQ(gUserRole, c.ownerIsAdmin ? 1 : 2);
        clickNode(node(1));
        EXPECT_EQ(paneKeys(), c.keys);
        // The folder count tells the outcome: 2 means a row was added beside folder 1, and 1 means
        // the command was refused with a message.
        w->RunMenuCommand("Mbt_Add_FOLDER");
        EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS").size(), c.folders);
        EXPECT_EQ(boxes().lastText(),
                  c.ownerIsAdmin ? QString()
                                 : QStringLiteral("Current user have no rights to add folder"));
    }
}

// The first administrator made in Users And Permits, while the start gave
// everybody full rights: the status bar names the role the rights are now
// asked for, as Add Folder meets it, not the one the start gave in memory.
TEST_P(UserRightsPaneTest, TheStatusBarNamesTheRoleTheRightsAreAskedFor) {
    const QString owner = GetWindowsUserName().toString();
    ASSERT_FALSE(owner.isEmpty());
    const struct {
        const char* what;
        QString administrator;
        const char* role;
        bool addsFolder;
    } cases[] = {
        {"another user made administrator", QStringLiteral("boss"), ":General user", false},
        {"the session's own user made administrator", owner, ":Administrator", true},
    };
    addFolderRow(1, "Shared place");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.reset();
        resetGlobals();
        // Adds the user without a permit, so the start below still finds no administrator.
        C_Users added;
        added.User = c.administrator;
        added.PWD = QStringLiteral("pw");
        ASSERT_TRUE(added.Add()) << added.ErrMessage.toStdString();
        const QStringList id = rows(QStringLiteral("SELECT USER_ID FROM T_USERS WHERE UserName=?"),
                                    {Variant(c.administrator)});
        ASSERT_EQ(id.size(), 1);
        boxes().clear();
        start();
        ASSERT_EQ(gUserName, owner) << "no administrator yet: full rights for the process owner";

        w->RunMenuCommand("mbtUsers");
        auto* users = qobject_cast<F_UserPermitsH*>(LoadedForm("F_UserPermitsH"));
        ASSERT_TRUE(users);
        NodePtr user = users->tvUsers->Node(QStringLiteral("U") + id.front());
        ASSERT_TRUE(user);
        users->tvUsers->SetSelectedItem(user);
        users->NodeClick(user);
        users->tabStrip->setCurrentIndex(1);
        // Sets the selection of every entry, so AddPermit gives just the Administrator permit
        // whatever was selected before.
        for (int i = 0; i < users->ListPermitsNotUsed->count(); ++i)
            users->ListPermitsNotUsed->item(i)->setSelected(
                users->ListPermitsNotUsed->item(i)->text() == QStringLiteral("Administrator"));
        users->AddPermit();
        ASSERT_EQ(rows("SELECT UserName FROM T_UserPermits WHERE PERMIT_ID=1"),
                  QStringList{c.administrator});

        // With boss as administrator the owner falls to General user in the running session, and
        // the command below leaves one folder. With the owner as administrator it makes a second.
        EXPECT_EQ(w->Panel1Text(), gVersionText + ". user " + owner + c.role);
        clickNode(node(1));
        w->RunMenuCommand("Mbt_Add_FOLDER");
        EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS").size(), c.addsFolder ? 2 : 1);
        // The form is unloaded and the tables are cleared so that the next pass starts again with
        // no administrator.
        UnloadForm(users);
        exec(QStringLiteral("DELETE FROM T_UserPermits"));
        exec(QStringLiteral("DELETE FROM T_USERS"));
        exec(QStringLiteral("DELETE FROM T_FOLDERS WHERE FOLDER_ID<>1"));
    }
}

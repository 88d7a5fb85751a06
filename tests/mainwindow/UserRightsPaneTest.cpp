#include "PaneFixture.h"

#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/TreeCtl.h"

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
        w->RunMenuCommand("Mbt_Add_FOLDER");
        EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS").size(), c.folders);
        EXPECT_EQ(boxes().lastText(),
                  c.ownerIsAdmin ? QString()
                                 : QStringLiteral("Current user have no rights to add folder"));
    }
}

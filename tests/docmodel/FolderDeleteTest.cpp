#include "FolderDbTest.h"

#include "app/docmodel/cFoldTree.h"
#include "app/foundation/LangTable.h"
#include "app/users/CurrentUser.h"

#include <sqlite3.h>

namespace {

// Every deletion from the three tables is written to a journal, in order.
class FolderDeleteTest : public FolderDbTest {
protected:
    void SetUp() override {
        FolderDbTest::SetUp();
        // Triggers are the engine's own: they go in beside the data layer.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_db.toUtf8().constData(), &db), SQLITE_OK);
        const char* ddl =
            "CREATE TABLE del_journal (what VARCHAR(40));"
            "CREATE TRIGGER del_folder AFTER DELETE ON T_FOLDERS BEGIN "
            "INSERT INTO del_journal (what) VALUES ('F' || OLD.FOLDER_ID); END;"
            "CREATE TRIGGER del_link AFTER DELETE ON T_LINKS BEGIN "
            "INSERT INTO del_journal (what) VALUES ('L' || OLD.LINK_ID); END;"
            "CREATE TRIGGER del_topic AFTER DELETE ON T_LINK_INDEX BEGIN "
            "INSERT INTO del_journal (what) VALUES ('K' || OLD.LINK_ID || '.' || OLD.KEY_ID); END;";
        const int rc = sqlite3_exec(db, ddl, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    QStringList journal() { return rows(QStringLiteral("SELECT what FROM del_journal")); }
    QStringList remaining() {
        return rows(QStringLiteral("SELECT 'F' || FOLDER_ID FROM T_FOLDERS UNION ALL "
                                   "SELECT 'L' || LINK_ID FROM T_LINKS UNION ALL "
                                   "SELECT 'K' || LINK_ID || '.' || KEY_ID FROM T_LINK_INDEX"));
    }
    // 1 > 2 > 3 and 1 > 4, each with a link; 9 elsewhere.
    void addBranch() {
        addFolder(1, Variant::null(), QStringLiteral("One"));
        addFolder(2, 1, QStringLiteral("Two"));
        addFolder(3, 2, QStringLiteral("Three"));
        addFolder(4, 1, QStringLiteral("Four"));
        addFolder(9, Variant::null(), QStringLiteral("Other"));
        addLink(10, 1, {1});
        addLink(20, 2);
        addLink(30, 3, {1, 2, 3});
        addLink(31, 3);
        addLink(40, 4, {2});
        addLink(90, 9, {1, 2, 3});
    }
};

TEST_F(FolderDeleteTest, BranchGoesDeepestFirstWithLinksAndTopics) {
    addBranch();
    boxes().answer(vbOK);
    cFoldTree folders;
    EXPECT_TRUE(folders.Del(Variant(int32_t(1)), true));
    EXPECT_EQ(boxes().texts(), QStringList{LangText(107)});
    EXPECT_EQ(boxes().boxes().front().buttons(), vbOKCancel);
    EXPECT_EQ(journal(), (QStringList{"K30.1", "K30.2", "K30.3", "L30", "L31", "F3", "L20", "F2",
                                      "K40.2", "L40", "F4", "K10.1", "L10", "F1"}));
    EXPECT_EQ(remaining(), (QStringList{"F9", "L90", "K90.1", "K90.2", "K90.3"}));
}

TEST_F(FolderDeleteTest, RefusedOrCancelledDeletesNothing) {
    addBranch();
    const QStringList before = remaining();
    struct Case {
        const char* what;
        int16_t canDelete;
        Variant id;
        int answer; // 0: no box expected
        QStringList texts;
    };
    const std::vector<Case> cases = {
        {"no right", 0, Variant(int32_t(1)), 0, {"Current user have no rights to delete folder"}},
        {"id 0", vbTrue, Variant(int32_t(0)), 0, {}},
        {"no id", vbTrue, Variant(), 0, {}},
        {"null id", vbTrue, Variant::null(), 0, {}},
        {"empty text", vbTrue, Variant(QStringLiteral("")), 0, {}},
        {"cancelled", vbTrue, Variant(int32_t(1)), vbCancel, {LangText(107)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        gCanDeleteFolders = c.canDelete;
        if (c.answer)
            boxes().answer(c.answer);
        cFoldTree folders;
        EXPECT_FALSE(folders.Del(c.id, true));
        EXPECT_EQ(boxes().texts(), c.texts);
        EXPECT_EQ(remaining(), before);
    }
}

TEST_F(FolderDeleteTest, WithoutConfirmationAndByTextId) {
    addBranch();
    cFoldTree folders;
    EXPECT_TRUE(folders.Del(Variant(QStringLiteral("4")), false));
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(journal(), (QStringList{"K40.2", "L40", "F4"}));
}

TEST_F(FolderDeleteTest, ParentsInALoopAreDeletedOnce) {
    addFolder(2, 3, QStringLiteral("Loop a"));
    addFolder(3, 2, QStringLiteral("Loop b"));
    addFolder(4, 4, QStringLiteral("Own parent"));
    addFolder(5, 3, QStringLiteral("Below the loop"));
    addFolder(6, Variant::null(), QStringLiteral("Untouched"));
    addLink(20, 2, {7});
    addLink(30, 3);
    addLink(40, 4);
    cFoldTree folders;
    EXPECT_TRUE(folders.Del(Variant(int32_t(2)), false));
    EXPECT_EQ(journal(), (QStringList{"F5", "L30", "F3", "K20.7", "L20", "F2"}));
    EXPECT_TRUE(folders.Del(Variant(int32_t(4)), false));
    EXPECT_EQ(remaining(), QStringList{"F6"});
}

} // namespace

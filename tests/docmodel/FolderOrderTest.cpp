/*
 * Checks the order in which cFoldTree shows sibling folders, and the comparison of two names
 * behind it. The tree tests store folders, load them, order them and fill a tree, in that order,
 * then read the node texts back. The comparison test calls CompareSlashItems directly and needs no
 * tables.
 */
#include "FolderDbTest.h"

#include "app/docmodel/cFoldTree.h"
#include "app/foundation/RegistrySettings.h"
#include "app/widgets/TreeCtl.h"

namespace {

class FolderOrderTest : public FolderDbTest {};

TALLYBOOK_DB_ENGINES(FolderOrderTest);

// The comparison needs only the separators of the settings.
class FolderCompareTest : public TallybookTest {};

struct OrderCase {
    const char* what;
    QStringList names;    // in table order
    QStringList expected; // as the tree shows them
    QString separator2;   // empty: the default
};

TEST_P(FolderOrderTest, SiblingsAreShownInTheFolderOrder) {
    // Two cases rest on ties. 1.5 counts as 2, so it stays behind the 2 stored before it; and
    // names with an empty item at the same level count as equal there, so Z stays before B.
    const std::vector<OrderCase> cases = {
        {"numbers by value", {"10", "2", "1"}, {"1", "2", "10"}, {}},
        {"numbers inside levels", {"1\\10", "1\\5"}, {"1\\5", "1\\10"}, {}},
        {"a parent before its extension", {"1\\5", "1"}, {"1", "1\\5"}, {}},
        {"letter case is ignored", {"beta", "Alpha"}, {"Alpha", "beta"}, {}},
        {"names equal but for case keep table order",
         {"abc", "ABC", "Abc"},
         {"abc", "ABC", "Abc"},
         {}},
        {"hyphen is no separator by default", {"2008-5", "2008-10"}, {"2008-10", "2008-5"}, {}},
        {"hyphen as a separator", {"2008-10", "2008-5"}, {"2008-5", "2008-10"}, "-"},
        {"equal up to two empty items", {"A\\\\Z", "A\\\\B"}, {"A\\\\Z", "A\\\\B"}, {}},
        {"numbers rounded to integers", {"2", "1.5", "1"}, {"1", "2", "1.5"}, {}},
        {"numbers before letters", {"b", "7", "a1"}, {"7", "a1", "b"}, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        exec({QStringLiteral("DELETE FROM T_FOLDERS")});
        // Set for each case, also when empty, so that the hyphen of one case does not carry over
        // into the next.
        RegSetFolderOrderSeparator(c.separator2, 2);
        // Ids rise with the position in names, which fixes the table order that ties fall back on.
        for (int i = 0; i < c.names.size(); ++i)
            addFolder(i + 1, Variant::null(), c.names[i]);
        cFoldTree folders;
        TreeCtl tree;
        ASSERT_TRUE(folders.LoadTreeItemsColection());
        // The ordering works on the loaded collection, so it has to come after the load and before
        // the tree is filled.
        folders.OrderMainRootNodesBySlashSearatedOrder();
        ASSERT_TRUE(folders.LoadTreeItemsToTree(tree)) << folders.ReturnErrStr.toStdString();
        EXPECT_EQ(childTexts(tree, QStringLiteral("R")), c.expected);
    }
}

TEST_P(FolderOrderTest, ChildrenFollowTheOrderUnderEveryParent) {
    addFolder(1, Variant::null(), QStringLiteral("Top"));
    addFolder(2, 1, QStringLiteral("10"));
    addFolder(3, 1, QStringLiteral("9"));
    addFolder(4, 3, QStringLiteral("b"));
    addFolder(5, 3, QStringLiteral("A"));
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(folders.LoadTreeItemsColection());
    folders.OrderMainRootNodesBySlashSearatedOrder();
    ASSERT_TRUE(folders.LoadTreeItemsToTree(tree));
    // A folder's node key is N with its id, and R is the root. Folder 3, named 9, moves ahead of
    // folder 2, named 10, and its own children are sorted as well.
    EXPECT_EQ(childTexts(tree, QStringLiteral("N1")), (QStringList{"9", "10"}));
    EXPECT_EQ(childTexts(tree, QStringLiteral("N3")), (QStringList{"A", "b"}));
}

TEST_F(FolderCompareTest, CompareGivesMinusOneZeroOrOne) {
    cFoldTree folders;
    struct Cmp {
        const char* a;
        const char* b;
        int expected;
    };
    // Here letter case counts: a against A gives 1, although the tree treats abc and ABC as equal.
    // A missing level sorts first, so 1 comes before 1\5.
    const Cmp cases[] = {
        {"2", "10", -1}, {"10", "2", 1},          {"1", "1\\5", -1},   {"1\\5", "1", 1},
        {"1.5", "2", 0}, {"A\\\\X", "A\\\\Y", 0}, {"A", "A", 0},       {"", "A", -1},
        {"A", "", 1},    {"9", "A", -1},          {"1\\B", "1\\A", 1}, {"a", "A", 1},
    };
    for (const Cmp& c : cases)
        EXPECT_EQ(folders.CompareSlashItems(QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  c.expected)
            << c.a << " vs " << c.b;
}

} // namespace

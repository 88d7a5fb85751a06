/*
 * Runs the folder tree against a database table and an on-screen tree control, and checks the
 * nodes that come out. Rows go from T_FOLDERS into the records of cFoldTree, are put in order, and
 * then become nodes with keys such as "N3" under a root "R". The tests change either the table or
 * the records between those steps to show which step picks up a change. Later tests query the
 * nodes for ids, paths and branches, or copy one tree into another. The watch folder is passed in
 * and reported back through globals, so it has to be set before loading.
 */
#include "FolderDbTest.h"

#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/widgets/TreeCtl.h"

namespace {

class FolderTreeTest : public FolderDbTest {
protected:
    // 1 Projects > 3 Alpha > 5 Plans, 3 > 7 Budget; 2 Archive.
    void addSampleTree() {
        // The ids run against the alphabet on two levels: Projects is 1 and Archive 2, Plans is 5
        // and Budget 7. An expected order of N2 before N1, or N7 before N5, therefore shows
        // sorting by name and not by id.
        addFolder(1, Variant::null(), QStringLiteral("Projects"));
        addFolder(2, Variant::null(), QStringLiteral("Archive"));
        addFolder(3, 1, QStringLiteral("Alpha"));
        addFolder(5, 3, QStringLiteral("Plans"));
        addFolder(7, 3, QStringLiteral("Budget"));
    }
    // Goes through the three steps in the order they depend on each other: read the rows, order
    // the records, build the nodes. The tree is also bound to tvFolders, since queries such as
    // SelectedFoldID and getFolderPath are given no tree argument.
    bool load(cFoldTree& folders, TreeCtl& tree) {
        folders.tvFolders = &tree;
        if (!folders.LoadTreeItemsColection())
            return false;
        folders.OrderMainRootNodesBySlashSearatedOrder();
        return folders.LoadTreeItemsToTree(tree);
    }
};

TALLYBOOK_DB_ENGINES(FolderTreeTest);

TEST_P(FolderTreeTest, LoadBuildsRootAndFolderNodes) {
    addSampleTree();
    // Set before the load, because the node images and the two watch folder results are filled in
    // while the nodes are built.
    gWatchFolderId = 3;
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(load(folders, tree));
    // Keys come depth first: Archive (2) precedes Projects (1), and below Alpha (3) Budget (7)
    // precedes Plans (5).
    EXPECT_EQ(nodeKeys(tree), (QStringList{"R", "N2", "N1", "N3", "N7", "N5"}));
    NodePtr root = tree.Node(QStringLiteral("R"));
    EXPECT_EQ(root->Text(), QStringLiteral("Files"));
    EXPECT_EQ(root->Image(), QStringLiteral("Tallybook32"));
    EXPECT_TRUE(root->Selected());
    EXPECT_EQ(tree.Node(QStringLiteral("N7"))->FullPath(),
              QStringLiteral("Files\\Projects\\Alpha\\Budget"));
    EXPECT_EQ(tree.Node(QStringLiteral("N1"))->Image(), QStringLiteral("FOLDER_CLS"));
    EXPECT_EQ(tree.Node(QStringLiteral("N1"))->SelectedImage(), QStringLiteral("FOLDER_OPN"));
    NodePtr watch = tree.Node(QStringLiteral("N3"));
    EXPECT_EQ(watch->Image(), QStringLiteral("FirstFolderClose"));
    EXPECT_EQ(watch->SelectedImage(), QStringLiteral("FirstFolderOpen"));
    EXPECT_EQ(gWatchFolderFound, vbTrue);
    EXPECT_EQ(gWatchFolderNodeIndex.toInt(), watch->Index());
}

TEST_P(FolderTreeTest, FoldersWithoutAShownParentAreHidden) {
    addFolder(1, Variant::null(), QStringLiteral("Kept"));
    addFolder(2, 1, QStringLiteral("Kept child"));
    // No row has id 99, so folder 3 is hidden. Folders 4 and 5 go with it, although their own
    // parent rows exist, because the chain above them never reaches the root.
    addFolder(3, 99, QStringLiteral("Orphan"));
    addFolder(4, 3, QStringLiteral("Below orphan"));
    addFolder(5, 4, QStringLiteral("Deeper"));
    // Only a null parent marks a top folder; 0 is taken as the id of a folder that does not exist.
    addFolder(6, 0, QStringLiteral("Parent zero"));
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(load(folders, tree));
    EXPECT_EQ(nodeKeys(tree), (QStringList{"R", "N1", "N2"}));
}

TEST_P(FolderTreeTest, ParentsRunningInALoopNeitherHangNorShow) {
    addFolder(1, Variant::null(), QStringLiteral("Top"));
    // Folders 2 and 3 name each other as parent and 4 names itself, so walking up from them never
    // ends at a null parent. Folders 1 and 5 show that the good branch is still built.
    addFolder(2, 3, QStringLiteral("Loop a"));
    addFolder(3, 2, QStringLiteral("Loop b"));
    addFolder(4, 4, QStringLiteral("Own parent"));
    addFolder(5, 1, QStringLiteral("Child"));
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(load(folders, tree));
    EXPECT_EQ(nodeKeys(tree), (QStringList{"R", "N1", "N5"}));
    // The refresh walks the same records on its own path, so it has to get past the loops as well.
    ASSERT_TRUE(folders.RefreshTreeItems(tree));
    EXPECT_EQ(nodeKeys(tree), (QStringList{"R", "N1", "N5"}));
}

TEST_P(FolderTreeTest, RefreshAddsAndRenamesButNeverRemovesOrMoves) {
    addSampleTree();
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(load(folders, tree));
    // One change of each kind: folder 2 is deleted, 3 is renamed, and 7 is moved from Alpha to the
    // top level.
    exec({QStringLiteral("DELETE FROM T_FOLDERS WHERE FOLDER_ID=2"),
          QStringLiteral("UPDATE T_FOLDERS SET FOLDER_NAME='Beta' WHERE FOLDER_ID=3"),
          QStringLiteral("UPDATE T_FOLDERS SET FATHER_ID=NULL WHERE FOLDER_ID=7")});
    addFolder(8, 3, QStringLiteral("Aardvark"));
    // A refresh works from the records in memory, so the table has to be read and ordered again
    // first.
    ASSERT_TRUE(folders.LoadTreeItemsColection());
    folders.OrderMainRootNodesBySlashSearatedOrder();
    ASSERT_TRUE(folders.RefreshTreeItems(tree));
    EXPECT_TRUE(tree.Exists(QStringLiteral("N2")));
    EXPECT_EQ(tree.Node(QStringLiteral("N3"))->Text(), QStringLiteral("Beta"));
    EXPECT_EQ(tree.Node(QStringLiteral("N7"))->Parent()->Key(), QStringLiteral("N3"));
    // Aardvark would sort first, but a refresh appends new nodes after the existing ones. Budget
    // is still listed here although its row no longer has a parent.
    EXPECT_EQ(childTexts(tree, QStringLiteral("N3")), (QStringList{"Budget", "Plans", "Aardvark"}));

    // The full load uses the records already read, without another query. It rebuilds the nodes,
    // so the deleted folder goes and the moved one lands under the root.
    ASSERT_TRUE(folders.LoadTreeItemsToTree(tree));
    EXPECT_FALSE(tree.Exists(QStringLiteral("N2")));
    EXPECT_EQ(tree.Node(QStringLiteral("N7"))->Parent()->Key(), QStringLiteral("R"));
}

TEST_P(FolderTreeTest, RefreshOfAnEmptyTreeCreatesItsRoot) {
    addSampleTree();
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(folders.LoadTreeItemsColection());
    ASSERT_TRUE(folders.RefreshTreeItems(tree));
    // A root made by a refresh carries another image than one made by LoadTreeItemsToTree, which
    // uses Tallybook32.
    EXPECT_EQ(tree.Node(QStringLiteral("R"))->Image(), QStringLiteral("DOC_DB"));
    // The root and the five sample folders.
    EXPECT_EQ(tree.Count(), 6);
}

TEST_P(FolderTreeTest, NodeQueries) {
    addSampleTree();
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(load(folders, tree));
    const struct {
        QString key;
        Variant id;
    } ids[] = {{"R", Variant()}, {"N3", Variant(int32_t(3))}, {"N7", Variant(int32_t(7))}};
    for (const auto& c : ids)
        EXPECT_EQ(folders.NodeID(tree.Node(c.key)), c.id) << c.key.toStdString();
    // A null node gives an empty id, just as the root does, so callers cannot tell the two apart
    // by the id.
    EXPECT_TRUE(folders.NodeID(NodePtr()).isEmpty());

    EXPECT_TRUE(folders.SelectedFoldID().isEmpty()) << "the root is selected";
    tree.SetSelectedItem(NodePtr());
    EXPECT_TRUE(folders.SelectedFoldID().isEmpty());

    // Asking for a path also selects the folder's node, which the next check relies on.
    EXPECT_EQ(folders.getFolderPath(5), QStringLiteral("Files\\Projects\\Alpha\\Plans"));
    EXPECT_EQ(folders.SelectedFoldID(), Variant(int32_t(5)));
    EXPECT_EQ(folders.getFolderPath(42), QString());
    EXPECT_EQ(folders.getNodePath(NodePtr()), QString());
    // Id 0 stands for the root here, unlike a stored parent of 0, which hides its folder.
    EXPECT_EQ(folders.selectFolder(Variant(int32_t(0))), tree.Node(QStringLiteral("R")));
}

TEST_P(FolderTreeTest, BranchIdsDepthFirst) {
    addSampleTree();
    addFolder(9, 5, QStringLiteral("Deep"));
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(load(folders, tree));
    // Alpha(3): Budget(7), Plans(5) > Deep(9)
    const struct {
        QString key;
        QString branch;
        std::vector<int32_t> subfolders;
    } cases[] = {
        {"N3", "3,7,5,9", {3, 7, 5, 9}},
        {"N7", "7", {7}},
        {"N1", "1,3,7,5,9", {1, 3, 7, 5, 9}},
        {"R", "2,1,3,7,5,9", {2, 1, 3, 7, 5, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        NodePtr node = tree.Node(c.key);
        EXPECT_EQ(folders.NodeBranchToString(node, false), c.branch);
        // One cFoldTree serves all cases, so the fill must replace the earlier ids: after the four
        // of N3, N7 has to give just {7}.
        folders.ArrSubfoldersFill(node);
        std::vector<int32_t> copy;
        folders.ArrSubfoldersCopy(copy);
        EXPECT_EQ(copy, c.subfolders);
    }
}

TEST_P(FolderTreeTest, LastNodeTurnsInvalidWhenItsTreeIsReloaded) {
    addSampleTree();
    cFoldTree folders;
    TreeCtl tree;
    ASSERT_TRUE(load(folders, tree));
    EXPECT_FALSE(folders.IsValidLastNode());
    folders.LastNode = tree.Node(QStringLiteral("N3"));
    EXPECT_TRUE(folders.IsValidLastNode());
    // Reloading replaces the nodes, so a remembered node no longer belongs to the tree even though
    // a new node with the key N3 exists.
    ASSERT_TRUE(folders.LoadTreeItemsToTree(tree));
    EXPECT_FALSE(folders.IsValidLastNode());
    EXPECT_EQ(folders.LastNode, nullptr);
}

TEST_P(FolderTreeTest, CopyIntoAnotherTreeKeepsShapeWithoutWatchImages) {
    addSampleTree();
    // Gives N1 the watch folder image in the main tree, so that the plain FOLDER_CLS expected in
    // the copy proves the image is not carried over.
    gWatchFolderId = 1;
    cFoldTree mainFolders;
    TreeCtl mainTree;
    ASSERT_TRUE(load(mainFolders, mainTree));

    cFoldTree copy;
    TreeCtl other;
    // A leftover node, to show that the target is emptied before the copy goes in.
    other.Add(QString(), tvwLast, QStringLiteral("old"), QStringLiteral("old node"));
    // The records come from the nodes of the main tree here and not from the table, so the copy
    // follows the shown order.
    ASSERT_TRUE(copy.LoadFoldTreeArrFromTree(mainTree));
    ASSERT_TRUE(copy.LoadToExtTree(other)) << copy.ReturnErrStr.toStdString();
    EXPECT_EQ(nodeKeys(other), (QStringList{"R", "N2", "N1", "N3", "N7", "N5"}));
    EXPECT_EQ(other.Node(QStringLiteral("R"))->Image(), QStringLiteral("DOC_DB"));
    EXPECT_EQ(other.Node(QStringLiteral("N1"))->Image(), QStringLiteral("FOLDER_CLS"));
    EXPECT_EQ(other.Node(QStringLiteral("N5"))->FullPath(),
              QStringLiteral("Files\\Projects\\Alpha\\Plans"));
    EXPECT_TRUE(other.Node(QStringLiteral("R"))->Selected());

    // A main tree without folders copies as the root alone.
    TreeCtl bare;
    bare.Add(QString(), tvwLast, kFolderRootKey, kFolderRootText);
    ASSERT_TRUE(copy.LoadFoldTreeArrFromTree(bare));
    ASSERT_TRUE(copy.LoadToExtTree(other));
    // The target still held six nodes and the copy object six records, so both must have been
    // replaced.
    EXPECT_EQ(nodeKeys(other), QStringList{"R"});
}

TEST_P(FolderTreeTest, LoadFailureIsReportedInTheErrorText) {
    exec({QStringLiteral("DROP TABLE T_FOLDERS")});
    cFoldTree folders;
    // A database error ends in a false result and a text in ReturnErrStr; it does not leave the
    // method as an exception.
    EXPECT_FALSE(folders.LoadTreeItemsColection());
    EXPECT_TRUE(folders.ReturnErrStr.contains(QStringLiteral(" Error Number ")))
        << folders.ReturnErrStr.toStdString();
}

} // namespace

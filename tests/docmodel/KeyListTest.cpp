/*
 * Checks the topics that links are filed under: removing them from a link, showing them as a tree,
 * and listing links together with them. C_KeyList first reads T_KEYS into an array and then builds
 * the nodes from that array, so LoadKeyTreeArr has to come before LoadToTree. The search texts are
 * plain SQL that is run here with an ORDER BY added to its end.
 */
#include "FolderDbTest.h"

#include "app/docmodel/C_KeyList.h"
#include "app/docmodel/LinkSearchSql.h"
#include "app/widgets/TreeCtl.h"

namespace {

class KeyListTest : public FolderDbTest {
protected:
    // An empty parent is stored as SQL NULL, which marks a top topic.
    void addTopic(int32_t id, const Variant& parent, const QString& name) {
        exec({QStringLiteral("INSERT INTO T_KEYS (KEY_ID, KEY_NAME, ParentKey) VALUES (?, ?, ?)")},
             {Variant(id), Variant(name), parent.isEmpty() ? Variant::null() : parent});
    }
};

TALLYBOOK_DB_ENGINES(KeyListTest);

TEST_P(KeyListTest, RemoveKeysTakesOnlyThatLinksTopics) {
    // Link 2 shares topic 4 with link 1, so a removal that went by topic instead of by link would
    // also take the row "2|4".
    addLink(1, 1, {4, 5, 6});
    addLink(2, 1, {4});
    addLink(3, 1);
    C_KeyList keys;
    keys.Remove_KEYS(Variant(int32_t(1)));
    EXPECT_EQ(rows(QStringLiteral("SELECT LINK_ID, KEY_ID FROM T_LINK_INDEX")), QStringList{"2|4"});
    // A link without topics is no error and leaves the table as it was.
    keys.Remove_KEYS(Variant(int32_t(3)));
    EXPECT_EQ(rows(QStringLiteral("SELECT LINK_ID, KEY_ID FROM T_LINK_INDEX")), QStringList{"2|4"});
}

TEST_P(KeyListTest, TopicTreeSkipsTopicsWhoseParentsRunInALoop) {
    addTopic(1, Variant(), QStringLiteral("Finance"));
    addTopic(2, int32_t(1), QStringLiteral("Tax"));
    addTopic(3, int32_t(2), QStringLiteral("VAT"));
    addTopic(4, Variant(), QStringLiteral("Legal"));
    // Three kinds of broken parent: topic 5 names itself, 6 and 7 name each other, and 8 names a
    // missing row.
    addTopic(5, int32_t(5), QStringLiteral("Own parent"));
    addTopic(6, int32_t(7), QStringLiteral("Loop a"));
    addTopic(7, int32_t(6), QStringLiteral("Loop b"));
    addTopic(8, int32_t(99), QStringLiteral("Lost parent"));
    C_KeyList keys;
    ASSERT_TRUE(keys.LoadKeyTreeArr());
    // The array takes all eight rows, the broken ones included; they are left out only when the
    // nodes are built.
    ASSERT_EQ(keys.KeyTreeArr().size(), 8u);
    TreeCtl tree;
    ASSERT_TRUE(keys.LoadToTree(tree)) << keys.ReturnErrStr.toStdString();
    EXPECT_EQ(nodeKeys(tree), (QStringList{"R", "N1", "N2", "N3", "N4"}));
    EXPECT_EQ(tree.Node(QStringLiteral("R"))->Text(), QStringLiteral("root"));
    EXPECT_EQ(tree.Node(QStringLiteral("N3"))->FullPath(),
              QStringLiteral("root\\Finance\\Tax\\VAT"));
    EXPECT_TRUE(tree.Node(QStringLiteral("R"))->Selected());
    EXPECT_TRUE(keys.ReturnErrStr.isEmpty());

    EXPECT_TRUE(keys.NodeID(tree.Node(QStringLiteral("R"))).isEmpty());
    EXPECT_EQ(keys.NodeID(tree.Node(QStringLiteral("N3"))), Variant(int32_t(3)));
    EXPECT_TRUE(keys.NodeID(NodePtr()).isEmpty());

    // A reload from an emptied table keeps what was read before.
    exec({QStringLiteral("DELETE FROM T_KEYS")});
    ASSERT_TRUE(keys.LoadKeyTreeArr());
    EXPECT_EQ(keys.KeyTreeArr().size(), 8u);
}

TEST_P(KeyListTest, TreeWithoutLoadedTopicsFails) {
    C_KeyList keys;
    TreeCtl tree;
    // Nothing has been read yet, so there is no array to build from. The call returns false and
    // leaves its reason in ReturnErrStr.
    EXPECT_FALSE(keys.LoadToTree(tree));
    EXPECT_TRUE(keys.ReturnErrStr.endsWith(QStringLiteral(" Error Number 9")))
        << keys.ReturnErrStr.toStdString();
    exec({QStringLiteral("DROP TABLE T_KEYS")});
    EXPECT_FALSE(keys.LoadKeyTreeArr());
}

TEST_P(KeyListTest, SearchTextsRunOncePerTopic) {
    addFolder(1, Variant::null(), QStringLiteral("Folder"));
    // Link 1 has two topics and gives two result rows. Link 2 has none and still gives one, with a
    // null KEY_ID, so a link without topics can be found too.
    addLink(1, 1, {4, 5});
    addLink(2, 1);
    exec({QStringLiteral("UPDATE T_LINKS SET NOTE='n', UserName='dana', MACHINE='pc', SHARED=1")});
    // Without a fixed order the engines could return the rows in any sequence, and the comparison
    // by position would not hold.
    const QString order = QStringLiteral(" ORDER BY T_LINKS.LINK_ID, T_LINK_INDEX.KEY_ID");
    const std::vector<std::pair<QString, QStringList>> cases = {
        {GetLinkSearchSql(),
         {"1|1|Folder|link 1|/docs/1.txt|<null>|4|dana|pc|True",
          "1|1|Folder|link 1|/docs/1.txt|<null>|5|dana|pc|True",
          "2|1|Folder|link 2|/docs/2.txt|<null>|<null>|dana|pc|True"}},
        {GetLinkSearchSqlWithNote(),
         {"1|1|Folder|link 1|/docs/1.txt|<null>|4|n|dana|pc|True",
          "1|1|Folder|link 1|/docs/1.txt|<null>|5|n|dana|pc|True",
          "2|1|Folder|link 2|/docs/2.txt|<null>|<null>|n|dana|pc|True"}},
    };
    for (const auto& [sql, expected] : cases) {
        EXPECT_TRUE(sql.contains(QStringLiteral("T_LINKS.SHARED FROM (T_FOLDERS RIGHT JOIN")));
        // The texts bring no condition of their own, so they list all links until a caller adds
        // one.
        EXPECT_FALSE(sql.contains(QStringLiteral("WHERE")));
        EXPECT_EQ(rows(sql + order), expected) << sql.toStdString();
    }
}

} // namespace

/*
 * Checks how a combo box gets its list from a query, both by a direct call to FillComboFromSql and
 * through the combo's own LoadList. The fixture builds a file database of three authors, makes it
 * the main one and then installs the list source that LoadList goes through. The tests compare the
 * combo's key and text pairs with the message boxes shown, because a failing fill reports by a box
 * and not by an exception.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/DbComboListSource.h"
#include "app/foundation/RegistrySettings.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ComboListSource.h"

namespace {

class ComboListTest : public DataTest {
protected:
    QString db;
    void SetUp() override {
        DataTest::SetUp();
        db = makeDatabase(QStringLiteral("main.db"),
                          {QStringLiteral("CREATE TABLE T_AUTHORS (auId INT NOT NULL PRIMARY KEY, "
                                          "auName VARCHAR(25) NULL)"),
                           QStringLiteral("INSERT INTO T_AUTHORS VALUES (1, 'רות')"),
                           QStringLiteral("INSERT INTO T_AUTHORS VALUES (2, NULL)"),
                           QStringLiteral("INSERT INTO T_AUTHORS VALUES (3, 'Ann')")});
        // InitConnectionConstants builds its descriptors from the stored settings, so the settings
        // must name this file before it runs.
        useMainDatabase(db);
        InitConnectionConstants();
        InstallDbComboListSource();
    }
    static QStringList entries(const ComboCtl& combo) {
        QStringList out;
        for (const auto& item : combo.Items())
            out << item->key + QLatin1Char('=') + item->Text;
        return out;
    }
};

TEST_F(ComboListTest, FillFromQueryKeepsOrderAndTurnsNullIntoEmpty) {
    ComboCtl combo;
    // An item put in beforehand shows that a successful fill replaces the list and does not append
    // to it.
    combo.AddItem(Variant(QStringLiteral("old")), QStringLiteral("stale"));
    FillComboFromSql(combo, QStringLiteral("SELECT auId, auName FROM T_AUTHORS ORDER BY auId"),
                     QStringLiteral("auId"), QStringLiteral("auName"));
    EXPECT_EQ(entries(combo), (QStringList{QStringLiteral("1=רות"), QStringLiteral("2="),
                                           QStringLiteral("3=Ann")}));
    // No auId is above 9, so the query succeeds without rows. That still empties the list, unlike
    // a query that fails.
    FillComboFromSql(combo, QStringLiteral("SELECT auId, auName FROM T_AUTHORS WHERE auId > 9"),
                     QStringLiteral("auId"), QStringLiteral("auName"));
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(ComboListTest, FailingQueryShowsItsErrorAndKeepsWhatWasAdded) {
    ComboCtl combo;
    FillComboFromSql(combo, QStringLiteral("SELECT auId, auName FROM T_AUTHORS ORDER BY auId"),
                     QStringLiteral("auId"), QStringLiteral("nope"));
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_EQ(boxes().texts().size(), 1);
}

TEST_F(ComboListTest, AFailedReadLeavesTheItemsTheComboHad) {
    ComboCtl combo;
    combo.AddItem(Variant(QStringLiteral("7")), QStringLiteral("kept"));
    // The first statement cannot be parsed; the second runs but returns no auName column. Both
    // must leave the old item and show one box.
    for (const char* sql : {"SELECT auId, auName FRM T_AUTHORS", "SELECT auId FROM T_AUTHORS"}) {
        SCOPED_TRACE(sql);
        // Boxes add up over the passes; without this the second pass would count two.
        boxes().clear();
        FillComboFromSql(combo, QString::fromLatin1(sql), QStringLiteral("auId"),
                         QStringLiteral("auName"));
        EXPECT_EQ(entries(combo), QStringList{QStringLiteral("7=kept")});
        EXPECT_EQ(boxes().texts().size(), 1);
    }
}

TEST_F(ComboListTest, ComboLoadsItsListThroughTheDatabase) {
    ComboCtl combo;
    combo.LoadList(
        QStringLiteral(
            "SELECT auId, auName FROM T_AUTHORS WHERE auName IS NOT NULL ORDER BY auName"),
        QStringLiteral("auId"), QStringLiteral("auName"), false);
    // Sorting by auName puts the Latin name before the Hebrew one, so key 3 precedes key 1, and
    // the Null name of key 2 is filtered out.
    EXPECT_EQ(entries(combo), (QStringList{QStringLiteral("3=Ann"), QStringLiteral("1=רות")}));
    EXPECT_TRUE(boxes().texts().isEmpty());

    ComboCtl broken;
    broken.LoadList(QStringLiteral("SELECT x FROM T_NONE"), QStringLiteral("x"),
                    QStringLiteral("x"), false);
    EXPECT_EQ(broken.ListCount(), 0);
    EXPECT_GE(boxes().texts().size(), 1);
}

} // namespace

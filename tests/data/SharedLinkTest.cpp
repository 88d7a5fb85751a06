#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/ValueConversions.h"

namespace {

// Shared links written by each road the program has, then looked for with
// the visibility filter of a general user who owns none of them.
class SharedLinkTest : public DataEngineTest {
protected:
    void SetUp() override {
        DataEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        makeMainDatabase();
        ASSERT_TRUE(UpgradeDatabaseSchema());
    }

    // A keyset recordset on the table, a new row, Update: the card's save.
    void addThroughRecordset(int32_t id, const QString& name, const Variant& shared) {
        cDbConnect db;
        ASSERT_TRUE(db.Connect(gDbPath).toBool());
        ado::Recordset rs =
            db.OpenTABLE(QStringLiteral("T_LINKS"), QStringLiteral("1=0"), ado::adOpenKeyset);
        ASSERT_EQ(rs.State(), ado::adStateOpen);
        rs.AddNew();
        if (!isServer())
            rs["LINK_ID"] = Variant(id);
        rs["FOLDER_ID"] = Variant(int32_t(1));
        rs["NAME"] = Variant(name);
        rs["UserName"] = Variant(QStringLiteral("moshe"));
        rs["SHARED"] = shared;
        rs.Update();
    }

    // One INSERT whose values are literals, the key left to the server.
    void addThroughInsert(int32_t id, const QString& name, bool shared) {
        const QString key = isServer() ? QString() : QStringLiteral("LINK_ID, ");
        const QString keyValue = isServer() ? QString() : QString::number(id) + u',';
        cDbConnect db;
        ASSERT_TRUE(db.Connect(gDbPath).toBool());
        db.CNJET.Execute(QStringLiteral("INSERT INTO T_LINKS (") + key +
                         QStringLiteral("FOLDER_ID, NAME, UserName, SHARED) VALUES (") + keyValue +
                         QStringLiteral("1,") + SqlValueLiteral(Variant(name), sqlText) + u',' +
                         SqlValueLiteral(Variant(QStringLiteral("moshe")), sqlText) + u',' +
                         SqlValueLiteral(Variant(shared), sqlBoolean) + u')');
    }
};

TALLYBOOK_DB_ENGINES(SharedLinkTest);

TEST_P(SharedLinkTest, EveryRoadsSharedLinkIsFoundByTheVisibilityFilter) {
    // The literal road writes true as 1, not as the -1 the filter looks for.
    ASSERT_EQ(SqlValueLiteral(Variant(true), sqlBoolean), QStringLiteral("1"));
    addThroughRecordset(1, QStringLiteral("program's true"), Variant(int16_t(-1)));
    addThroughInsert(2, QStringLiteral("literal"), true);
    addThroughRecordset(3, QStringLiteral("card's check box"), Variant(int16_t(1)));
    addThroughInsert(4, QStringLiteral("not shared literal"), false);
    addThroughRecordset(5, QStringLiteral("not shared"), Variant(int16_t(0)));
    EXPECT_EQ(boxes().texts(), QStringList());

    // The general user's filters of the folder list and of the search.
    const QString folderFilter =
        QStringLiteral("(FOLDER_ID=? AND (USERNAME=? OR USERNAME Is Null OR USERNAME='0')) OR "
                       "(FOLDER_ID=? AND SHARED=-1)");
    const QString searchFilter =
        QStringLiteral("(T_LINKS.USERNAME=? OR T_LINKS.USERNAME Is Null OR "
                       "T_LINKS.USERNAME='0' OR T_LINKS.SHARED=-1)");
    const QStringList shared{QStringLiteral("program's true"), QStringLiteral("literal"),
                             QStringLiteral("card's check box")};
    const Variant dana(QStringLiteral("dana"));
    EXPECT_EQ(main.rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE ") + folderFilter +
                            QStringLiteral(" ORDER BY LINK_ID"),
                        {Variant(int32_t(1)), dana, Variant(int32_t(1))}),
              shared);
    EXPECT_EQ(main.rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE ") + searchFilter +
                            QStringLiteral(" ORDER BY LINK_ID"),
                        {dana}),
              shared);
    // Every road stored the same truth value.
    EXPECT_EQ(main.rows(QStringLiteral("SELECT SHARED FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"True", "True", "True", "False", "False"}));
}

} // namespace

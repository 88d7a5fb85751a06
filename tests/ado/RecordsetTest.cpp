/*
 * Drives a Recordset through edits, deletes, moves, transactions and failures, then checks the
 * outcome in the database itself rather than in the recordset's own rows. SetUp fills one table
 * without a key and creates an empty one with an identity column, and the tests build on those
 * exact rows. The helpers pairs(), rows() and column() query apart from the connection under test,
 * so they show what has been committed. Failures are compared as error numbers through errorOf().
 */
#include "AdoTestSupport.h"

using namespace ado;

class RecordsetTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the statements below would still run with no database ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE T_LINK_INDEX (LINK_ID INT, KEY_ID INT)");
        // The pair 2|10 goes in twice on purpose: with no key, no column value tells the two rows
        // apart.
        for (auto [link, key] : {std::pair{1, 10}, {1, 11}, {2, 10}, {2, 10}, {3, 12}})
            exec("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)",
                 {int32_t(link), int32_t(key)});
        // Numbering starts at 1 and names hold at most 50 characters; the identity and refusal
        // tests rely on both.
        exec("CREATE TABLE t_colors (id int NOT NULL IDENTITY(1,1), CONSTRAINT pk_t_colors_id "
             "PRIMARY "
             "KEY (id), name nvarchar (50) NOT NULL)");
    }

    // Ordering by both columns makes the result independent of where an engine stores an edited
    // row.
    QStringList pairs() const {
        return rows("SELECT LINK_ID, KEY_ID FROM T_LINK_INDEX ORDER BY LINK_ID, KEY_ID");
    }
};

TALLYBOOK_ADO_ENGINES(RecordsetTest);

TEST_P(RecordsetTest, EditsAndDeletesOneRowOfATableWithoutKey) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT * FROM T_LINK_INDEX WHERE LINK_ID=2", cn, adOpenKeyset, adLockOptimistic);
    ASSERT_EQ(rs.RecordCount(), 2);
    // Two equal rows: the edit touches one of them only.
    rs["KEY_ID"] = int32_t(13);
    // An update that matched on column values alone would hit both 2|10 rows and give 2|13 twice.
    rs.Update();
    EXPECT_EQ(pairs(), (QStringList{"1|10", "1|11", "2|10", "2|13", "3|12"}));
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(pairs(), (QStringList{"1|10", "1|11", "2|13", "3|12"}));
    // The deleted row stays the current position until a move, so this step reaches the end
    // instead of failing.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_P(RecordsetTest, DeletingWhileWalkingVisitsEveryRow) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("T_LINK_INDEX", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    int visited = 0;
    while (!rs.Eof()) {
        if (rs["LINK_ID"].Value().toInt() == 1)
            rs.Delete();
        ++visited;
        // Needed after a delete too, since Delete does not advance. If it did, deleting 1|10 would
        // step to 1|11 and this move would pass over it: four visits, and 1|11 left in the table.
        rs.MoveNext();
    }
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(pairs(), (QStringList{"2|10", "2|10", "3|12"}));
}

TEST_P(RecordsetTest, NewRowReadsBackItsIdentity) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("t_colors", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    for (const char* name : {"red", "green"}) {
        rs.AddNew();
        EXPECT_EQ(rs.EditMode(), adEditAdd);
        rs["name"] = name;
        rs.Update();
    }
    // After Update the added row is current and already carries the number the database gave it,
    // with no requery.
    EXPECT_EQ(rs["ID"].Value().toInt(), 2);
    EXPECT_EQ(rs["name"].Value().toString(), "green");
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs["id"].Value().toInt(), 1);
    EXPECT_EQ(rows("SELECT id, name FROM t_colors ORDER BY id"), (QStringList{"1|red", "2|green"}));
}

TEST_P(RecordsetTest, CancelledAndRefusedEditsLeaveTheRowAsItWas) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("t_colors", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    rs.AddNew();
    rs["name"] = "blue";
    rs.CancelUpdate();
    // The recordset was empty before AddNew, so cancelling has no row to go back to.
    EXPECT_TRUE(rs.Eof());
    rs.AddNew();
    rs["name"] = "blue";
    rs.Update();
    rs["name"] = "violet";
    rs.CancelUpdate();
    EXPECT_EQ(rs["name"].Value().toString(), "blue");
    // A text longer than the column, or a number that is no number.
    EXPECT_EQ(errorOf([&] { rs["name"] = QString(51, u'x'); }), errMultipleStep);
    // Both values are refused at the assignment, before any Update, so the stored row stays
    // "blue".
    EXPECT_EQ(errorOf([&] { rs["id"] = "twelve"; }), errMultipleStep);
    EXPECT_EQ(column("SELECT name FROM t_colors"), QStringList{"blue"});
    // A row that is no longer there.
    exec("DELETE FROM t_colors");
    // The assignment succeeds because it changes just the pending edit; the missing row is noticed
    // when Update writes.
    rs["name"] = "gone";
    EXPECT_EQ(errorOf([&] { rs.Update(); }), errRowNotFound);
}

TEST_P(RecordsetTest, FieldNamesMatchWithoutRegardToCase) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT LINK_ID, KEY_ID AS KeyNo FROM T_LINK_INDEX ORDER BY LINK_ID", cn, adOpenStatic,
            adLockReadOnly);
    for (const char* name : {"LINK_ID", "link_id", "Link_Id", "KEYNO", "keyno"})
        EXPECT_EQ(errorOf([&] { rs.Fields(QString(name)).Value(); }), 0) << name;
    EXPECT_EQ(rs.Fields("keyNO").Name(), "KeyNo");
    EXPECT_EQ(rs.FieldCount(), 2);
    // Indexes count from 0, so with two fields 2 is one past the last.
    EXPECT_EQ(errorOf([&] { rs.Fields(2); }), errItemNotFound);
    // The alias replaces the column's source name, which no longer finds the field.
    EXPECT_EQ(errorOf([&] { rs["KEY_ID"]; }), errItemNotFound);
    EXPECT_EQ(errorOf([&] { rs["LINK_ID"] = 5; }), errFeatureNotAvailable) << "read-only recordset";
}

TEST_P(RecordsetTest, MovesAndPositions) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT LINK_ID FROM T_LINK_INDEX ORDER BY LINK_ID, KEY_ID", cn, adOpenStatic,
            adLockOptimistic);
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    EXPECT_EQ(rs["LINK_ID"].Value().toInt(), 3);
    // Stepping off the last row is allowed and sets Eof; a further MoveNext from there is the
    // error.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(errorOf([&] { rs["LINK_ID"].Value(); }), errNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), errNoCurrentRecord);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    rs.setAbsolutePosition(3);
    EXPECT_EQ(rs["LINK_ID"].Value().toInt(), 2);
    // The search begins at the current row: from position 3 it runs on to the single 3 at position
    // 5.
    rs.Find("LINK_ID=3");
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    rs.MoveFirst();
    // The second argument skips one row, so the search starts at position 2 (LINK_ID 1) and stops
    // at position 3, the first 2.
    rs.Find("LINK_ID>1", 1);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    // A search without a match runs off the end and leaves no current row.
    rs.Find("LINK_ID=9");
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    rs.Open("SELECT * FROM T_LINK_INDEX WHERE LINK_ID=99", cn, adOpenForwardOnly, adLockOptimistic);
    EXPECT_TRUE(rs.Eof() && rs.Bof());
    EXPECT_EQ(rs.RecordCount(), -1) << "a forward-only cursor does not count";
    EXPECT_EQ(errorOf([&] { rs.MoveFirst(); }), errNoCurrentRecord);
    rs.Close();
    EXPECT_EQ(errorOf([&] { rs.Close(); }), errObjectClosed);
    EXPECT_EQ(errorOf([&] { rs.Eof(); }), errObjectClosed);
}

TEST_P(RecordsetTest, SecondConnectionReadsWhileTheFirstHoldsATransaction) {
    // Adding a link: a transaction around the new row, and the next id read
    // on a connection of its own meanwhile.
    Connection cn = connect();
    cn.BeginTrans();
    Recordset rs;
    rs.Open("T_LINK_INDEX", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    rs.AddNew();
    // Read outside the transaction, the highest committed id is 3, so the new row gets 4.
    const QStringList max = column("SELECT Max(LINK_ID) AS MAX_ID FROM T_LINK_INDEX;");
    ASSERT_EQ(max, QStringList{"3"});
    rs["LINK_ID"] = max.front().toInt() + 1;
    rs["KEY_ID"] = 14;
    rs.Update();
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_LINK_INDEX"), QStringList{"5"})
        << "not visible before commit";
    cn.CommitTrans();
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_LINK_INDEX"), QStringList{"6"});
    EXPECT_EQ(errorOf([&] { cn.CommitTrans(); }), errGeneric) << "no transaction is open";
}

TEST_P(RecordsetTest, ClosedConnectionRefusesWork) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("T_LINK_INDEX", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    cn.Close();
    EXPECT_EQ(errorOf([&] { cn.Execute("DELETE FROM T_LINK_INDEX"); }), errInvalidConnection);
    EXPECT_EQ(errorOf([&] { cn.Close(); }), errObjectClosed);
    // The fetched row can still be edited after its connection closes; writing it is what needs
    // the connection.
    rs["KEY_ID"] = 99;
    EXPECT_EQ(errorOf([&] { rs.Update(); }), errInvalidConnection);
    Recordset other;
    EXPECT_EQ(errorOf([&] { other.Open("T_LINK_INDEX", cn); }), errInvalidConnection);
    // A failed Open leaves the recordset closed, not half open.
    EXPECT_EQ(other.State(), adStateClosed);
    EXPECT_EQ(pairs().size(), 5);
}

TEST_P(RecordsetTest, ForwardOnlyWalkMayStillTurnBackAndEdit) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT * FROM T_LINK_INDEX ORDER BY LINK_ID, KEY_ID", cn, adOpenForwardOnly,
            adLockOptimistic);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    // Positions go 1, 2, 3 and back to 2, which in this order is 1|11, the row edited next.
    rs.MovePrevious();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_EQ(rs["KEY_ID"].Value().toInt(), 11);
    rs["KEY_ID"] = 15;
    rs.Update();
    rs.MoveNext();
    rs["KEY_ID"] = 16;
    rs.MoveNext(); // a move writes the edit
    EXPECT_EQ(pairs(), (QStringList{"1|10", "1|15", "2|10", "2|16", "3|12"}));
    // The count stays unknown even after rows have been walked and edited.
    EXPECT_EQ(rs.RecordCount(), -1);
}

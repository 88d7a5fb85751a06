// A transaction object leaves nothing of its batch behind when an exception
// passes through it, whatever threw, and keeps the batch once committed.
#include "AdoTestSupport.h"

#include "platform/ado/Transaction.h"

#include <functional>
#include <stdexcept>

using namespace ado;

class TransactionTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE T_ITEMS (ITEM_ID INT NOT NULL, NAME nvarchar(20), "
             "CONSTRAINT pk_items PRIMARY KEY (ITEM_ID))");
        exec("INSERT INTO T_ITEMS (ITEM_ID, NAME) VALUES (1, 'one')");
        exec("INSERT INTO T_ITEMS (ITEM_ID, NAME) VALUES (2, 'two')");
    }

    QStringList items() const { return rows("SELECT ITEM_ID, NAME FROM T_ITEMS ORDER BY ITEM_ID"); }

    // The same rows as the given connection sees them.
    static QStringList itemsOn(Connection& cn) {
        QStringList out;
        Recordset rs;
        rs.Open("SELECT ITEM_ID, NAME FROM T_ITEMS ORDER BY ITEM_ID", cn, adOpenStatic,
                adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext())
            out << rs["ITEM_ID"].Value().toString() + "|" + rs["NAME"].Value().toString();
        return out;
    }

    // A batch that adds, changes and deletes through statements and a recordset.
    static void changeEverything(Connection& cn) {
        cn.Execute("INSERT INTO T_ITEMS (ITEM_ID, NAME) VALUES (3, 'three')");
        cn.Execute("UPDATE T_ITEMS SET NAME = 'ONE' WHERE ITEM_ID = 1");
        Recordset rs;
        rs.Open("SELECT * FROM T_ITEMS WHERE ITEM_ID = 2", cn, adOpenKeyset, adLockOptimistic);
        rs.Delete();
        rs.Close();
        rs.Open("T_ITEMS", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
        rs.AddNew();
        rs["ITEM_ID"] = int32_t(4);
        rs["NAME"] = QStringLiteral("four");
        rs.Update();
    }
};

TALLYBOOK_ADO_ENGINES(TransactionTest);

TEST_P(TransactionTest, AnExceptionPassingThroughLeavesNothingBehind) {
    const QStringList before = items();
    struct Case {
        const char* name;
        std::function<void(Connection&)> fail;
    };
    const Case cases[] = {
        {"the caller's own exception", [](Connection&) { throw std::runtime_error("stop"); }},
        {"the layer's error for a broken statement",
         [](Connection& cn) { cn.Execute("UPDATE NO_SUCH_TABLE SET X = 1"); }},
        {"the engine's refusal of a duplicate key",
         [](Connection& cn) { cn.Execute("INSERT INTO T_ITEMS (ITEM_ID) VALUES (1)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection cn = connect();
        bool thrown = false;
        try {
            Transaction trans(cn);
            changeEverything(cn);
            c.fail(cn);
            trans.Commit();
        } catch (const std::exception&) {
            thrown = true;
        }
        ASSERT_TRUE(thrown);
        EXPECT_FALSE(cn.inTransaction());
        EXPECT_EQ(items(), before) << "another connection sees the rows as they were";
        // The same connection goes on working, and a new transaction can begin.
        EXPECT_EQ(itemsOn(cn), before);
        Transaction next(cn);
        cn.Execute("INSERT INTO T_ITEMS (ITEM_ID, NAME) VALUES (9, 'nine')");
        next.Rollback();
        EXPECT_EQ(items(), before);
    }
}

TEST_P(TransactionTest, ACommittedBatchStaysAndAnUncommittedOneGoesWithItsScope) {
    Connection cn = connect();
    {
        Transaction trans(cn);
        changeEverything(cn);
        EXPECT_TRUE(trans.isOpen());
    }
    EXPECT_EQ(items(), (QStringList{"1|one", "2|two"})) << "no commit, no change";
    {
        Transaction trans(cn);
        changeEverything(cn);
        trans.Commit();
        EXPECT_FALSE(trans.isOpen());
    }
    EXPECT_EQ(items(), (QStringList{"1|ONE", "3|three", "4|four"}));
    // A connection closed inside the scope leaves the object nothing to undo.
    {
        Transaction trans(cn);
        cn.Execute("DELETE FROM T_ITEMS");
        cn.Close();
    }
    EXPECT_EQ(items(), (QStringList{"1|ONE", "3|three", "4|four"}));
}

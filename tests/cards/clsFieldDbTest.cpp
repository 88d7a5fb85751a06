/*
 * Runs the SQL text made by clsField through a table on a real database, with one column for each
 * field type. insert stores a field's value under an id and found returns the ids its condition
 * matches, so a wrong literal shows up as a missing or an extra id.
 */
#include "CardsDbTest.h"

#include "app/cards/clsField.h"

namespace {

// Literals written into real statements on each engine, in the dialect the
// program writes for it: every row inserted with FormatValueInsertItem is
// found again by BuildWhereItem.
class clsFieldStatementTest : public CardsDbTest {
protected:
    void SetUp() override {
        CardsDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the statement below would run with no database prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // All columns but id accept Null, because insert fills only one of them per row. Four
        // decimal places hold 1234.0625 exactly.
        exec(QStringLiteral("CREATE TABLE t_cf (id INT NOT NULL, txt nvarchar(50) NULL, "
                            "num INT NULL, dt datetime NULL, yes BIT NULL, "
                            "amount decimal(18,4) NULL)"));
    }
    // The type has to suit the column: 1 for txt, 2 for num, 3 for dt, 4 for yes and 5 for amount.
    static clsField field(const char* column, int32_t type, const Variant& value) {
        clsField f;
        f.DataField = QString::fromLatin1(column);
        f.FieldType = type;
        f.Value = value;
        return f;
    }
    void insert(int id, const clsField& f) {
        // The literal is put in last, so a percent sign followed by a digit inside a value is not
        // taken for a placeholder.
        exec(QStringLiteral("INSERT INTO t_cf (id, %1) VALUES (%2, %3)")
                 .arg(f.DataField)
                 .arg(id)
                 .arg(f.FormatValueInsertItem()));
    }
    // The operator brings its own spaces. Ids come back sorted, so the tests can compare whole
    // lists.
    QStringList found(const clsField& f, const char* criteria = " = ") {
        return rows(QStringLiteral("SELECT id FROM t_cf WHERE ") +
                    f.BuildWhereItem(QString::fromLatin1(criteria), dialect()) +
                    QStringLiteral(" ORDER BY id"));
    }
};

TEST_P(clsFieldStatementTest, EveryTypeIsFoundByTheLiteralItWasStoredWith) {
    struct Case {
        const char* name;
        clsField f;
    };
    // Values in the same column all differ, because each search must find its own row only while
    // the earlier rows are still there. Text forms are included too: a day-first date and a
    // decimal comma.
    const Case cases[] = {
        {"text with an apostrophe", field("txt", 1, Variant("O'Neil's file"))},
        {"text with double quotes", field("txt", 1, Variant("say \"hi\""))},
        {"text that looks like SQL", field("txt", 1, Variant("x'); DROP TABLE t_cf; --"))},
        {"text with a backslash", field("txt", 1, Variant("C:\\temp\\"))},
        {"number", field("num", 2, Variant(int32_t(-42)))},
        {"number from text", field("num", 2, Variant("1234"))},
        {"date", field("dt", 3, Variant(QDate(2024, 3, 7)))},
        {"date from text", field("dt", 3, Variant("29-02-2024"))},
        {"yes", field("yes", 4, Variant(true))},
        {"decimal with comma", field("amount", 5, Variant("-12,5"))},
        {"decimal", field("amount", 5, Variant(1234.0625))},
    };
    int id = 0;
    for (const Case& c : cases) {
        insert(++id, c.f);
        EXPECT_EQ(found(c.f), QStringList({QString::number(id)})) << c.name;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT txt FROM t_cf WHERE id=1")),
              QStringList({"O'Neil's file"}));
    // Id 11 is the last case. The amount is compared as a number, since the text form of a decimal
    // may differ between engines.
    EXPECT_EQ(rows(QStringLiteral("SELECT amount FROM t_cf WHERE id=11")).value(0).toDouble(),
              1234.0625);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(clsFieldStatementTest, NoValueIsNullAndAHostileValueMatchesNothing) {
    insert(1, field("num", 2, Variant(int32_t(1))));
    insert(2, field("num", 2, Variant::null()));
    insert(3, field("yes", 4, Variant(false)));
    // An unset value turns the condition into a test for Null in spite of the equals sign. Row 3
    // matches as well, because only its yes column was filled.
    EXPECT_EQ(found(field("num", 2, Variant())), QStringList({"2", "3"}));
    // False is a value of its own: rows 1 and 2, whose yes is Null, must not match.
    EXPECT_EQ(found(field("yes", 4, Variant(false))), QStringList({"3"}));

    // A number or a date that is none never reaches the statement as text.
    for (const clsField& hostile :
         {field("num", 2, Variant("1 OR 1=1")), field("num", 2, Variant("0) OR (1=1")),
          field("dt", 3, Variant("2024-01-01' OR '1'='1")),
          field("yes", 4, Variant("-1 OR 1=1"))}) {
        // Validation runs on a copy, so the condition and the insert below still get the value as
        // it was given.
        clsField checked = hostile;
        EXPECT_FALSE(checked.ValidateValue()) << hostile.Value.toString().toStdString();
        // Rows with a Null num exist by now, so an empty result also shows that a bad value is not
        // treated like an unset one.
        EXPECT_EQ(found(hostile), QStringList()) << hostile.Value.toString().toStdString();
        // The id is not unique in this table, so all four values can share 9 and be counted
        // together below.
        insert(9, hostile);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM t_cf WHERE num Is Null AND dt Is Null AND yes "
                                  "Is Null AND id=9"))
                  .size(),
              4)
        << "each hostile value was stored as Null";
}

TEST_P(clsFieldStatementTest, DatesCompareByTheirDialectsLiteral) {
    // The file dialect compares with the day alone, the server dialect with
    // the minute.
    const QDateTime morning(QDate(2024, 3, 7), QTime(9, 15));
    insert(1, field("dt", 3, Variant(QDate(2024, 3, 7))));
    insert(2, field("dt", 3, Variant(morning)));
    insert(3, field("dt", 3, Variant(QDate(2024, 3, 8))));
    const clsField f = field("dt", 3, Variant(morning));
    // The value is 09:15 on 7 March. By the day alone it equals row 1, stored at midnight, and
    // rows 2 and 3 are later. By the minute it equals row 2, and only row 3 is later.
    EXPECT_EQ(found(f), QStringList({isServer() ? "2" : "1"}));
    EXPECT_EQ(found(f, " > "), isServer() ? QStringList({"3"}) : QStringList({"2", "3"}));
}

TALLYBOOK_DB_ENGINES(clsFieldStatementTest);

} // namespace

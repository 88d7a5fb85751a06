/*
 * Checks how field names, values, numeric type codes and comparisons become SQL. The text tests
 * compare literals, and statements with ? markers, by string; the SqlBuilderDbTest cases then run
 * such statements on each engine and read the rows back. A condition made by
 * GenerateWhereExpression is handed on to GenerateSelectExpression together with its bound values,
 * so markers and params must stay in step. A refusal shows as an empty statement text, and the
 * tests count the message boxes that come with it.
 */
#include "BasisDbTest.h"

#include "app/basis/clsSqlBuilder.h"
#include "app/basis/clsSqlItem.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/clsConnect.h"

#include <QLocale>

namespace {

// Day 5 and month 3 could be swapped and still be a valid date, so a wrong order shows in the
// text. The time of 14:30 tells a literal that keeps the time from one that drops it.
Variant march5() {
    return Variant::date(QDate(2007, 3, 5), QTime(14, 30));
}

struct LiteralCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    QString field;
    Variant value;
    int32_t type;
    QString criteria;
    QString insert;
    QString select;
    QString where;
};

class SqlItemLiteralTest : public TallybookTest,
                           public ::testing::WithParamInterface<LiteralCase> {};

// One item is written in three ways from the same four fields. Criteria matters only to the
// condition; a null value replaces it with "Is Null".
TEST_P(SqlItemLiteralTest, WritesTheLiteralsAndTheCondition) {
    const LiteralCase& c = GetParam();
    clsSqlItem item;
    item.FieldName = c.field;
    item.Value = c.value;
    item.ValueType = c.type;
    item.Criteria = c.criteria;
    EXPECT_EQ(item.FormatValueInsertItem(), c.insert);
    EXPECT_EQ(item.FormatDaoSelectItem(), c.select);
    EXPECT_EQ(item.BuildWhereItem(), c.where);
}

// The type code decides what null becomes: type 11 writes 0, types 2 and 8 write Null, yet the
// condition is "Is Null" for all three. In literals a double quote is turned into two single
// quotes, just like an apostrophe. The date keeps its time in the insert literal and loses it in
// the select literal and the condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlItemLiteralTest,
    ::testing::Values(
        LiteralCase{"QuotesDoubled", "name", Variant("O'Neil\"s"), 8, "=", "'O''Neil''s'",
                    "'O''Neil''s'", "name='O''Neil''s'"},
        LiteralCase{"NullBoolean", "license", Variant::null(), 11, "=", "0", "0",
                    "license Is Null"},
        LiteralCase{"EmptyBoolean", "license", Variant(), 11, "", "0", "0", "license Is Null"},
        LiteralCase{"NullInteger", "salary", Variant::null(), 2, "=", "Null", "Null",
                    "salary Is Null"},
        LiteralCase{"NullText", "name", Variant::null(), 8, "=", "Null", "Null", "name Is Null"},
        LiteralCase{"Date", "d", march5(), 7, ">=", "'03/05/2007 14:30'", "#03/05/2007#",
                    "d>=#03/05/2007#"},
        LiteralCase{"EmptyText", "name", Variant(QString()), 8, "=", "''", "''", "name=''"},
        LiteralCase{"Integer", "prof_id", Variant(int32_t(5)), 2, "=", "5", "5", "prof_id=5"},
        LiteralCase{"IntegerNull", "prof_id", Variant::null(), 2, "=", "Null", "Null",
                    "prof_id Is Null"},
        LiteralCase{"Single", "rate", Variant(2.5), 4, "<", "2.5", "2.5", "rate<2.5"},
        LiteralCase{"TrueBoolean", "license", Variant(true), 11, "=", "-1", "-1", "license=-1"}),
    [](const ::testing::TestParamInfo<LiteralCase>& info) { return info.param.name; });

class SqlBuilderTextTest : public TallybookTest {};

// Unlike the literals above, bound text is passed on unchanged, without doubling quotes.
TEST_F(SqlBuilderTextTest, StatementsCarryMarkersAndTheValues) {
    clsSqlBuilder b;
    b.AddInsertField(QStringLiteral("name"), Variant("O'Neil\"s"), 8);
    b.AddInsertField(QStringLiteral("license"), Variant::null(), 11);
    b.AddInsertField(QStringLiteral("salary"), Variant::null(), 2);
    const ado::SqlCondition ins = b.GenerateInsertExpression(QStringLiteral("t_profession"));
    EXPECT_EQ(ins.text, QStringLiteral("INSERT INTO t_profession (name,license,salary) VALUES "
                                       "(?,?,?)"));
    ASSERT_EQ(ins.params.size(), 3u);
    EXPECT_EQ(ins.params[0], Variant("O'Neil\"s")) << "text exactly as typed";
    // Null under type 11 is bound as 0, while the null of type 2 two lines on stays null.
    EXPECT_EQ(ins.params[1], Variant(int32_t(0)));
    EXPECT_TRUE(ins.params[2].isNull());

    clsSqlBuilder w;
    w.AddSelectField(QStringLiteral("prof_id"), Variant(int32_t(5)), 2, QStringLiteral("="));
    w.AddSelectField(QStringLiteral("salary"), Variant::null(), 2, QStringLiteral("="));
    const ado::SqlCondition cond = w.GenerateWhereExpression();
    // A null field adds no marker and no value: two fields give one ? and one param.
    EXPECT_EQ(cond.text, QStringLiteral("prof_id = ? and salary Is Null"));
    ASSERT_EQ(cond.params.size(), 1u);
    EXPECT_EQ(cond.params[0].toInt(), 5);
    // The fields added to w serve twice, as the condition and as the column list. The values come
    // along from cond, so the select has one param as well.
    const ado::SqlCondition sel =
        w.GenerateSelectExpression(QStringLiteral("t_profession"), cond, QStringLiteral("prof_id"));
    EXPECT_EQ(sel.text, QStringLiteral("SELECT prof_id,salary FROM t_profession WHERE prof_id = ? "
                                       "and salary Is Null ORDER BY prof_id"));
    EXPECT_EQ(sel.params.size(), 1u);

    // With no fields added the insert still has its frame, the condition is empty, and neither
    // raises a box.
    clsSqlBuilder none;
    EXPECT_EQ(none.GenerateInsertExpression(QStringLiteral("t")).text,
              QStringLiteral("INSERT INTO t () VALUES ()"));
    EXPECT_TRUE(none.GenerateWhereExpression().text.isEmpty());
    EXPECT_TRUE(boxes().boxes().empty());
}

// Names can't be bound as values, so table, order and field names are checked before they go into
// the text; one that doesn't pass empties the whole statement.
TEST_F(SqlBuilderTextTest, NamesThatAreNotPlainGiveNoStatement) {
    clsSqlBuilder b;
    b.AddInsertField(QStringLiteral("name"), Variant("x"), 8);
    EXPECT_TRUE(b.GenerateInsertExpression(QString()).text.isEmpty());
    EXPECT_TRUE(b.GenerateInsertExpression(QStringLiteral("t; DROP TABLE T_LINKS")).text.isEmpty());
    EXPECT_TRUE(b.GenerateSelectExpression(QStringLiteral("t"), {}, QStringLiteral("1; --"))
                    .text.isEmpty());
    b.AddSelectField(QStringLiteral("a'b"), Variant(1), 2, QStringLiteral("="));
    EXPECT_TRUE(b.GenerateWhereExpression().text.isEmpty());
    // Four statements were refused up to here: no table name, a table name with more SQL behind
    // it, such an order, and a field name with a quote. The last box names the offending field.
    EXPECT_EQ(boxes().boxes().size(), 4u);
    EXPECT_TRUE(boxes().texts().last().contains(QStringLiteral("a'b")));

    EXPECT_EQ(b.BuildGetNextIdExpr(Variant(QString()), Variant("id")), QString());
    EXPECT_EQ(b.BuildGetNextIdExpr(Variant::null(), Variant("id")), QString());
    EXPECT_EQ(b.BuildGetNextIdExpr(Variant("t"), Variant()), QString());
    // COALESCE turns the null MAX of an empty table into 0, so the first id is 1.
    EXPECT_EQ(b.BuildGetNextIdExpr(Variant("t_profession"), Variant("prof_id")),
              QStringLiteral("SELECT COALESCE(MAX(t_profession.prof_id), 0) + 1 FROM "
                             "t_profession"));
}

// The comparison also goes into the text as it is, so only known operators pass. Blanks around it
// are dropped and the case is evened out: " like " becomes "Like". Anything behind the operator,
// or no operator at all, refuses the condition.
TEST_F(SqlBuilderTextTest, ACriterionIsAComparisonOfTheListOrNoConditionIsMade) {
    const struct {
        const char* criteria;
        const char* condition; // empty: refused with a box
    } cases[] = {
        {"=", "name = ?"},
        {" <> ", "name <> ?"},
        {">=", "name >= ?"},
        {" like ", "name Like ?"},
        {"=? OR 1=1 OR name", ""},
        {"= name --", ""},
        {"", ""},
        {"IN", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria);
        // The count below is for one criterion, so boxes of the case before must go first.
        boxes().clear();
        clsSqlBuilder b;
        b.AddSelectField(QStringLiteral("name"), Variant("x"), 8, QString::fromUtf8(c.criteria));
        const ado::SqlCondition cond = b.GenerateWhereExpression();
        EXPECT_EQ(cond.text, QString::fromUtf8(c.condition));
        // An empty expected condition starts with the terminating zero, which makes the test false
        // and expects one box.
        EXPECT_EQ(boxes().boxes().size(), *c.condition ? 0u : 1u);
        if (*c.condition) {
            EXPECT_EQ(cond.params, ado::Params{Variant("x")});
        }
    }
}

struct LocaleCase {
    const char* locale;
    const char* order;
};

class SystemDateFormatTest : public TallybookTest,
                             public ::testing::WithParamInterface<LocaleCase> {
protected:
    // The default locale belongs to the whole process; left changed, it would reach the tests that
    // run later.
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        TallybookTest::TearDown();
    }
};

TEST_P(SystemDateFormatTest, ReadsTheOrderOfTheLocale) {
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
    EXPECT_EQ(clsSqlBuilder::GetCurrentSystemDataFormat(), QString::fromLatin1(GetParam().order));
    // The builder is constructed after the locale is set, so its format follows that locale. For
    // ja_JP the order is empty and " hh:nn" remains, with its leading blank.
    EXPECT_EQ(clsSqlBuilder().insDateFormat,
              QString::fromLatin1(GetParam().order) + QStringLiteral(" hh:nn"));
}

// The third locale puts the year first, which is neither of the two orders known here, and gives
// an empty string.
INSTANTIATE_TEST_SUITE_P(Locales, SystemDateFormatTest,
                         ::testing::Values(LocaleCase{"en_US", "mm/dd/yyyy"},
                                           LocaleCase{"en_GB", "dd/mm/yyyy"},
                                           LocaleCase{"ja_JP", ""}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                             return std::string(info.param.locale);
                         });

// The statements run on each engine.
class SqlBuilderDbTest : public BasisDbTest {
protected:
    // Sends text and params together, so values reach the engine bound. gActivePlug is
    // dereferenced and must be set before the call.
    void run(const ado::SqlCondition& statement) {
        clsConnect cn;
        cn.Connect(*gActivePlug);
        cn.Execute(statement.text, statement.params);
    }
};

TEST_P(SqlBuilderDbTest, BoundStatementsStoreAndFindValuesExactly) {
    exec(QStringLiteral("CREATE TABLE t_dated (id int NOT NULL, name nvarchar(20) NULL, d "
                        "datetime NULL, ok bit NULL, rate decimal(18,2) NULL, CONSTRAINT "
                        "pk_t_dated PRIMARY KEY (id))"));
    clsSqlBuilder b;
    b.AddInsertField(QStringLiteral("id"), Variant(int32_t(1)), 2);
    b.AddInsertField(QStringLiteral("name"), Variant("O'Neil\"s"), 8);
    b.AddInsertField(QStringLiteral("d"), march5(), 7);
    b.AddInsertField(QStringLiteral("ok"), Variant::null(), 11);
    b.AddInsertField(QStringLiteral("rate"), Variant(2.5), 4);
    run(b.GenerateInsertExpression(QStringLiteral("t_dated")));
    // Without this the second insert would repeat the five fields of the first.
    b.ClearInsertFields();
    b.AddInsertField(QStringLiteral("id"), Variant(int32_t(2)), 2);
    b.AddInsertField(QStringLiteral("name"), Variant::null(), 8);
    b.AddInsertField(QStringLiteral("ok"), Variant(true), 11);
    run(b.GenerateInsertExpression(QStringLiteral("t_dated")));
    // Row 1 was given null for ok and reads False, since type 11 binds 0. The null name of row 2
    // stays null.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, name, ok FROM t_dated ORDER BY id")),
              (QStringList{QStringLiteral("1|O'Neil\"s|False"), QStringLiteral("2|<null>|True")}));

    // Two builders, because the fields of one would also be its column list: w makes the condition
    // on name and d, s only names the column id. Row 1 holds the very moment compared with, so >=
    // finds it; row 2 has no date.
    clsSqlBuilder w;
    w.AddSelectField(QStringLiteral("name"), Variant("O'Neil\"s"), 8, QStringLiteral("="));
    w.AddSelectField(QStringLiteral("d"), march5(), 7, QStringLiteral(">="));
    clsSqlBuilder s;
    s.AddSelectField(QStringLiteral("id"), Variant(), 2, QString());
    const ado::SqlCondition sel =
        s.GenerateSelectExpression(QStringLiteral("t_dated"), w.GenerateWhereExpression(), "id");
    EXPECT_EQ(rows(sel.text, sel.params), QStringList{QStringLiteral("1")});

    // In SQL "name = Null" is true for no row, so row 2 is found only because the builder writes
    // "Is Null".
    clsSqlBuilder n;
    n.AddSelectField(QStringLiteral("name"), Variant::null(), 8, QStringLiteral("="));
    const ado::SqlCondition nulls = n.GenerateWhereExpression();
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM t_dated WHERE ") + nulls.text, nulls.params),
              QStringList{QStringLiteral("2")});
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join(QLatin1Char('\n')).toStdString();
}

// The answer 3 means the highest prof_id is 2; the empty table goes through COALESCE and gives 0 +
// 1 = 1.
TEST_P(SqlBuilderDbTest, NextIdStatementRunsOnBothEngines) {
    clsSqlBuilder b;
    EXPECT_EQ(rows(b.BuildGetNextIdExpr(Variant("t_profession"), Variant("prof_id"))),
              QStringList{QStringLiteral("3")});
    exec(QStringLiteral("CREATE TABLE t_empty (id int NULL)"));
    EXPECT_EQ(rows(b.BuildGetNextIdExpr(Variant("t_empty"), Variant("id"))),
              QStringList{QStringLiteral("1")});
}

TALLYBOOK_DB_ENGINES(SqlBuilderDbTest);

} // namespace

/*
 * Tests the SQL text that clsDbWorks builds, the SqlGuards filters that decide which statements,
 * names and defaults are accepted, and what both do to a live database. The text tests compare
 * strings and need no connection. The DbWorksTest cases start from freshly made tables, change
 * them through a connected clsDbWorks and read the outcome back through the fixture's own main
 * database. Message boxes are shared state: a refusal is expected to show one, so a test clears
 * them before it counts again.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/SqlGuards.h"
#include "app/data/clsDbWorks.h"
#include "app/foundation/RegistrySettings.h"

#include <functional>

namespace {

// Builds a column design without key or scale. A caller makes it a key column by filling idxName
// and idxFlds afterwards, and sets DecmScale itself. In the texts expected below, type 1 comes out
// as nvarchar, 2 as int and 5 as decimal.
clsFieldDesign design(const char* name, int type, int16_t length, bool notNull) {
    clsFieldDesign d;
    d.FieldName = QString::fromLatin1(name);
    d.FieldType = type;
    d.MaxLength = length;
    d.NotNull = notNull;
    return d;
}

// An empty fixture: these tests need no engine and run once, not per engine.
class DbWorksTextTest : public ::testing::Test {};

// Compares whole statements, so spacing and clause order count as well. With id and true as the
// last arguments, the id column gains IDENTITY(1,1).
TEST_F(DbWorksTextTest, CreateTableText) {
    clsFieldDesign key = design("id", 2, 0, true);
    // Index name and index fields together produce the CONSTRAINT clause, which follows the key
    // column directly and comes before the next column.
    key.idxName = QStringLiteral("pk_t_colors_id");
    key.idxFlds = QStringLiteral("id");
    const clsFieldDesign name = design("name", 1, 50, true);
    EXPECT_EQ(DbWorksText::CreateTable(QStringLiteral("t_colors"), {key, name},
                                       QStringLiteral("id"), true),
              QStringLiteral("CREATE TABLE t_colors (id int NOT NULL IDENTITY(1,1), CONSTRAINT "
                             "pk_t_colors_id PRIMARY KEY (id), name nvarchar (50) NOT NULL)"));
    // Only the scale is set here. The 18 in decimal (18,2) is supplied by the builder, and the
    // length of 0 does not show up in the text.
    clsFieldDesign price = design("price", 5, 0, false);
    price.DecmScale = 2;
    EXPECT_EQ(DbWorksText::CreateTable(QStringLiteral("t"), {price}, QStringLiteral("x"), false),
              QStringLiteral("CREATE TABLE t (price decimal (18,2) NULL)"));
}

// Size and scale are used only where the type takes them: the int row passes size 4 and still gets
// a plain int. The literal goes in as given, so it must already carry its quotes, and an empty one
// leaves out the DEFAULT clause.
TEST_F(DbWorksTextTest, AddFieldText) {
    struct Case {
        const char* type;
        Variant size;
        Variant scale;
        const char* literal;
        const char* sql;
    } cases[] = {
        {"decimal", Variant(), Variant(int32_t(2)), "", "ALTER TABLE t ADD c decimal (18,2) null"},
        {"int", Variant(int32_t(4)), Variant(), "", "ALTER TABLE t ADD c int null"},
        {"nvarchar", Variant(int32_t(30)), Variant(), "'x'",
         "ALTER TABLE t ADD c nvarchar (30) null DEFAULT 'x'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbWorksText::AddField(QStringLiteral("t"), QStringLiteral("c"),
                                        QString::fromLatin1(c.type), c.size, c.scale,
                                        QString::fromLatin1(c.literal)),
                  QString::fromLatin1(c.sql));
}

// The check must tell code from quoted text. DELETE inside a string or a bracketed name is data
// and passes, while the same word after a semicolon is a second statement. One closing semicolon
// is allowed, two are not, and a string or comment left open is refused because its end is
// unknown.
TEST_F(DbWorksTextTest, OnlySingleReadOnlySelectsPass) {
    // Take the row with E'\''. With backslash escapes the string ends there, so the DELETE after
    // 'x' is code. Without them, '' is a doubled quote, the string runs on to the quote before x,
    // and the DELETE lies inside a later string. Since the two readings differ, the statement has
    // to fail. The rows with dollar quotes, nested comments and a lone carriage return follow the
    // same pattern.
    struct Case {
        const char* sql;
        bool ok;
    } cases[] = {
        {"SELECT * FROM T_LINKS", true},
        {"  select auName, auName from T_AUTHORS where auName is not null order by auName;", true},
        {"SELECT 'a; DELETE FROM T_LINKS' AS t", true},
        {"SELECT [delete] FROM t", true},
        {"DELETE FROM T_LINKS", false},
        {"SELECT 1; DELETE FROM T_LINKS", false},
        {"SELECT 1;;", false},
        {"SELECT * INTO t_copy FROM T_LINKS", false},
        {"WITH x AS (SELECT 1) DELETE FROM T_LINKS", false},
        {"SELECT 'unterminated", false},
        {"SELECT 1 /* open comment", false},
        {"", false},
        {"DROP TABLE T_LINKS -- SELECT", false},
        // Texts and comments of one engine's own form are code to the other:
        // the statement passes only as both engines read it.
        {"SELECT E'\\'' AS a, 'x' AS b; DELETE FROM T_LINKS; --'", false},
        {"SELECT $$'$$ AS a, 'x' AS b; DELETE FROM T_LINKS; --'", false},
        {"SELECT $a$'$a$ AS a, 'x' AS b; DELETE FROM T_LINKS; --'", false},
        {"SELECT 1 AS a /* /* */ ; DELETE FROM T_LINKS; /* */", false},
        {"SELECT 1 AS a -- x\r; DELETE FROM T_LINKS", false},
        {"SELECT \"it's\" FROM t; DELETE FROM T_LINKS --'", false},
        {"SELECT 'it''s' AS a, \"b\" AS b /* x */ -- y", true},
        {"SELECT E'it\\'s' AS a", false},
        // Server functions that act beyond the statement, called bare or quoted.
        {"SELECT pg_sleep(100) AS a", false},
        {"SELECT \"pg_terminate_backend\"(1) AS a", false},
        {"SELECT PG_CATALOG.upper('a') AS a", false},
        {"SELECT lo_export(1, '/tmp/x') AS a", false},
        {"SELECT query_to_xml('DELETE FROM T_LINKS', true, true, '') AS a", false},
        // A name with Unicode escapes is the function it decodes to.
        {"SELECT U&\"\\0070g_terminate_backend\"(pid) AS k, 'x' AS t FROM "
         "U&\"\\0070g_stat_activity\" WHERE datname = current_database()",
         false},
        {"SELECT U&\"up!0070er\" UESCAPE '!' ('a') AS a", false},
        // Only listed functions run, however they are spelled or wrapped.
        {"SELECT ts_rewrite('a'::tsquery, 'SELECT ''a''::tsquery, ''b''::tsquery FROM "
         "pg_stat_activity WHERE pg_terminate_backend(pid)') AS k",
         false},
        {"SELECT Pg_Sleep /* a */ (100) AS a", false},
        {"SELECT pg_catalog.pg_sleep(100) AS a", false},
        {"SELECT CAST(pg_sleep(100) AS varchar(10)) AS a", false},
        {"SELECT set_config('role', 'postgres', true) AS a", false},
        {"SELECT pg_advisory_lock(1) AS a", false},
        {"SELECT 1 AS a WHERE EXISTS (SELECT pg_cancel_backend(pid) FROM pg_stat_activity)", false},
        {"SELECT a FROM (SELECT dblink_exec('x', 'DELETE FROM T_LINKS') AS a) AS s", false},
        {"SELECT * FROM generate_series(1, 1000000000)", false},
        {"SELECT [pg_sleep](1) AS a", false},
        {"SELECT 1 OPERATOR(pg_catalog.+) 1 AS a", false},
        {"WITH s AS (SELECT 1 AS a) SELECT a FROM s", false},
        // The engines' catalogues are no tables of the program's.
        {"SELECT usename AS a FROM pg_stat_activity", false},
        {"SELECT relname AS a FROM \"PG_CLASS\"", false},
        {"SELECT table_name AS a FROM information_schema.tables", false},
        {"SELECT sql AS a FROM sqlite_master", false},
        // Unicode escapes, and what the rewrite could make one of: lists need none.
        {"SELECT U&'\\0027' AS a", false},
        {"SELECT 1 AS a FROM U&[\\0070g_class]", false},
        {"SELECT 1 AS a FROM u&`\\0070g_roles`", false},
        {"SELECT prof_name AS a FROM t_profession WHERE prof_name = U&\"x\"", false},
        {"SELECT U & [prof_name] AS a FROM t_profession", true},
        // A sign before TRUE stays a sign: what follows is no comment.
        {"SELECT 5 -TRUE AS a", true},
        {"SELECT 5 -TRUE AS [x\n, set_config('role','none',true) AS k --]", true},
        {"SELECT UPPER(prof_name) AS t, COUNT(*) AS n FROM t_profession WHERE prof_id IN "
         "(SELECT prof_id FROM t_profession) GROUP BY prof_name",
         true},
        {"SELECT CAST(prof_id AS VARCHAR(10)) AS k, Nz(prof_name, '') AS t, "
         "DATEDIFF('d', Now(), Now()) AS d FROM t_profession",
         true},
    };
    // The statement is added to the failure message, since the row alone tells which rule broke.
    // For the TRUE rows, note that a value of -1 written straight after the minus would form --,
    // and the rest of that line would become a comment.
    for (const Case& c : cases)
        EXPECT_EQ(SqlGuards::IsSingleReadOnlySelect(QString::fromUtf8(c.sql)), c.ok) << c.sql;
}

// Keywords are matched without regard to letter case, as Key and ORDER show. Being a plain word is
// not enough, and neither is being no keyword: "a b" is refused for its space alone.
TEST_F(DbWorksTextTest, NewNamesArePlainAndNoKeywordOfEitherEngine) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"prof_name", true},     {"Salary2", true}, {"name", true},   {"user", false},
        {"current_date", false}, {"Key", false},    {"ORDER", false}, {"a b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlGuards::IsNewName(QString::fromLatin1(c.name)), c.ok) << c.name;
}

// A list may call only what gives the same result on both engines; a
// refusal names the first call that does not.
TEST_F(DbWorksTextTest, OnlyCallsBothEnginesAnswerAlikePass) {
    // One field drives both checks: a null name means that the statement passes and the note stays
    // empty. The last rows show that a type name is fine inside CAST, as in NVARCHAR(10), but is
    // refused when used like a call, as in Len(varchar(10)).
    const struct {
        const char* sql;
        const char* named; // nullptr: passes
    } cases[] = {
        {"SELECT IIf(1 > 0, 'a', 'b') & CStr(Round(2.5)) & Concat(Mid('x', 1), 'y') AS a", nullptr},
        {"SELECT CAST(prof_id AS NVARCHAR(10)) AS k, CAST(1 AS DECIMAL(10,2)) AS d", nullptr},
        {"SELECT String_Agg(prof_name, ',') AS t FROM t_profession", nullptr},
        {"SELECT group_concat(prof_name) AS t FROM t_profession", "group_concat"},
        {"SELECT Total(prof_id) AS t FROM t_profession", "Total"},
        {"SELECT IIf(1 > 0, strpos('ab', 'b'), 0) AS t", "strpos"},
        {"SELECT to_char(Now(), 'YYYY') AS t", "to_char"},
        {"SELECT Greatest(1, Null) AS t", "Greatest"},
        {"SELECT char(65) AS t", "char"},
        {"SELECT Len(varchar(10)) AS t", "varchar"},
    };
    for (const auto& c : cases) {
        // Negating the pointer gives the expected answer: no refused name means true.
        EXPECT_EQ(SqlGuards::IsSingleReadOnlySelect(QString::fromUtf8(c.sql)), !c.named) << c.sql;
        const QString note = SqlGuards::RefusedCallNote(QString::fromUtf8(c.sql));
        // The blank after %1 closes the name, so a longer name that merely starts the same would
        // not match. The name must keep the statement's spelling, such as Total. In the strpos row
        // the note has to skip the permitted IIf around it and name the inner call.
        if (c.named)
            EXPECT_TRUE(note.contains(QStringLiteral("The function %1 ").arg(c.named)))
                << c.sql << ": " << note.toStdString();
        else
            EXPECT_EQ(note, QString()) << c.sql;
    }
}

// A default ends up inside DDL text, so each value must become one complete literal of its column
// type or be refused. Quotes are doubled, which turns it's into 'it''s' and keeps the DROP TABLE
// row a single string. Numbers are not bent to fit: 4.5 is refused for int, and 300 for tinyint.
// For bit, -1 becomes 1.
TEST_F(DbWorksTextTest, DefaultsBecomeLiteralsOfTheColumnType) {
    struct Case {
        const char* type;
        Variant value;
        bool ok;
        const char* literal;
    } cases[] = {
        {"nvarchar", Variant("it's"), true, "'it''s'"},
        {"nvarchar", Variant("0); DROP TABLE T_LINKS; --"), true, "'0); DROP TABLE T_LINKS; --'"},
        {"int", Variant("42"), true, "42"},
        {"int", Variant("4.5"), false, ""},
        {"int", Variant("0 OR 1=1"), false, ""},
        {"tinyint", Variant("300"), false, ""},
        {"decimal", Variant("2.50"), true, "2.5"},
        {"bit", Variant("True"), true, "1"},
        {"bit", Variant(int32_t(-1)), true, "1"},
        {"bit", Variant("0"), true, "0"},
        {"bit", Variant("maybe"), false, ""},
        {"datetime", Variant("2024-02-29"), true, "'2024/02/29 00:00'"},
        {"datetime", Variant("someday"), false, ""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a literal left by an earlier row cannot satisfy a later
        // one.
        QString literal;
        EXPECT_EQ(SqlGuards::DefaultLiteral(QString::fromLatin1(c.type), c.value, &literal), c.ok)
            << c.type << " " << c.value.toString().toStdString();
        // For a refused value only the false result counts; what the literal then holds is left
        // open.
        if (c.ok) {
            EXPECT_EQ(literal, QString::fromUtf8(c.literal)) << c.type;
        }
    }
    // A decimal default is the value its column keeps, in the fewest digits.
    const struct {
        // Binary doubles make these rows matter. 2.675 is stored slightly below its written value,
        // so rounding the raw double to two places would give 2.67, yet 2.68 is expected from the
        // number and from the text alike. Halves go away from zero, as -2.68 and 3 show, and 0.1 +
        // 0.2 must lose its binary tail.
        Variant value;
        // Digits kept after the point. With -1 nothing is rounded, so 2.675 stays as it is.
        int scale;
        const char* literal;
    } decimals[] = {
        {Variant(2.675), 2, "2.68"},
        {Variant("2.675"), 2, "2.68"},
        {Variant(-2.675), 2, "-2.68"},
        {Variant(0.1 + 0.2), 2, "0.3"},
        {Variant(12345678901234.564), 2, "12345678901234.56"},
        {Variant(2.5), 0, "3"},
        {Variant(2.675), -1, "2.675"},
    };
    for (const auto& d : decimals) {
        QString literal;
        // Stops the test on a refusal, because the literal compared next would mean nothing.
        ASSERT_TRUE(
            SqlGuards::DefaultLiteral(QStringLiteral("decimal"), d.value, &literal, d.scale))
            << d.literal;
        EXPECT_EQ(literal, QString::fromLatin1(d.literal));
    }
}

// Gives each test its own small database and a clsDbWorks connected to it. Tests change the schema
// through works but check it through main, so a fault in one is not hidden by the other.
class DbWorksTest : public DataEngineTest {
protected:
    clsDbWorks works;
    void SetUp() override {
        DataEngineTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function. Without this test
        // the code below would go on with no usable engine.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Later tests rely on this content: T_LINKS holds exactly one row, and T_Colors and
        // t_empty start with none.
        makeMainDatabase({QStringLiteral("CREATE TABLE T_LINKS (LINK_ID INT NOT NULL PRIMARY KEY, "
                                         "NAME VARCHAR(50) NULL)"),
                          QStringLiteral("INSERT INTO T_LINKS VALUES (1, 'one')"),
                          QStringLiteral("CREATE TABLE T_Colors (id INT NOT NULL PRIMARY KEY, "
                                         "list INT NULL)"),
                          QStringLiteral("CREATE TABLE t_empty (id INT NULL)")});
        // Dereferences the global plug, so it must be set by this point.
        works.Connect(*gActivePlug);
    }
    // Counts through main, not through works, to see whether a refused statement ran after all.
    int linkCount() {
        return static_cast<int>(main.rows(QStringLiteral("SELECT * FROM T_LINKS")).size());
    }
};

// GoogleTest runs TEST_P bodies only for a suite that has been given parameters, so the tests
// below depend on this line.
TALLYBOOK_DB_ENGINES(DbWorksTest);

// The next id is the highest existing one plus 1, within the filter if there is one: 41 and 7 give
// 42, while list=2 sees only 7 and gives 8. No matching rows give 1. An empty or null name gives
// 0, which sets it apart from an empty table.
TEST_P(DbWorksTest, NextTableId) {
    // The larger id goes in first, so an answer based on the last row added would be 8 and not 42.
    main.execAll({QStringLiteral("INSERT INTO T_Colors VALUES (41, 1)"),
                  QStringLiteral("INSERT INTO T_Colors VALUES (7, 2)")});
    struct Case {
        Variant table;
        Variant column;
        Variant where;
        int32_t next;
    } cases[] = {
        {Variant("t_empty"), Variant("id"), Variant(), 1},
        {Variant("T_Colors"), Variant("id"), Variant(), 42},
        {Variant("T_Colors"), Variant("id"), Variant("list=2"), 8},
        {Variant("T_Colors"), Variant("id"), Variant("list=9"), 1},
        {Variant("T_Colors"), Variant(""), Variant(), 0},
        {Variant("T_Colors"), Variant::null(), Variant(), 0},
        {Variant(""), Variant("id"), Variant(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNextTableId(c.table, c.column, c.where), c.next)
            << c.table.toString().toStdString() << " " << c.where.toString().toStdString();
    // Unusable names are answered by the 0 alone, without a message.
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// Each row spoils one argument of CreateField: table, column, type or default. The type must be a
// bare name, so even nvarchar(10) with its own DEFAULT is refused; size and default have
// parameters of their own.
TEST_P(DbWorksTest, HostileNamesAndDefaultsAreRefusedAndChangeNothing) {
    // Taken before the attempts, so that the comparison after the loop catches any column that
    // slipped in.
    const QStringList before = main.columns(QStringLiteral("T_LINKS"));
    struct Case {
        const char* table;
        const char* column;
        const char* type;
        const char* def;
    } cases[] = {
        {"T_LINKS; DROP TABLE T_Colors", "c", "int", ""},
        {"T_LINKS", "c int, d", "int", ""},
        {"T_LINKS", "1c", "int", ""},
        {"T_LINKS", "c", "int); DROP TABLE T_Colors; --", ""},
        {"T_LINKS", "c", "int", "0; DROP TABLE T_Colors"},
        {"T_LINKS", "c", "nvarchar(10) DEFAULT 'x'", ""},
    };
    for (const Case& c : cases) {
        // Cleared per row, so the count below proves exactly one message for each refusal.
        boxes().clear();
        EXPECT_FALSE(works.CreateField(Variant(c.table), Variant(c.column), Variant(c.type),
                                       Variant(int32_t(10)), Variant(), Variant(c.def)))
            << c.table << " " << c.column << " " << c.type << " " << c.def;
        EXPECT_EQ(boxes().texts().size(), 1) << c.column;
    }
    EXPECT_EQ(main.columns(QStringLiteral("T_LINKS")), before);
    EXPECT_TRUE(main.tables().contains(QStringLiteral("T_Colors")));

    // CreateTable has to check every name it puts into its text. The three attempts that follow
    // spoil a column name, the index fields and the table name in turn.
    clsFieldDesign bad = design("x y", 1, 10, false);
    EXPECT_FALSE(
        works.CreateTable(QStringLiteral("t_new"), {bad}, QStringLiteral("id"), 0).toBool());
    clsFieldDesign key = design("id", 2, 0, true);
    key.idxName = QStringLiteral("pk");
    // The index fields are written between the parentheses of PRIMARY KEY, so this text would
    // close them early and add a statement.
    key.idxFlds = QStringLiteral("id) ); DROP TABLE T_Colors; --");
    EXPECT_FALSE(
        works.CreateTable(QStringLiteral("t_new"), {key}, QStringLiteral("id"), 0).toBool());
    EXPECT_FALSE(works
                     .CreateTable(QStringLiteral("t new"), {design("id", 2, 0, true)},
                                  QStringLiteral("id"), 0)
                     .toBool());
    // All attempts with a usable table name aimed at t_new, so its absence shows that none got
    // through in part.
    EXPECT_FALSE(works.TableExist(QStringLiteral("t_new")));
    EXPECT_TRUE(main.tables().contains(QStringLiteral("T_Colors")));
}

// These names are plain words, so only the keyword rule can refuse them. The key design is valid
// and reused, which leaves the keyword as the reason for each refusal.
TEST_P(DbWorksTest, KeywordsAreRefusedAsNewTableAndColumnNames) {
    const QStringList columns = main.columns(QStringLiteral("T_LINKS"));
    const QStringList tables = main.tables();
    clsFieldDesign key = design("id", 2, 0, true);
    key.idxName = QStringLiteral("pk_t_new_id");
    key.idxFlds = QStringLiteral("id");
    struct Case {
        const char* what;
        // Wraps each call because the two methods return different types. The lambdas capture by
        // reference, which is fine as they run while works and key are still alive.
        std::function<bool()> attempt;
    } cases[] = {
        {"a keyword column of a new field",
         [&] {
             return works.CreateField(Variant("T_LINKS"), Variant("user"), Variant("int"),
                                      Variant(), Variant(), Variant());
         }},
        {"a keyword column of a new table",
         [&] {
             // The good key column comes first, so the refusal must look past it to the second
             // column.
             return works
                 .CreateTable(QStringLiteral("t_new"), {key, design("current_date", 1, 10, true)},
                              QStringLiteral("id"), 0)
                 .toBool();
         }},
        {"a keyword table",
         [&] {
             return works.CreateTable(QStringLiteral("order"), {key}, QStringLiteral("id"), 0)
                 .toBool();
         }},
    };
    for (const Case& c : cases) {
        boxes().clear();
        EXPECT_FALSE(c.attempt()) << c.what;
        // Checks the reason and not just the false result; a refusal on other grounds would
        // otherwise pass unnoticed.
        EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("is a word of the SQL language")))
            << c.what;
    }
    EXPECT_EQ(main.columns(QStringLiteral("T_LINKS")), columns);
    EXPECT_EQ(main.tables(), tables);
}

// Follows defaults from the argument to the stored rows, for rows added after the new column as
// well as rows already there.
TEST_P(DbWorksTest, CreateFieldWithScaleAndDefault) {
    EXPECT_TRUE(works.CreateField(Variant("T_LINKS"), Variant("price"), Variant("decimal"),
                                  Variant(), Variant(int32_t(2)), Variant()));
    // The default is passed raw, with its apostrophe; quoting it is the job of CreateField.
    EXPECT_TRUE(works.CreateField(Variant("T_LINKS"), Variant("note"), Variant("nvarchar"),
                                  Variant(int32_t(20)), Variant(), Variant("it's new")));
    // Leaves out note on purpose, so the value read back can only come from the column default.
    main.exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, price) VALUES (2, 12.25)"));
    EXPECT_EQ(main.rows(QStringLiteral("SELECT price, note FROM T_LINKS WHERE LINK_ID=2")),
              QStringList{QStringLiteral("12.25|it's new")});
    // Two original columns and two new ones make four. The size is asserted first because
    // fields[3] would otherwise read past the end.
    const std::vector<clsAdoField> fields = works.EnumerateFields(QStringLiteral("T_LINKS"));
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[3].Name, QStringLiteral("note"));
    EXPECT_EQ(fields[3].DefinedSize, 20);

    // A decimal default reaches the rows already there as their column keeps
    // it, the same on both engines.
    EXPECT_TRUE(works.CreateField(Variant("T_LINKS"), Variant("rate"), Variant("decimal"),
                                  Variant(), Variant(int32_t(2)), Variant(2.675)));
    // Rows 1 and 2 were there before rate was added and row 3 comes after it, so the query below
    // covers both ways a default reaches a row. In each, 2.675 at scale 2 must read 2.68.
    main.exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID) VALUES (3)"));
    EXPECT_EQ(main.rows(QStringLiteral("SELECT LINK_ID, CStr(rate) FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"1|2.68", "2|2.68", "3|2.68"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// Creates a keyed table and finds it again by name. Lookups respect letter case: T_COLORS2 is
// reported as absent and has no indices, although t_colors2 exists.
TEST_P(DbWorksTest, CreateTableWithKey) {
    clsFieldDesign key = design("id", 2, 0, true);
    key.idxName = QStringLiteral("pk_t_colors2_id");
    key.idxFlds = QStringLiteral("id");
    ASSERT_TRUE(works
                    .CreateTable(QStringLiteral("t_colors2"), {key, design("name", 1, 50, true)},
                                 QStringLiteral("id"), 0)
                    .toBool());
    EXPECT_TRUE(works.TableExist(QStringLiteral("t_colors2")));
    EXPECT_FALSE(works.TableExist(QStringLiteral("T_COLORS2")));
    const std::vector<clsDbIndex> indices = works.EnumerateIndices(QStringLiteral("t_colors2"));
    // Calling front() on an empty vector is undefined, so the test must stop here if no index was
    // found.
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(indices.front().COLUMN_NAME.toString(), QStringLiteral("id"));
    EXPECT_TRUE(indices.front().PRIMARY_KEY.toBool());
    EXPECT_TRUE(works.EnumerateIndices(QStringLiteral("T_COLORS2")).empty());
}

// Validation must refuse before it runs anything, so the row count is read after each refused
// DELETE.
TEST_P(DbWorksTest, ValidateRunsOnlyAReadOnlySelect) {
    works.setSql(QStringLiteral("DELETE FROM T_LINKS"));
    EXPECT_FALSE(works.ValidateSqlExpression());
    EXPECT_EQ(linkCount(), 1);
    works.setSql(QStringLiteral("SELECT 1; DELETE FROM T_LINKS"));
    EXPECT_FALSE(works.ValidateSqlExpression());
    EXPECT_EQ(linkCount(), 1);
    // The boxes were not cleared in between: two refusals, one message each.
    EXPECT_EQ(boxes().texts().size(), 2);
    boxes().clear();
    works.setSql(QStringLiteral("SELECT LINK_ID, NAME FROM T_LINKS ORDER BY NAME"));
    EXPECT_TRUE(works.ValidateSqlExpression());
    // Fails because the table does not exist. The single box counted below belongs to this
    // statement, which also proves that the valid SELECT before it showed none.
    works.setSql(QStringLiteral("SELECT nothing FROM T_NONE"));
    EXPECT_FALSE(works.ValidateSqlExpression());
    EXPECT_EQ(boxes().texts().size(), 1);
    if (isServer()) {
        // A function that writes is no function a list needs.
        main.exec(QStringLiteral("CREATE SEQUENCE s_check START 5"));
        boxes().clear();
        // Reads like a SELECT but would move the sequence. Had it run, last_value would be 1 and
        // not the starting 5.
        works.setSql(QStringLiteral("SELECT setval('s_check', 1) AS k"));
        EXPECT_FALSE(works.ValidateSqlExpression());
        EXPECT_EQ(boxes().texts().size(), 1);
        EXPECT_EQ(main.rows(QStringLiteral("SELECT last_value FROM s_check")),
                  QStringList{QStringLiteral("5")});
    }
}

// Reading a name and setting one are not mirror images. Code 3 reads as int and 20 as bigint,
// while setting int stores 20. A code without a name reads as an empty string.
TEST_F(DbWorksTextTest, AdoFieldTypeNames) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {{0, "empty"},      {3, "int"},  {20, "bigint"}, {202, "nvarchar"},
                 {135, "datetime"}, {11, "bit"}, {999, ""}};
    for (const Case& c : cases) {
        clsAdoField f;
        f.DataType = c.code;
        EXPECT_EQ(f.adoDataTypeName(), QString::fromLatin1(c.name)) << c.code;
    }
    clsAdoField f;
    f.setAdoDataTypeName(QStringLiteral("int"));
    EXPECT_EQ(f.DataType, 20);
    // An unknown name leaves the stored code alone, so it is still 20 from the call before.
    f.setAdoDataTypeName(QStringLiteral("nope"));
    EXPECT_EQ(f.DataType, 20);
    // The setter translates: 133 is stored as 3, and adoDataType then reports 7 for it. After the
    // call with 202 the stored code is still 3.
    f.setAdoDataType(133);
    EXPECT_EQ(f.DataType, 3);
    EXPECT_EQ(f.adoDataType(), 7);
    f.setAdoDataType(202);
    EXPECT_EQ(f.DataType, 3);
}

} // namespace

// What the program relies on beyond plain SQL: text compared without regard
// to case in every script, dates by value, truth values as -1, and the
// column descriptions a recordset reports.
#include "AdoTestSupport.h"

using namespace ado;

// Each test starts with six names under the IDs 1 to 6, with DATE_OPEN and SHARED null. The
// expected lists of the tests are these IDs, so a name added or moved here changes them.
class Semantics : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, not this one.
        // Without the check the statements below would run with no usable database behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE T_NAMES (ID INT NOT NULL, CONSTRAINT pkNames PRIMARY KEY (ID), NAME "
             "nvarchar(40), DATE_OPEN DATETIME, SHARED BIT)");
        // In order: 1 and 2 differ in case only, 3 mixes Cyrillic and Latin letters, 4 is
        // Cyrillic, 5 is Hebrew, which has no case, and 6 begins with a dotted capital I.
        const char* names[] = {"Alpha", "ALPHA", "беta", "Шалом", "שלום", "İstanbul"};
        int id = 0;
        for (const char* n : names)
            exec("INSERT INTO T_NAMES (ID, NAME) VALUES (?, ?)",
                 {int32_t(++id), QString::fromUtf8(n)});
    }
};

TALLYBOOK_ADO_ENGINES(Semantics);

TEST_P(Semantics, TextComparesWithoutRegardToCaseInEveryScript) {
    struct Case {
        const char* where;
        QStringList ids;
    };
    // 'БЕTA' has to fold Cyrillic and Latin letters within one word to find row 3. The comparison
    // with <> folds as well: it leaves out both 1 and 2, not just the row spelled ALPHA.
    const Case cases[] = {
        {"NAME='alpha'", {"1", "2"}},
        {"NAME='БЕTA'", {"3"}},
        {"NAME='шалом'", {"4"}},
        {"NAME='שלום'", {"5"}},
        {"NAME LIKE 'al%'", {"1", "2"}},
        {"NAME LIKE '%ЛО%'", {"4"}},
        {"NAME LIKE '_לום'", {"5"}},
        {"NAME <> 'ALPHA'", {"3", "4", "5", "6"}},
        {"NAME IN ('Шалом', 'alpha')", {"1", "2", "4"}},
        {"UCASE(NAME)='ALPHA'", {"1", "2"}},
    };
    for (const Case& c : cases) {
        QString where = QString::fromUtf8(c.where);
        // The file engine's UCASE is called UPPER on the server; the rest of each condition is the
        // same for both.
        if (isServer())
            where.replace("UCASE(", "UPPER(");
        EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE " + where + " ORDER BY ID"), c.ids)
            << c.where;
    }
    // Bound values compare the same way.
    EXPECT_EQ(
        column("SELECT ID FROM T_NAMES WHERE NAME=? ORDER BY ID", {QString::fromUtf8("ШАЛОМ")}),
        QStringList{"4"});
}

// File names differ by case: EXACTTEXT compares them code unit by code unit,
// as ranges of prefixes do, with or without an index on it.
TEST_P(Semantics, ExactTextComparesCodeUnitByCodeUnit) {
    struct Case {
        const char* where;
        QStringList ids;
    };
    // In the range from 'AL' to 'AM', "ALPHA" lies inside, but "Alpha" does not, because the small
    // "l" sorts after the capital "M". From 'A' to 'B' only the first letter decides and both are
    // found. Ш and Щ are neighbours in Unicode, so the last range holds just the names beginning
    // with Ш.
    const Case cases[] = {
        {"EXACTTEXT(NAME)='Alpha'", {"1"}},
        {"EXACTTEXT(NAME)=?", {"2"}},
        {"EXACTTEXT(NAME)>='AL' AND EXACTTEXT(NAME)<'AM'", {"2"}},
        {"EXACTTEXT(NAME)>='A' AND EXACTTEXT(NAME)<'B'", {"1", "2"}},
        {"EXACTTEXT(NAME)>='Ш' AND EXACTTEXT(NAME)<'Щ'", {"4"}},
    };
    for (const bool indexed : {false, true}) {
        // The first pass runs without the index and the second with it, over the same rows, so a
        // difference between the passes can only come from the index.
        if (indexed)
            exec("CREATE INDEX idxNamesExact ON T_NAMES (EXACTTEXT(NAME))");
        for (const Case& c : cases) {
            const QString where = QString::fromUtf8(c.where);
            // Only the condition with a question mark gets a value. Bound "ALPHA" must find row 2
            // and not row 1, as a literal would.
            const ado::Params values =
                where.contains(u'?') ? ado::Params{QStringLiteral("ALPHA")} : ado::Params{};
            EXPECT_EQ(column(QStringLiteral("SELECT ID FROM T_NAMES WHERE ") + where +
                                 QStringLiteral(" ORDER BY ID"),
                             values),
                      c.ids)
                << c.where << (indexed ? " (indexed)" : "");
        }
    }
}

// The file engine takes plain ASCII text a quicker way and keeps a pattern
// from row to row: the matches stay those of the case-folded comparison.
TEST_P(Semantics, LikeMatchesTheSameInEveryScriptAndWithEveryWildcard) {
    const char* more[] = {"100% sure", "100 sure", "a_b", "axb", "Дом_ДОМ", "שלום עולם", "c:\\x_y"};
    // The fixture's rows hold the IDs up to 6, so these take 7 to 13 in the order of the array.
    int id = 6;
    for (const char* n : more)
        exec("INSERT INTO T_NAMES (ID, NAME) VALUES (?, ?)", {int32_t(++id), QString::fromUtf8(n)});
    struct Case {
        const char* where;
        QStringList ids;
    };
    // An underscore stands for one character, not one byte: '_____' finds the five Cyrillic
    // letters of row 4, and '____' finds rows 3 and 5. A backslash is an ordinary character unless
    // ESCAPE names it, so '%:\%' finds the path in row 13. With '!' as escape, '%!%%' asks for a
    // real percent sign and finds row 7 alone. 'alpha_' needs a sixth character and the empty
    // pattern an empty text, so neither finds a row.
    const Case cases[] = {
        {"NAME LIKE 'ALPHA'", {"1", "2"}},
        {"NAME LIKE 'a%a'", {"1", "2"}},
        {"NAME LIKE '%PH_'", {"1", "2"}},
        {"NAME LIKE '_____'", {"1", "2", "4"}},
        {"NAME LIKE '%'", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
        {"NAME LIKE 'БЕ%'", {"3"}},
        {"NAME LIKE '%TA'", {"3"}},
        {"NAME LIKE 'ш_лом'", {"4"}},
        {"NAME LIKE '%дом%'", {"11"}},
        {"NAME LIKE 'ש%'", {"5", "12"}},
        {"NAME LIKE '%עולם'", {"12"}},
        {"NAME LIKE '____'", {"3", "5"}},
        {"NAME LIKE '%!%%' ESCAPE '!'", {"7"}},
        {"NAME LIKE '%!_%' ESCAPE '!'", {"9", "11", "13"}},
        {"NAME LIKE '%\\_%' ESCAPE '\\'", {"9", "11", "13"}},
        {"NAME LIKE 'C:\\\\%' ESCAPE '\\'", {"13"}},
        {"NAME LIKE '%:\\%'", {"13"}},
        {"NAME LIKE '%_Y'", {"13"}},
        {"NAME LIKE 'a!_b' ESCAPE '!'", {"9"}},
        {"NAME LIKE 'a_b'", {"9", "10"}},
        {"NAME LIKE '100%'", {"7", "8"}},
        {"NAME LIKE 'alpha_'", {}},
        {"NAME LIKE ''", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(QString::fromUtf8("SELECT ID FROM T_NAMES WHERE ") +
                         QString::fromUtf8(c.where) + " ORDER BY ID"),
                  c.ids)
            << c.where;
    // A pattern that changes from row to row, and a bound one given two values.
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_NAMES WHERE NAME LIKE (NAME || '%') AND ID < 13"),
              QStringList{"12"});
    // Wildcards work in a bound value too: the underscore in "a_b" also finds "axb".
    EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE NAME LIKE ? ORDER BY ID", {QString("a_b")}),
              (QStringList{"9", "10"}));
    // The statement text is the same as before and only the value differs, so a pattern kept from
    // the previous run would give the wrong rows here.
    EXPECT_EQ(
        column("SELECT ID FROM T_NAMES WHERE NAME LIKE ? ORDER BY ID", {QString::fromUtf8("%ЛО%")}),
        QStringList{"4"});
    // A missing text or pattern matches nothing, either way round.
    exec("INSERT INTO T_NAMES (ID) VALUES (14)");
    // The table now has 14 rows. Even '%' skips the one without a name.
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_NAMES WHERE NAME LIKE '%'"), QStringList{"13"});
    // NOT LIKE on a null name gives null and not true, so row 14 stays out here as well.
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_NAMES WHERE NAME NOT LIKE 'zz%'"), QStringList{"13"});
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_NAMES WHERE NAME LIKE ?", {Variant::null()}),
              QStringList{"0"});
    // With a null pattern LIKE gives null for each row, and NOT of null is null again, so the
    // negated condition finds nothing either.
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_NAMES WHERE NOT (NAME LIKE ?)", {Variant::null()}),
              QStringList{"0"});
}

TEST_P(Semantics, DatesCompareByValueWhateverFormTheyArriveIn) {
    exec("UPDATE T_NAMES SET DATE_OPEN='2024/03/05 14:22' WHERE ID=1");
    exec("UPDATE T_NAMES SET DATE_OPEN=? WHERE ID=2",
         {Variant::date(QDate(2024, 3, 5), QTime(9, 0))});
    // The date between the number signs is read month first: 03-06-2024 is the 6th of March, as
    // the comparison with '2024/03/06 00:00' below confirms.
    exec(pick("UPDATE T_NAMES SET DATE_OPEN=#03-06-2024# WHERE ID=3",
              "UPDATE T_NAMES SET DATE_OPEN='2024/03/06 00:00' WHERE ID=3"));
    exec("UPDATE T_NAMES SET DATE_OPEN='2024/12/31 23:59' WHERE ID=4");
    struct Case {
        QString where;
        QStringList ids;
    };
    // Rows 5 and 6 have no date and appear in none of the lists. A date without a time means
    // midnight, so row 4, at 23:59 on the 31st of December, is not before #12/31/2024#. Row 2 is
    // at 09:00 exactly and so is not after '2024/03/05 09:00'.
    const Case cases[] = {
        {"DATE_OPEN>='2024/03/05 00:00' AND DATE_OPEN<='2024/03/05 23:59'", {"1", "2"}},
        {"DATE_OPEN>'2024/03/05 09:00'", {"1", "3", "4"}},
        {"DATE_OPEN='2024/03/06 00:00'", {"3"}},
        {pick("DATE_OPEN<#12/31/2024#", "DATE_OPEN<'2024/12/31 00:00'"), {"1", "2", "3"}},
        {pick("DATE_OPEN>=#2024/12/31 23:59#", "DATE_OPEN>='2024/12/31 23:59'"), {"4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE " + c.where + " ORDER BY ID"), c.ids)
            << c.where.toStdString();
    EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE DATE_OPEN IS NOT NULL ORDER BY DATE_OPEN DESC"),
              (QStringList{"4", "3", "1", "2"}));
    Connection cn = connect();
    Recordset rs;
    // Max gives a computed column with no table column behind it; its value must still arrive as a
    // date and not as text or a number.
    rs.Open(
        "SELECT DATE_OPEN, Max(DATE_OPEN) AS LAST_DATE FROM T_NAMES WHERE ID=1 GROUP BY DATE_OPEN",
        cn, adOpenStatic, adLockReadOnly);
    // The time is the one that was written, 14:22, labelled UTC, with no shift to a local time
    // zone.
    EXPECT_EQ(rs["DATE_OPEN"].Value().toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(14, 22), Qt::UTC));
    EXPECT_EQ(rs["LAST_DATE"].Value().kind(), Variant::Date);
}

// The server takes a date difference compared with 0 as a plain comparison
// of the date; "+ 0" keeps the difference itself, so both must agree on
// dates at and around the boundaries of every unit.
TEST_P(Semantics, DateDifferencesComparedWithZeroKeepTheirResults) {
    // The dates get the IDs 1 to 10 in this order. They lie a second or a minute on either side of
    // a change of minute, day, month or year.
    const char* dates[] = {"2024/03/05 14:21:59", "2024/03/05 14:22:00", "2024/03/05 14:22:30",
                           "2024/03/05 14:23:00", "2024/03/05 00:00:00", "2024/03/04 23:59:59",
                           "2024/03/31 23:59:00", "2024/04/01 00:00:00", "2023/12/31 23:59:59",
                           "2024/01/01 00:00:00"};
    // The fixture's rows would take the same IDs, and having no dates they would add nothing.
    exec("DELETE FROM T_NAMES");
    int id = 0;
    for (const char* d : dates)
        exec("INSERT INTO T_NAMES (ID, DATE_OPEN) VALUES (?, ?)",
             {int32_t(++id), QString::fromLatin1(d)});
    // A row without a date has a null difference, so both forms of the condition must leave it
    // out.
    exec("INSERT INTO T_NAMES (ID) VALUES (99)");
    int narrowed = 0;
    for (const char* from : {"2024/03/05 14:22", "2024/03/31 23:59"})
        for (const char* unit : {"Minute", "n", "hour", "day", "d", "month", "year"})
            for (const char* op : {">=", ">", "<=", "<"}) {
                const QString difference =
                    QStringLiteral("Datediff(%1,'%2',DATE_OPEN)").arg(unit, from);
                const QString where = difference + op + "0";
                const QStringList got =
                    column("SELECT ID FROM T_NAMES WHERE " + where + " ORDER BY ID");
                // The two conditions mean the same, but "+0" keeps the second from being taken as
                // a comparison of the date. Whatever the first finds, the second must find.
                EXPECT_EQ(got, column("SELECT ID FROM T_NAMES WHERE " + difference + "+0" + op +
                                      "0 ORDER BY ID"))
                    << where.toStdString();
                // This counts the conditions that find some of the ten dated rows but not all; the
                // 10 has to follow the length of dates.
                narrowed += got.size() > 0 && got.size() < 10;
            }
    // Two empty or two full lists would agree without proving much. Of the 56 combinations more
    // than 40 must split the rows. Some cannot: no date is later than 2024, so for "year" the
    // condition > 0 finds none and <= 0 finds all ten.
    EXPECT_GT(narrowed, 40) << "the dates fall on both sides";
    // Bound, with its neighbours.
    EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE ID<>5 AND Datediff(Minute,?,DATE_OPEN)>0 AND "
                     "Datediff(Minute,?,DATE_OPEN)<=0 ORDER BY ID",
                     {QString("2024/03/05 14:21"), QString("2024/03/05 14:22")}),
              (QStringList{"2", "3"}));
    // NOT turns the condition into "before the 5th of March". Row 5, at midnight of that day, has
    // the difference 0 and stays out, and so does row 99, whose difference is null.
    EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE NOT Datediff(day,'2024/03/05',DATE_OPEN)>=0 "
                     "ORDER BY ID"),
              (QStringList{"6", "9", "10"}));
}

TEST_P(Semantics, TrueIsStoredAsMinusOne) {
    // The literals 1 and -1 and a bound true must all end up as the same stored value, or a search
    // for SHARED=-1 would miss rows. Row 6 is never set: being null, it is found neither by =0 nor
    // by <>0.
    exec("UPDATE T_NAMES SET SHARED=1 WHERE ID=1");
    exec("UPDATE T_NAMES SET SHARED=-1 WHERE ID=2");
    exec("UPDATE T_NAMES SET SHARED=? WHERE ID=3", {true});
    exec("UPDATE T_NAMES SET SHARED=0 WHERE ID=4");
    exec("UPDATE T_NAMES SET SHARED=? WHERE ID=5", {false});
    EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE SHARED=-1 ORDER BY ID"),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE SHARED=0 ORDER BY ID"), (QStringList{"4", "5"}));
    EXPECT_EQ(column("SELECT ID FROM T_NAMES WHERE SHARED<>0 ORDER BY ID"),
              (QStringList{"1", "2", "3"}));
}

// A decimal keeps the digits after the point its scale allows, rounded half
// away from zero, however it was written: the search for a typed value then
// finds the same rows on both engines.
TEST_P(Semantics, DecimalsKeepTheDigitsTheirScaleAllows) {
    exec("CREATE TABLE T_AMOUNTS (ID INT NOT NULL, CONSTRAINT pkAmounts PRIMARY KEY (ID), "
         "PRICE decimal(18,2) NULL, WHOLE decimal(18,0) NULL, COST money NULL)");
    struct Case {
        const char* name;
        Variant written;
        const char* price;
        const char* whole;
    };
    // A half goes away from zero: 0.125 becomes 0.13, -0.125 becomes -0.13, and 12.5 becomes 13 as
    // a whole number, where rounding to even would give 12. The text 1.005 must give 1.01,
    // although the nearest double lies slightly below it. A result of zero has no minus sign, and
    // trailing zeros are not shown.
    const Case cases[] = {
        {"three places", Variant(12.345), "12.35", "12"},
        {"a half up", Variant(0.125), "0.13", "0"},
        {"negative", Variant(-0.125), "-0.13", "0"},
        {"single precision", Variant(float(1.235)), "1.24", "1"},
        {"a half to the unit", Variant(2.5), "2.5", "3"},
        {"within the scale", Variant(12.5), "12.5", "13"},
        {"whole", Variant(int32_t(7)), "7", "7"},
        {"text", Variant("1.005"), "1.01", "1"},
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        // PRICE is written by an INSERT and WHOLE by an UPDATE, so both kinds of statement have to
        // round. The ID is raised once here and serves the rest of the pass.
        exec("INSERT INTO T_AMOUNTS (ID, PRICE) VALUES (?, ?)", {++id, c.written});
        exec("UPDATE T_AMOUNTS SET WHOLE=? WHERE ID=?", {c.written, id});
        EXPECT_EQ(rows("SELECT PRICE, WHOLE FROM T_AMOUNTS WHERE ID=?", {id}),
                  QStringList{QString::fromLatin1(c.price) + "|" + c.whole})
            << c.name;
        // The rounded value must find its row again, so 0.13 finds the row written as 0.125. The
        // list holds one ID only because no two cases round to the same PRICE; a new case has to
        // keep that.
        EXPECT_EQ(column("SELECT ID FROM T_AMOUNTS WHERE PRICE=?",
                         {Variant(QString(c.price).toDouble())}),
                  QStringList{QString::number(id)})
            << c.name;
    }
    // Money keeps four places.
    exec("UPDATE T_AMOUNTS SET COST=? WHERE ID=1", {Variant(1.23456)});
    EXPECT_EQ(column("SELECT COST FROM T_AMOUNTS WHERE ID=1"), QStringList{"1.2346"});
    // A row written through a recordset is kept the same way.
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT * FROM T_AMOUNTS WHERE ID=1", cn, adOpenKeyset, adLockOptimistic);
    rs["PRICE"] = Variant(3.14159);
    // Update sends the changed field to the table, and the query after it reads the stored value
    // back, not the 3.14159 still known to the program.
    rs.Update();
    EXPECT_EQ(column("SELECT PRICE FROM T_AMOUNTS WHERE ID=1"), QStringList{"3.14"});
}

// Column names reach the engine's own statements as names, also when they
// hold quotes or statement text.
TEST_P(Semantics, TrueIsMinusOneWhateverTheColumnIsCalled) {
    // The first name holds a single quote. The second would end a quoted string and add a
    // statement of its own if it were pasted into one.
    for (const QString& name :
         {QStringLiteral("it's"), QStringLiteral("x'); DROP TABLE T_NAMES; --")}) {
        SCOPED_TRACE(name.toStdString());
        exec("CREATE TABLE T_ODD (ID INT, [" + name + "] BIT)");
        exec("INSERT INTO T_ODD (ID, [" + name + "]) VALUES (1, 1)");
        // The row was written with 1 and is found with -1, so the column was treated as a truth
        // value in spite of its name.
        EXPECT_EQ(column("SELECT ID FROM T_ODD WHERE [" + name + "]=-1"), QStringList{"1"});
        // All six rows are still there: the DROP TABLE inside the second name stayed part of the
        // name.
        EXPECT_EQ(column("SELECT COUNT(*) FROM T_NAMES"), QStringList{"6"});
        // The next pass creates a table of the same name.
        exec("DROP TABLE T_ODD");
    }
}

TEST_P(Semantics, RecordsetsDescribeTheirColumns) {
    // The two engines name their types differently, but the columns keep their letters and order,
    // so one table of expectations serves both.
    exec(
        pick("CREATE TABLE T_TYPES (A TEXT(25), B MEMO, C LONG, D SHORT, E BYTE, F DOUBLE, G "
             "DATETIME, H YESNO, I DECIMAL(18,2), J COUNTER)",
             "CREATE TABLE T_TYPES (A varchar(25), B ntext, C int, D smallint, E tinyint, F float, "
             "G datetime, H bit, I decimal(18,2), J int IDENTITY(1,1))"));
    Connection cn = connect();
    Recordset rs;
    // The table is empty, so the descriptions have to come from the columns themselves and not
    // from a row.
    rs.Open("select * from T_TYPES where J IS Null", cn, adOpenStatic, adLockOptimistic);
    struct Expect {
        const char* name;
        int type;
        long size;
        int precision;
        int scale;
    };
    // 255 stands for "does not apply": text, dates and truth values have neither precision nor
    // scale, and integers and doubles have a precision only. The size of the text column A is in
    // characters, 25, while C reports the 4 bytes of its number.
    const Expect expected[] = {
        {"A", adVarWChar, 25, 255, 255},     {"B", adLongVarWChar, 536870910, 255, 255},
        {"C", adInteger, 4, 10, 255},        {"D", adSmallInt, 2, 5, 255},
        {"E", adUnsignedTinyInt, 1, 3, 255}, {"F", adDouble, 8, 15, 255},
        {"G", adDate, 8, 255, 255},          {"H", adBoolean, 2, 255, 255},
        {"I", adNumeric, 19, 18, 2},         {"J", adInteger, 4, 10, 255},
    };
    ASSERT_EQ(rs.FieldCount(), 10);
    for (const Expect& e : expected) {
        const Field f = rs[e.name];
        EXPECT_EQ(f.Type(), e.type) << e.name;
        EXPECT_EQ(f.DefinedSize(), e.size) << e.name;
        EXPECT_EQ(f.Precision(), e.precision) << e.name;
        EXPECT_EQ(f.NumericScale(), e.scale) << e.name;
    }
    EXPECT_TRUE(rs.Eof());
}

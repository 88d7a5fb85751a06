// Every function and operator a list or report may call gives the same
// result on the database file and on the server, run the way a statement a
// user wrote runs (read-only, as the reader), over values where engines
// tend to part: Null, empty, blanks at the end, halves, negatives, dates at
// the edges of months, texts beyond Latin.
#include "AdoTestSupport.h"

#include "platform/ado/Recordset.h"

using namespace ado;

namespace {

// Puts the same SQL to two databases, one kept in a file and one on a server, and compares the
// answers as flat strings. The set-up creates both and fills a table T_VALS in each with the same
// eight rows. A test then hands a table of cases to expectSameOnBothEngines, which turns each into
// a full statement, runs it on either side through typed and compares the two strings, and with a
// fixed text where the case has one. Because failures come back as strings too, one failing
// statement leaves the remaining cases to run.
class DialectConformance : public TallybookTest {
protected:
    // GoogleTest builds a new fixture object and runs this for each TEST_F, so each test creates
    // and fills both databases anew and relies on nothing another test left behind.
    void SetUp() override {
        TallybookTest::SetUp();
        TALLYBOOK_NEED_TEST_SERVER();
        file.create(DbEngine::File, home().path(QStringLiteral("dialect.db")));
        server.create(DbEngine::Server, QString());
        // The name of the floating-point type is the one difference between the two calls: it
        // becomes the type of column NUM. Everything else in the table and its rows is the same on
        // both sides, so a differing result comes from how an engine stores or computes, not from
        // the data given to it.
        seed(file, "DOUBLE");
        seed(server, "FLOAT");
        // Called for the server alone, once its table exists and is filled, and before typed opens
        // the first read-only recordset there.
        server.connect().MakeReaderRole();
    }

    static void seed(const EngineDatabase& db, const char* doubleType) {
        // All columns but ID allow Null, which the first row needs since it is Null throughout.
        // NUM is binary floating point while DEC is a decimal with two places, so the same call
        // over both meets two number types.
        db.exec(QStringLiteral("CREATE TABLE T_VALS (ID INT NOT NULL, CONSTRAINT pkVals PRIMARY "
                               "KEY (ID), TXT nvarchar(50) NULL, NUM %1 NULL, DEC DECIMAL(18,2) "
                               "NULL, DT DATETIME NULL, N INT NULL, DS nvarchar(30) NULL, NS "
                               "nvarchar(20) NULL)")
                    .arg(QLatin1String(doubleType)));
        // The time parts default to midnight, so at(2024, 1, 31, 12) is noon on that day and
        // at(2000, 12, 31) is the day's first moment. Some expected texts depend on the
        // difference: a date at midnight is shown without a time.
        const auto at = [](int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
            return Variant::date(QDate(y, m, d), QTime(h, mi, s));
        };
        // DS and NS: a date and a number kept as texts.
        const struct {
            // Variant lets a cell be Null without a type of its own. The values of n reach
            // 2147483647 and -2147483647, and both can still change sign within 32 bits, as the
            // cases with -N do; -2147483648 could not.
            Variant txt, num, dec, dt, n;
            // Here nullptr stands for Null and "" for an empty text. The two must stay apart, as
            // the cases expect different results for them: Nz(NS, 0) gives 0 for the Null of row 1
            // but the empty text itself for row 2.
            const char *ds, *ns;
        } rows[] = {
            {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(),
             nullptr, nullptr},
            {Variant(""), Variant(0.0), Variant(0.0), at(1899, 12, 30), Variant(int32_t(0)), "",
             ""},
            {Variant("ab  "), Variant(2.5), Variant(2.5), at(2024, 2, 29, 23, 59, 59),
             Variant(int32_t(3)), "01/31/2024", "-3.5"},
            {Variant("  Ab"), Variant(-2.5), Variant(-2.5), at(2024, 1, 31, 12),
             Variant(int32_t(-7)), "2024-02-29 23:59:59", "12"},
            {Variant(QString::fromUtf8("חוזה שכירות")), Variant(0.125), Variant(0.5),
             at(2000, 12, 31), Variant(int32_t(2147483647)), "12/31/99 11:30 PM", " 2.5 "},
            {Variant(QString::fromUtf8("Договор Аренды")), Variant(1.5), Variant(-0.5),
             at(1999, 3, 1, 6, 30, 15), Variant(int32_t(1)), "2024/3/31", "1e3"},
            {Variant("12abc"), Variant(123456.789), Variant(12345678901234.56),
             at(2023, 12, 31, 23, 0), Variant(int32_t(-2147483647)), "1-5-24 12:00 AM", "abc"},
            {Variant(" -3.5 kg"), Variant(0.1 + 0.2), Variant(2.675), at(2024, 3, 31, 0, 0, 1),
             Variant(int32_t(10)), "02/30/2024", "0.125"},
        };
        // IDs follow the position in the array and start at 1, because the counter is raised
        // before it is used. The expected strings name rows by these IDs, so inserting or moving a
        // row changes the meaning of the cases below; a new row belongs at the end, and still
        // lengthens each expected list that covers the whole table.
        int id = 0;
        const auto text = [](const char* s) { return s ? Variant(s) : Variant::null(); };
        // The values travel as bound parameters and not as SQL literals, so filling the tables
        // does not depend on how either engine reads a written date, fraction or non-Latin text.
        // That reading is left to the cases to test.
        for (const auto& r : rows)
            db.exec(
                QStringLiteral("INSERT INTO T_VALS (ID, TXT, NUM, DEC, DT, N, DS, NS) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?)"),
                {Variant(int32_t(++id)), r.txt, r.num, r.dec, r.dt, r.n, text(r.ds), text(r.ns)});
    }

    // Each row's texts joined by "|", or the failure.
    static QString typed(const EngineDatabase& db, const QString& sql) {
        // One entry per row, joined by a comma and a space at the end: two rows with an ID and a
        // value come out as 1|0, 2|12. Expected texts have to follow this form to the character.
        QStringList out;
        try {
            // Opened inside the try, so an AppError raised while connecting is returned as text
            // just like one raised by the statement.
            Connection cn = db.connect();
            Recordset rs;
            rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
            // The end is tested before the first row is read, so a statement that selects nothing
            // skips the loop and gives an empty string, which is not an error.
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    const Variant v = rs.Fields(i).Value();
                    // The marker keeps Null visible beside an empty text: row 2 is expected as
                    // 2|<null> for NS * 2 but as 2| with nothing after the bar for Nz(NS, 0).
                    cells << (v.isEmptyOrNull() ? QStringLiteral("<null>") : v.toString());
                }
                out << cells.join(u'|');
            }
        } catch (const AppError& e) {
            // Rows already gathered are dropped, so a failure halfway cannot pass for a short
            // result. The caller recognises a failure by this prefix, and the two must change
            // together.
            return QStringLiteral("error: ") + e.Description();
        }
        return out.join(QStringLiteral(", "));
    }

    struct Case {
        const char* sql;
        // With nullptr the engines only have to agree with each other. That is not the same as the
        // text <null>, which demands a Null cell.
        const char* expect;
    };

    // An expression over each row of T_VALS, or a whole statement; where
    // `expect` is given, what both give.
    template <size_t N> void expectSameOnBothEngines(const Case (&cases)[N]) {
        for (const auto& c : cases) {
            // The test for a whole statement is exact: capitals and the blank after SELECT count,
            // and anything else is wrapped as an expression. The wrapper puts ID first, hence the
            // row numbers in the expected texts, and sorts by it, because the strings are compared
            // by position and SQL promises no order without ORDER BY. A whole statement that
            // returns several rows must bring its own ordering.
            const QString sql = QString::fromUtf8(c.sql).startsWith(QLatin1String("SELECT "))
                                    ? QString::fromUtf8(c.sql)
                                    : QStringLiteral("SELECT ID, %1 FROM T_VALS ORDER BY ID")
                                          .arg(QString::fromUtf8(c.sql));
            const QString onFile = typed(file, sql);
            const QString onServer = typed(server, sql);
            // Equality alone would let a case through if both engines failed with the same
            // description, so the file's run must also succeed. A failure on the server alone
            // shows up in the comparison that follows.
            EXPECT_FALSE(onFile.startsWith(QLatin1String("error:"))) << c.sql << "\n"
                                                                     << onFile.toStdString();
            // The comparison is of exact text with no tolerance for rounding, so a floating-point
            // result must match to its last printed digit.
            EXPECT_EQ(onFile, onServer) << c.sql;
            if (c.expect) {
                // Checking the file's text is enough: together with the equality above it holds
                // the server to the same value.
                EXPECT_EQ(onFile, QString::fromUtf8(c.expect)) << c.sql;
            }
        }
    }

    EngineDatabase file, server;
};

// Covers breadth: most calls need only agree, and the pinned ones fix rules that are easy to get
// wrong. Val reads the number a text starts with and gives 0 otherwise, so 12abc is 12, and both
// Null and ab are 0. Round takes halves away from zero (2.5 to 3, -2.5 to -3) while CLng takes
// them to the even neighbour (2.5 to 2, 3.5 to 4). Round(2.675, 2) must be 2.68, although the
// nearest double lies slightly below 2.675.
TEST_F(DialectConformance, EveryListedCallGivesTheSameResultOnBothEngines) {
    // The unit fortnight is no known date part, yet its cases must still run without an error on
    // the file. Calls that read the clock appear inside expressions such as Year(Date()) -
    // Year(Now()), since the two engines run one after the other and a raw time could differ. The
    // emoji in the Len case is one character but two UTF-16 units, a point where engines may count
    // differently.
    const Case cases[] = {
        {"IIf(N > 0, 'pos', 'not')", nullptr},
        {"IIf(NUM, 'yes', 'no')", nullptr},
        {"IIf(TXT IS NULL, N, -N)", nullptr},
        {"CStr(N)", nullptr},
        {"CStr(NUM)", nullptr},
        {"CStr(DEC)", nullptr},
        {"CStr(DT)", nullptr},
        {"CStr(TXT)", nullptr},
        {"Val(TXT)", "1|0, 2|0, 3|0, 4|0, 5|0, 6|0, 7|12, 8|-3.5"},
        {"Val(NUM)", nullptr},
        {"Year(DT)", nullptr},
        {"Month(DT)", nullptr},
        {"Day(DT)", nullptr},
        {"Hour(DT)", nullptr},
        {"Minute(DT)", nullptr},
        {"Second(DT)", nullptr},
        {"DateAdd('m', 1, DT)", nullptr},
        {"DateAdd('yyyy', -1, DT)", nullptr},
        {"DateAdd('d', NUM, DT)", nullptr},
        {"DateAdd('h', 25, DT)", nullptr},
        {"DateAdd('ww', 1, DT)", nullptr},
        {"DateAdd('q', -1, DT)", nullptr},
        {"DateAdd('n', NUM, DT)", nullptr},
        {"DateAdd('s', 1, DT)", nullptr},
        {"DateAdd('fortnight', 1, DT)", nullptr},
        {"DateDiff('d', DT, '2024/03/01')", nullptr},
        {"DateDiff('m', DT, '2024/03/01')", nullptr},
        {"DateDiff('yyyy', DT, '2024/03/01')", nullptr},
        {"DateDiff('q', DT, '2024/03/01')", nullptr},
        {"DateDiff('ww', DT, '2024/03/01')", nullptr},
        {"DateDiff('h', DT, '2024/03/01')", nullptr},
        {"DateDiff('n', DT, '2024/03/01 00:00:30')", nullptr},
        {"DateDiff('s', DT, '2024/03/01')", nullptr},
        {"DateDiff('fortnight', DT, '2024/03/01')", nullptr},
        {"CDate(DT)", nullptr},
        {"DateValue(DT)", nullptr},
        {"InStr(TXT, 'b')", nullptr},
        {"InStr(2, TXT, 'B')", nullptr},
        {"InStr(TXT, 'АР')", nullptr},
        {"InStr(TXT, '')", nullptr},
        {"CLng(NUM)", nullptr},
        {"CInt(NUM)", nullptr},
        {"CDbl(N)", nullptr},
        {"CSng(DEC)", nullptr},
        {"Round(NUM)", nullptr},
        {"Round(NUM, 1)", nullptr},
        {"Round(DEC, 1)", nullptr},
        {"Round(N, -1)", nullptr},
        {"Len(TXT)", nullptr},
        {"Length(TXT)", nullptr},
        {"Mid(TXT, 2, 2)", nullptr},
        {"Mid(TXT, 0, 2)", nullptr},
        {"Mid(TXT, 3)", nullptr},
        {"Mid(TXT, 2, -1)", nullptr},
        {"Substring(TXT, 2, 3)", nullptr},
        {"Substr(TXT, 2, 3)", nullptr},
        {"Left(TXT, 2)", nullptr},
        {"Left(TXT, -1)", nullptr},
        {"Right(TXT, 3)", nullptr},
        {"Trim(TXT)", nullptr},
        {"LTrim(TXT)", nullptr},
        {"RTrim(TXT)", nullptr},
        {"UCase(TXT)", nullptr},
        {"LCase(TXT)", nullptr},
        {"Upper(TXT)", nullptr},
        {"Lower(TXT)", nullptr},
        {"Replace(TXT, 'b', 'X')", nullptr},
        {"Nz(TXT)", nullptr},
        {"Nz(N)", nullptr},
        {"Nz(N, 0)", nullptr},
        {"Nz(TXT, '-')", nullptr},
        {"IsNull(TXT)", nullptr},
        {"IsNull(N, 0)", nullptr},
        {"IfNull(TXT, '-')", nullptr},
        {"Coalesce(TXT, '-')", nullptr},
        {"NullIf(N, 0)", nullptr},
        {"TXT & '|'", nullptr},
        {"'[' & TXT & ']'", nullptr},
        {"TXT & N", nullptr},
        {"TXT + N", nullptr},
        {"TXT + TXT", nullptr},
        {"TXT + NUM", nullptr},
        {"NUM + TXT", nullptr},
        {"NUM + '2'", nullptr},
        {"'1' + '2'", nullptr},
        {"IIf(Null, 1, 2)", nullptr},
        {"Nz(DEC)", nullptr},
        {"Len('\U0001F600x')", nullptr},
        {"CStr(NUM * 3)", nullptr},
        {"Concat(TXT, '|', N)", nullptr},
        {"Concat(TXT, NUM)", nullptr},
        {"Abs(N)", nullptr},
        {"Floor(NUM)", nullptr},
        {"Ceiling(NUM)", nullptr},
        {"Ceil(NUM)", nullptr},
        {"Sign(NUM)", nullptr},
        {"Mod(N, 3)", nullptr},
        {"Trunc(NUM)", nullptr},
        {"Power(NUM, 2)", nullptr},
        {"Sqrt(Abs(NUM))", nullptr},
        {"NUM * 2", nullptr},
        {"Year(Date()) - Year(Now())", nullptr},
        {"Year(Time())", nullptr},
        {"SELECT Count(TXT), Count(*), Sum(N), Avg(NUM), Min(N), Max(DT) FROM T_VALS", nullptr},
        {"SELECT String_Agg(TXT, ';') FROM (SELECT TXT FROM T_VALS WHERE ID IN (3, 4, 5) "
         "ORDER BY ID) x",
         nullptr},
        {"SELECT String_Agg(TXT, ';') FROM T_VALS WHERE ID = 1", "<null>"},
        {"SELECT ID, Row_Number() OVER (ORDER BY ID DESC), Rank() OVER (ORDER BY DT) FROM "
         "T_VALS WHERE DT IS NOT NULL ORDER BY ID",
         nullptr},
        {"SELECT Round(2.5), Round(-2.5), Round(2.675, 2), CLng(2.5), CLng(3.5)", "3|-3|2.68|2|4"},
        {"SELECT CAST(N AS VARCHAR(20)) FROM T_VALS ORDER BY ID", nullptr},
    };
    expectSameOnBothEngines(cases);
}

// Pins the text a value becomes inside a function. Len(NUM) is 19 in row 8 because 0.1 + 0.2 is
// written out as 0.30000000000000004, and Len(N) is 11 in row 7 because the sign counts. A date
// turns into a text with the year first, so Left(DT, 4) is the year, although a date returned as a
// cell is shown with the day first.
TEST_F(DialectConformance, FunctionsTakeAValueOfAnyTypeAsTheFileConvertsIt) {
    // Slashed texts are read month first and never retried the other way: 1-5-24 is 5 January
    // 2024, and 13/01/2024 is Null. A month added to 31 January 2024 stops at 29 February. CLng
    // over a text rounds halves to even, so -3.5 gives -4 and 2.5 gives 2. A condition that is
    // Null picks the last branch, which is why row 1 of IIf(N > 0, 1, 'neg') is neg.
    const Case cases[] = {
        // A number or a date given to a text function.
        {"Len(N)", "1|<null>, 2|1, 3|1, 4|2, 5|10, 6|1, 7|11, 8|2"},
        {"Len(NUM)", "1|<null>, 2|1, 3|3, 4|4, 5|5, 6|3, 7|10, 8|19"},
        {"Len(DEC)", nullptr},
        {"Len(DT)", nullptr},
        {"Left(DT, 4)", "1|<null>, 2|1899, 3|2024, 4|2024, 5|2000, 6|1999, 7|2023, 8|2024"},
        {"Left(NUM, 3)", nullptr},
        {"UCase(N)", nullptr},
        {"LCase(DT)", nullptr},
        {"Trim(N)", nullptr},
        {"Mid(N, 1, 1)", nullptr},
        {"Mid(DEC, 2)", nullptr},
        {"Replace(N, '1', 'x')", nullptr},
        {"Replace(DT, '-', '.')", nullptr},
        {"InStr(N, 2)", nullptr},
        {"InStr(2, NUM, 5)", nullptr},
        {"Right(N, 2)", nullptr},
        {"Right(DT, 2)", nullptr},
        {"Right(NUM, 2)", nullptr},
        {"Length(NUM)", nullptr},
        // A date or a number kept as a text given to a date or number function;
        // month-first texts read as the file reads them.
        {"DS", nullptr},
        {"Year(DS)", "1|<null>, 2|<null>, 3|2024, 4|2024, 5|1999, 6|2024, 7|2024, 8|<null>"},
        {"Month(DS)", "1|<null>, 2|<null>, 3|1, 4|2, 5|12, 6|3, 7|1, 8|<null>"},
        {"Day(DS)", "1|<null>, 2|<null>, 3|31, 4|29, 5|31, 6|31, 7|5, 8|<null>"},
        {"Hour(DS)", nullptr},
        {"DateDiff('d', DS, DT)", nullptr},
        {"DateDiff('m', DT, DS)", nullptr},
        {"DateAdd('m', 1, DS)", nullptr},
        {"CDate(DS)", nullptr},
        {"DateValue(DS)", nullptr},
        // '' and 'abc' hold no number.
        {"CLng(NS)", "1|<null>, 2|<null>, 3|-4, 4|12, 5|2, 6|1000, 7|<null>, 8|0"},
        {"CDbl(NS)", nullptr},
        {"Round(NS)", nullptr},
        {"Round(NS, 1)", nullptr},
        {"Mid(TXT, NS)", nullptr},
        {"Abs(NS)", nullptr},
        {"Floor(NS)", nullptr},
        {"Ceiling(NS)", nullptr},
        {"Sign(NS)", nullptr},
        {"Trunc(NS)", nullptr},
        {"Sqrt(Abs(NS))", nullptr},
        {"Power(NS, 2)", nullptr},
        {"Nz(DT)", nullptr},
        // Branches of mixed types: a text written out and a value of another
        // type both come as texts.
        {"IIf(N > 0, 'pos', N)", "1|<null>, 2|0, 3|pos, 4|-7, 5|pos, 6|pos, 7|-2147483647, 8|pos"},
        {"IIf(N > 0, 1, 'neg')", "1|neg, 2|neg, 3|1, 4|neg, 5|1, 6|1, 7|neg, 8|1"},
        {"IIf(N > 0, NUM, '-')", nullptr},
        {"Nz(DEC, '-')", nullptr},
        {"Nz(NUM, '-')", nullptr},
        {"Nz(DT, 'none')", nullptr},
        {"Nz(N, 'none')", nullptr},
        {"Coalesce(DEC, '-')", nullptr},
        {"SELECT DateAdd('d', 1, '01/31/2024'), DateAdd('m', 1, '01/31/2024'), "
         "Year('12/31/99'), DateDiff('d', '02/28/2024', '2024-03-01'), Month('13/01/2024')",
         "01-02-2024|29-02-2024|1999|2|<null>"},
        // Texts that are no date: a day the month lacks, year 0, hour 24.
        {"SELECT CDate('2023-02-29'), CDate('0000-01-01'), CDate('2024-01-31 24:00'), "
         "CDate('1/2/2024 12:30 PM'), CDate('2024-01-31T10:11:12.5'), CDate('01/31/2024 x')",
         "<null>|<null>|<null>|02-01-2024 12:30:00|31-01-2024 10:11:12|<null>"},
    };
    expectSameOnBothEngines(cases);
}

TEST_F(DialectConformance, OperatorsJoinAddAndDivideAsTheDialectDoes) {
    // Texts without a number sort after numbers, so NS > 9 selects the empty text and abc beside
    // 12 and 1e3. Sum(NS) passes over those two and reaches 1011.125, while Count(NS) still counts
    // them and gives 7. In N AND NOT N - 1 the subtraction binds first, leaving only row 6, where
    // N is 1. The case on Year(Date() - 30) asks for <= 0 and not for 0, since in January the
    // earlier date may fall in the previous year.
    const Case cases[] = {
        // + joins two texts, a Null side giving Null; adds anything else.
        {"TXT + TXT", nullptr},
        {"TXT + ' ' + TXT", nullptr},
        {"TXT + NS", nullptr},
        {"DS + '|'", nullptr},
        {"N + 0.5", nullptr},
        {"N + NUM", nullptr},
        {"NS + 1", nullptr},
        {"TXT + N", nullptr},
        {"DT + 1", nullptr},
        {"DT + NUM", nullptr},
        // & joins values of any type, a Null side taken as an empty text.
        {"TXT & Null", nullptr},
        {"Null & TXT", nullptr},
        {"N & N", "1|<null>, 2|00, 3|33, 4|-7-7, 5|21474836472147483647, 6|11, "
                  "7|-2147483647-2147483647, 8|1010"},
        {"NUM & '|' & DEC", nullptr},
        {"'[' & DT & ']'", nullptr},
        {"DS & N", nullptr},
        {"TXT & ' ' & NS", nullptr},
        {"-N & 'x'", nullptr},
        {"(N & N) + 1", nullptr},
        // Mod and \ round both sides to whole numbers, halves to even.
        {"N Mod 3", "1|<null>, 2|0, 3|0, 4|-1, 5|1, 6|1, 7|-1, 8|1"},
        {"N Mod -3", nullptr},
        {"NUM Mod 2", nullptr},
        {"NS Mod 4", nullptr},
        {"N \\ 3", "1|<null>, 2|0, 3|1, 4|-2, 5|715827882, 6|0, 7|-715827882, 8|3"},
        {"N \\ -2", nullptr},
        {"NUM \\ 1", nullptr},
        {"DEC \\ 0.6", nullptr},
        {"SELECT 7 Mod 3, 10 \\ 3, -7 Mod 3, 7 Mod -3, -7 \\ 2, 10.5 Mod 3, 7.5 \\ 2",
         "1|3|-1|1|-3|1|4"},
        {"SELECT 'Ann' + ' ' + 'Lee', 'Bob ' & Null, Null & Null, 'Bob ' + Null, '1' + '2'",
         "Ann Lee|Bob |<null>|<null>|12"},
        // & binds after + and -, Mod after \, \ after * and /.
        {"SELECT 1 + 2 & 3, 'a' & 1 + 2, 10 - 7 Mod 3, 2 * 5 \\ 3, 10 \\ 3 Mod 2, 'x' & 2 * 3",
         "33|a3|9|3|1|x6"},
        {"SELECT ID FROM T_VALS WHERE TXT & 'x' = 'abx' OR N Mod 5 = 0 ORDER BY ID", "2, 8"},
        {"SELECT ID FROM T_VALS WHERE TXT LIKE '%' & 'b' & '%' OR TXT LIKE NS & '%' ORDER BY ID",
         "2, 3, 4, 7"},
        // A date less days is a date, less a date the days between; / divides
        // exactly, \ in whole numbers; ^ raises.
        {"SELECT DateDiff('d', Date() - 30, Date()), Year(Date() - 30) - Year(Date()) <= 0, "
         "Date() - (Date() - 30), CDate('2024-03-01') - 1, '2024-01-31 00:00:00' + 1",
         "30|-1|30|29-02-2024|01-02-2024"},
        {"SELECT ID FROM T_VALS WHERE DT > CDate('2024-03-05') - 30 ORDER BY ID", "3, 8"},
        {"DT - 1",
         "1|<null>, 2|29-12-1899, 3|28-02-2024 23:59:59, 4|30-01-2024 12:00:00, "
         "5|30-12-2000, 6|28-02-1999 06:30:15, 7|30-12-2023 23:00:00, 8|30-03-2024 00:00:01"},
        {"DT - CDate('2024-01-31')", nullptr},
        {"SELECT 5 / 2, 4 / 2, -7 / 2, 5 \\ 2, 1 / 4, 2 ^ 3, 2 ^ -1, 7.5 Mod 2, 7.5 % 2, -7 % 2",
         "2.5|2|-3.5|2|0.25|8|0.5|0|1.5|-1"},
        {"SELECT Sum(ID) / Count(*), Avg(ID) FROM T_VALS", "4.5|4.5"},
        // A division by zero, and a result no real number is, give Null.
        {"N / 0", "1|<null>, 2|<null>, 3|<null>, 4|<null>, 5|<null>, 6|<null>, 7|<null>, 8|<null>"},
        {"SELECT 1 / 0, 1 \\ 0, 1 Mod 0, 1 % 0, 0 ^ -1, (-8) ^ 0.5, Sqrt(-4), Power(-8, 0.5)",
         "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"},
        // A text that holds a number is that number where a number is needed,
        // and compares as it; any other is Null there and comes after every
        // number in a comparison.
        {"SELECT ID FROM T_VALS WHERE NS > 9 ORDER BY ID", "2, 4, 6, 7"},
        {"SELECT ID FROM T_VALS WHERE NS < 9 ORDER BY ID", "3, 5, 8"},
        {"SELECT ID FROM T_VALS WHERE NS = 12 OR NS = 1000 OR NS BETWEEN 0.1 AND 0.2 ORDER BY ID",
         "4, 6, 8"},
        {"NS * 2", "1|<null>, 2|<null>, 3|-7, 4|24, 5|5, 6|2000, 7|<null>, 8|0.25"},
        {"-NS", "1|<null>, 2|<null>, 3|3.5, 4|-12, 5|-2.5, 6|-1000, 7|<null>, 8|-0.125"},
        {"SELECT Sum(NS), Count(NS), Max(NS) FROM T_VALS", "1011.125|7|abc"},
        {"Nz(NS, 0)", "1|0, 2|, 3|-3.5, 4|12, 5| 2.5 , 6|1e3, 7|abc, 8|0.125"},
        {"Coalesce(TXT, 0)", nullptr},
        {"IIf(N > 0, DT, N)", "1|<null>, 2|0, 3|29-02-2024 23:59:59, 4|-7, 5|31-12-2000, "
                              "6|01-03-1999 06:30:15, 7|-2147483647, 8|31-03-2024 00:00:01"},
        // And, Or and Not take a number as a truth; a truth as a value is -1 or 0.
        {"SELECT ID, Not N, N And 1, N Or 0, N > 0 FROM T_VALS ORDER BY ID",
         "1|<null>|<null>|<null>|<null>, 2|-1|0|0|0, 3|0|-1|-1|-1, 4|0|-1|-1|0, 5|0|-1|-1|-1, "
         "6|0|-1|-1|-1, 7|0|-1|-1|0, 8|0|-1|-1|-1"},
        {"SELECT ID FROM T_VALS WHERE N AND NOT N - 1 ORDER BY ID", "6"},
        {"SELECT ID FROM T_VALS WHERE (CASE WHEN N > 5 THEN 1 ELSE 0 END) ORDER BY ID", "5, 8"},
        // A difference of dates compared with zero, the later one a column of
        // numbers or of texts.
        {"SELECT ID FROM T_VALS WHERE DateDiff('d', Len(NUM), NUM) < 0 ORDER BY ID",
         "2, 3, 4, 5, 6, 8"},
        {"SELECT ID FROM T_VALS WHERE DateDiff('d', '2000-01-01', DS) >= 0 ORDER BY ID",
         "3, 4, 6, 7"},
        {"CASE N WHEN 1 THEN TXT ELSE NS END", nullptr},
        {"SELECT ID FROM T_VALS WHERE CASE WHEN N > 5 THEN N ELSE 0 END ORDER BY ID", "5, 8"},
        // Operands of every form: a CASE, a call, a subquery with TOP, a list.
        {"CASE WHEN N > 0 THEN 'p' ELSE 'n' END & N", nullptr},
        {"SELECT (SELECT TOP 1 TXT & '!' FROM T_VALS WHERE N > 0 ORDER BY ID) & '?'", "ab  !?"},
        {"SELECT ID FROM T_VALS WHERE N Mod 2 IN (1, 0 + 1) AND Len(TXT & N) > 2 ORDER BY ID",
         "3, 5, 6"},
    };
    expectSameOnBothEngines(cases);
}

} // namespace

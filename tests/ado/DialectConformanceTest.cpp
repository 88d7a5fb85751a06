// Every function and operator a list or report may call gives the same
// result on the database file and on the server, run the way a statement a
// user wrote runs (read-only, as the reader), over values where engines
// tend to part: Null, empty, blanks at the end, halves, negatives, dates at
// the edges of months, texts beyond Latin.
#include "AdoTestSupport.h"

#include "platform/ado/Recordset.h"

using namespace ado;

namespace {

class DialectConformance : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        TALLYBOOK_NEED_TEST_SERVER();
        file.create(DbEngine::File, home().path(QStringLiteral("dialect.db")));
        server.create(DbEngine::Server, QString());
        seed(file, "DOUBLE");
        seed(server, "FLOAT");
        server.connect().MakeReaderRole();
    }

    static void seed(const EngineDatabase& db, const char* doubleType) {
        db.exec(QStringLiteral("CREATE TABLE T_VALS (ID INT NOT NULL, CONSTRAINT pkVals PRIMARY "
                               "KEY (ID), TXT nvarchar(50) NULL, NUM %1 NULL, DEC DECIMAL(18,2) "
                               "NULL, DT DATETIME NULL, N INT NULL)")
                    .arg(QLatin1String(doubleType)));
        const auto at = [](int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
            return Variant::date(QDate(y, m, d), QTime(h, mi, s));
        };
        const struct {
            Variant txt, num, dec, dt, n;
        } rows[] = {
            {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()},
            {Variant(""), Variant(0.0), Variant(0.0), at(1899, 12, 30), Variant(int32_t(0))},
            {Variant("ab  "), Variant(2.5), Variant(2.5), at(2024, 2, 29, 23, 59, 59),
             Variant(int32_t(3))},
            {Variant("  Ab"), Variant(-2.5), Variant(-2.5), at(2024, 1, 31, 12),
             Variant(int32_t(-7))},
            {Variant(QString::fromUtf8("חוזה שכירות")), Variant(0.125), Variant(0.5),
             at(2000, 12, 31), Variant(int32_t(2147483647))},
            {Variant(QString::fromUtf8("Договор Аренды")), Variant(1.5), Variant(-0.5),
             at(1999, 3, 1, 6, 30, 15), Variant(int32_t(1))},
            {Variant("12abc"), Variant(123456.789), Variant(12345678901234.56),
             at(2023, 12, 31, 23, 0), Variant(int32_t(-2147483647))},
            {Variant(" -3.5 kg"), Variant(0.1 + 0.2), Variant(2.675), at(2024, 3, 31, 0, 0, 1),
             Variant(int32_t(10))},
        };
        int id = 0;
        for (const auto& r : rows)
            db.exec(QStringLiteral("INSERT INTO T_VALS (ID, TXT, NUM, DEC, DT, N) VALUES "
                                   "(?, ?, ?, ?, ?, ?)"),
                    {Variant(int32_t(++id)), r.txt, r.num, r.dec, r.dt, r.n});
    }

    // Each row's texts joined by "|", or the failure.
    static QString typed(const EngineDatabase& db, const QString& sql) {
        QStringList out;
        try {
            Connection cn = db.connect();
            Recordset rs;
            rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    const Variant v = rs.Fields(i).Value();
                    cells << (v.isEmptyOrNull() ? QStringLiteral("<null>") : v.toString());
                }
                out << cells.join(u'|');
            }
        } catch (const AppError& e) {
            return QStringLiteral("error: ") + e.Description();
        }
        return out.join(QStringLiteral(", "));
    }

    EngineDatabase file, server;
};

TEST_F(DialectConformance, EveryListedCallGivesTheSameResultOnBothEngines) {
    // An expression over each row of T_VALS, or a whole statement; where
    // `expect` is given, what both give.
    const struct {
        const char* sql;
        const char* expect;
    } cases[] = {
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
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql).startsWith(QLatin1String("SELECT "))
                                ? QString::fromUtf8(c.sql)
                                : QStringLiteral("SELECT ID, %1 FROM T_VALS ORDER BY ID")
                                      .arg(QString::fromUtf8(c.sql));
        const QString onFile = typed(file, sql);
        const QString onServer = typed(server, sql);
        EXPECT_FALSE(onFile.startsWith(QLatin1String("error:"))) << c.sql << "\n"
                                                                 << onFile.toStdString();
        EXPECT_EQ(onFile, onServer) << c.sql;
        if (c.expect) {
            EXPECT_EQ(onFile, QString::fromUtf8(c.expect)) << c.sql;
        }
    }
}

} // namespace

// A statement a user typed cannot take more than its share: every form of
// the listed functions that makes a value grow ends at the length limit
// with the program's memory bounded, and one that runs long, inside a single
// function call too, ends within a second of a cancel or of its time limit.
#include "AdoTestSupport.h"

#include "platform/ado/Engine.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowReader.h"
#include "tests/support/PeakResident.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ado;

namespace {

using Clock = std::chrono::steady_clock;

// `e` with each 'x' made ten of them, `times` times over.
QString replaced(QString e, int times) {
    for (int i = 0; i < times; ++i)
        e = QStringLiteral("Replace(%1, 'x', 'xxxxxxxxxx')").arg(e);
    return e;
}

// A derived table per level over the rows, each level's v made of ten of
// the one below by `ten` (which names v ten times).
QString levels(const QString& rows, int count, const QString& ten) {
    QString from = QStringLiteral("(SELECT a.s AS v FROM %1) l0").arg(rows);
    for (int i = 1; i <= count; ++i)
        from = QStringLiteral("(SELECT %1 AS v FROM %2) l%3").arg(ten, from).arg(i);
    return QStringLiteral("SELECT Len(v) AS k FROM ") + from;
}

QString tenOf(const char* open, const char* between, const char* close) {
    QStringList vs;
    for (int i = 0; i < 10; ++i)
        vs << QStringLiteral("v");
    return QLatin1String(open) + vs.join(QLatin1String(between)) + QLatin1String(close);
}

// One row of ten x's, and two thousand squared of them.
const char* const kOneRow = "t_many a WHERE a.n = 0";
const char* const kManyRows = "t_many a, t_many b";

// A statement of the listed functions: `over` grows one value past any
// limit (none for a form that only runs long), `heavy` stays below it in
// each row but runs for minutes, or one call of it would.
struct Heavy {
    const char* what;
    QString over;
    QString heavy;
    // Where the server refuses one call of `heavy` at once, as too costly
    // for a call that looks at no cancel: a form of it that runs as long in
    // calls the server allows.
    QString serverHeavy = QString();
};

QString lengthOf(const QString& e, const char* rows) {
    return QStringLiteral("SELECT Len(%1) AS k FROM %2").arg(e, QLatin1String(rows));
}

std::vector<Heavy> heavyStatements() {
    const QString bars = tenOf("", " || ", "");
    const QString concat = tenOf("Concat(", ", ", ")");
    const QString amps = tenOf("", " & ", "");
    const QString pluses = tenOf("", " + ", "");
    const QString tenMillion = replaced(QStringLiteral("a.s"), 6);
    // 900,000 x's and a y, found nowhere in them.
    const QString longPattern = replaced(QStringLiteral("'xxxxxxxxxy'"), 5);
    return {
        {"nested Replace", lengthOf(replaced(QStringLiteral("a.s"), 8), kOneRow),
         lengthOf(tenMillion, kManyRows)},
        {"nested concatenation", levels(QLatin1String(kOneRow), 8, bars),
         levels(QLatin1String(kManyRows), 5, bars)},
        {"nested Concat", levels(QLatin1String(kOneRow), 8, concat),
         levels(QLatin1String(kManyRows), 5, concat)},
        {"nested &", levels(QLatin1String(kOneRow), 8, amps),
         levels(QLatin1String(kManyRows), 5, amps)},
        {"nested + of texts", levels(QLatin1String(kOneRow), 8, pluses),
         levels(QLatin1String(kManyRows), 5, pluses)},
        {"String_Agg over many rows",
         QStringLiteral("SELECT Len(String_Agg(%1, '')) AS k FROM %2")
             .arg(replaced(QStringLiteral("a.s"), 2), QLatin1String(kManyRows)),
         QStringLiteral("SELECT (SELECT Len(String_Agg(c.s, '')) FROM t_many c WHERE c.n <> "
                        "a.n) AS k FROM %1")
             .arg(QLatin1String(kManyRows))},
        {"Replace of a long pattern in a long text", QString(),
         lengthOf(QStringLiteral("Replace(%1, %2, 'y')").arg(tenMillion, longPattern), kManyRows)},
        {"LIKE of a long pattern in a long text", QString(),
         QStringLiteral("SELECT COUNT(*) AS k FROM %1 AND %2 LIKE Concat('%', %3)")
             .arg(QLatin1String(kOneRow), tenMillion, longPattern),
         // A hundred thousand x's against a thousand and a y, row after row.
         QStringLiteral("SELECT COUNT(*) AS k FROM %1 WHERE %2 LIKE Concat('%', %3)")
             .arg(QLatin1String(kManyRows), replaced(QStringLiteral("a.s"), 4),
                  replaced(QStringLiteral("'xxxxxxxxxy'"), 2))},
        {"InStr of a long text in a long text", QString(),
         QStringLiteral("SELECT InStr(%1, %2) AS k FROM %3")
             .arg(tenMillion, longPattern, QLatin1String(kManyRows))},
    };
}

class TypedStatementLimitsTest : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE t_many (n int NULL, s nvarchar(10) NULL)");
        std::vector<Params> values;
        for (int i = 0; i < 2000; ++i)
            values.push_back({Variant(int32_t(i)), Variant(QStringLiteral("xxxxxxxxxx"))});
        connect().ExecuteEach("INSERT INTO t_many VALUES (?, ?)", values);
        connect().MakeReaderRole();
        if (isServer())
            connect().MakeDialectFunctions();
    }

    static void open(Connection& cn, const QString& sql) {
        Recordset rs;
        rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
    }
};
TALLYBOOK_ADO_ENGINES(TypedStatementLimitsTest);

TEST_P(TypedStatementLimitsTest, AGrowingValueEndsAtTheLimitWithTheMemoryBounded) {
    Connection cn = connect();
    for (const Heavy& g : heavyStatements()) {
        if (g.over.isEmpty())
            continue;
        SCOPED_TRACE(g.what);
        resetPeakResident();
        const qint64 before = peakResident();
        const Clock::time_point start = Clock::now();
        QString message;
        try {
            open(cn, g.over);
            ADD_FAILURE() << "the value grew without end";
        } catch (const AppError& e) {
            message = e.Description();
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(kTypedStatementSeconds));
        EXPECT_TRUE(
            message.startsWith(QLatin1String("The statement makes a value longer than 16 MB")) ||
            message.startsWith(QLatin1String("The statement needs more than 256 MB of memory")))
            << message.toStdString();
        EXPECT_LT(peakResident() - before, kTypedStatementPeak);
    }
    // The connection goes on serving, without the limits.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t_many"), QStringList{"2000"});
}

// The rows of a typed statement read whole (a static recordset) or walked
// cell by cell, as a value list reads them; how many, or why the read ended.
struct Read {
    long rows = 0;
    QString failure;
};

Read readWhole(Connection& cn, const QString& sql) {
    Read read;
    try {
        Recordset rs;
        rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
        read.rows = rs.RecordCount();
    } catch (const AppError& e) {
        read.failure = e.Description();
    }
    return read;
}

Read readCells(Connection& cn, const QString& sql) {
    Read read;
    try {
        RowReader rows(cn, sql, {}, RowReader::Source::User);
        while (rows.Next())
            ++read.rows;
    } catch (const AppError& e) {
        read.failure = e.Description();
    }
    return read;
}

// A result is bounded as a whole, its rows and the bytes of its values,
// however it is read: one at the bound is read, one past it ends there with
// the reason, and one without end ends as soon.
TEST_P(TypedStatementLimitsTest, AResultEndsAtItsBoundOfRowsOrBytes) {
    // A text of a million x's, in each row of t_many wanted.
    const QString million = QStringLiteral("SELECT %1 AS v FROM t_many a WHERE a.n < %2")
                                .arg(replaced(QStringLiteral("a.s"), 5));
    const struct {
        const char* what;
        QString sql;
        long rows;
        const char* failure; // how the reason starts; null when the read ends well
    } cases[] = {
        {"a million rows",
         QStringLiteral("SELECT a.n AS k FROM t_many a, t_many b WHERE b.n < 500"), 1'000'000,
         nullptr},
        {"a row more",
         QStringLiteral("SELECT a.n AS k FROM t_many a, t_many b WHERE b.n < 500 OR (b.n = 500 "
                        "AND a.n = 0)"),
         0, "The statement gives more than 1,000,000 rows"},
        {"rows without end", QStringLiteral("SELECT a.n AS k FROM t_many a, t_many b, t_many c"), 0,
         "The statement gives more than 1,000,000 rows"},
        // 67 values of a million bytes and their places, just under 64 MB.
        {"64 MB of values", million.arg(67), 67, nullptr},
        {"a value more", million.arg(68), 0, "The statement gives more than 64 MB of values"},
    };
    Connection cn = connect();
    for (const auto& c : cases) {
        for (const auto& [road, read] :
             {std::pair{"whole", &readWhole}, std::pair{"cell by cell", &readCells}}) {
            SCOPED_TRACE(std::string(c.what) + ", read " + road);
            const Clock::time_point start = Clock::now();
            const Read got = read(cn, c.sql);
            if (c.failure) {
                EXPECT_TRUE(got.failure.startsWith(QLatin1String(c.failure)))
                    << got.failure.toStdString();
                EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
            } else {
                EXPECT_EQ(got.failure, QString());
                EXPECT_EQ(got.rows, c.rows);
            }
        }
    }
    // The connection goes on serving.
    EXPECT_EQ(readWhole(cn, QStringLiteral("SELECT COUNT(*) AS k FROM t_many")).rows, 1);
}

// A recursive WITH may make rows without end: it is refused wherever it
// stands, with the reason; a WITH that is not recursive, and the words in a
// text, run.
TEST_P(TypedStatementLimitsTest, ARecursiveWithIsRefusedWhereverItStands) {
    const QString counting =
        QStringLiteral("WITH RECURSIVE c AS (SELECT 1 AS k UNION ALL SELECT k + 1 FROM c) ");
    const QString refused = typedRecursionRefusalText();
    const struct {
        const char* what;
        QString sql;
        QString file; // the reason, or the first row's k
        QString server;
    } cases[] = {
        {"first", counting + QStringLiteral("SELECT k FROM c"), refused, refused},
        {"in a derived table", QStringLiteral("SELECT k FROM (%1SELECT k FROM c) s").arg(counting),
         refused, refused},
        {"in a value", QStringLiteral("SELECT (%1SELECT Max(k) FROM c) AS k").arg(counting),
         refused, refused},
        {"in EXISTS",
         QStringLiteral("SELECT 1 AS k WHERE EXISTS (%1SELECT k FROM c WHERE k > 10)")
             .arg(counting),
         refused, refused},
        // The file's engine recurses without the word; the server does not.
        {"without the word",
         QStringLiteral("SELECT k FROM (WITH c AS (SELECT 1 AS k UNION ALL SELECT k + 1 FROM c) "
                        "SELECT k FROM c) s"),
         refused, QStringLiteral("relation \"c\" does not exist")},
        {"not recursive",
         QStringLiteral("SELECT k FROM (WITH c AS (SELECT 2 AS k) SELECT k FROM c) s"),
         QStringLiteral("2"), QStringLiteral("2")},
        {"the words in a text", QStringLiteral("SELECT 'WITH RECURSIVE' AS k"),
         QStringLiteral("WITH RECURSIVE"), QStringLiteral("WITH RECURSIVE")},
    };
    Connection cn = connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString got;
        try {
            Recordset rs;
            rs.OpenReadOnly(c.sql, cn, {}, adOpenStatic);
            got = rs.Fields(0).Value().toString();
        } catch (const AppError& e) {
            got = e.Description();
        }
        EXPECT_TRUE(got.contains(isServer() ? c.server : c.file)) << got.toStdString();
    }
}

// On the server each String_Agg counts the bytes it makes beside it, in
// every form the server takes: the values are the aggregate's own, and a
// value past the limit ends the statement there.
TEST_P(TypedStatementLimitsTest, AStringAggGivesItsValuesAndEndsAtTheLimitInEveryForm) {
    exec("CREATE TABLE t_few (n int NULL, s nvarchar(10) NULL)");
    for (const char* row : {"1, 'a'", "2, 'b'", "3, Null", "4, 'd'"})
        exec(QStringLiteral("INSERT INTO t_few VALUES (%1)").arg(QLatin1String(row)));
    const QString inOrder = QStringLiteral("(SELECT n, s FROM t_few ORDER BY n) f");
    const struct {
        const char* what;
        QString sql;
        QString rows;
        bool serverOnly;
    } forms[] = {
        {"plain", QStringLiteral("SELECT String_Agg(s, ',') AS v FROM %1").arg(inOrder),
         QStringLiteral("a,b,d"), false},
        {"filtered",
         QStringLiteral("SELECT String_Agg(s, ',') FILTER (WHERE n > 1) AS v FROM %1").arg(inOrder),
         QStringLiteral("b,d"), false},
        {"by groups",
         QStringLiteral("SELECT String_Agg(s, '+') AS v FROM %1 GROUP BY n < 3 ORDER BY Min(n)")
             .arg(inOrder),
         QStringLiteral("a+b;d"), false},
        {"in a value",
         QStringLiteral("SELECT Len((SELECT String_Agg(s, '-') FROM %1)) AS v").arg(inOrder),
         QStringLiteral("5"), false},
        {"distinct and ordered",
         QStringLiteral("SELECT String_Agg(DISTINCT s, ',' ORDER BY s DESC) AS v FROM t_few"),
         QStringLiteral("d,b,a"), true},
        {"over a window",
         QStringLiteral("SELECT String_Agg(s, ',') OVER (ORDER BY n) AS v FROM t_few ORDER BY n"),
         QStringLiteral("a;a,b;a,b;a,b,d"), true},
    };
    Connection cn = connect();
    for (const auto& f : forms) {
        if (f.serverOnly && !isServer())
            continue;
        SCOPED_TRACE(f.what);
        Recordset rs;
        ASSERT_NO_THROW(rs.OpenReadOnly(f.sql, cn, {}, adOpenStatic));
        QStringList rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows << rs.Fields(0).Value().toString();
        EXPECT_EQ(rows.join(u';'), f.rows);
    }
    if (!isServer())
        return;
    // Nested four deep it runs; a fifth level would write the innermost
    // arguments thirty-two times and is refused.
    const auto nested = [](int levels) {
        QString sql = QStringLiteral("s");
        for (int i = 0; i < levels; ++i)
            sql = QStringLiteral("(SELECT String_Agg(%1, ',') FROM t_few)").arg(sql);
        return QStringLiteral("SELECT Len(%1) AS v").arg(sql);
    };
    EXPECT_TRUE(readWhole(cn, nested(4)).failure.isEmpty());
    EXPECT_TRUE(
        readWhole(cn, nested(5))
            .failure.contains(QLatin1String("String_Agg within String_Agg more than 4 deep")))
        << readWhole(cn, nested(5)).failure.toStdString();
    // Two thousand values of a hundred thousand bytes.
    const QString grown = replaced(QStringLiteral("a.s"), 4);
    for (const QString& over :
         {QStringLiteral("SELECT Len(String_Agg(%1, ',') FILTER (WHERE a.n >= 0)) AS v FROM "
                         "t_many a"),
          QStringLiteral("SELECT Len(String_Agg(DISTINCT %1 || a.n, ',' ORDER BY %1 || a.n)) AS "
                         "v FROM t_many a"),
          QStringLiteral("SELECT Len(String_Agg(%1, ',') OVER ()) AS v FROM t_many a")}) {
        const QString sql = over.arg(grown);
        SCOPED_TRACE(sql.toStdString());
        const QString failure = readWhole(cn, sql).failure;
        EXPECT_TRUE(
            failure.startsWith(QLatin1String("The statement makes a value longer than 16 MB")))
            << failure.toStdString();
    }
}

// How long a cancel may take to end a statement: a second. Instrumented code
// runs two to five times slower, a copy of a long text among the slowest.
#ifdef __SANITIZE_ADDRESS__
constexpr auto kCancelEnds = std::chrono::seconds(3);
#else
constexpr auto kCancelEnds = std::chrono::seconds(1);
#endif

// Runs the statement on a thread of its own, cancels it once it has run a
// while, and gives how long it took from the cancel to its end.
Clock::duration cancelled(Connection& cn, const QString& sql, long* error) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        *error = errorOf([&] {
            Recordset rs;
            rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
        });
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const Clock::time_point cancel = Clock::now();
    // A cancel before the statement reached the engine does nothing: asked again.
    while (!done) {
        cn.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return Clock::now() - cancel;
}

TEST_P(TypedStatementLimitsTest, ACancelOrTheTimeLimitEndsEachWithinASecond) {
    Connection cn = connect();
    for (const Heavy& g : heavyStatements()) {
        SCOPED_TRACE(g.what);
        const QString& heavy = isServer() && !g.serverHeavy.isEmpty() ? g.serverHeavy : g.heavy;
        long error = 0;
        EXPECT_LT(cancelled(cn, heavy, &error), kCancelEnds);
        EXPECT_EQ(error, errTimeout);

        cn.setCommandTimeout(1);
        const Clock::time_point start = Clock::now();
        error = errorOf([&] { open(cn, heavy); });
        EXPECT_EQ(error, errTimeout);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1) + kCancelEnds);
        cn.setCommandTimeout(0);
    }
}

// A cancel that reaches a statement while its session of the reader login
// is still being opened (here the server waits for a lock to answer) ends
// it as a cancel, not as a database without a reader login.
TEST_P(TypedStatementLimitsTest, ACancelWhileTheReaderSessionOpensEndsAsACancel) {
    if (!isServer())
        GTEST_SKIP() << "a file has no reader login";
    Connection holder = connect();
    holder.BeginTrans();
    holder.Execute(QStringLiteral("LOCK TABLE tb_reader IN ACCESS EXCLUSIVE MODE"));
    Connection cn = connect();
    long error = 0;
    EXPECT_LT(cancelled(cn, QStringLiteral("SELECT COUNT(*) AS k FROM t_many"), &error),
              kCancelEnds);
    holder.RollbackTrans();
    EXPECT_EQ(error, errTimeout);
    // The next statement opens the session.
    EXPECT_EQ(errorOf([&] { open(cn, QStringLiteral("SELECT COUNT(*) AS k FROM t_many")); }), 0);
}

// LIKE of texts the statement made: the usual matches, and on the server a
// match too costly for one call is refused with the reason, before it runs.
TEST_P(TypedStatementLimitsTest, LikeOfMadeTextsMatchesAndACostlyOneIsRefusedOnTheServer) {
    const QString tenMillion = replaced(QStringLiteral("a.s"), 6);
    const QString longPattern = replaced(QStringLiteral("'xxxxxxxxxy'"), 5);
    const struct {
        const char* what;
        QString condition;
        const char* count; // null: refused on the server, unmatched on the file
    } cases[] = {
        {"a start", QStringLiteral("Replace(a.s, 'x', 'ab') LIKE 'ab%'"), "1"},
        {"one of any", QStringLiteral("Replace(a.s, 'x', 'ab') LIKE '_b%b'"), "1"},
        {"a backslash is itself", QStringLiteral("Replace(a.s, 'x', 'a\\') LIKE '%\\a\\'"), "1"},
        {"not found", QStringLiteral("Replace(a.s, 'x', 'ab') LIKE '%ba%c'"), "0"},
        {"NOT LIKE", QStringLiteral("Replace(a.s, 'x', 'ab') NOT LIKE '%ba%c'"), "1"},
        {"a long text, a short pattern", tenMillion + QStringLiteral(" LIKE '%xy'"), "0"},
        {"a long pattern without %",
         QStringLiteral("%1 LIKE Concat(%2, 'x')").arg(tenMillion, longPattern), "0"},
        {"a long text, a long pattern",
         QStringLiteral("%1 LIKE Concat('%', %2)").arg(tenMillion, longPattern), nullptr},
    };
    Connection cn = connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sql = QStringLiteral("SELECT COUNT(*) AS k FROM %1 AND %2")
                                .arg(QLatin1String(kOneRow), c.condition);
        if (!c.count && !isServer())
            continue;
        try {
            Recordset rs;
            rs.OpenReadOnly(sql, cn, {}, adOpenStatic);
            EXPECT_EQ(rs.Fields(0).Value().toString(),
                      QLatin1String(c.count ? c.count : "refused"));
        } catch (const AppError& e) {
            EXPECT_FALSE(c.count) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().startsWith(
                QLatin1String("The statement matches a text against a LIKE pattern too long")))
                << e.Description().toStdString();
        }
    }
}

} // namespace

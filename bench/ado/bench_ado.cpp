// Walks every field of 100,000 links-shaped rows through a recordset, and
// the same query straight through the engine's library, and prints the ratio.
#include "platform/ado/Connection.h"
#include "platform/ado/RawScan.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QTemporaryDir>

#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kRows = 100000;
const QString kQuery = QStringLiteral("SELECT * FROM T_LINKS");

// The first call builds and fills the file, and later calls return the kept path. The library may
// call a benchmark function several times to find its iteration count, so without the statics
// every call would load the rows again. Both benchmarks call this before their timed loop, which
// keeps the fill out of the figures.
QString databasePath() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.path() + QStringLiteral("/links.mdb");
    ado::Connection::CreateDatabaseFile(path);
    ado::Connection cn;
    cn.Open(ado::ConnectionParams{
        QStringLiteral("Microsoft.Jet.OLEDB.4.0"), path, {}, {}, {}, {}, {}, {}});
    cn.Execute(
        "CREATE TABLE T_LINKS (LINK_ID INT NOT NULL, CONSTRAINT pkLinks PRIMARY KEY (LINK_ID), "
        "FOLDER_ID INT, [NO] INT, NAME TEXT(255), PATH MEMO, DATE_OPEN DATETIME, UserName "
        "TEXT(25), MACHINE TEXT(25), NOTE MEMO, KIND TINYINT, SHARED BIT, HeadPage INT, SysUser "
        "TEXT(25), AuthorId INT, AuthorName TEXT(25))");
    // One transaction spans all the inserts, so the engine commits once and not 100,000 times.
    cn.BeginTrans();
    for (int i = 1; i <= kRows; ++i) {
        // The statement names no columns, so the 15 values must stand in the order of CREATE
        // TABLE. For i = 7 the row is in folder 7, opened 2024-01-08 07:07 by user0 on PC1,
        // shared, with a null note, as only multiples of 5 get a note.
        cn.Execute("INSERT INTO T_LINKS VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   {int32_t(i), int32_t(i % 50), int32_t(i), QStringLiteral("Document %1").arg(i),
                    QStringLiteral("C:\\Docs\\folder %1\\document %2.doc").arg(i % 50).arg(i),
                    Variant::date(QDate(2024, 1, 1).addDays(i % 365), QTime(i % 24, i % 60)),
                    QStringLiteral("user%1").arg(i % 7), QStringLiteral("PC%1").arg(i % 3),
                    i % 5 ? Variant::null() : Variant(QStringLiteral("a note")), int16_t(0),
                    bool(i % 2), Variant::null(), QStringLiteral("user%1").arg(i % 7),
                    int32_t(i % 10), QStringLiteral("Author %1").arg(i % 10)});
    }
    cn.CommitTrans();
    return path;
}

void BM_Recordset(benchmark::State& state) {
    const QString path = databasePath();
    for (auto _ : state) {
        // Opened inside the timed loop, because the raw scan is given a path and not an open
        // connection.
        ado::Connection cn;
        cn.Open(ado::ConnectionParams{
            QStringLiteral("Microsoft.Jet.OLEDB.4.0"), path, {}, {}, {}, {}, {}, {}});
        ado::Recordset rs;
        rs.Open(kQuery, cn, ado::adOpenForwardOnly, ado::adLockOptimistic);
        long long fields = 0;
        const int n = rs.FieldCount();
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < n; ++i) {
                // Keeps the compiler from dropping a read whose value nothing uses.
                benchmark::DoNotOptimize(rs.Fields(i).Value());
                ++fields;
            }
        if (fields != 15LL * kRows)
            state.SkipWithError("wrong number of fields");
    }
}

void BM_RawLibrary(benchmark::State& state) {
    const QString path = databasePath();
    for (auto _ : state)
        if (ado::rawFileScan(path, kQuery) != 15LL * kRows)
            state.SkipWithError("wrong number of fields");
}

BENCHMARK(BM_Recordset)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawLibrary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The key must match the name the library builds from the function and MinTime(2.0). A
    // benchmark left out by a filter reads as 0 here, and then no ratio is printed.
    const double layer = reporter.times["BM_Recordset/min_time:2.000"];
    const double raw = reporter.times["BM_RawLibrary/min_time:2.000"];
    if (layer > 0 && raw > 0)
        std::printf("recordset %.1f ms, raw library %.1f ms, ratio %.2f (limit 2.00)\n", layer, raw,
                    layer / raw);
    benchmark::Shutdown();
    return 0;
}

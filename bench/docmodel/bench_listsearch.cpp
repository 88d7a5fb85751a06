// The link search of the search windows over 1,000,000 links (a name LIKE
// plus a date range) on a real database file: LoadListBySearchStr filling the
// list, beside the same SELECT read raw through the file engine's library.
#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/LinkSearchSql.h"
#include "app/docmodel/cLinkList.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RawScan.h"

#include <QApplication>

#include "bench/TimeKeepingReporter.h"
#include "bench/docmodel/BenchDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

int linkCount() {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_LINKS");
    return n > 0 ? n : 1000000;
}

QString databasePath() {
    static QString path;
    if (!path.isEmpty())
        return path;
    path = BenchDatabasePath();
    ado::Connection cn = OpenBenchDatabase(path);
    for (int f = 1; f <= 50; ++f)
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (?, ?)"),
                   {Variant(int32_t(f)), Variant(QStringLiteral("Folder %1").arg(f))});
    cn.Execute(QStringLiteral(
                   "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, DATE_OPEN, UserName, "
                   "MACHINE, SHARED) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT i, i % 50 + 1, 'Document ' || i, '/srv/docs/f' || (i % 50) || "
                   "'/doc' || i || '.doc', DateAdd(d, i % 365, '2024/01/01 08:30'), "
                   "'user' || (i % 7), 'PC' || (i % 3), 0 FROM n"),
               {Variant(int32_t(linkCount()))});
    cn.Execute(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) SELECT LINK_ID, "
                              "FOLDER_ID FROM T_LINKS WHERE FOLDER_ID < 5"));
    gUserRole = 1;
    return path;
}

int g_rows = 0;

void BM_LoadListBySearchStr(benchmark::State& state) {
    databasePath();
    lvPwCtl list;
    for (int i = 0; i < 6; ++i)
        list.ColumnHeaders().Add();
    cLinkList links;
    links.lvLinks = &list;
    for (auto _ : state) {
        QString text = QStringLiteral("ument 12");
        links.LoadListBySearchStr(text, Variant(), true, false, QString(), Variant("01-03-2024"),
                                  Variant("31-03-2024"), QStringLiteral("\""), false);
        // Every row found: the slices too.
        while (SlicedListFill::Of(list.lvObj()))
            QCoreApplication::processEvents();
        g_rows = list.ListItems().Count();
    }
    state.counters["rows"] = g_rows;
}

void BM_RawQuery(benchmark::State& state) {
    const QString path = databasePath();
    // The engine's date collation is not there for the raw library; the
    // stored form sorts the same as plain text. The join goes the way the
    // file engine sends it (a right join of two tables becomes a left join).
    QString select = GetLinkSearchSql();
    select.replace(QStringLiteral("T_FOLDERS RIGHT JOIN T_LINKS"),
                   QStringLiteral("T_LINKS LEFT JOIN T_FOLDERS"));
    const QString sql =
        select + QStringLiteral(" WHERE T_LINKS.NAME LIKE '%ument 12%' AND "
                                "T_LINKS.DATE_OPEN COLLATE BINARY >= '2024-03-01 00:00:00' "
                                "AND T_LINKS.DATE_OPEN COLLATE BINARY < '2024-04-01 "
                                "00:00:00'");
    long long fields = 0;
    for (auto _ : state)
        fields = ado::rawFileScan(path, sql);
    // Ten columns a row; every link of this data has at most one topic.
    if (fields < 0 || fields / 10 != g_rows)
        state.SkipWithError("the raw query and the search disagree");
    state.counters["rows"] = double(fields) / 10;
}

BENCHMARK(BM_LoadListBySearchStr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto times = RunBenchmarksKeepingTimes(&argc, argv);
    const double search = times["BM_LoadListBySearchStr"];
    const double raw = times["BM_RawQuery"];
    if (search > 0 && raw > 0)
        std::printf("search over %d links (%d rows listed): LoadListBySearchStr %.0f ms, raw query "
                    "%.0f ms, ratio %.2f\n",
                    linkCount(), g_rows, search, raw, search / raw);
    return 0;
}

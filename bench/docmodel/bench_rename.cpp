// A folder renamed under which 10,000 links of this computer live, in a real
// database file that also holds links the rename must leave alone (a sibling
// folder whose name begins the same, another computer's links). Each
// iteration rewrites the paths and logs the rename, as the shell watcher's
// folder rename does; the iterations rename the folder back and forth.
#include "app/docmodel/cLinkList.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QApplication>

#include "bench/TimeKeepingReporter.h"
#include "bench/docmodel/BenchDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kLinks = 10000;
constexpr int kOthers = 5000;
const QString kFolder = QStringLiteral("/srv/docs");
const QString kRenamed = QStringLiteral("/srv/papers");

long count(const QString& path, const QString& sql, const ado::Params& params = {}) {
    ado::Recordset rs;
    rs.Open(sql, OpenBenchDatabase(path), params, ado::adOpenStatic, ado::adLockReadOnly,
            ado::adCmdUnknown);
    return rs.Eof() ? 0 : long(rs.Fields(0).Value().toLongLong());
}

QString databasePath() {
    static QString path;
    if (!path.isEmpty())
        return path;
    path = BenchDatabasePath();
    gUserName = QStringLiteral("bench");
    gWindowsUserName = Variant(QStringLiteral("bench"));
    gComputerName = GetMachineName();

    struct Group {
        int links;
        QString folder;
        Variant machine;
    };
    const Group groups[] = {
        {kLinks, kFolder, gComputerName},
        {kOthers, QStringLiteral("/srv/docs2"), gComputerName},
        {kOthers, kFolder, Variant(QStringLiteral("OTHER-PC"))},
    };
    ado::Connection cn = OpenBenchDatabase(path);
    cn.BeginTrans();
    int32_t id = 0;
    for (const Group& g : groups)
        for (int i = 1; i <= g.links; ++i)
            cn.Execute(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, "
                                      "MACHINE) VALUES (?, ?, ?, ?, ?)"),
                       {Variant(++id), Variant(int32_t(1 + i % 20)),
                        Variant(QStringLiteral("Document %1").arg(i)),
                        Variant(QStringLiteral("%1/folder %2/document %3.doc")
                                    .arg(g.folder)
                                    .arg(i % 50)
                                    .arg(i)),
                        g.machine});
    cn.CommitTrans();
    return path;
}

void BM_FolderRename(benchmark::State& state) {
    const QString path = databasePath();
    cLinkList links;
    bool forth = true;
    for (auto _ : state) {
        Variant from(forth ? kFolder : kRenamed);
        Variant to(forth ? kRenamed : kFolder);
        links.UpdateOnChangePath(from, to);
        QString before = from.toString();
        QString after = to.toString();
        links.WriteRenamingEvent(before, after);
        forth = !forth;
    }
    const QString current = forth ? kFolder : kRenamed;
    const long moved =
        count(path, QStringLiteral("SELECT Count(*) FROM T_LINKS WHERE MACHINE=? AND PATH LIKE ?"),
              {gComputerName, Variant(current + QStringLiteral("/%"))});
    const long untouched =
        count(path,
              QStringLiteral("SELECT Count(*) FROM T_LINKS WHERE (MACHINE=? AND PATH LIKE ?) OR "
                             "(MACHINE=? AND PATH LIKE ?)"),
              {gComputerName, Variant(QStringLiteral("/srv/docs2/%")),
               Variant(QStringLiteral("OTHER-PC")), Variant(kFolder + QStringLiteral("/%"))});
    const long logged = count(path, QStringLiteral("SELECT Count(*) FROM T_RENAMELOG"));
    if (moved != kLinks || untouched != 2 * kOthers || logged < long(state.iterations()))
        state.SkipWithError("the rename changed the wrong links or logged nothing");
}
// An odd number of renames leaves the links under the new name, so the
// check below sees whether they moved at all.
BENCHMARK(BM_FolderRename)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double rename = RunBenchmarksKeepingTimes(&argc, argv)["BM_FolderRename"];
    if (rename > 0)
        std::printf("folder rename over %d links (of %d): paths and log %.0f ms (goal under "
                    "1000 ms)\n",
                    kLinks, kLinks + 2 * kOthers, rename);
    return 0;
}

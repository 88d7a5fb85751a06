// Loading a large folder tree: 10,000 folders five levels deep, read from a
// real database file, put into the folder order and shown in the tree view.
#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/dbUpdate.h"
#include "app/docmodel/FolderOrder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/LangTable.h"
#include "app/widgets/TreeCtl.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Levels of 10, 40, 200 and 1,400 folders; the rest make the fifth level,
// spread over the fourth.
void fillFolders(const QString& path, int total) {
    ado::Connection cn;
    cn.setProvider(kInstalledProvider);
    cn.Open(QStringLiteral(";Data Source=") + path);
    cn.BeginTrans();
    int next = 1;
    auto add = [&](const Variant& parent) {
        const int id = next++;
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) "
                                  "VALUES (?, ?, ?)"),
                   {Variant(int32_t(id)), parent,
                    Variant(QStringLiteral("Item %1\\%2").arg(id % 50).arg(id))});
        return id;
    };
    std::vector<int> level;
    for (int i = 0; i < 10; ++i)
        level.push_back(add(Variant::null()));
    for (int width : {4, 5, 7}) {
        std::vector<int> below;
        for (int parent : level)
            for (int i = 0; i < width; ++i)
                below.push_back(add(Variant(int32_t(parent))));
        level = below;
    }
    for (size_t p = 0; next <= total; ++p)
        add(Variant(int32_t(level[p % level.size()])));
    cn.CommitTrans();
}

void BM_LoadFolderTree(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    LOAD_DEFALT();
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    CreateSuppliedDatabaseFile(path, SuppliedDatabase::Main);
    gDbPath = path;
    gOleDbProvider = kInstalledProvider;
    fillFolders(path, int(state.range(0)));
    TreeCtl tree;
    for (auto _ : state) {
        cFoldTree folders;
        folders.tvFolders = &tree;
        folders.LoadTreeItemsColection();
        folders.OrderMainRootNodesBySlashSearatedOrder();
        folders.LoadTreeItemsToTree(tree);
        benchmark::DoNotOptimize(tree.Count());
    }
    state.counters["nodes"] = tree.Count();
}
BENCHMARK(BM_LoadFolderTree)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The order alone, for names where numbers and texts meet so that only the
// repeated search for the smallest name gives the defined order.
void BM_OrderMixedNames(benchmark::State& state) {
    std::vector<FolderOrderKey> keys;
    for (int i = 0; i < state.range(0); ++i) {
        const QString name = (i % 3 == 0) ? QStringLiteral("#%1").arg(i) : QString::number(i % 500);
        keys.emplace_back(name, QStringLiteral("\\"), QStringLiteral("\\"), QStringLiteral("\\"));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FolderOrderSequence(keys));
}
BENCHMARK(BM_OrderMixedNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

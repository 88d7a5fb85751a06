/*
 * Times a TreeCtl being filled with a deep folder tree, and losing every other top-level branch.
 * The tree is built depth first, so a parent is there before its children name it by key. Both
 * benchmarks clear the tree and add the root "R" in each iteration, because the numbered keys
 * start again at N1.
 */
#include "app/widgets/TreeCtl.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// Fills a shown tree the way the folder loader does: the root, then each
// top-level folder with its whole branch, made visible. Fan-out 6, five
// levels below the root: 9,330 folders.
static void addBranch(TreeCtl& tree, const QString& parentKey, int level, int& next) {
    // Levels 1 to 5 hold 6 + 36 + 216 + 1,296 + 7,776 = 9,330 folders.
    if (level > 5)
        return;
    for (int i = 0; i < 6; ++i) {
        const QString key = QStringLiteral("N%1").arg(next++);
        NodePtr node = tree.Add(parentKey, tvwChild, key, QStringLiteral("Folder %1").arg(key),
                                QStringLiteral("FOLDER_CLS"), QStringLiteral("FOLDER_OPN"));
        addBranch(tree, key, level + 1, next);
        if (level == 1)
            node->EnsureVisible();
    }
}

static void BM_LoadFolderTree(benchmark::State& state) {
    TreeCtl tree;
    tree.resize(300, 600);
    tree.show();
    for (auto _ : state) {
        tree.Clear();
        tree.Add(QString(), tvwChild, QStringLiteral("R"), QStringLiteral("Files"));
        int next = 1;
        addBranch(tree, QStringLiteral("R"), 1, next);
        tree.SetSelectedItem(tree.Node(1));
        tree.Node(1)->EnsureVisible();
        // Inside the timed part, so that layout and painting left for the event loop count too.
        QApplication::processEvents();
        state.counters["nodes"] = tree.Count();
    }
}
BENCHMARK(BM_LoadFolderTree)->Unit(benchmark::kMillisecond);

static void BM_RemoveEveryOtherTopFolder(benchmark::State& state) {
    TreeCtl tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.Clear();
        tree.Add(QString(), tvwChild, QStringLiteral("R"), QStringLiteral("Files"));
        int next = 1;
        addBranch(tree, QStringLiteral("R"), 1, next);
        state.ResumeTiming();
        // The next sibling is fetched before Remove, while the node is still in the tree. Of six
        // folders the first, third and fifth go.
        for (NodePtr top = tree.Node(QStringLiteral("R"))->Child(); top; top = top->Next()) {
            NodePtr gone = top;
            top = top->Next();
            tree.Remove(gone);
            // With an odd number of folders the last one removed has no successor, and the loop's
            // own step would call Next on null.
            if (!top)
                break;
        }
    }
}
BENCHMARK(BM_RemoveEveryOtherTopFolder)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

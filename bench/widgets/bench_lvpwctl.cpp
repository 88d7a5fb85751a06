// Filling the link list control against a bare tree widget filled the same
// way: 100,000 rows of 6 columns; the time per 1,000 rows is printed.
#include "app/docmodel/SortListViewByDateColumn.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/widgets/ColumnHeaders.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 6;

// Texts made once, so that both fills measure filling only.
struct Texts {
    QStringList keys;
    std::vector<QStringList> cells;
    Texts() {
        for (int r = 0; r < kRows; ++r) {
            keys << QStringLiteral("L%1").arg(r);
            QStringList row;
            for (int c = 0; c < kColumns; ++c)
                row << QStringLiteral("cell %1/%2").arg(r).arg(c);
            cells.push_back(row);
        }
    }
};

const Texts& texts() {
    static const Texts t;
    return t;
}

const QString& cell(int row, int column) {
    return texts().cells[static_cast<size_t>(row)][column];
}

void perThousand(benchmark::State& state) {
    state.counters["per_1000_rows"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRows / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FillLvPwCtl(benchmark::State& state) {
    texts();
    for (auto _ : state) {
        lvPwCtl ctl;
        for (int c = 0; c < kColumns; ++c)
            ctl.ColumnHeaders().Add(Variant(), QString(), QStringLiteral("C%1").arg(c));
        for (int r = 0; r < kRows; ++r) {
            ListItem* item = ctl.Add(Variant(), texts().keys[r], cell(r, 0));
            for (int c = 1; c < kColumns; ++c)
                item->setSubItems(c, cell(r, c));
        }
        benchmark::DoNotOptimize(ctl.ListItems().Count());
    }
    perThousand(state);
}

// The same rows into a bare tree widget: item added, then its texts set.
void fillBare() {
    QTreeWidget tree;
    tree.setColumnCount(kColumns);
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    for (int r = 0; r < kRows; ++r) {
        auto* item = new QTreeWidgetItem(&tree);
        for (int c = 0; c < kColumns; ++c)
            item->setText(c, cell(r, c));
    }
    benchmark::DoNotOptimize(tree.topLevelItemCount());
}

void BM_FillBareTreeWidget(benchmark::State& state) {
    for (auto _ : state)
        fillBare();
    perThousand(state);
}

// Texts set before the item is added: the cheapest bare fill.
void BM_FillBareTreeWidgetDetached(benchmark::State& state) {
    for (auto _ : state) {
        QTreeWidget tree;
        tree.setColumnCount(kColumns);
        tree.setRootIsDecorated(false);
        tree.setUniformRowHeights(true);
        for (int r = 0; r < kRows; ++r) {
            auto* item = new QTreeWidgetItem;
            for (int c = 0; c < kColumns; ++c)
                item->setText(c, cell(r, c));
            tree.addTopLevelItem(item);
        }
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    perThousand(state);
}

// A click on the date header of a full list: dates as the list shows them,
// ten years of days over the rows.
void BM_SortByDateColumn(benchmark::State& state) {
    lvPwCtl ctl;
    for (int c = 0; c < kColumns; ++c)
        ctl.ColumnHeaders().Add(Variant(), QString(), QStringLiteral("C%1").arg(c));
    const QDate first(2016, 1, 1);
    for (int r = 0; r < kRows; ++r) {
        ListItem* item = ctl.Add(Variant(), texts().keys[r], cell(r, 0));
        item->setSubItems(1,
                          first.addDays((r * 7919) % 3650).toString(QStringLiteral("dd-MM-yyyy")));
    }
    int16_t order = 0;
    for (auto _ : state) {
        SortListViewByDateColumn(ctl, 2, Variant(order));
        order = int16_t(1 - order);
    }
    benchmark::DoNotOptimize(ctl.ListItems().Count());
}

} // namespace

BENCHMARK(BM_SortByDateColumn)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_FillLvPwCtl)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillBareTreeWidget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillBareTreeWidgetDetached)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Warm the heap first, so that no fill pays for fresh pages alone.
    fillBare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

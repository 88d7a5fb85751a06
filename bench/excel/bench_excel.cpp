#include "app/integration/C_Excell.h"
#include "bench/LinkListFloor.h"
#include "tests/support/RecordingLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The link-list export of n links through the writer (rows kept in memory,
// header formatted, columns fitted, saved on show), beside the same cells and
// row fonts (size 10 over A to Z) written straight through libxlsxwriter.

namespace {

class NoLauncher : public RecordingLauncher {
public:
    bool openUrl(const QUrl&) override { return true; }
};

QString linkName(int i) {
    return QStringLiteral("Contract %1 signed copy").arg(i);
}
QString linkPath(int i) {
    return QStringLiteral("/srv/documents/contracts/%1/contract-%2.pdf").arg(i % 97).arg(i);
}

void BM_LinkListExport(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        C_Excell xl;
        xl.OpenExcelFile(QStringLiteral("Tallybook Link List"), 2);
        xl.StoreExcelRow({"", QStringLiteral("Tallybook Report for folder: Contracts")});
        xl.StoreExcelRow({"No", "Name", "Full Path", "File size"});
        xl.CreateBorderHeader("A2", "D2", 0xFF8080);
        for (int i = 1; i <= n; ++i)
            xl.StoreExcelRow({int32_t(i), linkName(i), linkPath(i), int32_t(1000 + i)});
        for (int16_t c : {1, 2, 3, 4})
            xl.AutoFitColumns(c);
        xl.MakeVisible();
        state.PauseTiming();
        QFile::remove(xl.SavedPath());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LinkListExport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RawLibraryWrite(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/bench-raw.xlsx"));
    for (auto _ : state) {
        WriteLinkListFloor(path, "Tallybook Report for folder: Contracts", n, linkName, linkPath,
                           [](int i) { return 1000.0 + i; });
    }
    QFile::remove(QString::fromLocal8Bit(path));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RawLibraryWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("TALLYBOOK_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    desktop::setLauncher(std::make_unique<NoLauncher>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

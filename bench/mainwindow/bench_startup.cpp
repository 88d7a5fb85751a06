// Start-up to a shown main window over an embedded database holding 10,000
// folders (100 top-level folders, the rest below them) and 100,000 links; the
// folder tree is loaded whole at every start.
#include "BenchProgramHome.h"

#include "app/foundation/RegistrySettings.h"
#include "app/foundation/clsIniFile.h"
#include "app/mainwindow/F_MAIN.h"
#include "app/widgets/TreeCtl.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 10000;
constexpr int kLinks = 100000;

void fillDatabase() {
    ado::Connection cn;
    BenchProgramHome::OpenMainDatabase(cn);
    cn.BeginTrans();
    // One fixed date for all links, so every run starts from the same data.
    const QDateTime when(QDate(2008, 3, 15), QTime(10, 0));
    for (int id = 1; id <= kFolders; ++id) {
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) "
                                  "VALUES (?, ?, ?)"),
                   {Variant(int32_t(id)),
                    id <= 100 ? Variant::null() : Variant(int32_t((id % 100) + 1)),
                    Variant(QStringLiteral("Folder %1").arg(id))});
    }
    // Spreads the links evenly, ten to a folder: link 1 goes to folder 2 and link 10,000 to folder
    // 1. The path uses the remainder without the 1 added, so link 1 lies in /srv/docs/1.
    for (int id = 1; id <= kLinks; ++id) {
        cn.Execute(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, DATE_OPEN) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {Variant(int32_t(id)), Variant(int32_t(id % kFolders + 1)),
                    Variant(QStringLiteral("Link %1").arg(id)),
                    Variant(QStringLiteral("/srv/docs/%1/doc%2.pdf").arg(id % kFolders).arg(id)),
                    Variant(when)});
    }
    cn.CommitTrans();
    cn.Close();
    // The first start upgrades the schema; the benchmark measures the starts after it.
    F_MAIN first(DefaultMainWindowServices());
    // This window is destroyed when the function returns, before any timing begins.
    first.Form_Load();
}

// Builds a new window in each iteration, so nothing that belongs to the window object carries over
// from one start to the next.
void BM_StartupToShownWindow(benchmark::State& state) {
    for (auto _ : state) {
        F_MAIN window(DefaultMainWindowServices());
        window.Form_Load();
        if (!window.isVisible())
            state.SkipWithError("the window did not show");
        // The tree holds one node more than there are folders: 10,001 for 10,000.
        if (window.TV_FOLDERS->Count() != kFolders + 1)
            state.SkipWithError("the folder tree is not complete");
        // Handles the pending events, painting included, before the clock is paused; hiding the
        // window is then left out of the time.
        QApplication::processEvents();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    BenchProgramHome home;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Needs the application object, because it also creates a main window, and must finish before
    // the benchmarks open the database.
    fillDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Opening a link's card from the main window's list over an embedded database
// of 10,000 folders (100 top-level folders, the rest below them) and 1,000
// links, beside a plain tool window of the program opened the same way.
#include "BenchProgramHome.h"

#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/cLinkList.h"
#include "app/mainwindow/F_MAIN.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFolders = 10000;
constexpr int kLinks = 1000;

// One transaction around all 11,000 inserts; otherwise each would be committed on its own.
void fillDatabase() {
    ado::Connection cn;
    BenchProgramHome::OpenMainDatabase(cn);
    cn.BeginTrans();
    // Folders 1 to 100 have no parent. The others hang below folder (id % 100) + 1, so 101 goes
    // under 2 and 200 under 1: 99 children for each top folder, and a parent is always inserted
    // before its children.
    for (int id = 1; id <= kFolders; ++id)
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) "
                                  "VALUES (?, ?, ?)"),
                   {Variant(int32_t(id)),
                    id <= 100 ? Variant::null() : Variant(int32_t((id % 100) + 1)),
                    Variant(QStringLiteral("Folder %1").arg(id))});
    for (int id = 1; id <= kLinks; ++id)
        cn.Execute(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) "
                                  "VALUES (?, 1, ?, ?)"),
                   {Variant(int32_t(id)), Variant(QStringLiteral("Link %1").arg(id)),
                    Variant(QStringLiteral("/srv/docs/doc%1.pdf").arg(id))});
    cn.CommitTrans();
    cn.Close();
}

// Benchmark functions receive just the state, so the window reaches them through this pointer. It
// is valid only while the benchmarks run; main clears it before the window is destroyed.
F_MAIN* gWindow = nullptr;

void BM_OpenLinkCard(benchmark::State& state) {
    gWindow->O_LinkList().LoadListByFolder(Variant(int32_t(1)), true);
    // The list fills in slices. Finishing it here makes sure the row exists before it is looked
    // up, and keeps the rest of the fill out of the timed loop.
    SlicedListFill::Complete(gWindow->LV_LINKS->lvObj());
    ListItem* row = gWindow->LV_LINKS->ListItems().Find(QStringLiteral("L1"));
    if (!row) {
        state.SkipWithError("the folder shows no link");
        return;
    }
    for (auto _ : state) {
        gWindow->ShowLinkCardOfItem(row);
        // Inside the timed part, so that painting the card counts as well.
        QApplication::processEvents();
        state.PauseTiming();
        QWidget* card = LoadedDocCardForm(Qt::LeftToRight);
        if (!card || !card->isVisible())
            state.SkipWithError("the card did not show");
        else
            card->close();
        // Handles what closing the card left in the queue, so the next opening is not charged for
        // it.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLinkCard)->Unit(benchmark::kMillisecond)->Iterations(8);

// The floor: a tool window of the program, made, shown and painted the same way.
void BM_OpenPlainWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto plain = std::make_unique<QWidget>(gWindow, Qt::Tool);
        plain->resize(570, 415);
        plain->show();
        QApplication::processEvents();
        state.PauseTiming();
        plain.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPlainWindow)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    // Declared first and so destroyed last: the temporary folder outlives the application and the
    // window that use it.
    BenchProgramHome home;
    QApplication app(argc, argv);
    // Otherwise closing the last visible window could make the application quit.
    QApplication::setQuitOnLastWindowClosed(false);
    fillDatabase();
    F_MAIN window(DefaultMainWindowServices());
    window.Form_Load();
    gWindow = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWindow = nullptr;
    return 0;
}

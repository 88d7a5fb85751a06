// Exporting the main window's link list to a workbook (10,000 and 100,000
// links), beside libxlsxwriter alone writing the same rows, cells and row fonts.
#include "BenchProgramHome.h"
#include "bench/LinkListFloor.h"

#include "app/docmodel/cLinkList.h"
#include "app/mainwindow/F_MAIN.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/ado/Connection.h"
#include "tests/support/RecordingLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Deletes the local file it is asked to open, so workbooks do not pile up and no other program
// starts. Returning true reports the opening as done.
class NoLauncher : public RecordingLauncher {
public:
    bool openUrl(const QUrl& url) override {
        QFile::remove(url.toLocalFile());
        return true;
    }
};

// Name and path are shared by the database fill and the library's run, so both export the same
// text. The number is the link's place in its folder, not its LINK_ID.
QString linkName(int id) {
    return QStringLiteral("Link %1").arg(id);
}
QString linkPath(int id) {
    return QStringLiteral("/srv/docs/%1/doc%2.pdf").arg(id % 97).arg(id);
}

// Folder 1 holds 10,000 links, folder 2 100,000.
int folderOf(int links) {
    // Used for filling and for choosing the folder to load, so both agree. A new size needs a
    // folder of its own: 50,000 would pick folder 2, whose 100,000 links fail the count check.
    return links <= 10000 ? 1 : 2;
}

void fillDatabase() {
    ado::Connection cn;
    BenchProgramHome::OpenMainDatabase(cn);
    cn.BeginTrans();
    for (int folder : {1, 2})
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (?, ?)"),
                   {Variant(int32_t(folder)), Variant(QStringLiteral("Folder %1").arg(folder))});
    // Runs on across both folders to keep LINK_ID unique, while i starts again at 1: the first
    // link of folder 2 has LINK_ID 10001 but NO 1 and the name "Link 1".
    int id = 0;
    for (int links : {10000, 100000})
        for (int i = 1; i <= links; ++i) {
            ++id;
            cn.Execute(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, [NO], NAME, PATH) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {Variant(int32_t(id)), Variant(int32_t(folderOf(links))),
                        Variant(int32_t(i)), Variant(linkName(i)), Variant(linkPath(i))});
        }
    cn.CommitTrans();
    cn.Close();
}

F_MAIN* gWindow = nullptr;

void BM_ExportLinkList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    gWindow->O_LinkList().LoadListByFolder(Variant(int32_t(folderOf(n))), true);
    // The load goes on in slices; it must be complete before the count is checked, or the export
    // would be timed on a partial list.
    SlicedListFill::Complete(gWindow->LV_LINKS->lvObj());
    if (gWindow->LV_LINKS->ListItems().Count() != n) {
        state.SkipWithError("the list does not hold the folder's links");
        return;
    }
    for (auto _ : state)
        gWindow->O_LinkList().ExportToExcell(gWindow->winId(), QStringLiteral("Folder"));
    // Counts rows, not exports, so the rates of both sizes and of the library alone can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExportLinkList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: the same rows written straight through the library.
void BM_LibraryAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const QByteArray path =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/bench-floor.xlsx"));
    // Every iteration writes to the same path; the file is removed once, after the timing.
    for (auto _ : state) {
        WriteLinkListFloor(path, "Tallybook Report for folder: Folder", n, linkName, linkPath,
                           [](int i) { return 0.0; });
    }
    QFile::remove(QString::fromLocal8Bit(path));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LibraryAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchProgramHome home;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Must be in place before the first export runs.
    desktop::setLauncher(std::make_unique<NoLauncher>());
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

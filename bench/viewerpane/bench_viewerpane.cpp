/*
 * Times how a ViewerPane loads a folder of generated photographs and how it lays out its cells
 * again when its width changes. The pictures are drawn on the first run and reused afterwards, and
 * both benchmarks put the pane in a shown host window. The load benchmark leaves its memory figure
 * in a global that main prints after the run, so that line shows 0.0 when the benchmark was
 * filtered out.
 */
#include "controls/viewerpane/ViewerPane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

// A folder of 1,000 JPEG photographs of 1600 x 1200 pixels shown at Size 1
// (96-pixel cells): the load, a new layout after a resize, and the resident
// memory of the shown grid. Goals on the development machine: load under
// 5 s, relayout under 0.2 s, under 100 MB resident.

namespace {

constexpr int kPhotos = 1000;
constexpr int kPhotoWidth = 1600;
constexpr int kPhotoHeight = 1200;

// Made once and kept in the cache folder: writing them takes longer than
// every run after.
QString photoFolder() {
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
            .filePath(QStringLiteral("tallybook-bench/photos-1600x1200"));
    QDir().mkpath(folder);
    QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    // The fixed seed repeats the same pictures when the folder is filled from empty. Files already
    // there draw no numbers, so a partly filled folder gets other shapes.
    QRandomGenerator random(1600);
    for (int i = 0; i < kPhotos; ++i) {
        const QString file =
            QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
        // Only the name is checked. A change to the drawing below shows up only once the old files
        // are gone or the folder has a new name.
        if (QFile::exists(file))
            continue;
        // Sky, ground and a few shapes, with grain: sizes and decoding times
        // of ordinary photographs.
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, kPhotoHeight);
        sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 230));
        sky.setColorAt(0.6, QColor::fromHsv((i * 37 + 40) % 360, 80, 200));
        sky.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 160, 90));
        p.fillRect(photo.rect(), sky);
        for (int s = 0; s < 12; ++s) {
            p.setBrush(QColor::fromHsv(random.bounded(360), 150, 60 + random.bounded(180)));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPoint(random.bounded(kPhotoWidth), random.bounded(kPhotoHeight)),
                          40 + random.bounded(300), 40 + random.bounded(200));
        }
        // The painter has to let go of the image before its pixels are changed directly.
        p.end();
        for (int y = 0; y < kPhotoHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < kPhotoWidth; ++x) {
                // From -8 to 8, the same for all three channels, so the grain changes brightness
                // more than colour. qBound keeps a channel of 250 with grain 8 at 255.
                const int grain = int(random.bounded(17)) - 8;
                const QRgb c = line[x];
                line[x] = qRgb(qBound(0, qRed(c) + grain, 255), qBound(0, qGreen(c) + grain, 255),
                               qBound(0, qBlue(c) + grain, 255));
            }
        }
        photo.save(file, "JPEG", 85);
    }
    return folder;
}

double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The host is the parent of the viewer and deletes it, so the plain pointer needs no delete.
struct Shown {
    QWidget host;
    ViewerPane* viewer = new ViewerPane(&host);
    Shown() {
        host.resize(820, 620);
        viewer->resize(800, 600);
        viewer->SetSize(1);
        host.show();
        // Handles the events of the first showing now, before a benchmark starts timing.
        QApplication::processEvents();
    }
};

double g_loadedMB = 0;

void BM_LoadPhotoFolder(benchmark::State& state) {
    const QString photos = photoFolder();
    QTemporaryDir empty;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<Shown>();
        // An empty folder first, so that before_MB is the pane without photographs.
        shown->viewer->SetPath(empty.path());
        state.counters["before_MB"] = residentMB();
        state.ResumeTiming();
        // The only timed step. The count is checked right after it with no events run between, so
        // SetPath must have loaded everything when it returns.
        shown->viewer->SetPath(photos);
        state.PauseTiming();
        if (shown->viewer->Count() != kPhotos)
            state.SkipWithError("not every photograph was loaded");
        g_loadedMB = residentMB();
        state.counters["cells"] = shown->viewer->Count();
        state.counters["resident_MB"] = g_loadedMB;
        // Taken down while the clock is stopped, so that freeing the cells is not part of the load
        // time.
        shown.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPhotoFolder)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RelayoutAfterResize(benchmark::State& state) {
    Shown shown;
    shown.viewer->SetPath(photoFolder());
    bool wide = false;
    for (auto _ : state) {
        // Switches between 1000 and 800, starting from 800, so each pass is a real change of
        // width. Qt sends a visible widget its resize event at once, within the timed call.
        wide = !wide;
        shown.viewer->resize(wide ? 1000 : 800, 600);
    }
    state.counters["cells"] = shown.viewer->Count();
    state.counters["resident_MB"] = residentMB();
}
BENCHMARK(BM_RelayoutAfterResize)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when it is made. A value set by
    // the user wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Resident memory with %d photographs shown: %.1f MB (goal under 100 MB)\n", kPhotos,
                g_loadedMB);
    return 0;
}

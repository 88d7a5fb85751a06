// A rename storm under a watched tree of 10,000 folders: 10,000 renames a
// second for five seconds, each one reported as one paired rename. And the
// catch-up after the kernel's queue ran over in a tree of 100,000 folders:
// how long until every folder is checked again and the folders renamed
// meanwhile are reported.
#include "controls/shellpath/ItemIdList.h"
#include "controls/shellpath/KnownFolders.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/inotify/GapInotify.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kParents = 100;
constexpr int kFoldersPerParent = 100;
constexpr int kFolders = kParents * kFoldersPerParent;
constexpr int kRenamesPerSecond = 10000;
constexpr int kSeconds = 5;
constexpr int kRenames = kRenamesPerSecond * kSeconds;

// Folder 250 becomes p2/f50 under root: 250 / 100 picks the parent and 250 % 100 the child. The
// rename handler below reads the number back out of this text, so the prefixes must stay one
// letter long.
QString leaf(const QString& root, int n) {
    return QStringLiteral("%1/p%2/f%3")
        .arg(root)
        .arg(n / kFoldersPerParent)
        .arg(n % kFoldersPerParent);
}

QString fileName(const QString& folder, int round) {
    return QStringLiteral("%1/doc%2.txt").arg(folder).arg(round);
}

// The resident memory of this process in KiB, from the kernel's status file.
long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Cuts off the six characters of the label, trims the padding and keeps the first word, so
    // "VmRSS:   5120 kB" gives 5120. Without such a line the result is 0, as when the file cannot
    // be opened.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void BM_RenameStormInTenThousandFolders(benchmark::State& state) {
    QTemporaryDir dir;
    // Links are resolved up front, because the handler compares reported paths with names built
    // from root as exact text.
    const QString root = QDir(dir.path()).canonicalPath();
    // Each folder starts with one empty file, doc0.txt, which the storm renames step by step.
    for (int n = 0; n < kFolders; ++n) {
        const QString folder = leaf(root, n);
        QDir().mkpath(folder);
        QFile f(fileName(folder, 0));
        f.open(QIODevice::WriteOnly);
    }
    for (auto _ : state) {
        // Read before the watcher exists, so that the difference taken at the end includes the
        // watcher and its watches.
        const long before = residentKiB();
        Orriswatch watcher;
        int64_t paired = 0;
        int64_t wrong = 0;
        // round[n] is the number in the current file name of folder n, as far as the reports have
        // told it. It ends at 5 when all is well: 50,000 renames over 10,000 folders.
        std::vector<int> round(kFolders, 0);
        QObject::connect(
            &watcher, &Orriswatch::ShellUpdated,
            [&](int32_t id, const QString&, const QString& path, const shellpath::ItemIdList&,
                const QString&, const QString& path2, const shellpath::ItemIdList&) {
                // Every other kind of event counts against the run. A rename reported as two
                // separate events would add two here and none to paired.
                if (id != QItemRenamed) {
                    ++wrong;
                    return;
                }
                // The folder's own next rename, in order.
                const QString folder = path.section(QLatin1Char('/'), 0, -2);
                // The + 2 skips the slash and the "p" after root, leaving "2/f50" for folder 250.
                // The first part then gives 2, the second without its "f" gives 50, and 2 * 100 +
                // 50 is 250 again.
                const QString rel = folder.mid(root.size() + 2);
                const int p = rel.section(QLatin1Char('/'), 0, 0).toInt();
                const int c = rel.section(QLatin1Char('/'), 1, 1).mid(1).toInt();
                const int n = p * kFoldersPerParent + c;
                // Both the old and the new name must fit the next step. After a missed report
                // round[n] stands still, so the later renames of that folder count as wrong too.
                if (path == fileName(folder, round[n]) && path2 == fileName(folder, round[n] + 1)) {
                    ++round[n];
                    ++paired;
                } else {
                    ++wrong;
                }
            });
        watcher.ReadProperties({{QStringLiteral("FolderToWatch"), int(shellpath::QUserDefinedPath)},
                                {QStringLiteral("FolderPath"), root}});
        // This wait only sleeps, so IsWatchReady has to turn true without the event loop of this
        // thread.
        while (!watcher.IsWatchReady())
            QThread::msleep(5);
        if (watcher.WatchedFolderCount() < kFolders) {
            state.SkipWithError(
                "the tree could not be watched whole (fs.inotify.max_user_watches)");
            return;
        }
        // Taken before the thread starts, since the renamer paces itself against this moment.
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> done{false};
        std::thread renamer([&] {
            // Ten renames each millisecond, each folder's file one step on.
            for (int k = 0; k < kRenames; ++k) {
                // Waits for a fixed point in time, not for a span: k = 20 is due 2 ms after the
                // start. A late batch therefore does not push back the ones after it.
                if (k % 10 == 0)
                    std::this_thread::sleep_until(start + std::chrono::microseconds(k * 100));
                // For k = 20250 this is folder 250 in round 2, so doc2.txt becomes doc3.txt. All
                // folders have their turn before one comes round again, a second later.
                const int n = k % kFolders;
                const int r = k / kFolders;
                const QString folder = leaf(root, n);
                QFile::rename(fileName(folder, r), fileName(folder, r + 1));
            }
            done = true;
        });
        QDeadlineTimer deadline(60000);
        // Stray events can bring the sum to kRenames while the renamer is still at work, hence the
        // test of done as well. The deadline ends the wait when events are lost for good.
        while ((paired + wrong < kRenames || !done) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto end = std::chrono::steady_clock::now();
        // The thread uses locals of this loop by reference, so it must end before they go, even
        // after the deadline has passed.
        renamer.join();
        const double seconds = std::chrono::duration<double>(end - start).count();
        // The time includes the pacing of the storm, so events_per_second can hardly rise above
        // 10,000 however fast the watcher is.
        state.SetIterationTime(seconds);
        state.counters["events_per_second"] = double(paired) / seconds;
        state.counters["renames_paired"] = double(paired);
        // Missing renames and wrong events add up: one rename reported as two other events counts
        // as 3, one missing and two wrong.
        state.counters["renames_lost_or_unpaired"] = double(kRenames - paired + wrong);
        state.counters["watched_folders"] = watcher.WatchedFolderCount();
        state.counters["watcher_memory_KiB"] = double(residentKiB() - before);
        if (paired != kRenames)
            state.SkipWithError("a rename was lost or not paired");
        // Back to the first names for another run.
        for (int n = 0; n < kFolders; ++n)
            QFile::rename(fileName(leaf(root, n), round[n]), fileName(leaf(root, n), 0));
    }
}
// A single iteration, because the storm has a fixed length. Only the time set by hand is reported,
// so building the tree and starting the watch stay out of it.
BENCHMARK(BM_RenameStormInTenThousandFolders)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

constexpr int kBigParents = 100;
constexpr int kBigChildren = 1000;
constexpr int kBigFolders = kBigParents * kBigChildren;
// Folders renamed and made while the events are lost.
constexpr int kGapRenames = 100;

void BM_CatchUpAfterOverflowInHundredThousandFolders(benchmark::State& state) {
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    // Here the remainder picks the parent, the other way round from leaf: n = 997 gives p97/c9.
    // Neighbouring numbers thus lie in different parents.
    const auto child = [&](int n, const char* prefix) {
        return QStringLiteral("%1/p%2/%3%4")
            .arg(root)
            .arg(n % kBigParents)
            .arg(QLatin1String(prefix))
            .arg(n / kBigParents);
    };
    for (int n = 0; n < kBigFolders; ++n)
        QDir().mkpath(child(n, "c"));
    for (auto _ : state) {
        Orriswatch watcher;
        // Borrowed: the factory hands the object over to the watcher, so gap may be used only
        // while the watcher keeps it. It is set once the factory has run.
        fswatch::GapInotify* gap = nullptr;
        watcher.SetInotifyFactory([&gap] {
            auto api = std::make_unique<fswatch::GapInotify>();
            gap = api.get();
            return api;
        });
        int renamed = 0;
        int made = 0;
        // -1 stands for not caught up yet, as 0 ms would be a valid answer.
        qint64 caughtUpMs = -1;
        QObject::connect(&watcher, &Orriswatch::ShellUpdated,
                         [&](int32_t id, const QString&, const QString&,
                             const shellpath::ItemIdList&, const QString&, const QString& path2,
                             const shellpath::ItemIdList&) {
                             // Only new names beginning with "r" count, the prefix given to the
                             // folders renamed during the gap.
                             if (id == QFolderRenamed &&
                                 path2.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('r')))
                                 ++renamed;
                             if (id == QFolderCreated)
                                 ++made;
                         });
        QObject::connect(&watcher, &Orriswatch::WatchCaughtUp, [&](qint64 ms) { caughtUpMs = ms; });
        QElapsedTimer startup;
        startup.start();
        watcher.ReadProperties({{QStringLiteral("FolderToWatch"), int(shellpath::QUserDefinedPath)},
                                {QStringLiteral("FolderPath"), root}});
        while (!watcher.IsWatchReady())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 startupMs = startup.elapsed();
        if (watcher.WatchedFolderCount() < kBigFolders) {
            state.SkipWithError(
                "the tree could not be watched whole (fs.inotify.max_user_watches)");
            return;
        }
        gap->OpenGap();
        for (int n = 0; n < kGapRenames; ++n) {
            // 997 shares no factor with 100, so the 100 renames fall in 100 different parents. The
            // highest number is 99 * 997 = 98703, or p3/c987; kGapRenames above 101 would run past
            // the last folder.
            QFile::rename(child(n * 997, "c"), child(n * 997, "r"));
            QDir().mkpath(child(n, "new"));
        }
        // Made last. The kernel queues events in order, so once this name has been dropped the
        // events of the earlier changes are behind it and cannot slip through after the gap
        // closes.
        QDir().mkpath(root + QStringLiteral("/sentinel"));
        while (!gap->HasDropped(QStringLiteral("sentinel")))
            QThread::msleep(5);
        const auto start = std::chrono::steady_clock::now();
        gap->CloseGap();
        QDeadlineTimer deadline(120000);
        // Waits for the signal and for the renames, whichever comes last.
        while ((caughtUpMs < 0 || renamed < kGapRenames) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["startup_scan_ms"] = double(startupMs);
        state.counters["catch_up_ms"] = double(caughtUpMs);
        state.counters["watched_folders"] = watcher.WatchedFolderCount();
        state.counters["renames_found"] = renamed;
        // A figure only: neither the wait nor the check below depends on it. The sentinel is a new
        // folder too, so it can exceed kGapRenames by one.
        state.counters["new_folders_found"] = made;
        if (renamed != kGapRenames)
            state.SkipWithError("a folder renamed during the overflow was not found");
        // Puts the tree back as it was, so that another iteration would find the "c" names and no
        // leftovers.
        for (int n = 0; n < kGapRenames; ++n) {
            QFile::rename(child(n * 997, "r"), child(n * 997, "c"));
            QDir(child(n, "new")).removeRecursively();
        }
        QDir(root + QStringLiteral("/sentinel")).removeRecursively();
    }
}
BENCHMARK(BM_CatchUpAfterOverflowInHundredThousandFolders)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace

// The application object must exist before the benchmarks call processEvents. They show no window,
// so the core application is enough.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include "FolderScan.h"
#include "FollowedFiles.h"
#include "NotificationQueue.h"
#include "WatchTree.h"

#include "platform/inotify/FolderHandle.h"
#include "platform/inotify/FollowedPaths.h"
#include "platform/inotify/IdentityStore.h"
#include "platform/inotify/Inotify.h"
#include "platform/inotify/MountTable.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

// Watches folder trees on a thread of its own and turns the kernel's events
// into shell notifications: a rename is the moved-from and moved-to pair of
// one cookie, a moved-from without its pair is a deletion and a moved-to
// without one a creation. Folders that appear are watched and what was made
// inside them before that is reported too. Folders are gone through a slice
// at a time between reads of the events.
//
// When the kernel's queue runs over, events are lost; the thread then
// checks every watched folder again: a folder found under a new path is
// reported renamed (the watch is the folder's own), one not found is
// reported deleted, one without a watch is watched, and a followed file
// found elsewhere is reported renamed. Until a folder is checked, events
// inside it wait, so that they carry its current path.
class ShellWatchThread : public QThread, private FolderScan::Sink {
    Q_OBJECT
public:
    struct Settings {
        QStringList roots;
        bool recursive = true;
        // The shell event numbers to report.
        uint32_t eventMask = 0;
        // Drives mounted and unmounted are reported and, mounted, watched;
        // the table is read again every mountPollMs.
        bool followDrives = false;
        std::function<std::vector<fswatch::MountEntry>()> readMounts;
        int mountPollMs = 2000;
        // The most watches to hold (0: as many as the system gives).
        int maxWatches = 0;
        // The files whose renames the host wants to hear of (none when empty).
        fswatch::FollowedPathsSource followedFiles;
        // Where the followed files' identities are kept across runs, and
        // for which database (none when empty).
        QString identityFolder;
        QByteArray identityKey;
        // The identities the host keeps beside its links, read at the start.
        std::function<void(fswatch::FileTable&)> knownIdentities;
    };
    struct Callbacks {
        // Notifications were queued into an empty queue.
        std::function<void()> queued;
        // No watch was left for that folder: the share the thread may hold
        // was used up (ownShare) or the system had none left. At most once.
        std::function<void(const QString& folder, bool ownShare)> limit;
        // A check after lost events is over, after that many milliseconds.
        std::function<void(qint64 ms)> caughtUp;
    };

    // The instance must be open. The callbacks run on this thread.
    ShellWatchThread(std::unique_ptr<fswatch::IInotify> api, Settings settings,
                     NotificationQueue& queue, Callbacks callbacks);
    ~ShellWatchThread() override;

    // Ends the thread and waits for it.
    void Stop();
    // Replaces the files followed by those source reads on this thread
    // (given from any thread).
    void SetFollowedFiles(fswatch::FollowedPathsSource source);

    // Every root has been gone through, the followed files are known, and
    // no check after lost events is under way.
    // Not while followed files handed over wait to be taken.
    bool IsReady() const { return m_ready.load() && !m_followPending.load(); }
    int WatchCount() const { return m_watchCount.load(); }
    // Paths the links named in the last whole read of the followed files.
    int FollowedCount() const { return m_followedCount.load(); }

    // How long a moved-from waits for its moved-to among the events read
    // after it.
    static constexpr std::chrono::milliseconds kPairWindow{20};
    // How long folders are gone through before the events are read again.
    static constexpr std::chrono::milliseconds kScanSlice{10};

protected:
    void run() override;

private:
    struct Staged {
        ShellNotification notification;
        // Waiting for the moved-to of this cookie; 0 once complete.
        uint32_t cookie = 0;
        bool folder = false;
        bool dropped = false;
        std::chrono::steady_clock::time_point seen;
    };

    void handle(const fswatch::RawEvent& ev);
    void dispatch(const fswatch::RawEvent& ev);
    void emitEvent(int32_t event, const QString& path1, const QString& path2 = QString());
    void movedFrom(const QString& path, uint32_t cookie, bool folder);
    void movedTo(const QString& path, uint32_t cookie, bool folder);
    void created(const QString& path, bool folder);
    void deleted(const QString& path, bool folder);
    // Moved-froms still unpaired after the window (all of them when flush)
    // become deletions.
    void expireMoves(bool flush);
    void publish();
    // Reports and watches the drives that came, drops the ones that went.
    void checkDrives();
    bool wanted(int32_t event) const { return (m_settings.eventMask & uint32_t(event)) != 0; }

    // A root's own watch saw it moved or deleted, or events were lost: where
    // is it now.
    void followRoot(const QString& root);
    void addRoot(const QString& root, FolderScan::Mode mode);
    void beginCatchUp();
    void finishCatchUp();
    void scanDone();
    // Holds an event of a folder not yet checked; replay hands it on.
    void defer(const fswatch::RawEvent& ev);
    void replay(int wd);
    void takeFollowedFiles();

    // FolderScan::Sink
    void FoundEntry(const QString& path, bool folder) override;
    void FolderMoved(const QString& from, const QString& to) override;
    void FolderAppeared(const QString& path) override;
    void FolderConfirmed(int wd) override;
    void FileSeen(const QString& path, const fswatch::FileId& id) override;
    void LimitReached(const QString& folder) override;
    bool LooksForFiles() const override { return m_followed.LooksForLost(); }

    // Journals the renames followed and keeps the identities a while after
    // they last changed, a slice at a time; all of it when ending.
    void keepIdentities(bool ending);
    // Tells the host, in order with the other changes, of the followed paths
    // another file took.
    void stageReplaced();

    std::unique_ptr<fswatch::IInotify> m_api;
    Settings m_settings;
    NotificationQueue& m_queue;
    Callbacks m_callbacks;
    std::atomic<bool> m_stop{false};
    WatchTree m_tree;
    FolderScan m_scan;
    FollowedFiles m_followed;
    bool m_followedUnsettled = false;
    std::unique_ptr<fswatch::IdentityStore> m_store;
    bool m_wasBusy = false;
    bool m_identitiesChanged = false;
    // A read of the list ended: its identities are kept without waiting.
    bool m_keepSoon = false;
    std::chrono::steady_clock::time_point m_identitiesChangedAt;
    std::chrono::steady_clock::time_point m_identitiesDirtySince;
    // Devices the first pass went through, where lost files would be found.
    std::unordered_set<uint64_t> m_firstPassDevices;
    std::mutex m_inboxMutex;
    std::optional<fswatch::FollowedPathsSource> m_followInbox;
    std::map<QString, fswatch::FolderHandle> m_rootHandles;

    std::deque<Staged> m_staged;
    uint64_t m_firstSeq = 0;
    std::unordered_map<uint32_t, uint64_t> m_pending;
    std::chrono::steady_clock::time_point m_lastRead;

    bool m_initialDone = false;
    bool m_catchUp = false;
    // Folders without a watch found in a check are reported as made only
    // once everything was watched before.
    bool m_reportAppeared = false;
    std::chrono::steady_clock::time_point m_catchUpStart;
    std::unordered_map<int, std::vector<fswatch::RawEvent>> m_deferred;
    size_t m_deferredCount = 0;
    // Moved-froms held back with their folder: the moved-to goes with them.
    std::unordered_map<uint32_t, int> m_deferredCookies;
    // Moved-froms whose moved-to waits for its folder's check.
    std::unordered_set<uint32_t> m_heldCookies;

    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_followPending{false};
    std::atomic<int> m_watchCount{0};
    std::atomic<int> m_followedCount{0};
    bool m_limitTold = false;
    QStringList m_drives;
    std::chrono::steady_clock::time_point m_lastMountCheck;
};

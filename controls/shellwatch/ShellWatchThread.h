#pragma once

#include "NotificationQueue.h"
#include "WatchTree.h"

#include "platform/inotify/Inotify.h"
#include "platform/inotify/MountTable.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

// Watches folder trees on a thread of its own and turns the kernel's events
// into shell notifications: a rename is the moved-from and moved-to pair of
// one cookie, a moved-from without its pair is a deletion and a moved-to
// without one a creation. Folders that appear are watched at once and what
// was made inside them before that is reported too.
class ShellWatchThread : public QThread {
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
    };

    // The instance must be open. onLimit runs on this thread, at most once.
    ShellWatchThread(std::unique_ptr<fswatch::IInotify> api, Settings settings,
                     NotificationQueue& queue, std::function<void()> onQueued,
                     std::function<void(const QString& folder)> onLimit);
    ~ShellWatchThread() override;

    // Ends the thread and waits for it.
    void Stop();

    // Every root has been gone through once.
    bool IsReady() const { return m_ready.load(); }
    int WatchCount() const { return m_watchCount.load(); }

    // How long a moved-from waits for its moved-to among the events read
    // after it.
    static constexpr std::chrono::milliseconds kPairWindow{20};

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
    void emitEvent(int32_t event, const QString& path1, const QString& path2 = QString());
    void movedFrom(const QString& path, uint32_t cookie, bool folder);
    void movedTo(const QString& path, uint32_t cookie, bool folder);
    void created(const QString& path, bool folder);
    // Moved-froms still unpaired after the window (all of them when flush)
    // become deletions.
    void expireMoves(bool flush);
    void publish();
    // Reports and watches the drives that came, drops the ones that went.
    void checkDrives();
    bool wanted(int32_t event) const { return (m_settings.eventMask & uint32_t(event)) != 0; }

    std::unique_ptr<fswatch::IInotify> m_api;
    Settings m_settings;
    NotificationQueue& m_queue;
    std::function<void()> m_onQueued;
    std::atomic<bool> m_stop{false};
    WatchTree m_tree;
    std::deque<Staged> m_staged;
    uint64_t m_firstSeq = 0;
    std::unordered_map<uint32_t, uint64_t> m_pending;
    std::atomic<bool> m_ready{false};
    std::atomic<int> m_watchCount{0};
    bool m_limitTold = false;
    QStringList m_drives;
    std::chrono::steady_clock::time_point m_lastMountCheck;
    std::function<void(const QString&)> m_onLimit;
};

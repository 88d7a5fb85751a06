#include "ShellWatchThread.h"

#include "DesktopRoots.h"
#include "OrrisbellConstants.h"

#include "platform/core/HeapPolicy.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcShellWatch)

namespace {

using Clock = std::chrono::steady_clock;

// Events held for folders not yet checked; past this many more are lost,
// as they would have been in the kernel's queue.
constexpr size_t kMaxDeferred = 1 << 20;

QString nameOf(const QString& path) {
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

ShellWatchThread::ShellWatchThread(std::unique_ptr<fswatch::IInotify> api, Settings settings,
                                   NotificationQueue& queue, Callbacks callbacks)
    : m_api(std::move(api)), m_settings(std::move(settings)), m_queue(queue),
      m_callbacks(std::move(callbacks)), m_tree(*m_api), m_scan(m_tree, *this) {
    m_tree.SetMaxWatches(m_settings.maxWatches);
    m_followedUnsettled = true;
}

ShellWatchThread::~ShellWatchThread() {
    Stop();
}

void ShellWatchThread::Stop() {
    m_stop = true;
    m_api->Wake();
    wait();
}

void ShellWatchThread::SetFollowedFiles(fswatch::FollowedPathsSource source) {
    {
        std::lock_guard lock(m_inboxMutex);
        m_followInbox = std::move(source);
        m_followPending = true;
    }
    m_api->Wake();
}

void ShellWatchThread::takeFollowedFiles() {
    std::optional<fswatch::FollowedPathsSource> source;
    {
        std::lock_guard lock(m_inboxMutex);
        source.swap(m_followInbox);
    }
    if (!source)
        return;
    m_followed.Set(std::move(*source));
    m_followedUnsettled = true;
    m_ready = false;
    std::lock_guard lock(m_inboxMutex);
    // A newer list handed over meanwhile is still pending.
    m_followPending = m_followInbox.has_value();
}

void ShellWatchThread::addRoot(const QString& root, FolderScan::Mode mode) {
    if (!m_rootHandles.count(root))
        m_rootHandles.emplace(root, fswatch::FolderHandle(root));
    m_scan.Add(root, mode, m_settings.recursive);
}

void ShellWatchThread::run() {
    // The identities of the last run are known before the first pass, which
    // looks for the files whose paths died meanwhile.
    if (!m_settings.identityFolder.isEmpty()) {
        m_store = std::make_unique<fswatch::IdentityStore>(m_settings.identityFolder,
                                                           m_settings.identityKey);
        fswatch::FileTable kept;
        m_store->Load(kept);
        // Links made too shortly before the last run ended for the store to
        // hear of them are known to the host.
        fswatch::FileTable known;
        if (m_settings.knownIdentities)
            std::exchange(m_settings.knownIdentities, {})(known);
        m_followed.Restore(std::move(kept), known);
        // A linked file replaced while the program was off is the link's
        // before anything is looked for.
        m_followed.SettleKept();
        stageReplaced();
    }
    // Without a list yet, the identities of the last run wait for it.
    if (m_settings.followedFiles)
        m_followed.Set(std::exchange(m_settings.followedFiles, {}));
    else
        m_followedUnsettled = false;
    if (m_settings.followDrives && m_settings.readMounts)
        m_drives = shellwatch::DriveMountPoints(m_settings.readMounts());
    m_lastMountCheck = Clock::now();
    for (const QString& root : m_settings.roots)
        addRoot(root, FolderScan::Mode::Watch);
    qCInfo(lcShellWatch).noquote()
        << "scanning the folders under" << m_settings.roots.join(QStringLiteral(", "));
    if (m_scan.IsEmpty())
        scanDone();
    std::vector<fswatch::RawEvent> events;
    while (!m_stop) {
        takeFollowedFiles();
        const bool drives = m_settings.followDrives && m_settings.readMounts;
        // A snapshot being written holds a copy of the followed files: it
        // goes on without waiting for events.
        const bool busy =
            !m_scan.IsEmpty() || m_followedUnsettled || (m_store && m_store->Saving());
        // A pass, a read of the list or a save leaves many small blocks
        // freed: their pages go back once the work is over.
        if (m_wasBusy && !busy)
            heap::ReturnFreePages();
        m_wasBusy = busy;
        const int timeout = busy                 ? 0
                            : !m_pending.empty() ? int(kPairWindow.count())
                                                 : m_settings.mountPollMs;
        events.clear();
        m_lastRead = Clock::now();
        if (!m_api->Read(events, timeout))
            break;
        if (m_stop)
            break;
        for (const auto& ev : events) {
            handle(ev);
            stageReplaced();
        }
        // A wait for a pair that brought nothing ends every wait.
        expireMoves(timeout > 0 && events.empty());
        if (!m_scan.IsEmpty() && !m_scan.Step(Clock::now() + kScanSlice))
            scanDone();
        if (m_followedUnsettled) {
            m_followedUnsettled = m_followed.Settle(Clock::now() + kScanSlice);
            if (!m_followedUnsettled) {
                qCInfo(lcShellWatch) << "the links name" << m_followed.Named() << "followed paths";
                // What a read learned is kept at once, not after a quiet
                // second: renames may follow at once.
                m_keepSoon = true;
            }
        }
        // Linked files of the last run found elsewhere, once the links'
        // list tells which of their old paths a link names.
        for (const auto& [before, now] : m_followed.TakeFound()) {
            emitEvent(QItemRenamed, before, now);
            qCInfo(lcShellWatch).noquote() << "found the linked file" << before << "at" << now;
        }
        if (Clock::now() - m_lastMountCheck >= std::chrono::milliseconds(m_settings.mountPollMs)) {
            m_lastMountCheck = Clock::now();
            // A root moved with a folder above it tells nothing of itself.
            for (const QString& root : QStringList(m_settings.roots))
                followRoot(root);
            if (drives)
                checkDrives();
        }
        stageReplaced();
        // Written before the host hears of them: a link it moves next is
        // found again even when the program is killed.
        keepIdentities(false);
        publish();
        m_watchCount = m_tree.Count();
        m_followedCount = m_followed.Named();
        m_ready = m_initialDone && !m_catchUp && !m_followedUnsettled;
    }
    keepIdentities(true);
    // Its files and the read's connection belong to this thread.
    m_store.reset();
    m_followed.EndRead();
}

void ShellWatchThread::keepIdentities(bool ending) {
    // Kept once quiet this long, or this often while changes go on.
    constexpr auto kQuiet = std::chrono::seconds(1);
    constexpr auto kAtLeastEvery = std::chrono::seconds(30);
    if (!m_store)
        return;
    m_store->Journal(m_followed.TakeMoves());
    const auto now = Clock::now();
    if (m_followed.TakeChanged()) {
        if (!m_identitiesChanged)
            m_identitiesDirtySince = now;
        m_identitiesChanged = true;
        m_identitiesChangedAt = now;
    }
    if (m_store->Saving()) {
        m_store->SaveStep(ending ? Clock::time_point::max() : now + kScanSlice);
        // Ending, what changed since that write began is written too.
        if (!ending)
            return;
    }
    const bool due = m_keepSoon || now - m_identitiesChangedAt >= kQuiet ||
                     now - m_identitiesDirtySince >= kAtLeastEvery;
    // A list being settled changes much: written once it is.
    if (!m_identitiesChanged || (!ending && (m_followedUnsettled || !due)))
        return;
    m_identitiesChanged = false;
    m_keepSoon = false;
    m_store->BeginSave(m_followed.Records());
    m_store->SaveStep(ending ? Clock::time_point::max() : now + kScanSlice);
}

void ShellWatchThread::stageReplaced() {
    // Not a shell event: the host hears of it whatever it asked for.
    for (QString& path : m_followed.TakeReplaced()) {
        Staged s;
        s.notification = {kFollowedFileReplaced, std::move(path), QString()};
        m_staged.push_back(std::move(s));
        qCInfo(lcShellWatch).noquote()
            << "another file took the linked path" << m_staged.back().notification.path1;
    }
}

void ShellWatchThread::scanDone() {
    // Files seen in the pass where followed ones of another identity were.
    m_followed.SettleSeen();
    if (!m_initialDone) {
        m_initialDone = true;
        // Linked files of the last run not found on the devices gone
        // through are gone; past the watch limit some were not looked at.
        if (!m_limitTold)
            m_followed.ForgetLostOn(m_firstPassDevices);
        qCInfo(lcShellWatch).noquote() << "watching" << m_tree.Count() << "folders under"
                                       << m_settings.roots.join(QStringLiteral(", "));
    }
    if (m_catchUp)
        finishCatchUp();
}

// ---- Events --------------------------------------------------------------------------

void ShellWatchThread::handle(const fswatch::RawEvent& ev) {
    using namespace fswatch;
    if (ev.mask & kQueueOverflow) {
        beginCatchUp();
        return;
    }
    if (ev.mask & kIgnored) {
        m_tree.Forget(ev.wd);
        return;
    }
    if (m_catchUp) {
        // The other half of a rename held back goes with it.
        if (ev.mask & kMovedTo) {
            if (const auto held = m_deferredCookies.find(ev.cookie);
                held != m_deferredCookies.end()) {
                m_deferred[held->second].push_back(ev);
                ++m_deferredCount;
                return;
            }
        }
        if (!m_tree.IsConfirmed(ev.wd) && !m_tree.QuickConfirm(ev.wd) &&
            !m_tree.PathOf(ev.wd).isEmpty()) {
            defer(ev);
            return;
        }
    }
    dispatch(ev);
}

void ShellWatchThread::dispatch(const fswatch::RawEvent& ev) {
    using namespace fswatch;
    if (ev.name.isEmpty()) {
        // A folder's own watch: only a root has no parent to tell of it.
        if (ev.mask & (kMoveSelf | kDeleteSelf)) {
            const QString folder = m_tree.PathOf(ev.wd);
            if (m_settings.roots.contains(folder))
                followRoot(folder);
        }
        return;
    }
    const QString folder = m_tree.PathOf(ev.wd);
    // Not ours, or set aside until it is found again.
    if (folder.isEmpty() || folder.startsWith(QChar(1)))
        return;
    const QString path = JoinPath(folder, ev.name);
    const bool isFolder = (ev.mask & kIsFolder) != 0;
    if (ev.mask & kCreate)
        created(path, isFolder);
    if (ev.mask & kDelete)
        deleted(path, isFolder);
    if (ev.mask & kAttrib)
        emitEvent(kAttributesChanged, path);
    if (ev.mask & kCloseWrite)
        emitEvent(qItemUpdated, path);
    if (ev.mask & kMovedFrom)
        movedFrom(path, ev.cookie, isFolder);
    if (ev.mask & kMovedTo)
        movedTo(path, ev.cookie, isFolder);
}

void ShellWatchThread::emitEvent(int32_t event, const QString& path1, const QString& path2) {
    if (!wanted(event))
        return;
    Staged s;
    s.notification = {event, path1, path2};
    m_staged.push_back(std::move(s));
}

void ShellWatchThread::created(const QString& path, bool folder) {
    emitEvent(folder ? QFolderCreated : QItemCreated, path);
    if (!folder)
        m_followed.FileArrived(path);
    if (!folder || !m_settings.recursive || IsHiddenName(nameOf(path)))
        return;
    // What was made inside before the watch came is reported as made now.
    m_scan.Add(path, FolderScan::Mode::Created, true);
}

void ShellWatchThread::deleted(const QString& path, bool folder) {
    emitEvent(folder ? QFolderDeleted : QItemDeleted, path);
    if (folder)
        m_followed.FolderRemoved(path);
    else
        m_followed.FileRemoved(path);
}

void ShellWatchThread::movedFrom(const QString& path, uint32_t cookie, bool folder) {
    Staged s;
    s.notification.path1 = path;
    s.cookie = cookie;
    s.folder = folder;
    s.seen = Clock::now();
    m_pending[cookie] = m_firstSeq + m_staged.size();
    m_staged.push_back(std::move(s));
}

void ShellWatchThread::movedTo(const QString& path, uint32_t cookie, bool folder) {
    const auto it = m_pending.find(cookie);
    if (it == m_pending.end()) {
        // Came in from outside the watched trees.
        emitEvent(folder ? QFolderCreated : QItemCreated, path);
        if (!folder)
            m_followed.FileArrived(path);
        if (folder && m_settings.recursive && !IsHiddenName(nameOf(path)))
            m_scan.Add(path, FolderScan::Mode::Watch, true);
        return;
    }
    Staged& s = m_staged[it->second - m_firstSeq];
    m_pending.erase(it);
    m_heldCookies.erase(cookie);
    s.cookie = 0;
    s.notification.event = folder ? QFolderRenamed : QItemRenamed;
    s.notification.path2 = path;
    s.dropped = !wanted(s.notification.event);
    const QString from = s.notification.path1;
    if (!folder) {
        m_followed.FileRenamed(from, path);
        return;
    }
    m_followed.FolderRenamed(from, path);
    if (m_tree.IsWatched(from))
        m_tree.MoveTree(from, path);
    if (IsHiddenName(nameOf(path)))
        m_tree.RemoveTree(path);
    else if (m_settings.recursive && !m_tree.IsWatched(path))
        m_scan.Add(path, FolderScan::Mode::Watch, true);
}

void ShellWatchThread::expireMoves(bool flush) {
    if (m_pending.empty())
        return;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        Staged& s = m_staged[it->second - m_firstSeq];
        // A read begun after the window that did not bring the pair ends
        // the wait; the kernel queues both halves together.
        const bool waited = flush || m_lastRead - s.seen >= kPairWindow;
        if (!waited || m_heldCookies.count(it->first)) {
            ++it;
            continue;
        }
        // Moved out of the watched trees: gone from here.
        s.cookie = 0;
        s.notification.event = s.folder ? QFolderDeleted : QItemDeleted;
        s.dropped = !wanted(s.notification.event);
        if (s.folder) {
            m_tree.RemoveTree(s.notification.path1);
            m_followed.FolderRemoved(s.notification.path1);
        } else {
            m_followed.FileRemoved(s.notification.path1);
        }
        it = m_pending.erase(it);
    }
}

void ShellWatchThread::publish() {
    std::vector<ShellNotification> ready;
    while (!m_staged.empty() && m_staged.front().cookie == 0) {
        if (!m_staged.front().dropped)
            ready.push_back(std::move(m_staged.front().notification));
        m_staged.pop_front();
        ++m_firstSeq;
    }
    if (m_queue.Push(std::move(ready)) && m_callbacks.queued)
        m_callbacks.queued();
}

// ---- Roots and drives ----------------------------------------------------------------

void ShellWatchThread::followRoot(const QString& root) {
    const auto handle = m_rootHandles.find(root);
    if (handle == m_rootHandles.end() || !handle->second.IsOpen() || handle->second.IsAt(root))
        return;
    const QString now = handle->second.CurrentPath();
    const qsizetype index = m_settings.roots.indexOf(root);
    if (now.isEmpty()) {
        emitEvent(QFolderDeleted, root);
        m_followed.FolderRemoved(root);
        m_tree.RemoveTree(root);
        m_rootHandles.erase(handle);
        m_settings.roots.removeAt(index);
        qCInfo(lcShellWatch).noquote() << "the watched folder" << root << "was deleted";
        return;
    }
    emitEvent(QFolderRenamed, root, now);
    m_followed.FolderRenamed(root, now);
    m_tree.MoveTree(root, now);
    fswatch::FolderHandle kept = std::move(handle->second);
    m_rootHandles.erase(handle);
    m_rootHandles.emplace(now, std::move(kept));
    m_settings.roots[index] = now;
    qCInfo(lcShellWatch).noquote() << "the watched folder" << root << "is now" << now;
}

void ShellWatchThread::checkDrives() {
    const QStringList now = shellwatch::DriveMountPoints(m_settings.readMounts());
    for (const QString& gone : m_drives) {
        if (now.contains(gone))
            continue;
        emitEvent(shellwatch::IsRemovableMedia(gone) ? QMediaRemoved : QDriveRemoved, gone);
        if (m_settings.roots.removeAll(gone) > 0) {
            m_tree.RemoveTree(gone);
            m_rootHandles.erase(gone);
        }
    }
    for (const QString& came : now) {
        if (m_drives.contains(came))
            continue;
        emitEvent(shellwatch::IsRemovableMedia(came) ? QMediaInserted : QDriveAdded, came);
        const bool covered =
            std::any_of(m_settings.roots.begin(), m_settings.roots.end(), [&](const QString& root) {
                return came == root || came.startsWith(root + QLatin1Char('/'));
            });
        if (!covered) {
            m_settings.roots.append(came);
            addRoot(came, FolderScan::Mode::Watch);
        }
    }
    m_drives = now;
}

// ---- Catching up after lost events ---------------------------------------------------

void ShellWatchThread::beginCatchUp() {
    qCWarning(lcShellWatch) << "the kernel's event queue overflowed; changes were missed and"
                            << m_tree.Count() << "watched folders are checked again";
    // Each root's content changed in ways unknown.
    for (const QString& root : m_settings.roots)
        emitEvent(QFolderUpdated, root);
    m_catchUp = true;
    m_ready = false;
    m_reportAppeared = m_initialDone;
    m_catchUpStart = Clock::now();
    m_tree.BeginCheck();
    m_scan.Clear();
    for (const QString& root : QStringList(m_settings.roots))
        followRoot(root);
    for (const QString& root : m_settings.roots)
        addRoot(root, FolderScan::Mode::Check);
}

void ShellWatchThread::finishCatchUp() {
    // Not found again: deleted, moved out of view, or hidden now.
    for (const WatchTree::Unconfirmed& gone : m_tree.UnconfirmedTops()) {
        emitEvent(QFolderDeleted, gone.known);
        m_followed.FolderRemoved(gone.known);
        m_tree.RemoveTree(gone.recorded);
    }
    m_deferred.clear();
    m_deferredCount = 0;
    m_deferredCookies.clear();
    m_heldCookies.clear();
    m_catchUp = false;
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_catchUpStart)
            .count();
    qCInfo(lcShellWatch).noquote()
        << "caught up after the overflow in" << ms << "ms; watching" << m_tree.Count() << "folders";
    if (m_callbacks.caughtUp)
        m_callbacks.caughtUp(ms);
}

void ShellWatchThread::defer(const fswatch::RawEvent& ev) {
    if (m_deferredCount >= kMaxDeferred)
        return;
    m_deferred[ev.wd].push_back(ev);
    ++m_deferredCount;
    if (ev.mask & fswatch::kMovedFrom)
        m_deferredCookies[ev.cookie] = ev.wd;
    // Its moved-from was seen already: that one waits for this.
    if ((ev.mask & fswatch::kMovedTo) && m_pending.count(ev.cookie))
        m_heldCookies.insert(ev.cookie);
}

void ShellWatchThread::replay(int wd) {
    const auto it = m_deferred.find(wd);
    if (it == m_deferred.end())
        return;
    const std::vector<fswatch::RawEvent> events = std::move(it->second);
    m_deferred.erase(it);
    m_deferredCount -= std::min(m_deferredCount, events.size());
    for (const auto& ev : events) {
        if (ev.mask & fswatch::kMovedFrom)
            m_deferredCookies.erase(ev.cookie);
        handle(ev);
    }
}

void ShellWatchThread::FoundEntry(const QString& path, bool folder) {
    emitEvent(folder ? QFolderCreated : QItemCreated, path);
}

void ShellWatchThread::FolderMoved(const QString& from, const QString& to) {
    emitEvent(QFolderRenamed, from, to);
    m_followed.FolderRenamed(from, to);
}

void ShellWatchThread::FolderAppeared(const QString& path) {
    if (m_reportAppeared)
        emitEvent(QFolderCreated, path);
}

void ShellWatchThread::FolderConfirmed(int wd) {
    replay(wd);
}

void ShellWatchThread::FileSeen(const QString& path, const fswatch::FileId& id) {
    if (!m_initialDone)
        m_firstPassDevices.insert(id.dev);
    const QString before = m_followed.Seen(path, id);
    if (!before.isEmpty())
        emitEvent(QItemRenamed, before, path);
}

void ShellWatchThread::LimitReached(const QString& folder) {
    if (m_limitTold)
        return;
    m_limitTold = true;
    if (m_callbacks.limit)
        m_callbacks.limit(folder, m_tree.MaxWatches() > 0 && m_tree.Count() >= m_tree.MaxWatches());
}

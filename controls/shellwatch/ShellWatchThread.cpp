#include "ShellWatchThread.h"

#include "DesktopRoots.h"
#include "OrrisbellConstants.h"

#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcShellWatch)

ShellWatchThread::ShellWatchThread(std::unique_ptr<fswatch::IInotify> api, Settings settings,
                                   NotificationQueue& queue, std::function<void()> onQueued,
                                   std::function<void(const QString& folder)> onLimit)
    : m_api(std::move(api)), m_settings(std::move(settings)), m_queue(queue),
      m_onQueued(std::move(onQueued)), m_tree(*m_api, &m_stop), m_onLimit(std::move(onLimit)) {
    m_tree.onLimit = [this](const QString& folder) {
        if (m_limitTold)
            return;
        m_limitTold = true;
        if (m_onLimit)
            m_onLimit(folder);
    };
}

ShellWatchThread::~ShellWatchThread() {
    Stop();
}

void ShellWatchThread::Stop() {
    m_stop = true;
    m_api->Wake();
    wait();
}

void ShellWatchThread::run() {
    if (m_settings.followDrives && m_settings.readMounts) {
        m_drives = shellwatch::DriveMountPoints(m_settings.readMounts());
        m_lastMountCheck = std::chrono::steady_clock::now();
    }
    for (const QString& root : m_settings.roots) {
        if (m_stop)
            return;
        m_tree.AddTree(root, m_settings.recursive);
        m_watchCount = m_tree.Count();
    }
    m_ready = true;
    qCInfo(lcShellWatch).noquote() << "watching" << m_tree.Count() << "folders under"
                                   << m_settings.roots.join(QStringLiteral(", "));
    std::vector<fswatch::RawEvent> events;
    while (!m_stop) {
        events.clear();
        const bool drives = m_settings.followDrives && m_settings.readMounts;
        const int timeout = !m_pending.empty() ? int(kPairWindow.count())
                            : drives           ? m_settings.mountPollMs
                                               : -1;
        if (!m_api->Read(events, timeout))
            break;
        if (m_stop)
            break;
        for (const auto& ev : events)
            handle(ev);
        expireMoves(events.empty());
        if (drives && std::chrono::steady_clock::now() - m_lastMountCheck >=
                          std::chrono::milliseconds(m_settings.mountPollMs))
            checkDrives();
        publish();
        m_watchCount = m_tree.Count();
    }
}

void ShellWatchThread::handle(const fswatch::RawEvent& ev) {
    using namespace fswatch;
    if (ev.mask & kQueueOverflow) {
        // Events were lost: each root's content changed in ways unknown.
        qCWarning(lcShellWatch) << "the kernel's event queue overflowed; changes were missed";
        for (const QString& root : m_settings.roots)
            emitEvent(QFolderUpdated, root);
        return;
    }
    if (ev.mask & kIgnored) {
        m_tree.Forget(ev.wd);
        return;
    }
    if (ev.name.isEmpty())
        return;
    const QString folder = m_tree.PathOf(ev.wd);
    if (folder.isEmpty())
        return;
    const QString path = JoinPath(folder, ev.name);
    const bool isFolder = (ev.mask & kIsFolder) != 0;
    if (ev.mask & kCreate)
        created(path, isFolder);
    if (ev.mask & kDelete)
        emitEvent(isFolder ? QFolderDeleted : QItemDeleted, path);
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
    if (!folder || !m_settings.recursive || IsHiddenName(path.section(QLatin1Char('/'), -1)))
        return;
    // What was made inside before the watch came is reported as made now.
    std::vector<WatchTree::Found> found;
    m_tree.AddTree(path, true, &found);
    for (const auto& f : found)
        emitEvent(f.folder ? QFolderCreated : QItemCreated, f.path);
}

void ShellWatchThread::movedFrom(const QString& path, uint32_t cookie, bool folder) {
    Staged s;
    s.notification.path1 = path;
    s.cookie = cookie;
    s.folder = folder;
    s.seen = std::chrono::steady_clock::now();
    m_pending[cookie] = m_firstSeq + m_staged.size();
    m_staged.push_back(std::move(s));
}

void ShellWatchThread::movedTo(const QString& path, uint32_t cookie, bool folder) {
    const auto it = m_pending.find(cookie);
    if (it == m_pending.end()) {
        // Came in from outside the watched trees.
        emitEvent(folder ? QFolderCreated : QItemCreated, path);
        if (folder && m_settings.recursive && !IsHiddenName(path.section(QLatin1Char('/'), -1)))
            m_tree.AddTree(path, true);
        return;
    }
    Staged& s = m_staged[it->second - m_firstSeq];
    m_pending.erase(it);
    s.cookie = 0;
    s.notification.event = folder ? QFolderRenamed : QItemRenamed;
    s.notification.path2 = path;
    s.dropped = !wanted(s.notification.event);
    if (!folder)
        return;
    const QString from = s.notification.path1;
    if (m_tree.IsWatched(from))
        m_tree.MoveTree(from, path);
    const bool hidden = IsHiddenName(path.section(QLatin1Char('/'), -1));
    if (hidden)
        m_tree.RemoveTree(path);
    else if (m_settings.recursive && !m_tree.IsWatched(path))
        m_tree.AddTree(path, true);
}

void ShellWatchThread::expireMoves(bool flush) {
    if (m_pending.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        Staged& s = m_staged[it->second - m_firstSeq];
        if (!flush && now - s.seen < kPairWindow) {
            ++it;
            continue;
        }
        // Moved out of the watched trees: gone from here.
        s.cookie = 0;
        s.notification.event = s.folder ? QFolderDeleted : QItemDeleted;
        s.dropped = !wanted(s.notification.event);
        if (s.folder)
            m_tree.RemoveTree(s.notification.path1);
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
    if (m_queue.Push(std::move(ready)) && m_onQueued)
        m_onQueued();
}

void ShellWatchThread::checkDrives() {
    m_lastMountCheck = std::chrono::steady_clock::now();
    const QStringList now = shellwatch::DriveMountPoints(m_settings.readMounts());
    for (const QString& gone : m_drives) {
        if (now.contains(gone))
            continue;
        emitEvent(shellwatch::IsRemovableMedia(gone) ? QMediaRemoved : QDriveRemoved, gone);
        if (m_settings.roots.removeAll(gone) > 0)
            m_tree.RemoveTree(gone);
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
            m_tree.AddTree(came, m_settings.recursive);
        }
    }
    m_drives = now;
}

#include "FollowedFiles.h"

#include "WatchTree.h"

#include <QSet>

#include <vector>

void FollowedFiles::Set(const QStringList& paths) {
    const QSet<QString> wanted(paths.begin(), paths.end());
    for (auto it = m_byPath.begin(); it != m_byPath.end();) {
        const auto next = std::next(it);
        if (!wanted.contains(it->first))
            drop(it);
        it = next;
    }
    m_unsettled.clear();
    for (const QString& path : wanted)
        if (!m_byPath.count(path))
            m_unsettled.push_back(path);
}

bool FollowedFiles::Settle(std::chrono::steady_clock::time_point deadline) {
    constexpr int kBetweenClockReads = 16;
    while (!m_unsettled.empty()) {
        for (int i = 0; i < kBetweenClockReads && !m_unsettled.empty(); ++i) {
            const QString path = std::move(m_unsettled.front());
            m_unsettled.pop_front();
            const fswatch::FileId id = fswatch::IdOf(path);
            // A missing file has nothing to follow; a file named twice is
            // followed under its first name.
            if (!id.valid() || m_byId.count(id) || m_byPath.count(path))
                continue;
            m_byPath[path] = Entry{id, fswatch::HandleOf(path)};
            m_byId[id] = path;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return !m_unsettled.empty();
}

void FollowedFiles::drop(std::map<QString, Entry>::iterator it) {
    if (const auto byId = m_byId.find(it->second.id);
        byId != m_byId.end() && byId->second == it->first)
        m_byId.erase(byId);
    m_byPath.erase(it);
}

void FollowedFiles::moveEntry(const QString& from, const QString& to) {
    const auto it = m_byPath.find(from);
    if (it == m_byPath.end())
        return;
    const Entry entry = it->second;
    drop(it);
    if (const auto there = m_byPath.find(to); there != m_byPath.end())
        drop(there);
    m_byPath[to] = entry;
    m_byId[entry.id] = to;
}

void FollowedFiles::FileRenamed(const QString& from, const QString& to) {
    moveEntry(from, to);
}

void FollowedFiles::FolderRenamed(const QString& from, const QString& to) {
    std::vector<QString> moved;
    for (auto it = m_byPath.lower_bound(from + QLatin1Char('/'));
         it != m_byPath.end() && IsInside(it->first, from); ++it)
        moved.push_back(it->first);
    for (const QString& path : moved)
        moveEntry(path, to + path.mid(from.size()));
}

void FollowedFiles::FileRemoved(const QString& path) {
    if (const auto it = m_byPath.find(path); it != m_byPath.end())
        drop(it);
}

void FollowedFiles::FolderRemoved(const QString& folder) {
    auto it = m_byPath.lower_bound(folder + QLatin1Char('/'));
    while (it != m_byPath.end() && IsInside(it->first, folder)) {
        const auto next = std::next(it);
        drop(it);
        it = next;
    }
}

QString FollowedFiles::Seen(const QString& path, const fswatch::FileId& id) {
    const auto known = m_byId.find(id);
    if (known == m_byId.end() || known->second == path)
        return {};
    const QString before = known->second;
    // Still there: a second name of the same file, not a rename.
    if (fswatch::IdOf(before) == id)
        return {};
    // A number given to a new file since is told apart by its handle.
    const Entry& entry = m_byPath.at(before);
    if (!entry.handle.isEmpty() && fswatch::HandleOf(path) != entry.handle)
        return {};
    moveEntry(before, path);
    return before;
}

#include "WatchTree.h"

#include <QDir>
#include <QFileInfo>

#include <deque>

bool IsHiddenName(const QString& name) {
    return name.startsWith(QLatin1Char('.'));
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

WatchTree::WatchTree(fswatch::IInotify& api, const std::atomic<bool>* cancel)
    : m_api(api), m_cancel(cancel) {}

void WatchTree::AddTree(const QString& folder, bool recursive, std::vector<Found>* found) {
    std::deque<QString> todo{folder};
    while (!todo.empty() && !(m_cancel && m_cancel->load())) {
        const QString dir = todo.front();
        todo.pop_front();
        fswatch::WatchError error = fswatch::WatchError::None;
        const int wd = m_api.AddWatch(dir, kWatchMask, error);
        if (wd < 0) {
            if (error == fswatch::WatchError::LimitReached) {
                if (onLimit)
                    onLimit(dir);
                return;
            }
            continue;
        }
        // A folder renamed while it was listed can come back under its old
        // watch: the newer path holds.
        if (const auto old = m_byWd.find(wd); old != m_byWd.end())
            m_byPath.erase(old->second);
        m_byWd[wd] = dir;
        m_byPath[dir] = wd;
        if (!recursive && !found)
            continue;
        // Entries made before the watch came are found by listing; plain
        // watching needs the folders only.
        const QDir::Filters filter = (found ? QDir::AllEntries | QDir::System : QDir::Dirs) |
                                     QDir::NoDotAndDotDot | QDir::Hidden;
        const QFileInfoList entries = QDir(dir).entryInfoList(filter, QDir::Name);
        for (const QFileInfo& e : entries) {
            const bool isFolder = e.isDir() && !e.isSymLink();
            if (found)
                found->push_back({e.filePath(), isFolder});
            if (recursive && isFolder && !IsHiddenName(e.fileName()) && !IsWatched(e.filePath()))
                todo.push_back(e.filePath());
        }
    }
}

std::map<QString, int>::iterator WatchTree::firstBelow(const QString& folder) {
    return m_byPath.lower_bound(folder + QLatin1Char('/'));
}

bool WatchTree::isBelow(const QString& path, const QString& folder) {
    return path.size() > folder.size() && path.startsWith(folder) &&
           path.at(folder.size()) == QLatin1Char('/');
}

void WatchTree::RemoveTree(const QString& folder) {
    std::vector<int> gone;
    if (const auto self = m_byPath.find(folder); self != m_byPath.end())
        gone.push_back(self->second);
    for (auto it = firstBelow(folder); it != m_byPath.end() && isBelow(it->first, folder); ++it)
        gone.push_back(it->second);
    for (const int wd : gone) {
        m_byPath.erase(m_byWd[wd]);
        m_byWd.erase(wd);
        m_api.RemoveWatch(wd);
    }
}

void WatchTree::MoveTree(const QString& from, const QString& to) {
    std::vector<std::pair<QString, int>> moved;
    if (const auto self = m_byPath.find(from); self != m_byPath.end())
        moved.emplace_back(to, self->second);
    for (auto it = firstBelow(from); it != m_byPath.end() && isBelow(it->first, from); ++it)
        moved.emplace_back(to + it->first.mid(from.size()), it->second);
    for (const auto& [path, wd] : moved)
        m_byPath.erase(m_byWd[wd]);
    for (const auto& [path, wd] : moved) {
        m_byWd[wd] = path;
        m_byPath[path] = wd;
    }
}

void WatchTree::Forget(int wd) {
    const auto it = m_byWd.find(wd);
    if (it == m_byWd.end())
        return;
    if (const auto p = m_byPath.find(it->second); p != m_byPath.end() && p->second == wd)
        m_byPath.erase(p);
    m_byWd.erase(it);
}

QString WatchTree::PathOf(int wd) const {
    const auto it = m_byWd.find(wd);
    return it == m_byWd.end() ? QString() : it->second;
}

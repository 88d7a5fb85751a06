#include "FollowedFiles.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <vector>

void FollowedFiles::Restore(fswatch::FileTable records) {
    if (m_lost.Empty() && m_byPath.Empty()) {
        m_lost = std::move(records);
    } else {
        records.ForEach([&](const QString& path, const Entry& entry) {
            if (!m_byPath.Contains(path))
                m_lost.Put(path, entry);
        });
    }
    // As the store already holds them.
    m_changed = false;
}

void FollowedFiles::Set(fswatch::FollowedPathsSource source) {
    // Paths renamed away before this read began are in it when their
    // rename was not written yet.
    m_pool.merge(m_aliases);
    m_aliases.clear();
    m_source =
        source ? std::move(source) : [](std::vector<QString>&) { return fswatch::SliceRead::Done; };
    m_slice.clear();
    m_sliceAt = 0;
    m_sourceDone = false;
    m_wantedNext.clear();
    m_again.clear();
}

bool FollowedFiles::Settle(std::chrono::steady_clock::time_point deadline) {
    constexpr int kBetweenClockReads = 16;
    while (m_source) {
        if (m_sliceAt == m_slice.size()) {
            if (m_sourceDone) {
                finishRead();
                return false;
            }
            m_slice.clear();
            m_sliceAt = 0;
            const fswatch::SliceRead read = m_source(m_slice);
            if (read == fswatch::SliceRead::Failed) {
                // Renames seen as they happen are still followed; the next
                // read tries again.
                m_source = {};
                m_slice = {};
                m_wantedNext = {};
                m_again.clear();
                return false;
            }
            m_sourceDone = read == fswatch::SliceRead::Done;
        }
        for (int i = 0; i < kBetweenClockReads && m_sliceAt < m_slice.size(); ++i)
            settle(m_slice[m_sliceAt++], false);
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
    }
    return false;
}

void FollowedFiles::settle(const QString& path, bool again) {
    if (!again)
        m_wantedNext.push_back(qHash(path, 0));
    if (m_byPath.Contains(path))
        return;
    const fswatch::FileId id = fswatch::IdOf(path);
    if (!id.valid()) {
        // A dead path keeps the identity it had, to be found again.
        if (const auto old = m_pool.find(path); old != m_pool.end() && !m_lost.Contains(path))
            addLost(path, old->second);
        return;
    }
    // A file at the path again (the same or a new one): the link is right
    // where it is.
    removeLost(path);
    // A file named twice is followed under its first name, unless that name
    // is no longer named once the read is over.
    if (!followedAt(id).isNull()) {
        if (!again)
            m_again.push_back(path);
        return;
    }
    m_byPath.Put(path, Entry{id, fswatch::HandleOf(path)});
    m_changed = true;
}

bool FollowedFiles::named(const QString& path) const {
    return std::binary_search(m_wanted.begin(), m_wanted.end(), uint64_t(qHash(path, 0)));
}

void FollowedFiles::finishRead() {
    std::sort(m_wantedNext.begin(), m_wantedNext.end());
    m_wantedNext.erase(std::unique(m_wantedNext.begin(), m_wantedNext.end()), m_wantedNext.end());
    m_wantedNext.shrink_to_fit();
    m_wanted = std::exchange(m_wantedNext, {});
    m_source = {};
    m_slice = {};
    m_sliceAt = 0;
    // A file found for a link of its earlier path stays followed until the
    // link has moved to it, and so does one renamed while the list was read
    // until the host has written the rename.
    std::unordered_set<fswatch::FileId, fswatch::FileIdHash> keep;
    for (const auto& [path, entry] : m_found)
        keep.insert(entry.id);
    for (const auto& [path, entry] : m_aliases)
        keep.insert(entry.id);
    std::vector<QString> unnamed;
    m_byPath.ForEach([&](const QString& path, const Entry& entry) {
        if (!keep.count(entry.id) && !named(path))
            unnamed.push_back(path);
    });
    for (const QString& path : std::exchange(unnamed, {}))
        drop(path);
    for (const QString& path : std::exchange(m_again, {}))
        settle(path, true);
    // Lost files no link names any more are no longer looked for.
    m_lost.ForEach([&](const QString& path, const Entry&) {
        if (!named(path))
            unnamed.push_back(path);
    });
    for (const QString& path : unnamed)
        removeLost(path);
    if (!m_pool.empty())
        m_changed = true;
    m_pool.clear();
    m_listed = true;
    // The table is as big as it gets until the next list.
    m_byPath.Compact();
    m_lost.Compact();
}

std::vector<std::pair<QString, QString>> FollowedFiles::TakeFound() {
    std::vector<std::pair<QString, QString>> out;
    if (!m_listed || m_found.empty())
        return out;
    for (const auto& [was, entry] : m_found) {
        const QString now = followedAt(entry.id);
        // No link names the old path, a file is there again, or the found
        // one went meanwhile.
        if (!named(was) || fswatch::IdOf(was).valid() || now.isNull())
            continue;
        out.emplace_back(was, now);
        m_aliases[was] = entry;
        m_moves.push_back({was, now, false});
    }
    m_found.clear();
    m_changed = true;
    return out;
}

void FollowedFiles::addLost(const QString& path, const Entry& entry) {
    m_lost.Put(path, entry);
    m_changed = true;
}

void FollowedFiles::removeLost(const QString& path) {
    if (m_lost.Remove(path))
        m_changed = true;
}

void FollowedFiles::drop(const QString& path) {
    if (m_byPath.Remove(path))
        m_changed = true;
}

QString FollowedFiles::followedAt(const fswatch::FileId& id) const {
    const std::vector<QString> paths = m_byPath.PathsOf(id);
    return paths.empty() ? QString() : paths.front();
}

bool FollowedFiles::moveEntry(const QString& from, const QString& to) {
    Entry entry;
    if (!m_byPath.Find(from, entry))
        return false;
    drop(from);
    drop(to);
    m_byPath.Put(to, entry);
    m_aliases[from] = entry;
    return true;
}

void FollowedFiles::FileRenamed(const QString& from, const QString& to) {
    if (moveEntry(from, to))
        m_moves.push_back({from, to, false});
}

void FollowedFiles::FolderRenamed(const QString& from, const QString& to) {
    const std::vector<QString> moved = m_byPath.Inside(from);
    for (const QString& path : moved)
        moveEntry(path, to + path.mid(from.size()));
    if (!moved.empty())
        m_moves.push_back({from, to, true});
}

void FollowedFiles::FileRemoved(const QString& path) {
    drop(path);
}

void FollowedFiles::FolderRemoved(const QString& folder) {
    for (const QString& path : m_byPath.Inside(folder))
        drop(path);
}

QString FollowedFiles::Seen(const QString& path, const fswatch::FileId& id) {
    if (const QString before = followedAt(id); !before.isNull()) {
        if (before == path)
            return {};
        // Still there: a second name of the same file, not a rename.
        if (fswatch::IdOf(before) == id)
            return {};
        // A number given to a new file since is told apart by its handle.
        Entry entry;
        m_byPath.Find(before, entry);
        if (!entry.handle.isEmpty() && fswatch::HandleOf(path) != entry.handle)
            return {};
        if (moveEntry(before, path))
            m_moves.push_back({before, path, false});
        return before;
    }
    const std::vector<QString> lost = m_lost.PathsOf(id);
    if (lost.empty())
        return {};
    QStringList found;
    QStringList befores;
    QByteArray handle;
    bool handleRead = false;
    for (const QString& was : lost) {
        Entry entry;
        m_lost.Find(was, entry);
        // Where it was, as the last run left it.
        if (was == path) {
            found.append(was);
            continue;
        }
        // Another file at the old path now: the link stays on it.
        if (fswatch::IdOf(was).valid())
            continue;
        if (!entry.handle.isEmpty()) {
            if (!handleRead) {
                handle = fswatch::HandleOf(path);
                handleRead = true;
            }
            if (handle != entry.handle)
                continue;
        }
        found.append(was);
        befores.append(was);
    }
    if (found.isEmpty())
        return {};
    Entry entry;
    m_lost.Find(found.front(), entry);
    for (const QString& was : found)
        removeLost(was);
    m_byPath.Put(path, entry);
    for (const QString& before : befores)
        m_found[before] = entry;
    m_changed = true;
    return {};
}

void FollowedFiles::ForgetLostOn(const std::unordered_set<uint64_t>& devices) {
    std::vector<QString> gone;
    m_lost.ForEach([&](const QString& path, const Entry& entry) {
        if (devices.count(entry.id.dev))
            gone.push_back(path);
    });
    for (const QString& path : gone)
        removeLost(path);
}

fswatch::IdentitySnapshot FollowedFiles::Records() const {
    // The followed files as they are now, whatever follows while they are
    // written; the others are few once the list was read.
    fswatch::IdentitySnapshot out{std::make_shared<fswatch::FileTable>(m_byPath), {}};
    m_lost.ForEach([&](const QString& path, const Entry& entry) {
        if (!m_byPath.Contains(path))
            out.more.push_back({path, entry.id, entry.handle});
    });
    QSet<QString> taken;
    const auto add = [&](const std::map<QString, Entry>& part) {
        for (const auto& [path, entry] : part)
            if (!m_byPath.Contains(path) && !m_lost.Contains(path) && !taken.contains(path)) {
                taken.insert(path);
                out.more.push_back({path, entry.id, entry.handle});
            }
    };
    add(m_found);
    add(m_aliases);
    add(m_pool);
    return out;
}

std::vector<fswatch::StoredMove> FollowedFiles::TakeMoves() {
    if (!m_moves.empty())
        m_changed = true;
    std::vector<fswatch::StoredMove> out;
    out.swap(m_moves);
    return out;
}

bool FollowedFiles::TakeChanged() {
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

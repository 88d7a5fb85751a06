#include "FollowedFiles.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Whether two records stand for one file: a handle, where both have one,
// tells apart a file given the number of one gone.
bool sameFile(const fswatch::FileTable::Entry& a, const fswatch::FileTable::Entry& b) {
    return a.id == b.id && (a.handle.isEmpty() || b.handle.isEmpty() || a.handle == b.handle);
}

} // namespace

void FollowedFiles::Restore(fswatch::FileTable records, const fswatch::FileTable& hostRecords) {
    if (m_lost.Empty() && m_byPath.Empty()) {
        m_lost = std::move(records);
    } else {
        records.ForEach([&](const QString& path, const Entry& entry) {
            if (!m_byPath.Contains(path))
                m_lost.Put(path, entry);
        });
    }
    // Either may be the later word: the watcher's store misses what another
    // program wrote, the host's rows what was not written before an end.
    hostRecords.ForEach([&](const QString& path, const Entry& entry) {
        Entry kept;
        if (m_byPath.Contains(path))
            return;
        if (!m_lost.Find(path, kept))
            m_lost.Put(path, entry);
        else if (!sameFile(kept, entry))
            m_lostToo.Put(path, entry);
    });
    // As the store already holds them.
    m_changed = false;
}

void FollowedFiles::SettleKept() {
    std::vector<QString> paths;
    m_lost.ForEach([&](const QString& path, const Entry&) { paths.push_back(path); });
    for (const QString& path : paths) {
        const fswatch::FileId id = fswatch::IdOf(path);
        if (!id.valid())
            continue;
        const Entry now{id, fswatch::HandleOf(path)};
        Entry kept;
        Entry other;
        m_lost.Find(path, kept);
        const bool hostOther = m_lostToo.Find(path, other);
        m_lostToo.Remove(path);
        // The pass over the folders finds it there, and any other kept path
        // it left.
        if (!sameFile(kept, now)) {
            m_lost.Put(path, now);
            m_changed = true;
        }
        // The host is told unless its own record names the file already.
        if (!sameFile(hostOther ? other : kept, now))
            took(path, now);
    }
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
    const fswatch::FileId id = fswatch::IdOf(path);
    if (Entry held; m_byPath.Find(path, held)) {
        // Another file there since, its change not seen (a folder past the
        // watch limit).
        if (id.valid() && id != held.id)
            take(path);
        return;
    }
    if (!id.valid()) {
        // A dead path keeps the identity it had, to be found again.
        if (const auto old = m_pool.find(path); old != m_pool.end() && !m_lost.Contains(path))
            addLost(path, old->second);
        return;
    }
    // A file at the path again (the same or a new one): the link is right
    // where it is, and names the file there.
    if (Entry lost; m_lost.Find(path, lost) && lost.id != id)
        took(path, {id, fswatch::HandleOf(path)});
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
    m_vacated.clear();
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
        m_moves.push_back({was, now, false, entry.id, entry.handle});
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
    m_lostToo.Remove(path);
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
    removeLost(to);
    m_byPath.Put(to, entry);
    m_aliases[from] = entry;
    return true;
}

bool FollowedFiles::linked(const QString& path) const {
    return m_byPath.Contains(path) || m_lost.Contains(path) || m_vacated.contains(path) ||
           named(path);
}

void FollowedFiles::take(const QString& path) {
    const fswatch::FileId id = fswatch::IdOf(path);
    if (!id.valid())
        return;
    const Entry now{id, fswatch::HandleOf(path)};
    if (Entry held; m_byPath.Find(path, held) && sameFile(held, now))
        return;
    removeLost(path);
    m_vacated.remove(path);
    m_byPath.Put(path, now);
    took(path, now);
}

void FollowedFiles::took(const QString& path, const Entry& entry) {
    m_moves.push_back({path, {}, false, entry.id, entry.handle});
    m_replaced.push_back(path);
    m_changed = true;
}

void FollowedFiles::FileRenamed(const QString& from, const QString& to) {
    const bool linkedTo = linked(to);
    Entry entry;
    if (m_byPath.Find(from, entry) && moveEntry(from, to)) {
        m_moves.push_back({from, to, false, entry.id, entry.handle});
        // Links of the path it took name it now, as the moved ones do.
        if (linkedTo)
            m_replaced.push_back(to);
        return;
    }
    if (linkedTo)
        take(to);
}

void FollowedFiles::FileArrived(const QString& path) {
    if (linked(path))
        take(path);
}

void FollowedFiles::FolderRenamed(const QString& from, const QString& to) {
    const std::vector<QString> moved = m_byPath.Inside(from);
    for (const QString& path : moved)
        moveEntry(path, to + path.mid(from.size()));
    if (!moved.empty())
        m_moves.push_back({from, to, true, {}, {}});
}

void FollowedFiles::FileRemoved(const QString& path) {
    if (m_byPath.Contains(path))
        m_vacated.insert(path);
    drop(path);
}

void FollowedFiles::FolderRemoved(const QString& folder) {
    for (const QString& path : m_byPath.Inside(folder))
        drop(path);
}

QString FollowedFiles::Seen(const QString& path, const fswatch::FileId& id) {
    if (Entry held; m_byPath.Find(path, held) && held.id != id)
        m_seenOther.push_back(path);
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
            m_moves.push_back({before, path, false, entry.id, entry.handle});
        return before;
    }
    std::vector<std::pair<QString, Entry>> lost;
    for (const fswatch::FileTable* table : {&m_lost, &m_lostToo})
        for (const QString& was : table->PathsOf(id)) {
            Entry entry;
            table->Find(was, entry);
            lost.emplace_back(was, entry);
        }
    if (lost.empty())
        return {};
    std::vector<std::pair<QString, Entry>> found;
    QStringList befores;
    QByteArray handle;
    bool handleRead = false;
    for (const auto& [was, entry] : lost) {
        // Where it was, as the last run left it.
        if (was == path) {
            found.emplace_back(was, entry);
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
        found.emplace_back(was, entry);
        befores.append(was);
    }
    if (found.empty())
        return {};
    const Entry entry = found.front().second;
    for (const auto& [was, kept] : found)
        removeLost(was);
    m_byPath.Put(path, entry);
    for (const QString& before : befores)
        m_found[before] = entry;
    m_changed = true;
    return {};
}

void FollowedFiles::SettleSeen() {
    for (const QString& path : std::exchange(m_seenOther, {}))
        if (linked(path))
            take(path);
}

void FollowedFiles::ForgetLostOn(const std::unordered_set<uint64_t>& devices) {
    std::vector<QString> gone;
    m_lost.ForEach([&](const QString& path, const Entry& entry) {
        if (devices.count(entry.id.dev))
            gone.push_back(path);
    });
    m_lostToo.ForEach([&](const QString& path, const Entry& entry) {
        if (devices.count(entry.id.dev) && !m_lost.Contains(path))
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

std::vector<QString> FollowedFiles::TakeReplaced() {
    return std::exchange(m_replaced, {});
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

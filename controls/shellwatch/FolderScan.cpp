#include "FolderScan.h"

FolderScan::FolderScan(WatchTree& tree, Sink& sink) : m_tree(tree), m_sink(sink) {}

void FolderScan::Add(const QString& folder, Mode mode, bool recursive) {
    m_todo.push_back({-1, folder, mode, recursive});
}

namespace {

// Tries of a folder whose parent is not where the tree has it; the rename
// that moved it arrives among the next events.
constexpr int kMaxRetries = 20;

} // namespace

bool FolderScan::Step(std::chrono::steady_clock::time_point deadline) {
    // Each folder costs a few calls; the clock is read every few of them.
    constexpr int kBetweenClockReads = 8;
    while (!m_retry.empty()) {
        m_todo.push_front(std::move(m_retry.back()));
        m_retry.pop_back();
    }
    while (!m_todo.empty()) {
        for (int i = 0; i < kBetweenClockReads && !m_todo.empty(); ++i) {
            const Item item = std::move(m_todo.front());
            m_todo.pop_front();
            scanOne(item);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return !IsEmpty();
}

void FolderScan::tryAgain(const Item& item) {
    if (item.retries >= kMaxRetries)
        return;
    Item again = item;
    ++again.retries;
    m_retry.push_back(std::move(again));
}

void FolderScan::scanOne(const Item& item) {
    QString path = item.name;
    if (item.parentWd >= 0) {
        const QString parent = m_tree.PathOf(item.parentWd);
        // The parent went meanwhile; so did this folder.
        if (parent.isEmpty())
            return;
        path = JoinPath(parent, item.name);
    }
    const WatchTree::Result r = m_tree.Watch(path);
    switch (r.outcome) {
    case WatchTree::Outcome::Failed:
        if (item.parentWd >= 0 && !m_tree.IsAt(item.parentWd))
            tryAgain(item);
        return;
    case WatchTree::Outcome::LimitReached:
        m_sink.LimitReached(path);
        return;
    case WatchTree::Outcome::New:
        if (item.mode == Mode::Check)
            m_sink.FolderAppeared(path);
        break;
    case WatchTree::Outcome::Moved:
        if (item.mode == Mode::Check)
            m_sink.FolderMoved(r.oldPath, path);
        break;
    case WatchTree::Outcome::Same:
        break;
    }
    if (item.mode == Mode::Check) {
        m_tree.Confirm(r.wd);
        m_sink.FolderConfirmed(r.wd);
    }
    if (!item.recursive && item.mode != Mode::Created)
        return;
    m_entries.clear();
    if (!fswatch::ListFolder(path, m_entries)) {
        // Renamed between its watch and its listing: listed again where the
        // rename puts it, once its event has reached the tree.
        if (item.parentWd >= 0 && !m_tree.IsAt(r.wd))
            tryAgain(item);
        return;
    }
    const bool files =
        item.mode == Mode::Check || (item.mode == Mode::Watch && m_sink.LooksForFiles());
    for (const fswatch::FolderEntry& e : m_entries) {
        const bool folder = e.kind == fswatch::FolderEntry::Kind::Folder;
        if (item.mode == Mode::Created)
            m_sink.FoundEntry(JoinPath(path, e.name), folder);
        else if (files && e.kind == fswatch::FolderEntry::Kind::File)
            m_sink.FileSeen(JoinPath(path, e.name), {r.id.dev, e.ino});
        if (!item.recursive || !folder || IsHiddenName(e.name))
            continue;
        // A folder watched already needs no second look, unless every
        // watch is being checked.
        if (item.mode != Mode::Check && m_tree.IsWatched(JoinPath(path, e.name)))
            continue;
        m_todo.push_back({r.wd, e.name, item.mode, true});
    }
}

/*
 * Keeps two maps in step, from watch number to folder record and from path to watch number, so
 * that an event's number yields a path and a path yields its watch. Watch tells new, unchanged and
 * moved folders apart by the number the kernel returns, since adding a watch on a folder already
 * watched gives the same number again. Renames rewrite the recorded paths of a whole subtree and
 * keep its watches. After BeginCheck raises the round, a record counts as confirmed only once its
 * own round has caught up, and UnconfirmedTops lists what is left.
 */
#include "WatchTree.h"

#include <QSet>

#include <algorithm>

bool IsHiddenName(const QString& name) {
    return name.startsWith(QLatin1Char('.'));
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsInside(const QString& path, const QString& folder) {
    if (folder.endsWith(QLatin1Char('/')))
        return path.size() > folder.size() && path.startsWith(folder);
    // The separator is tested as well, so /ab is not inside /a. The size test comes first and
    // keeps at() within the string.
    return path.size() > folder.size() && path.startsWith(folder) &&
           path.at(folder.size()) == QLatin1Char('/');
}

WatchTree::WatchTree(fswatch::IInotify& api) : m_api(api) {}

WatchTree::Result WatchTree::Watch(const QString& folder) {
    Result r;
    fswatch::WatchError error = fswatch::WatchError::None;
    const int wd = m_api.AddWatch(folder, kWatchMask, error);
    if (wd < 0) {
        r.outcome =
            error == fswatch::WatchError::LimitReached ? Outcome::LimitReached : Outcome::Failed;
        return r;
    }
    r.wd = wd;
    const auto known = m_byWd.find(wd);
    // The share can be checked only after AddWatch, because only the returned number tells whether
    // the folder was already held. With a share of 100 and 100 held, a new folder's watch is
    // returned, while a renamed one is still recognised.
    if (known == m_byWd.end()) {
        // Over our share the watch goes back: the rest are other programs'.
        if (m_max > 0 && Count() >= m_max) {
            m_api.RemoveWatch(wd);
            r.wd = -1;
            r.outcome = Outcome::LimitReached;
            return r;
        }
        // Without this the new entry would overwrite the path's old one and leave two records
        // claiming the same path.
        if (const auto held = m_byPath.find(folder); held != m_byPath.end())
            setAside(folder, held->second);
        r.id = fswatch::IdOf(folder);
        m_byWd[wd] = Folder{folder, r.id, m_round};
        m_byPath[folder] = wd;
        r.outcome = Outcome::New;
        return r;
    }
    r.id = known->second.id;
    if (known->second.path == folder) {
        r.outcome = Outcome::Same;
        return r;
    }
    const QString recorded = known->second.path;
    r.oldPath = knownPath(recorded);
    r.outcome = Outcome::Moved;
    // The target path is freed first, since MoveTree drops the watch of another folder it finds
    // there.
    if (const auto held = m_byPath.find(folder); held != m_byPath.end() && held->second != wd)
        setAside(folder, held->second);
    MoveTree(recorded, folder);
    m_setAside.remove(recorded);
    return r;
}

// The watch number in the made-up path keeps folders set aside apart from one another.
void WatchTree::setAside(const QString& path, int wd) {
    // No real path starts with this character.
    const QString aside = QStringLiteral("\x01aside/%1").arg(wd);
    m_setAside[aside] = knownPath(path);
    MoveTree(path, aside);
}

QString WatchTree::knownPath(const QString& recorded) const {
    if (!recorded.startsWith(QLatin1Char('\x01')))
        return recorded;
    const QString top = recorded.section(QLatin1Char('/'), 0, 1);
    const auto it = m_setAside.constFind(top);
    return it == m_setAside.cend() ? recorded : it.value() + recorded.mid(top.size());
}

// Starting at the folder plus a slash skips siblings such as /a-b, which sort between /a and /a/x.
// Descendants then follow without a gap, so callers stop at the first path that is not below.
std::map<QString, int>::const_iterator WatchTree::firstBelow(const QString& folder) const {
    return m_byPath.lower_bound(folder + QLatin1Char('/'));
}

bool WatchTree::isBelow(const QString& path, const QString& folder) {
    return IsInside(path, folder);
}

void WatchTree::RemoveTree(const QString& folder) {
    m_setAside.remove(folder);
    std::vector<int> gone;
    if (const auto self = m_byPath.find(folder); self != m_byPath.end())
        gone.push_back(self->second);
    for (auto it = firstBelow(folder); it != m_byPath.end() && isBelow(it->first, folder); ++it)
        gone.push_back(it->second);
    // The watches were gathered beforehand because erasing during the walk would invalidate its
    // iterator. The path is read from the record, so the record goes second.
    for (const int wd : gone) {
        m_byPath.erase(m_byWd[wd].path);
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
    // All old paths go before any new one is entered, so a folder in this move is never taken for
    // a stranger at the target.
    for (const auto& [path, wd] : moved)
        m_byPath.erase(m_byWd[wd].path);
    for (const auto& [path, wd] : moved) {
        // A folder watched at the new place already was another one, gone
        // from there: it is found again where it went when it is looked for.
        if (const auto there = m_byPath.find(path);
            there != m_byPath.end() && there->second != wd) {
            m_api.RemoveWatch(there->second);
            m_byWd.erase(there->second);
        }
        m_byWd[wd].path = path;
        m_byPath[path] = wd;
    }
}

void WatchTree::Forget(int wd) {
    const auto it = m_byWd.find(wd);
    if (it == m_byWd.end())
        return;
    // The path entry is removed only while it still names this watch; another folder may have
    // taken the path since.
    if (const auto p = m_byPath.find(it->second.path); p != m_byPath.end() && p->second == wd)
        m_byPath.erase(p);
    m_byWd.erase(it);
}

QString WatchTree::PathOf(int wd) const {
    const auto it = m_byWd.find(wd);
    return it == m_byWd.end() ? QString() : it->second.path;
}

int WatchTree::WatchOf(const QString& folder) const {
    const auto it = m_byPath.find(folder);
    return it == m_byPath.end() ? -1 : it->second;
}

void WatchTree::Confirm(int wd) {
    if (const auto it = m_byWd.find(wd); it != m_byWd.end())
        it->second.confirmed = m_round;
}

bool WatchTree::IsConfirmed(int wd) const {
    const auto it = m_byWd.find(wd);
    return it != m_byWd.end() && it->second.confirmed == m_round;
}

bool WatchTree::QuickConfirm(int wd) {
    const auto it = m_byWd.find(wd);
    if (it == m_byWd.end())
        return false;
    // A watch already confirmed in this round is not looked up on disk again.
    if (it->second.confirmed != m_round && !IsAt(wd))
        return false;
    it->second.confirmed = m_round;
    return true;
}

// Compares identities, not mere existence: another folder now at the path does not count, nor does
// a record whose identity could not be read.
bool WatchTree::IsAt(int wd) const {
    const auto it = m_byWd.find(wd);
    return it != m_byWd.end() && it->second.id.valid() &&
           fswatch::IdOf(it->second.path) == it->second.id;
}

std::vector<WatchTree::Unconfirmed> WatchTree::UnconfirmedTops() const {
    QSet<QString> open;
    for (const auto& [wd, folder] : m_byWd)
        if (folder.confirmed != m_round)
            open.insert(folder.path);
    std::vector<Unconfirmed> tops;
    for (const QString& path : open) {
        // Every ancestor is tried, not just the parent: with /a and /a/b/c open but /a/b
        // confirmed, only /a is returned.
        bool top = true;
        for (QString up = path.section(QLatin1Char('/'), 0, -2); top && !up.isEmpty();
             up = up.section(QLatin1Char('/'), 0, -2))
            top = !open.contains(up);
        if (top)
            tops.push_back({path, knownPath(path)});
    }
    std::sort(tops.begin(), tops.end(),
              [](const Unconfirmed& a, const Unconfirmed& b) { return a.known < b.known; });
    return tops;
}

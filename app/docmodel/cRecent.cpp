#include "cRecent.h"

#include <algorithm>

cRecent::cRecent(Clock clock) : m_clock(std::move(clock)) {}

qint64 cRecent::now() const {
    const QDateTime t = m_clock ? m_clock() : QDateTime::currentDateTime();
    // Times are kept to the second.
    return t.toSecsSinceEpoch();
}

void cRecent::AddEvent(const Variant& docpath) {
    const QString path = docpath.toString();
    // An empty path into the free first entry leaves it free.
    if (path.isEmpty() && RecentLogArr.empty())
        return;
    const qint64 t = now();
    if (!RecentLogArr.empty() && t < RecentLogArr.back().time)
        m_inOrder = false;
    RecentLogArr.push_back({path, t});
    ++m_counts[path];
}

bool cRecent::IsInRecentArray(const QString& PathStr) const {
    if (PathStr.isEmpty() && RecentLogArr.empty())
        return true;
    return m_counts.contains(PathStr);
}

void cRecent::ClearRecentLogArrOldItems() {
    KeepRecentItems();
}

void cRecent::drop(const Entry& entry) {
    const auto it = m_counts.find(entry.path);
    if (it != m_counts.end() && --it.value() == 0)
        m_counts.erase(it);
}

void cRecent::KeepRecentItems() {
    const qint64 current = now();
    const auto old = [&](const Entry& e) { return current - e.time >= m_maxAgeSeconds; };
    if (m_inOrder) {
        // The old entries are the first ones.
        while (!RecentLogArr.empty() && old(RecentLogArr.front())) {
            drop(RecentLogArr.front());
            RecentLogArr.pop_front();
        }
        return;
    }
    // The kept entries keep their order; one whose time lies ahead of now
    // stays.
    std::deque<Entry> kept;
    for (Entry& e : RecentLogArr) {
        if (old(e))
            drop(e);
        else
            kept.push_back(std::move(e));
    }
    RecentLogArr.swap(kept);
    m_inOrder = std::is_sorted(RecentLogArr.begin(), RecentLogArr.end(),
                               [](const Entry& a, const Entry& b) { return a.time < b.time; });
}

QStringList cRecent::paths() const {
    if (RecentLogArr.empty())
        return {QString()};
    QStringList out;
    for (const Entry& e : RecentLogArr)
        out << e.path;
    return out;
}

#include "cRecent.h"

cRecent::cRecent(Clock clock) : m_clock(std::move(clock)) {
    resetToFree(RecentLogArr);
    resetToFree(m_kept);
}

QDateTime cRecent::now() const {
    const QDateTime t = m_clock ? m_clock() : QDateTime::currentDateTime();
    // Times are kept to the second.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

void cRecent::resetToFree(EntryList& list) {
    list = EntryList{Entry{}};
}

void cRecent::append(EntryList& list, const Entry& entry) {
    // The first entry is free while its path is empty.
    if (list.first().path.isEmpty())
        list.first() = entry;
    else
        list.append(entry);
}

void cRecent::AddEvent(const Variant& docpath) {
    append(RecentLogArr, Entry{docpath.toString(), now()});
}

bool cRecent::IsInRecentArray(const QString& PathStr) const {
    for (const Entry& e : RecentLogArr)
        if (e.path == PathStr)
            return true;
    return false;
}

void cRecent::ClearRecentLogArrOldItems() {
    KeepRecentItems();
    RestoreRecentItems();
}

void cRecent::KeepRecentItems() {
    resetToFree(m_kept);
    const QDateTime current = now();
    for (const Entry& e : RecentLogArr) {
        // The free entry carries no time and is not copied.
        if (e.path.isEmpty() && !e.time.isValid())
            continue;
        if (e.time.secsTo(current) < m_maxAgeSeconds)
            append(m_kept, e);
    }
}

void cRecent::RestoreRecentItems() {
    resetToFree(RecentLogArr);
    for (const Entry& e : m_kept)
        append(RecentLogArr, e);
}

QStringList cRecent::paths() const {
    QStringList out;
    for (const Entry& e : RecentLogArr)
        out << e.path;
    return out;
}

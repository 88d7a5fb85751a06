#pragma once

#include "platform/core/Variant.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// The paths the program has just opened or taken in, so that the shell
// watcher does not log or capture them again within two minutes. Adding,
// asking and clearing cost the same however many paths are held: a burst
// of new files must not slow down with its own length.
class cRecent {
public:
    using Clock = std::function<QDateTime()>;

    // The clock gives the current local time; the system clock by default.
    explicit cRecent(Clock clock = {});

    void AddEvent(const Variant& docpath);
    // Exact comparison, letter case included. The empty text stands for the
    // free entry of an empty list.
    bool IsInRecentArray(const QString& PathStr) const;
    // Drops every entry 120 seconds old or older.
    void ClearRecentLogArrOldItems();

    // The remembered paths in order (the free first entry included).
    QStringList paths() const;

private:
    struct Entry {
        QString path;
        // Seconds since the epoch.
        qint64 time = 0;
    };

    void KeepRecentItems();
    void drop(const Entry& entry);
    qint64 now() const;

    std::deque<Entry> RecentLogArr;
    QHash<QString, int> m_counts;
    // Times rise along the list unless the clock was set back; then the
    // clearing looks at every entry until the list is in order again.
    bool m_inOrder = true;
    int m_maxAgeSeconds = 120;
    Clock m_clock;
};

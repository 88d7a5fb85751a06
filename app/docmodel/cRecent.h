#pragma once

#include "platform/core/Variant.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

// The paths the program has just opened or taken in, so that the shell
// watcher does not log or capture them again within two minutes.
class cRecent {
public:
    using Clock = std::function<QDateTime()>;

    // The clock gives the current local time; the system clock by default.
    explicit cRecent(Clock clock = {});

    void AddEvent(const Variant& docpath);
    // Exact comparison, letter case included.
    bool IsInRecentArray(const QString& PathStr) const;
    // Drops every entry 120 seconds old or older.
    void ClearRecentLogArrOldItems();

    // The remembered paths in order (the free first entry included).
    QStringList paths() const;

private:
    struct Entry {
        QString path;
        QDateTime time;
    };
    using EntryList = QVector<Entry>;

    void KeepRecentItems();
    void RestoreRecentItems();
    static void resetToFree(EntryList& list);
    static void append(EntryList& list, const Entry& entry);
    QDateTime now() const;

    EntryList RecentLogArr;
    EntryList m_kept;
    int m_maxAgeSeconds = 120;
    Clock m_clock;
};

/*
 * Keeps icon entries in a vector under unique, case-blind keys; Add and Remove both go through
 * IndexOf, whose 1-based result leaves 0 free to mean not found.
 */
#include "IconList.h"

namespace menuskin {

int IconList::IndexOf(const QString& key) const {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool IconList::Add(IconEntry entry, int before) {
    if (IndexOf(entry.key) != 0)
        return false;
    // With three entries, before 3 inserts at index 2, ahead of the last; 4, 0 or a negative value
    // appends.
    if (before >= 1 && before <= Count())
        m_entries.insert(m_entries.begin() + (before - 1), std::move(entry));
    else
        m_entries.push_back(std::move(entry));
    return true;
}

bool IconList::Remove(const QString& key) {
    const int position = IndexOf(key);
    if (position == 0)
        return false;
    m_entries.erase(m_entries.begin() + (position - 1));
    return true;
}

} // namespace menuskin

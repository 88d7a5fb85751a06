#pragma once

#include "OleColor.h"
#include "StdPicture.h"

#include <QString>

#include <vector>

namespace menuskin {

// One icon of a menu item: the picture, the colour drawn transparent and the
// key ("#" and the item's menu key) it is filed under.
struct IconEntry {
    StdPicture picture;
    OLE_COLOR mask = 0;
    QString key;
};

// The icons of a skin in insertion order, positions 1 to Count, keys unique
// without regard to letter case.
class IconList {
public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Position 1 is the first entry.
    const IconEntry& Item(int position) const { return m_entries.at(position - 1); }
    // 0 when no entry has the key.
    int IndexOf(const QString& key) const;
    // False (and nothing changes) when the key is taken. before is the
    // position the entry takes; 0 or past the end appends.
    bool Add(IconEntry entry, int before = 0);
    // False when no entry has the key.
    bool Remove(const QString& key);
    void Clear() { m_entries.clear(); }
    const std::vector<IconEntry>& entries() const { return m_entries; }

private:
    std::vector<IconEntry> m_entries;
};

} // namespace menuskin

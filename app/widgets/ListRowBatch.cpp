#include "ListRowBatch.h"

#include "ListItem.h"

#include <algorithm>

ListRowBatch::~ListRowBatch() {
    // Rows never added end here, before their arena.
    for (ListItem* row : m_rows)
        ListItem::Deleter()(row);
}

void ListRowBatch::add(uint64_t numberKey, std::span<const QByteArrayView> cells,
                       const Variant& smallIcon) {
    size_t icon = 0;
    while (icon < m_icons.size() &&
           !(m_icons[icon].kind() == smallIcon.kind() && m_icons[icon] == smallIcon))
        ++icon;
    if (icon == m_icons.size())
        m_icons.push_back(smallIcon);
    // Room first, so that a made row always has its place.
    if (m_rows.size() == m_rows.capacity())
        m_rows.reserve(std::max<size_t>(1024, m_rows.size() * 2));
    ListItem* row = ListItem::newInArena(m_arena, m_view, cells);
    row->m_numberKey = numberKey;
    row->m_smallIcon = uint16_t(icon);
    m_rows.push_back(row);
}

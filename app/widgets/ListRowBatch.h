#pragma once

#include "RowArena.h"
#include "platform/core/Variant.h"

#include <QByteArrayView>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

class ListItem;
class ListViewCtl;

// Rows of a list made apart from it, on any one thread, for ListItems::
// AddBatch to add at the end in their order: a big load reads part of its
// rows elsewhere while the list's own thread reads the rest.
class ListRowBatch {
public:
    explicit ListRowBatch(ListViewCtl* view) : m_view(view) {}
    ~ListRowBatch();
    ListRowBatch(const ListRowBatch&) = delete;
    ListRowBatch& operator=(const ListRowBatch&) = delete;

    // As ListItems::AddUtf8; the key is checked when the batch is added.
    void add(uint64_t numberKey, std::span<const QByteArrayView> cells, const Variant& smallIcon);
    void add(uint64_t numberKey, std::initializer_list<QByteArrayView> cells,
             const Variant& smallIcon) {
        add(numberKey, std::span(cells.begin(), cells.size()), smallIcon);
    }
    int count() const { return int(m_rows.size()); }

private:
    friend class ListItems;
    ListViewCtl* m_view;
    // Before the rows: they end before it does.
    RowArena m_arena;
    // Each row holds its key already and, for its icon, a place in m_icons.
    std::vector<ListItem*> m_rows;
    // The rows' icons, each once.
    std::vector<Variant> m_icons;
};

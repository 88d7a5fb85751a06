#pragma once

#include "platform/core/LargePages.h"
#include "platform/core/Variant.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

class ListItem;
class ListRowBatch;
class ListViewCtl;

// The rows of a list view, in display order, by 1-based position or by key.
// Errors are those of the list's collection: 35600 for a position out of
// range, 35601 for an unknown key, 35602 for a key already used.
class ListItems {
public:
    explicit ListItems(ListViewCtl* view) : m_view(view) {}
    ListItems(const ListItems&) = delete;
    ListItems& operator=(const ListItems&) = delete;

    int Count() const;

    // Adds a row at a position from 1 to Count + 1 (empty: at the end). While
    // the list is sorted, the rows are sorted again once control returns to
    // the event loop, so the caller can fill the new rows' texts first.
    ListItem* Add(const Variant& index = Variant(), const Variant& key = Variant(),
                  const QString& text = QString(), const Variant& icon = Variant(),
                  const Variant& smallIcon = Variant());

    // Adds a row at the end from its cells' UTF-8 texts, keyed by a code of
    // ListItem::numberKeyOf (0: no key); 35602 for a key already used. A big
    // load adds its rows so, making no text per cell.
    ListItem* AddUtf8(uint64_t numberKey, std::span<const QByteArrayView> cells,
                      const Variant& smallIcon = Variant());
    ListItem* AddUtf8(uint64_t numberKey, std::initializer_list<QByteArrayView> cells,
                      const Variant& smallIcon = Variant()) {
        return AddUtf8(numberKey, std::span(cells.begin(), cells.size()), smallIcon);
    }
    // Adds a batch's rows at the end, in its order, as AddUtf8 would; 35602
    // for a key already used, with the rows before it added.
    void AddBatch(ListRowBatch& batch);
    // Room for this many rows in all, made before a big load.
    void Reserve(int rows);

    // The row at a position (a number) or with a key (a text).
    ListItem* Item(const Variant& indexOrKey) const;
    ListItem* operator()(const Variant& indexOrKey) const { return Item(indexOrKey); }
    // The row with that key, or none.
    ListItem* Find(const QString& key) const;

    void Remove(const Variant& indexOrKey);
    void Clear();
    // Puts the rows in the order of `order`, each the old position (from 0)
    // of the row that goes there; the selection stays on its rows. An order
    // that is not one of every row raises error 35600 and moves none.
    void Reorder(const std::vector<int>& order);

private:
    friend class ListItem;
    friend class ListViewCtl;
    void keyChanged(ListItem* item, const QString& oldKey, const QString& newKey);
    void forget(ListItem* item);
    void forgetKey(ListItem* item, const QString& key);

    // Keys of a letter and a number ("L123") by their number, in shards: a
    // growing list of a million rows rehashes a small shard at a time, never
    // the whole index in one go.
    using NumberIndex = QHash<uint64_t, ListItem*>;
    static constexpr size_t kNumberShards = 64;
    NumberIndex& numbersOf(uint64_t number) {
        return m_numbers[(number * 0x9E3779B97F4A7C15ull) >> 58];
    }
    const NumberIndex& numbersOf(uint64_t number) const {
        return m_numbers[(number * 0x9E3779B97F4A7C15ull) >> 58];
    }
    // Enters the item under its number key, which it holds already; 35602
    // when the key is taken.
    void indexNumberKey(uint64_t number, ListItem* item, const char* source);
    // The slot of a number key in the ascending run, or none.
    uintptr_t* ascendingSlot(uint64_t number);
    const uintptr_t* ascendingSlot(uint64_t number) const;
    // True when a new number key can end the ascending run.
    bool endsAscending(uint64_t number) const {
        return number > m_ascendingLast && number > m_numbersMax;
    }

    ListViewCtl* m_view;
    // Number keys that came in rising order, as a list read in its keys'
    // order brings them: appended without hashing, found by bisection. A
    // slot holds its row, whose key it reads there, or, once the row is
    // removed, the key alone (shifted, with the low bit set): a million rows
    // cost a pointer each. The others go to the shards.
    pages::LargePageVector<uintptr_t> m_ascending;
    // The key of the run's last slot; 0 while it is empty.
    uint64_t m_ascendingLast = 0;
    std::array<NumberIndex, kNumberShards> m_numbers;
    // No key in the shards is above it.
    uint64_t m_numbersMax = 0;
    // Other keys by text.
    QHash<QString, ListItem*> m_keys;
};

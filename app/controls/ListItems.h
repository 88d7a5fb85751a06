#pragma once

#include "platform/core/Variant.h"

#include <QHash>
#include <QString>

class ListItem;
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

    // The row at a position (a number) or with a key (a text).
    ListItem* Item(const Variant& indexOrKey) const;
    ListItem* operator()(const Variant& indexOrKey) const { return Item(indexOrKey); }
    // The row with that key, or none.
    ListItem* Find(const QString& key) const { return m_keys.value(key, nullptr); }

    void Remove(const Variant& indexOrKey);
    void Clear();

private:
    friend class ListItem;
    friend class ListViewCtl;
    void keyChanged(ListItem* item, const QString& oldKey, const QString& newKey);
    void forget(ListItem* item);

    ListViewCtl* m_view;
    QHash<QString, ListItem*> m_keys;
};

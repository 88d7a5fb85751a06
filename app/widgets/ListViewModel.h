#pragma once

#include "CellHeads.h"
#include "ListItem.h"
#include "RowArena.h"
#include "platform/core/LargePages.h"
#include "platform/core/Variant.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class ListViewCtl;

// The rows of a list view as the view reads them. It owns the rows; the view
// draws only those on screen. Rows appended in a run are announced to the view
// together, once control returns to the event loop or an index is needed.
class ListViewModel : public QAbstractTableModel {
public:
    explicit ListViewModel(ListViewCtl* view);
    ~ListViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    ListItem* at(int row) const { return m_rows[static_cast<size_t>(row)].get(); }
    ListItem* itemAt(const QModelIndex& index) const;
    // The row's position; rows are renumbered once after a move.
    int rowOf(const ListItem* item) const;
    QModelIndex indexOf(const ListItem* item, int column = 0);

    void append(ListItemPtr item);
    void reserve(int rows);
    // Where the rows of a big load are made, and the starts their cells share.
    RowArena& arena() { return m_arena; }
    CellHeads& heads() { return m_heads; }
    // Frees the arena once no row is left in it.
    void releaseArenaIfEmpty();
    void insert(int row, ListItemPtr item);
    // The row leaves the model and is returned, still alive.
    ListItemPtr take(int row);
    pages::LargePageVector<ListItemPtr> takeAll();
    // Announces appended rows to the view.
    void flush();
    // Rows appended are announced from the event loop only once there are
    // this many (0: always); rows already waiting are announced then.
    void holdAnnouncementsBelow(int rows);
    int announced() const { return m_shown; }
    // Puts the rows in the order of `order` (old positions), keeping the
    // view's selection and current row on their rows. False, and nothing
    // moved, when the order is not one of every row.
    bool reorder(const std::vector<int>& order);
    // Grows whenever rows come, go, move or change their texts.
    uint64_t generation() const { return m_generation; }
    void textsChanged() { ++m_generation; }
    void columnsChanged();
    void headerChanged(int column);
    void rowChanged(const ListItem* item, int column);

    // The list's table of icon values: rows keep a small number.
    uint16_t iconCode(const Variant& value);
    const Variant& iconValue(uint16_t code) const;

private:
    void renumber() const;
    void postFlush();
    // Tells the view a reorder begins; the rows its persistent indexes stand on.
    std::vector<const ListItem*> beginReorder();
    // Moves the persistent indexes to their rows' new places.
    void endReorder(const std::vector<const ListItem*>& held);

    ListViewCtl* m_view;
    // Before the rows: they end before it does.
    RowArena m_arena;
    // In the arena: released with it.
    CellHeads m_heads;
    pages::LargePageVector<ListItemPtr> m_rows;
    int m_shown = 0; // rows the view knows of
    uint64_t m_generation = 0;
    int m_columns = 1;
    mutable bool m_numbersStale = false;
    bool m_flushPosted = false;
    int m_announceAt = 0;
    std::vector<Variant> m_icons{Variant()};
};

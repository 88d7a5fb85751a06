/*
 * Serves a list's rows to its Qt view and announces appended rows late, in one batch. m_rows holds
 * every row, while m_shown counts those the view has been told of; the rest wait for flush(),
 * which runs from a zero timer, when an index is asked for, or before a single insert, a single
 * removal or a reorder. Those changes flush first because Qt must hear of them in terms of rows it
 * knows. Each item stores its own row number, which is brought up to date on demand.
 */
#include "ListViewModel.h"

#include "ListItem.h"
#include "ListViewCtl.h"

#include <QFont>
#include <QTimer>

#include <algorithm>

ListViewModel::ListViewModel(ListViewCtl* view) : QAbstractTableModel(view), m_view(view) {}

ListViewModel::~ListViewModel() = default;

int ListViewModel::rowCount(const QModelIndex& parent) const {
    // Not count(): Qt allows the row count to change only between a begin and an end call, so
    // waiting rows stay out until flush(). A valid parent is a cell, which has no children.
    return parent.isValid() ? 0 : m_shown;
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

ListItem* ListViewModel::itemAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.row() >= count())
        return nullptr;
    return at(index.row());
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    const ListItem* item = itemAt(index);
    if (!item)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->cellText(column);
    // An empty answer leaves colour and font to the view; only a cell with a look of its own
    // overrides them.
    case Qt::ForegroundRole:
        if (const ListItem::CellLook* look = item->look(column); look && look->fore.isValid())
            return look->fore;
        return {};
    case Qt::FontRole:
        if (const ListItem::CellLook* look = item->look(column); look && look->bold) {
            QFont font = m_view->font();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::CheckStateRole:
        if (column == 0 && m_view->Checkboxes())
            return item->m_checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    ListItem* item = itemAt(index);
    if (!item || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    // Anything but Qt::Checked, a partial state included, counts as unchecked.
    const bool checked = value.toInt() == Qt::Checked;
    // Setting the state the item already has succeeds without a signal. Otherwise the item is
    // changed first, so a handler of either signal reads the new state.
    if (checked != item->m_checked) {
        item->m_checked = checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit m_view->ItemCheck(item);
    }
    return true;
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A flat list: told so, the view's layout of a big list asks nothing
    // more of each row.
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
    if (index.column() == 0 && m_view->Checkboxes())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_view->ColumnHeaders().Count())
        return role == Qt::DisplayRole && orientation == Qt::Horizontal ? QVariant(QString())
                                                                        : QVariant();
    const ColumnHeader* column = m_view->ColumnHeaders().Item(Variant(int32_t(section + 1)));
    if (role == Qt::DisplayRole)
        return column->Text();
    if (role == Qt::TextAlignmentRole) {
        const int align = column->Alignment();
        return int((align == ColumnHeader::lvwColumnRight    ? Qt::AlignRight
                    : align == ColumnHeader::lvwColumnCenter ? Qt::AlignHCenter
                                                             : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    }
    return {};
}

void ListViewModel::renumber() const {
    // This walks every row, so insert() and take() only mark the numbers stale, and the next
    // rowOf() pays once for a whole run of them.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->m_row = static_cast<int>(i);
    m_numbersStale = false;
}

int ListViewModel::rowOf(const ListItem* item) const {
    if (m_numbersStale)
        renumber();
    const int row = item->m_row;
    // The stored number alone proves nothing, as the item may have left the model; it counts only
    // if that row holds this very item.
    return row < count() && at(row) == item ? row : -1;
}

QModelIndex ListViewModel::indexOf(const ListItem* item, int column) {
    const int row = rowOf(item);
    if (row < 0)
        return {};
    // The row may still be waiting, and index() gives an invalid index for a row past rowCount().
    flush();
    return index(row, column);
}

void ListViewModel::append(ListItemPtr item) {
    ++m_generation;
    // Taken before the push, when count() is still the new row's position. No other row moves, so
    // the numbers need no stale mark.
    item->m_row = count();
    m_rows.push_back(std::move(item));
    postFlush();
}

void ListViewModel::postFlush() {
    // One timer serves a run of appends: the first posts it, the others return here.
    if (m_flushPosted)
        return;
    m_flushPosted = true;
    QTimer::singleShot(0, this, [this] {
        if (count() < m_announceAt) {
            // The next row appended asks again.
            m_flushPosted = false;
            return;
        }
        const int shown = m_shown;
        if (shown < count())
            m_view->layOutNewRows([this] { flush(); }, shown);
    });
}

void ListViewModel::holdAnnouncementsBelow(int rows) {
    m_announceAt = rows;
    // A timer that fired below the old limit left none behind, so the rows it passed over need a
    // new one: with 300 rows held below 500, setting 0 posts it here.
    if (m_shown < count())
        postFlush();
}

void ListViewModel::releaseArenaIfEmpty() {
    if (m_rows.empty()) {
        // The heads lie in the arena, so they go before its memory does. Rows made there and
        // handed out by take() or takeAll() no longer count in m_rows; they must be destroyed
        // before this is called.
        m_heads.clear();
        m_arena.release();
    }
}

void ListViewModel::reserve(int rows) {
    m_rows.reserve(static_cast<size_t>(rows));
}

void ListViewModel::flush() {
    m_flushPosted = false;
    if (m_shown >= count())
        return;
    // The range includes its last row: with 10 rows announced and 15 held, rows 10 to 14 are
    // inserted. They already stand in m_rows; only m_shown moves between the two calls.
    beginInsertRows(QModelIndex(), m_shown, count() - 1);
    m_shown = count();
    endInsertRows();
}

void ListViewModel::insert(int row, ListItemPtr item) {
    ++m_generation;
    // Without this, setting m_shown to count() below would take in waiting rows the view was never
    // told of. The position must lie between 0 and count(), where count() adds at the end.
    flush();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, std::move(item));
    m_shown = count();
    m_numbersStale = true;
    endInsertRows();
}

ListItemPtr ListViewModel::take(int row) {
    ++m_generation;
    flush();
    beginRemoveRows(QModelIndex(), row, row);
    // Moved out before the erase, which then destroys only an empty pointer and not the row.
    ListItemPtr item = std::move(m_rows[static_cast<size_t>(row)]);
    m_rows.erase(m_rows.begin() + row);
    m_shown = count();
    m_numbersStale = true;
    endRemoveRows();
    return item;
}

pages::LargePageVector<ListItemPtr> ListViewModel::takeAll() {
    ++m_generation;
    // A reset makes the view drop all it knew, so waiting rows need no announcement first.
    beginResetModel();
    pages::LargePageVector<ListItemPtr> rows = std::move(m_rows);
    m_rows.clear();
    m_shown = 0;
    m_numbersStale = false;
    endResetModel();
    return rows;
}

bool ListViewModel::reorder(const std::vector<int>& order) {
    // Only a permutation of every row moves them: anything else would lose rows.
    const size_t n = m_rows.size();
    std::vector<bool> placed(n);
    if (order.size() != n)
        return false;
    // Each entry names the old position of the row that goes there. In range and without repeats,
    // n entries must name every row: 2, 0, 1 passes, while 0, 0, 1 fails at the second 0, before
    // anything has moved.
    for (const int from : order) {
        if (from < 0 || size_t(from) >= n || placed[size_t(from)])
            return false;
        placed[size_t(from)] = true;
    }
    placed.assign(n, false);
    ++m_generation;
    const std::vector<const ListItem*> held = beginReorder();
    // In place, one cycle of the permutation at a time: a second vector of
    // a million rows would be fresh memory, every page of it a fault.
    for (size_t start = 0; start < n; ++start) {
        if (placed[start])
            continue;
        // With rows A, B, C and the order 2, 0, 1: A is set aside, slot 0 takes C, slot 2 takes B,
        // and slot 1, whose source is the start, takes A. The result is C, A, B.
        ListItemPtr first = std::move(m_rows[start]);
        size_t at = start;
        for (;;) {
            placed[at] = true;
            const auto from = static_cast<size_t>(order[at]);
            if (from == start) {
                m_rows[at] = std::move(first);
                break;
            }
            m_rows[at] = std::move(m_rows[from]);
            at = from;
        }
    }
    endReorder(held);
    return true;
}

std::vector<const ListItem*> ListViewModel::beginReorder() {
    // A reorder can put waiting rows among the known ones, so the view must know them all
    // beforehand.
    flush();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<const ListItem*> held;
    // Read after the signal, since a selection model may add persistent indexes in answer to it.
    // Each place in held matches the same place in the list that endReorder() reads.
    for (const QModelIndex& index : persistentIndexList())
        held.push_back(index.isValid() && index.row() < count() ? at(index.row()) : nullptr);
    return held;
}

void ListViewModel::endReorder(const std::vector<const ListItem*>& held) {
    // Done at once instead of marking the numbers stale, because the new indexes below read m_row
    // directly.
    renumber();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(held[size_t(i)] ? index(held[size_t(i)]->m_row, before[i].column())
                                        : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListViewModel::columnsChanged() {
    // Never below one, so a list without headers still has a column for its labels.
    const int wanted = std::max(1, m_view->ColumnHeaders().Count());
    if (wanted > m_columns) {
        beginInsertColumns(QModelIndex(), m_columns, wanted - 1);
        m_columns = wanted;
        endInsertColumns();
    } else if (wanted < m_columns) {
        beginRemoveColumns(QModelIndex(), wanted, m_columns - 1);
        m_columns = wanted;
        endRemoveColumns();
    }
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

void ListViewModel::headerChanged(int column) {
    if (column < m_columns)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListViewModel::rowChanged(const ListItem* item, int column) {
    const int row = rowOf(item);
    // A waiting row needs no signal: the view reads its current texts once it is announced.
    if (row < 0 || row >= m_shown)
        return;
    // A negative column means the whole row; one past the last is pulled back to the last.
    const int first = column < 0 ? 0 : std::min(column, m_columns - 1);
    const int last = column < 0 ? m_columns - 1 : first;
    emit dataChanged(index(row, first), index(row, last));
}

uint16_t ListViewModel::iconCode(const Variant& value) {
    // Code 0 is the empty value the table starts with, so the search begins at 1.
    if (value.isEmpty())
        return 0;
    // The kind must match too, so values of different kinds never share a code, even if they
    // compare equal.
    for (size_t i = 1; i < m_icons.size(); ++i)
        if (m_icons[i].kind() == value.kind() && m_icons[i] == value)
            return static_cast<uint16_t>(i);
    // Codes end at 0xFFFE. A full table answers 0xFFFF, which no entry has, so iconValue() turns
    // it into the empty value.
    if (m_icons.size() >= 0xFFFF)
        return 0xFFFF;
    m_icons.push_back(value);
    return static_cast<uint16_t>(m_icons.size() - 1);
}

const Variant& ListViewModel::iconValue(uint16_t code) const {
    // The reference points into the table, so it must not be kept across an iconCode() call, which
    // may add an entry and move them all.
    return code < m_icons.size() ? m_icons[code] : m_icons[0];
}

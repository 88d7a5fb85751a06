/*
 * Holds report rows in two vectors: the published ones, which the view sees, and the staged ones,
 * which wait for the next insertion. One key set covers both, so a duplicate is caught before
 * either changes. AddRow fills the staged vector and Flush moves it over, inside the notifications
 * Qt requires around a change of rows. Sorting works on published rows and carries the view's
 * persistent indexes along by key.
 */
#include "ReportRowModel.h"

#include "platform/core/AppError.h"

#include <QHash>

#include <algorithm>

ReportRowModel::ReportRowModel(QObject* parent) : QAbstractTableModel(parent) {}

int ReportRowModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant ReportRowModel::data(const QModelIndex& index, int role) const {
    const Row* row = RowAt(index.row());
    if (!row || index.column() < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A row with fewer cells than there are columns shows empty text in the rest.
        return row->cells.value(index.column());
    case Qt::DecorationRole:
        return index.column() == 0 && !row->icon.isNull() ? QVariant(row->icon) : QVariant();
    default:
        return QVariant();
    }
}

QVariant ReportRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_captions.value(section);
}

void ReportRowModel::setColumns(const QStringList& captions) {
    beginResetModel();
    m_captions = captions;
    endResetModel();
}

void ReportRowModel::setColumnCaption(int column, const QString& caption) {
    if (column < 0 || column >= m_captions.size())
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ReportRowModel::AddRow(const QString& key, QStringList cells, const QIcon& icon) {
    // The check comes before any change, so a refused key leaves the model as it was.
    if (m_keys.contains(key))
        throw AppError(35602, QStringLiteral("Key is not unique in collection"),
                       QStringLiteral("ListItems"));
    m_keys.insert(key);
    m_staged.push_back(Row{key, std::move(cells), icon});
    if (m_staged.size() >= static_cast<size_t>(kBatchRows))
        Flush();
}

void ReportRowModel::Reserve(int rows) {
    if (rows <= Count())
        return;
    m_keys.reserve(rows);
    m_rows.reserve(static_cast<size_t>(rows));
}

void ReportRowModel::Flush() {
    // With nothing staged the range below would end before it starts, which beginInsertRows does
    // not allow.
    if (m_staged.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    // The last index is inclusive: 10 published and 3 staged rows announce 10 to 12. The call must
    // precede the insertion so that views still see the old state.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(m_staged.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(m_staged.begin()),
                  std::make_move_iterator(m_staged.end()));
    m_staged.clear();
    endInsertRows();
}

void ReportRowModel::Clear() {
    beginResetModel();
    m_rows.clear();
    m_staged.clear();
    m_keys.clear();
    endResetModel();
}

const ReportRowModel::Row* ReportRowModel::RowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<size_t>(row)];
}

int ReportRowModel::RowOfKey(const QString& key) const {
    // A linear search over published rows; a key that is still staged gives -1.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return static_cast<int>(i);
    return -1;
}

void ReportRowModel::SortByColumn(int column, Qt::SortOrder order) {
    Flush();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selections and the current cell rest on persistent indexes. Their row keys are noted before
    // the sort, because the row numbers mean other rows after it.
    const QModelIndexList before = persistentIndexList();
    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& i : before)
        keys.push_back(m_rows[static_cast<size_t>(i.row())].key);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        // Cells compare as text, so "10" sorts before "9". Both orders use a strict comparison, so
        // rows with equal text keep their sequence either way.
        const int c = a.cells.value(column).localeAwareCompare(b.cells.value(column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QHash<QString, int> position;
    for (size_t i = 0; i < m_rows.size(); ++i)
        position.insert(m_rows[i].key, static_cast<int>(i));
    QModelIndexList after;
    // Unique keys make the position map exact; each index keeps its column and takes its row's new
    // number.
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(position.value(keys[static_cast<size_t>(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

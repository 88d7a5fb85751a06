/*
 * Holds the column objects of a list view and tells the view's model whenever their number
 * changes. The collection owns each ColumnHeader through a unique_ptr, so a pointer handed out
 * stays valid while more columns are added, until Clear destroys them. Columns are numbered from 1
 * for callers and from 0 inside.
 */
#include "ColumnHeaders.h"

#include "ListViewCtl.h"
#include "ListViewModel.h"
#include "platform/core/AppError.h"

ColumnHeader* ColumnHeaders::Add(const Variant& index, const QString& key, const QString& text,
                                 int width, int alignment) {
    // With two columns present, an index must be 3 or be left out. Both checks run before anything
    // is added, so a rejected call leaves the collection as it was.
    if (!index.isEmptyOrNull() && index.toLongLong() != Count() + 1)
        throw AppError(35600, QStringLiteral("Index out of bounds"), "ColumnHeaders");
    // Empty keys may repeat; such columns can be reached by number alone.
    if (!key.isEmpty())
        for (const auto& column : m_columns)
            if (column->m_key == key)
                throw AppError(35602, QStringLiteral("Key is not unique in collection"),
                               "ColumnHeaders");
    const int column = Count();
    m_columns.push_back(std::make_unique<ColumnHeader>(m_view, column));
    ColumnHeader* header = m_columns.back().get();
    header->m_key = key;
    m_view->m_model->columnsChanged();
    header->setText(text);
    header->setWidth(width);
    header->setAlignment(alignment);
    return header;
}

ColumnHeader* ColumnHeaders::Item(const Variant& indexOrKey) const {
    if (indexOrKey.isNumber()) {
        const auto i = indexOrKey.toLongLong();
        // With three columns, 3 gives m_columns[2], while 0 and 4 raise the error.
        if (i < 1 || i > Count())
            throw AppError(35600, QStringLiteral("Index out of bounds"), "ColumnHeaders");
        return m_columns[static_cast<size_t>(i - 1)].get();
    }
    const QString key = indexOrKey.toString();
    for (const auto& column : m_columns)
        if (!key.isEmpty() && column->m_key == key)
            return column.get();
    throw AppError(35601, QStringLiteral("Element not found"), "ColumnHeaders");
}

void ColumnHeaders::Clear() {
    m_columns.clear();
    m_view->m_model->columnsChanged();
}

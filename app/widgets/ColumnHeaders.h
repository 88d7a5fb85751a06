#pragma once

#include "ColumnHeader.h"
#include "platform/core/Variant.h"

#include <QString>

#include <memory>
#include <vector>

class ListViewCtl;

// The columns of a list view, by 1-based number or by key.
class ColumnHeaders {
public:
    static constexpr int DefaultWidth = 1440;

    explicit ColumnHeaders(ListViewCtl* view) : m_view(view) {}
    ColumnHeaders(const ColumnHeaders&) = delete;
    ColumnHeaders& operator=(const ColumnHeaders&) = delete;

    int Count() const { return static_cast<int>(m_columns.size()); }
    // Appends a column (an index, when given, must be Count + 1).
    ColumnHeader* Add(const Variant& index = Variant(), const QString& key = QString(),
                      const QString& text = QString(), int width = DefaultWidth,
                      int alignment = ColumnHeader::lvwColumnLeft);
    ColumnHeader* Item(const Variant& indexOrKey) const;
    ColumnHeader* operator()(const Variant& indexOrKey) const { return Item(indexOrKey); }
    void Clear();

private:
    ListViewCtl* m_view;
    std::vector<std::unique_ptr<ColumnHeader>> m_columns;
};

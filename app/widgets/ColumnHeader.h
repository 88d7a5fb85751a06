#pragma once

#include "platform/core/Variant.h"

#include <QString>

class ListViewCtl;

// One column of a list view in report view. Widths are in twips.
class ColumnHeader {
public:
    enum Alignment { lvwColumnLeft = 0, lvwColumnRight = 1, lvwColumnCenter = 2 };

    ColumnHeader(ListViewCtl* view, int column) : m_view(view), m_column(column) {}

    // 1-based number in the collection; column n shows sub-item n - 1.
    int Index() const { return m_column + 1; }
    int SubItemIndex() const { return m_column; }

    QString Text() const { return m_text; }
    void setText(const QString& text);
    QString Key() const { return m_key; }
    // A key another column of the list has raises error 35602.
    void setKey(const QString& key);
    Variant Tag() const { return m_tag; }
    void setTag(const Variant& tag) { m_tag = tag; }
    int Width() const;
    void setWidth(int twips);
    // Widens the column (never narrows it) so that its title, and a cell
    // holding the sample text, show whole in the list's fonts; a 0 of the
    // sample stands for any digit. A column of width 0 stays hidden.
    void WidenToFit(const QString& cellSample = QString());
    int Alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    // 1-based place from the left; moving a column keeps its sub-items.
    int Position() const;
    void setPosition(int position);

private:
    friend class ColumnHeaders;
    ListViewCtl* m_view;
    int m_column;
    QString m_text;
    QString m_key;
    Variant m_tag;
    int m_alignment = lvwColumnLeft;
};

#pragma once

#include "platform/core/Variant.h"

#include <QColor>
#include <QString>

class ListItem;

// One cell of a list row (column 1 is the row's own text, n + 1 sub-item n),
// handed out by value; it stays valid while its row lives.
class ListSubItem {
public:
    ListSubItem(ListItem* item, int column) : m_item(item), m_column(column) {}

    int Index() const { return m_column; }
    QString Text() const;
    void setText(const QString& text);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    bool Bold() const;
    void setBold(bool bold);
    Variant Tag() const;
    void setTag(const Variant& tag);

private:
    ListItem* m_item;
    int m_column; // 0-based column of the inner list
};

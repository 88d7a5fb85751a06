/*
 * Acts as a handle on one cell: text, colour, font and tag live in the row's item data, so handles
 * on the same cell see the same values.
 */
#include "ListSubItem.h"

#include "ListItem.h"
#include "ListViewCtl.h"

namespace {
constexpr int TagRole = Qt::UserRole + 7;
}

QString ListSubItem::Text() const {
    return m_item->text(m_column);
}

void ListSubItem::setText(const QString& text) {
    m_item->QTreeWidgetItem::setText(m_column, text);
}

QColor ListSubItem::ForeColor() const {
    const QVariant brush = m_item->data(m_column, Qt::ForegroundRole);
    // Without a brush of its own, the cell takes the list's colour.
    if (brush.isValid())
        return brush.value<QBrush>().color();
    return m_item->ListView() ? m_item->ListView()->ForeColor() : QColor(Qt::black);
}

void ListSubItem::setForeColor(const QColor& color) {
    m_item->setForeground(m_column, QBrush(color));
}

bool ListSubItem::Bold() const {
    return m_item->data(m_column, Qt::FontRole).value<QFont>().bold();
}

void ListSubItem::setBold(bool bold) {
    if (!bold) {
        // Removing the font, instead of storing a plain one, lets the cell follow the list's font
        // again.
        m_item->setData(m_column, Qt::FontRole, QVariant());
        return;
    }
    QFont font = m_item->ListView() ? m_item->ListView()->font() : QFont();
    font.setBold(true);
    m_item->setFont(m_column, font);
}

Variant ListSubItem::Tag() const {
    return m_item->data(m_column, TagRole).value<Variant>();
}

void ListSubItem::setTag(const Variant& tag) {
    m_item->setData(m_column, TagRole, QVariant::fromValue(tag));
}

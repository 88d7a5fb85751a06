/*
 * Reads and writes one cell's text and look through its row, keeping no copy, so handles to the
 * same cell agree.
 */
#include "ListSubItem.h"

#include "ListItem.h"
#include "ListViewCtl.h"

QString ListSubItem::Text() const {
    return m_item->cellText(m_column);
}

void ListSubItem::setText(const QString& text) {
    m_item->setCellText(m_column, text);
}

QColor ListSubItem::ForeColor() const {
    // An invalid stored colour counts as none, so setForeColor(QColor()) brings back the list's
    // colour, or black without a list.
    if (const ListItem::CellLook* look = m_item->look(m_column); look && look->fore.isValid())
        return look->fore;
    return m_item->ListView() ? m_item->ListView()->ForeColor() : QColor(Qt::black);
}

void ListSubItem::setForeColor(const QColor& color) {
    m_item->lookFor(m_column).fore = color;
    m_item->changed(m_column);
}

bool ListSubItem::Bold() const {
    const ListItem::CellLook* look = m_item->look(m_column);
    return look && look->bold;
}

void ListSubItem::setBold(bool bold) {
    // Without a look Bold() is already false, so there is nothing to store or announce.
    if (!bold && !m_item->look(m_column))
        return;
    m_item->lookFor(m_column).bold = bold;
    m_item->changed(m_column);
}

Variant ListSubItem::Tag() const {
    const ListItem::CellLook* look = m_item->look(m_column);
    return look ? look->tag : Variant();
}

// Unlike the colour and bold setters, this announces no change.
void ListSubItem::setTag(const Variant& tag) {
    m_item->lookFor(m_column).tag = tag;
}

#include "ListItem.h"

#include "ListViewCtl.h"
#include "platform/core/AppError.h"

ListItem::ListItem(ListViewCtl* view) : QTreeWidgetItem(ItemType), m_view(view) {
    setFlags(flags() | Qt::ItemIsEditable);
}

ListItem::~ListItem() {
    if (m_view)
        m_view->itemDestroyed(this);
}

int ListItem::Index() const {
    QTreeWidget* tree = treeWidget();
    return tree ? tree->indexOfTopLevelItem(const_cast<ListItem*>(this)) + 1 : 0;
}

void ListItem::setKey(const QString& key) {
    if (key == m_key)
        return;
    if (m_view)
        m_view->m_items.keyChanged(this, m_key, key);
    m_key = key;
}

void ListItem::setText(const QString& text) {
    QTreeWidgetItem::setText(0, text);
}

static void checkSubItem(const ListItem* item, int n) {
    const int columns = item->ListView() ? item->ListView()->ColumnHeaders().Count() : 0;
    if (n < 1 || n >= columns)
        throw AppError(35600, QStringLiteral("Index out of bounds"), "ListItem.SubItems");
}

QString ListItem::SubItems(int n) const {
    checkSubItem(this, n);
    return text(n);
}

void ListItem::setSubItems(int n, const QString& text) {
    checkSubItem(this, n);
    QTreeWidgetItem::setText(n, text);
}

ListSubItem ListItem::ListSubItems(int n) {
    checkSubItem(this, n);
    return ListSubItem(this, n);
}

void ListItem::setSmallIcon(const Variant& indexOrKey) {
    m_smallIcon = indexOrKey;
    emitDataChanged();
}

void ListItem::setSelected(bool selected) {
    QTreeWidgetItem::setSelected(selected);
}

void ListItem::setChecked(bool checked) {
    m_checked = checked;
    if (m_view && m_view->Checkboxes())
        setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool ListItem::EnsureVisible() {
    if (!treeWidget())
        return false;
    treeWidget()->scrollToItem(this);
    return true;
}

void ListItem::setIndentAndState(int indent, int stateImage) {
    if (indent == m_indent && stateImage == m_stateImage)
        return;
    m_indent = indent;
    m_stateImage = stateImage;
    emitDataChanged();
}

bool ListItem::operator<(const QTreeWidgetItem& other) const {
    if (m_view && m_view->m_sortTextsReady && other.type() == ItemType)
        return textLess(m_sortText, static_cast<const ListItem&>(other).m_sortText);
    const int column = m_view ? m_view->SortKey() : 0;
    return textLess(text(column), other.text(column));
}

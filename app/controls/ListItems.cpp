/*
 * Gives access to the rows of the tree by 1-based position or by key. The tree owns the rows and
 * their order, while m_keys holds plain pointers to the rows that have a key. Whatever adds,
 * renames or removes a row must keep that hash in step.
 */
#include "ListItems.h"

#include "ListItem.h"
#include "ListViewCtl.h"
#include "platform/core/AppError.h"

#include <memory>

namespace {

[[noreturn]] void outOfBounds() {
    throw AppError(35600, QStringLiteral("Index out of bounds"), "ListItems");
}

} // namespace

int ListItems::Count() const {
    return m_view->topLevelItemCount();
}

ListItem* ListItems::Add(const Variant& index, const Variant& key, const QString& text,
                         const Variant& icon, const Variant& smallIcon) {
    const int count = Count();
    int row = count;
    const bool atPosition = !index.isEmptyOrNull();
    if (atPosition) {
        if (!index.isNumeric())
            outOfBounds();
        const auto i = index.toLongLong();
        if (i < 1 || i > count + 1)
            outOfBounds();
        row = static_cast<int>(i - 1);
    }
    const QString keyText = key.toString();
    // Checked before the row is made, so a duplicate key leaves the list unchanged.
    if (!keyText.isEmpty() && m_keys.contains(keyText))
        throw AppError(35602, QStringLiteral("Key is not unique in collection"), "ListItems");

    auto item = std::make_unique<ListItem>(m_view);
    // The values are set directly, without ListItem's setters, and the key enters the hash only
    // once the row is in the tree.
    item->QTreeWidgetItem::setText(0, text);
    item->m_key = keyText;
    item->m_icon = icon;
    item->m_smallIcon = smallIcon;
    if (m_view->Checkboxes())
        item->setCheckState(0, Qt::Unchecked);
    // The tree takes over ownership on insertion.
    ListItem* added = item.release();
    m_view->insertTopLevelItem(row, added);
    if (!keyText.isEmpty())
        m_keys.insert(keyText, added);
    if (m_view->Sorted())
        m_view->scheduleResort();
    return added;
}

ListItem* ListItems::Item(const Variant& indexOrKey) const {
    // A number is a position; anything else is looked up as a key, so the text "3" means the key
    // "3".
    if (indexOrKey.isNumber()) {
        const auto i = indexOrKey.toLongLong();
        if (i < 1 || i > Count())
            outOfBounds();
        return static_cast<ListItem*>(m_view->topLevelItem(static_cast<int>(i - 1)));
    }
    if (indexOrKey.isEmptyOrNull())
        outOfBounds();
    ListItem* item = m_keys.value(indexOrKey.toString(), nullptr);
    if (!item)
        throw AppError(35601, QStringLiteral("Element not found"), "ListItems");
    return item;
}

void ListItems::Remove(const Variant& indexOrKey) {
    // Deleting a tree item also takes it out of its tree.
    delete Item(indexOrKey);
}

void ListItems::Clear() {
    // Emptied before the rows die, so the hash holds no pointers to deleted rows.
    m_keys.clear();
    m_view->m_dropHighlight = nullptr;
    m_view->m_clearing = true;
    m_view->clear();
    m_view->m_clearing = false;
}

void ListItems::keyChanged(ListItem* item, const QString& oldKey, const QString& newKey) {
    if (!newKey.isEmpty()) {
        ListItem* holder = m_keys.value(newKey, nullptr);
        // Thrown before the hash is touched, so both rows keep their keys.
        if (holder && holder != item)
            throw AppError(35602, QStringLiteral("Key is not unique in collection"), "ListItem");
    }
    if (!oldKey.isEmpty() && m_keys.value(oldKey, nullptr) == item)
        m_keys.remove(oldKey);
    if (!newKey.isEmpty())
        m_keys.insert(newKey, item);
}

void ListItems::forget(ListItem* item) {
    const QString key = item->Key();
    if (!key.isEmpty() && m_keys.value(key, nullptr) == item)
        m_keys.remove(key);
}

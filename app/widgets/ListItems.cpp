#include "ListItems.h"

#include "ListItem.h"
#include "ListRowBatch.h"
#include "ListViewCtl.h"
#include "ListViewModel.h"
#include "SlicedListFill.h"
#include "platform/core/AppError.h"

#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace {

[[noreturn]] void outOfBounds() {
    throw AppError(35600, QStringLiteral("Index out of bounds"), "ListItems");
}

[[noreturn]] void notUnique(const char* source) {
    throw AppError(35602, QStringLiteral("Key is not unique in collection"), source);
}

// Slots of the ascending run: a row, or the key of a row removed. Number
// keys take 63 bits at most (a letter's code, 7 bits, above 56 bits of
// number), so a key shifted left keeps all of them.
static_assert(sizeof(uintptr_t) == sizeof(uint64_t));
static_assert(alignof(ListItem) > 1, "a row's address has its low bit clear");

uintptr_t slotOfRow(ListItem* item) {
    return reinterpret_cast<uintptr_t>(item);
}

uintptr_t emptySlot(uint64_t number) {
    return uintptr_t(number << 1) | 1;
}

ListItem* rowOfSlot(uintptr_t slot) {
    return slot & 1 ? nullptr : reinterpret_cast<ListItem*>(slot);
}

} // namespace

int ListItems::Count() const {
    return m_view->m_model->count();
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
    const uint64_t number = ListItem::numberKeyOf(keyText);
    if (!number && !keyText.isEmpty() && m_keys.contains(keyText))
        notUnique("ListItems");
    if (number && Find(keyText))
        notUnique("ListItems");

    ListItemPtr item(new ListItem(m_view));
    item->setCellTexts({text});
    if (!number && !keyText.isEmpty())
        item->extras().textKey = keyText;
    item->setIcon(icon);
    item->setSmallIcon(smallIcon);
    ListItem* added = item.get();
    if (number) {
        item->m_numberKey = number;
        indexNumberKey(number, added, "ListItems");
    } else if (!keyText.isEmpty()) {
        m_keys.insert(keyText, added);
    }
    if (row == count)
        m_view->m_model->append(std::move(item));
    else
        m_view->m_model->insert(row, std::move(item));
    if (m_view->Sorted())
        m_view->scheduleResort();
    return added;
}

ListItem* ListItems::AddUtf8(uint64_t numberKey, std::span<const QByteArrayView> cells,
                             const Variant& smallIcon) {
    // Filled before it joins the list: nothing to announce yet. Made in the
    // list's arena: a big load makes no heap record per row.
    ListItemPtr item(
        ListItem::newInArena(m_view->m_model->arena(), m_view, cells, &m_view->m_model->heads()));
    item->m_smallIcon = m_view->m_model->iconCode(smallIcon);
    if (item->m_smallIcon == 0xFFFF)
        item->extras().smallIcon = smallIcon;
    ListItem* added = item.get();
    if (numberKey) {
        item->m_numberKey = numberKey;
        indexNumberKey(numberKey, added, "ListItems");
    }
    m_view->m_model->append(std::move(item));
    if (m_view->Sorted())
        m_view->scheduleResort();
    return added;
}

void ListItems::AddBatch(ListRowBatch& batch) {
    ListViewModel& model = *m_view->m_model;
    model.arena().adopt(batch.m_arena);
    std::vector<uint16_t> icons;
    for (const Variant& icon : batch.m_icons)
        icons.push_back(model.iconCode(icon));
    Reserve(Count() + batch.count());
    size_t done = 0;
    // Rows left in the batch by a refused key end with it, in the list's arena now.
    const auto rest = qScopeGuard([&] {
        for (size_t i = done; i < batch.m_rows.size(); ++i)
            ListItem::Deleter()(batch.m_rows[i]);
        batch.m_rows.clear();
    });
    while (done < batch.m_rows.size()) {
        ListItem* row = batch.m_rows[done];
        if (row->m_numberKey)
            indexNumberKey(row->m_numberKey, row, "ListItems");
        ListItemPtr item(row);
        ++done;
        const uint16_t icon = item->m_smallIcon;
        item->m_smallIcon = icons[icon];
        if (item->m_smallIcon == 0xFFFF)
            item->extras().smallIcon = batch.m_icons[icon];
        model.append(std::move(item));
    }
    if (m_view->Sorted())
        m_view->scheduleResort();
}

uintptr_t* ListItems::ascendingSlot(uint64_t number) {
    const auto keyOf = [](uintptr_t slot) {
        const ListItem* row = rowOfSlot(slot);
        return row ? row->m_numberKey : uint64_t(slot >> 1);
    };
    const auto it =
        std::lower_bound(m_ascending.begin(), m_ascending.end(), number,
                         [&keyOf](uintptr_t slot, uint64_t n) { return keyOf(slot) < n; });
    return it != m_ascending.end() && keyOf(*it) == number ? &*it : nullptr;
}

const uintptr_t* ListItems::ascendingSlot(uint64_t number) const {
    return const_cast<ListItems*>(this)->ascendingSlot(number);
}

void ListItems::indexNumberKey(uint64_t number, ListItem* item, const char* source) {
    if (endsAscending(number)) {
        m_ascending.push_back(slotOfRow(item));
        m_ascendingLast = number;
        return;
    }
    if (uintptr_t* slot = ascendingSlot(number)) {
        if (rowOfSlot(*slot))
            notUnique(source);
        *slot = slotOfRow(item);
        return;
    }
    // The key is looked up once: the slot found is the one filled.
    NumberIndex& index = numbersOf(number);
    const qsizetype before = index.size();
    ListItem*& slot = index[number];
    if (index.size() == before)
        notUnique(source);
    slot = item;
    m_numbersMax = std::max(m_numbersMax, number);
}

void ListItems::Reserve(int rows) {
    if (rows <= Count())
        return;
    // A big load mostly brings its keys in order: the run gets the room.
    m_ascending.reserve(size_t(rows));
    m_view->m_model->reserve(rows);
}

ListItem* ListItems::Item(const Variant& indexOrKey) const {
    if (indexOrKey.isNumber()) {
        const auto i = indexOrKey.toLongLong();
        if (i < 1 || i > Count())
            outOfBounds();
        return m_view->m_model->at(static_cast<int>(i - 1));
    }
    if (indexOrKey.isEmptyOrNull())
        outOfBounds();
    ListItem* item = Find(indexOrKey.toString());
    if (!item)
        throw AppError(35601, QStringLiteral("Element not found"), "ListItems");
    return item;
}

ListItem* ListItems::Find(const QString& key) const {
    if (const uint64_t number = ListItem::numberKeyOf(key)) {
        if (const uintptr_t* slot = ascendingSlot(number))
            return rowOfSlot(*slot);
        return numbersOf(number).value(number, nullptr);
    }
    return m_keys.value(key, nullptr);
}

void ListItems::Remove(const Variant& indexOrKey) {
    ListItem* item = Item(indexOrKey);
    m_view->removeRow(item);
}

void ListItems::Reorder(const std::vector<int>& order) {
    if (!m_view->m_model->reorder(order))
        outOfBounds();
}

void ListItems::Clear() {
    m_keys.clear();
    pages::LargePageVector<uintptr_t>().swap(m_ascending);
    m_ascendingLast = 0;
    for (NumberIndex& index : m_numbers)
        index.clear();
    m_numbersMax = 0;
    m_view->clearRows();
    // A fill still running would add rows of what the list showed before.
    SlicedListFill::Stop(*m_view);
}

void ListItems::keyChanged(ListItem* item, const QString& oldKey, const QString& newKey) {
    if (!newKey.isEmpty()) {
        ListItem* holder = Find(newKey);
        if (holder && holder != item)
            notUnique("ListItem");
    }
    forgetKey(item, oldKey);
    if (newKey.isEmpty())
        return;
    if (const uint64_t number = ListItem::numberKeyOf(newKey)) {
        // The run reads a row's key where the row keeps it.
        item->m_numberKey = number;
        indexNumberKey(number, item, "ListItem");
    } else {
        m_keys.insert(newKey, item);
    }
}

void ListItems::forgetKey(ListItem* item, const QString& key) {
    if (key.isEmpty())
        return;
    if (const uint64_t number = ListItem::numberKeyOf(key)) {
        if (uintptr_t* slot = ascendingSlot(number)) {
            if (rowOfSlot(*slot) == item)
                *slot = emptySlot(number);
            return;
        }
        NumberIndex& index = numbersOf(number);
        if (index.value(number, nullptr) == item)
            index.remove(number);
    } else if (m_keys.value(key, nullptr) == item) {
        m_keys.remove(key);
    }
}

void ListItems::forget(ListItem* item) {
    forgetKey(item, item->Key());
}

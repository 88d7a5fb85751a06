// Menu conversion: each item of a menu is marked for the skin's own drawing,
// and a record of what it was is kept to give it back.
#include "ctlMenuSkin.h"

#include "mdGlobals.h"

#include "controls/msghook/Windows.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStyle>

namespace {

using namespace menuskin;

// Converts a menu's items for the skin's own drawing by putting dynamic properties on each action
// and adding a text record to m_cItemRecords. An item's data property holds the 1-based position
// of its record, and its command number is the key to m_actions, which leads from a record back to
// the action. pvInitMenu writes properties, record and map entry together, and measuring and
// painting read them through pvGetItemRecord. A changed caption leads through itemChanged back
// into pvInitMenu. directionChanged edits records in place, and pvRestoreMenus takes the marks
// away again.
const char* const kConverted = "menuskin.ownerDraw";
const char* const kItemData = "menuskin.itemData";
const char* const kType = "menuskin.type";
const char* const kId = "menuskin.id";

// Joins the five fields of a record. A caption holding this character would split into more than
// five, and pvGetItemRecord would then give back an unfilled record.
const QChar kFieldSeparator(1);

// The type flags the item has before conversion.
int32_t itemType(const QAction* action, const QWidget* menu) {
    int32_t type = 0;
    if (action->isSeparator())
        type |= MFT_SEPARATOR;
    const QMenu* own = action->menu();
    if (menu->layoutDirection() == Qt::RightToLeft ||
        (own && own->layoutDirection() == Qt::RightToLeft))
        type |= MFT_RIGHTJUSTIFY;
    if (action->isCheckable() && action->actionGroup() && action->actionGroup()->isExclusive())
        type |= MFT_RADIOCHECK;
    return type;
}

// The menu text with its mnemonics and, after a tab, the shortcut text.
QString itemText(const QAction* action) {
    QString text = action->text();
    if (!action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    return text;
}

} // namespace

bool ctlMenuSkin::IsConverted(const QAction* item) {
    return item && item->property(kConverted).toBool();
}

int32_t ctlMenuSkin::ItemData(const QAction* item) {
    return item ? item->property(kItemData).toInt() : 0;
}

int32_t ctlMenuSkin::ItemType(const QAction* item) {
    return item ? item->property(kType).toInt() : 0;
}

// The number stays on the action as a property, so an item converted a second time keeps it and
// m_actions goes on holding one entry for that action.
int32_t ctlMenuSkin::commandId(QAction* action) {
    const QVariant given = action->property(kId);
    if (given.isValid())
        return given.toInt();
    const int32_t id = m_lNextId++;
    action->setProperty(kId, id);
    return id;
}

void ctlMenuSkin::pvInitMenu(QWidget* menu, bool isBar) {
    if (menu) {
        const int32_t hMenu = msghook::HandleOf(menu);
        for (QAction* action : menu->actions()) {
            int32_t type = itemType(action, menu);
            // A caption changed since the conversion stands for an item the
            // host made anew: it gets a record of its own, as a new item does.
            if (IsConverted(action) && pvGetItemRecord(ItemData(action)).text == itemText(action)) {
                type = action->property(kType).toInt();
            } else {
                const int32_t id = commandId(action);
                m_cItemRecords << QStringList{QString::number(hMenu), itemText(action),
                                              QString::number(type), isBar ? "1" : "0",
                                              QString::number(id)}
                                      .join(kFieldSeparator);
                m_actions[id] = action;
                // The size after the append is the new record's 1-based position, so the very
                // first record gives 1. That leaves 0 to mean no record, which pvGetItemRecord
                // turns away.
                action->setProperty(kItemData, int32_t(m_cItemRecords.size()));
            }
            // MFT_RADIOCHECK is dropped from the property here; for a new item it remains in the
            // record's type field.
            action->setProperty(kType, (type & (MFT_SEPARATOR | MFT_RIGHTJUSTIFY)) | MFT_OWNERDRAW);
            action->setProperty(kConverted, true);
        }
        // Qt measures and draws the items through the skin's style.
        if (menu->style() != m_style.get()) {
            menu->setStyle(m_style.get());
            m_styled.emplace_back(menu);
        }
    }
    Globals().currentControl = this;
}

// A change that leaves the caption alone, such as enabling the item, ends here. Otherwise
// pvInitMenu walks the whole menu again, but items whose caption still matches keep their records.
void ctlMenuSkin::itemChanged(QWidget* menu, QAction* action) {
    if (!menu || !IsConverted(action) || menu->style() != m_style.get() ||
        pvGetItemRecord(ItemData(action)).text == itemText(action))
        return;
    pvInitMenu(menu, menu == m_hMenu);
}

void ctlMenuSkin::pvRestoreMenus(QWidget* menu) {
    const int32_t only = menu ? msghook::HandleOf(menu) : 0;
    for (auto it = m_styled.begin(); it != m_styled.end();) {
        if (!*it || !menu || *it == menu) {
            // A style that someone else has set on the menu since then is left in place.
            if (*it && (*it)->style() == m_style.get())
                (*it)->setStyle(nullptr);
            it = m_styled.erase(it);
        } else {
            ++it;
        }
    }
    int position = 1;
    // The position moves on only past a record that is kept. After a removal the next record
    // slides into the same place, so advancing would skip it.
    while (position <= ItemRecordCount()) {
        const ItemRecord record = pvGetItemRecord(position);
        if (only != 0 && record.hMenu != only) {
            ++position;
            continue;
        }
        const auto it = m_actions.find(record.id);
        // An item whose caption changed has two records under one number. The first one met clears
        // the action and its map entry, and the second finds nothing left to do.
        if (it != m_actions.end()) {
            if (QAction* action = it->second) {
                action->setProperty(kConverted, QVariant());
                action->setProperty(kItemData, QVariant());
                action->setProperty(kType, QVariant());
            }
            m_actions.erase(it);
        }
        m_cItemRecords.removeAt(position - 1);
    }
}

// A position out of range, 0 included, or a record without exactly five fields gives an ItemRecord
// as constructed. pvMeasureItem and pvDrawItem recognise it by a menu handle of 0.
ItemRecord ctlMenuSkin::pvGetItemRecord(int position) const {
    ItemRecord record;
    if (position < 1 || position > ItemRecordCount())
        return record;
    const QStringList fields = m_cItemRecords.at(position - 1).split(kFieldSeparator);
    if (fields.size() != 5)
        return record;
    record.hMenu = fields[0].toInt();
    record.text = fields[1];
    record.type = fields[2].toInt();
    record.isBar = fields[3].toInt() != 0;
    record.id = fields[4].toInt();
    return record;
}

void ctlMenuSkin::directionChanged() {
    // A menu changed sides (a menu shown from the bar takes the bar's
    // direction): its items' records follow.
    for (int position = 1; position <= ItemRecordCount(); ++position) {
        ItemRecord record = pvGetItemRecord(position);
        const auto it = m_actions.find(record.id);
        auto* menu = qobject_cast<QWidget*>(msghook::WindowFromHandle(record.hMenu));
        if (it == m_actions.end() || !it->second || !menu)
            continue;
        QAction* action = it->second;
        const int32_t side = itemType(action, menu) & MFT_RIGHTJUSTIFY;
        if ((record.type & MFT_RIGHTJUSTIFY) == side)
            continue;
        // The side is kept twice and both copies must agree: painting reads it from the record,
        // ItemType from the property.
        record.type = (record.type & ~MFT_RIGHTJUSTIFY) | side;
        QStringList fields = m_cItemRecords.at(position - 1).split(kFieldSeparator);
        fields[2] = QString::number(record.type);
        m_cItemRecords[position - 1] = fields.join(kFieldSeparator);
        action->setProperty(kType, (action->property(kType).toInt() & ~MFT_RIGHTJUSTIFY) | side);
    }
    if (m_selAction)
        m_bSelRightJustified = ItemType(m_selAction) & MFT_RIGHTJUSTIFY;
}

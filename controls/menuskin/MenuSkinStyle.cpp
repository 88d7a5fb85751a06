#include "MenuSkinStyle.h"

#include "ctlMenuSkin.h"

#include "controls/msghook/Windows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

using namespace menuskin;

const char* const kCaught = "menuskin.caught";
// The width of a menu check mark less one, at 96 pixels per inch.
constexpr int kCheckMarkRoom = 12;

// The converted action a measuring request is for: Qt gives no rectangle
// yet, so the first action with the same text (and kind) stands for it.
QAction* measuredAction(const QWidget* widget, const QStyleOptionMenuItem* item) {
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    for (QAction* a : widget->actions()) {
        if (!ctlMenuSkin::IsConverted(a) || a->isSeparator() != separator)
            continue;
        if (separator)
            return a;
        QString text = a->text();
        if (!a->shortcut().isEmpty())
            text += QLatin1Char('\t') + a->shortcut().toString(QKeySequence::NativeText);
        if (text == item->text || a->text() == item->text)
            return a;
    }
    return nullptr;
}

// A menu opened from a menu bar, directly or through other menus.
bool opensFromBar(const QMenu* menu) {
    for (int depth = 0; menu && depth < 32; ++depth) {
        const QMenu* parent = nullptr;
        for (const QObject* holder : menu->menuAction()->associatedObjects()) {
            if (qobject_cast<const QMenuBar*>(holder))
                return true;
            if (const auto* m = qobject_cast<const QMenu*>(holder))
                parent = m;
        }
        menu = parent;
    }
    return false;
}

// The shortcut column a menu adds to its widest item, worked out as the
// menu does: the widest text after a tab, or of a shortcut shown.
int shortcutColumn(const QWidget* widget) {
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (!menu)
        return 0;
    const QFontMetrics metrics = menu->fontMetrics();
    const bool contextMenu = !opensFromBar(menu);
    int width = 0;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QString text = a->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            width = std::max(width, metrics.horizontalAdvance(text.mid(tab + 1)));
        else if (!a->shortcut().isEmpty() && (a->isShortcutVisibleInContextMenu() || !contextMenu))
            width = std::max(
                width, metrics.horizontalAdvance(a->shortcut().toString(QKeySequence::NativeText)));
    }
    return width;
}

// What a default item's bold text takes beyond its measure in the plain
// font.
int boldRoom(const QStyleOptionMenuItem& item) {
    if (item.menuItemType != QStyleOptionMenuItem::DefaultItem)
        return 0;
    QFont bold = item.font;
    bold.setBold(true);
    const QString text = item.text.section(QLatin1Char('\t'), 0, 0);
    return std::max(0, QFontMetrics(bold).horizontalAdvance(text) -
                           QFontMetrics(item.font).horizontalAdvance(text));
}

QAction* drawnAction(const QWidget* widget, const QRect& rect) {
    if (const auto* menu = qobject_cast<const QMenu*>(widget))
        return menu->actionAt(rect.center());
    if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
        return bar->actionAt(rect.center());
    return nullptr;
}

int32_t hostOf(const ctlMenuSkin* skin) {
    return skin && skin->Host() ? msghook::HandleOf(skin->Host()) : 0;
}

} // namespace

MenuSkinStyle::MenuSkinStyle(ctlMenuSkin* skin) : m_skin(skin) {}

bool MenuSkinStyle::IsCaught(const QWidget* widget) {
    return widget && widget->property(kCaught).toBool();
}

void MenuSkinStyle::SetCaught(QWidget* widget, bool caught) {
    if (widget)
        widget->setProperty(kCaught, caught ? QVariant(true) : QVariant());
}

QSize MenuSkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
    // A caught pop-up keeps the size of a window with a frame of three
    // pixels on each side, its items at (1, 2): one more column and two
    // more rows than its items and margins.
    if (type == CT_Menu && IsCaught(widget))
        return size + QSize(1, 2);
    if ((type == CT_MenuItem || type == CT_MenuBarItem) && widget && m_skin) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (QAction* action = measuredAction(widget, item)) {
                MEASUREITEMSTRUCT mis;
                mis.itemID = action->property("menuskin.id").toInt();
                mis.itemData = ctlMenuSkin::ItemData(action);
                if (msghook::SendMessage(hostOf(m_skin), WM_MEASUREITEM, 0,
                                         reinterpret_cast<intptr_t>(&mis)) != 0) {
                    // A pop-up item gets the room of a check mark on top of
                    // what it asked for, as menus give owner-drawn items:
                    // without it the text's last pixels are cut. The measure
                    // holds the shortcut already, and the menu adds its
                    // shortcut column to the widest item, so that is taken
                    // off again.
                    const int extra =
                        type == CT_MenuItem ? kCheckMarkRoom - shortcutColumn(widget) : 0;
                    return {std::max(1, mis.itemWidth + extra + boldRoom(*item)), mis.itemHeight};
                }
            }
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void MenuSkinStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if ((element == CE_MenuItem || element == CE_MenuBarItem) && widget && m_skin) {
        QAction* action = drawnAction(widget, option->rect);
        if (action && ctlMenuSkin::IsConverted(action)) {
            DRAWITEMSTRUCT dis;
            dis.itemID = action->property("menuskin.id").toInt();
            dis.hwndItem = msghook::HandleOf(const_cast<QWidget*>(widget));
            dis.hDC = painter;
            const QRect r = option->rect;
            dis.rcItem = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            dis.itemData = ctlMenuSkin::ItemData(action);
            const bool selected = option->state & State_Selected;
            if (element == CE_MenuBarItem) {
                // Pushed while its pop-up is open, hot while only pointed at.
                const bool open = action->menu() && action->menu()->isVisible();
                if (selected && (open || (option->state & State_Sunken)))
                    dis.itemState |= ODS_SELECTED;
                else if (selected)
                    dis.itemState |= ODS_HOTLIGHT;
            } else if (selected) {
                dis.itemState |= ODS_SELECTED;
            }
            // The menu's default item is drawn in bold, as its device
            // context's font says.
            painter->save();
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                item && item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
                QFont bold = painter->font();
                bold.setBold(true);
                painter->setFont(bold);
            }
            const bool drawn = msghook::SendMessage(hostOf(m_skin), WM_DRAWITEM, 0,
                                                    reinterpret_cast<intptr_t>(&dis)) != 0;
            painter->restore();
            if (drawn)
                return;
        }
    }
    if (element == CE_MenuEmptyArea && IsCaught(widget))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_MenuBarEmptyArea && m_skin)
        m_skin->paintBarShadow(painter, option->rect);
}

void MenuSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    if ((element == PE_PanelMenu || element == PE_FrameMenu) && IsCaught(widget)) {
        const uint32_t message = element == PE_PanelMenu ? WM_ERASEBKGND : WM_NCPAINT;
        msghook::SendMessage(msghook::HandleOf(const_cast<QWidget*>(widget)), message,
                             reinterpret_cast<intptr_t>(painter), 0);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int MenuSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const {
    if (IsCaught(widget) &&
        (metric == PM_MenuPanelWidth || metric == PM_MenuHMargin || metric == PM_MenuVMargin))
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int MenuSkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    if (hint == SH_Menu_Mask && IsCaught(widget))
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

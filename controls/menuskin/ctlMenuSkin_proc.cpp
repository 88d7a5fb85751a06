// The skin's window procedure: the host's messages and those of every
// pop-up menu caught while the host's menu loop runs. Qt's own signals and
// events become the messages, sent through the windows' chains so that the
// handlers above the skin see them too.
#include "ctlMenuSkin.h"

#include "IPopupBackground.h"
#include "MenuSkinStyle.h"
#include "cMenuHook.h"
#include "mdGlobals.h"

#include "controls/msghook/Windows.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

using namespace menuskin;

// Runs the skin's message handling for the host window and its pop-up menus. The Watcher and the
// connected menu signals send messages to the host or the pop-up, and Before passes each one to
// hostBefore or popupBefore by its window handle. The host side converts menus, measures and draws
// items, and notes which item is selected; the pop-up side paints the frame, sets its margins and
// places the window. HookPopupWindow catches a pop-up only while m_bMenuLoop is set, so
// WM_ENTERMENULOOP has to reach the host first. dropPopup ends a catch when the menu hides or is
// destroyed.
QWidget* widgetOf(intptr_t handle) {
    return qobject_cast<QWidget*>(msghook::WindowFromHandle(static_cast<int32_t>(handle)));
}

// One key, such as #123 for handle 123, finds a pop-up's entry in m_cPopupHooks, m_cPopupFrames
// and m_popupBackgrounds alike.
QString keyOf(int32_t hwnd) {
    return QLatin1Char('#') + QString::number(hwnd);
}

// The item's rectangle on the screen.
RECT screenRectOf(QWidget* menu, QAction* action) {
    QRect r;
    if (auto* m = qobject_cast<QMenu*>(menu))
        r = m->actionGeometry(action);
    else if (auto* b = qobject_cast<QMenuBar*>(menu))
        r = b->actionGeometry(action);
    r.translate(menu->mapToGlobal(QPoint(0, 0)));
    // A RECT's right and bottom lie one past the last pixel, a QRect's on it.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

int screenHeightOf_ctlMenuSkin_proc(const QWidget* w) {
    const QScreen* screen = w ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

} // namespace

// Turns what Qt tells of the host, its menus and the caught pop-ups into
// the messages of the window procedure.
class ctlMenuSkin::Watcher : public QObject {
public:
    // Made a child of the skin, so it is deleted together with it.
    explicit Watcher(ctlMenuSkin* skin) : QObject(skin), m_skin(skin) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_skin->m_hWnd) {
            switch (event->type()) {
            // The host may get its menu bar late, so each of these events is a chance to look for
            // it again.
            case QEvent::Polish:
            case QEvent::Show:
            case QEvent::ChildPolished:
                m_skin->hostChanged();
                break;
            case QEvent::LayoutDirectionChange:
                m_skin->directionChanged();
                break;
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
                msghook::SendMessage(msghook::HandleOf(watched), WM_SYSCOLORCHANGE, 0, 0);
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::LayoutDirectionChange) {
            m_skin->directionChanged();
        } else if (event->type() == QEvent::ActionChanged && watched->isWidgetType()) {
            // Seen before the menu lays itself out again, so it measures the
            // new caption.
            m_skin->itemChanged(static_cast<QWidget*>(watched),
                                static_cast<QActionEvent*>(event)->action());
        } else if (event->type() == QEvent::Hide && watched->isWidgetType() &&
                   MenuSkinStyle::IsCaught(static_cast<QWidget*>(watched))) {
            // Hiding goes out as WM_SHOWWINDOW with a wParam of 0, which popupBefore takes as the
            // end of the catch. A menu that is not caught needs no such message.
            msghook::SendMessage(msghook::HandleOf(watched), WM_SHOWWINDOW, 0, 0);
        } else if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) {
            // The bar item is pushed only while its menu shows; a paint of it
            // that ran while the menu was still opening drew it unpushed.
            m_skin->updatePushedItem(static_cast<QWidget*>(watched));
        }
        // Watching takes no event away: host and menus still handle each one themselves.
        return false;
    }

private:
    ctlMenuSkin* m_skin;
};

QStyle* ctlMenuSkin::MenuStyle() const {
    return m_style.get();
}

// Gives null for a pop-up that is not caught at the moment.
const cSubclassThunk* ctlMenuSkin::PopupHook(QWidget* popup) const {
    const QString key = keyOf(msghook::HandleOf(popup));
    for (const auto& [k, hook] : m_cPopupHooks)
        if (k == key)
            return hook.get();
    return nullptr;
}

// May be called as often as wanted, and is, after each change of the menus. m_watched keeps a menu
// from being connected twice, which would double its messages and upset the count in m_openMenus.
void ctlMenuSkin::WatchMenus() {
    if (!m_hWnd)
        return;
    if (!m_watcher) {
        m_watcher = new Watcher(this);
        m_hWnd->installEventFilter(m_watcher);
    }
    // Asking also enters the widget in the list, so the callers must rule out a null pointer first
    // and connect right after a false answer.
    auto watched = [this](QWidget* w) {
        for (const auto& p : m_watched)
            if (p == w)
                return true;
        m_watched.emplace_back(w);
        return false;
    };
    if (auto* bar = qobject_cast<QMenuBar*>(m_hMenu.data()); bar && !watched(bar)) {
        connect(bar, &QMenuBar::hovered, this, [this, bar](QAction* a) { menuHovered(bar, a); });
        bar->installEventFilter(m_watcher);
    }
    for (QAction* control : GetMenuControls()) {
        QMenu* menu = control->menu();
        if (!menu || watched(menu))
            continue;
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuShown(menu); });
        connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuHidden(menu); });
        connect(menu, &QMenu::hovered, this, [this, menu](QAction* a) { menuHovered(menu, a); });
        menu->installEventFilter(m_watcher);
    }
}

void ctlMenuSkin::hostChanged() {
    if (!m_hWnd)
        return;
    const int32_t host = msghook::HandleOf(m_hWnd);
    QWidget* bar = HostMenuBar(m_hWnd);
    // The first bar found is taken up through WM_NCCALCSIZE, which acts only while m_hMenu is
    // empty. A different bar later on needs WM_MDISETMENU, which gives the old one back first.
    if (!m_hMenu && bar)
        msghook::SendMessage(host, WM_NCCALCSIZE, 0, 0);
    else if (bar && bar != m_hMenu)
        msghook::SendMessage(host, WM_MDISETMENU, msghook::HandleOf(bar), 0);
    WatchMenus();
}

// Called on opening and closing. A submenu belongs to no item of the bar, so the loop finds
// nothing to repaint for it.
void ctlMenuSkin::updatePushedItem(QWidget* menu) {
    auto* bar = qobject_cast<QMenuBar*>(m_hMenu.data());
    if (!bar)
        return;
    // The item and the columns its shadow falls on.
    const QMargins shadow =
        barShadowLeft() ? QMargins(kBarShadowWidth, 0, 0, 0) : QMargins(0, 0, kBarShadowWidth, 0);
    for (QAction* item : bar->actions())
        if (item->menu() == menu)
            bar->update(bar->actionGeometry(item).marginsAdded(shadow));
}

void ctlMenuSkin::menuShown(QWidget* menu) {
    updatePushedItem(menu);
    const int32_t host = msghook::HandleOf(m_hWnd);
    // Counts nested menus: a menu and then its submenu bring the count to 1 and 2, and just the
    // first enters the loop. The loop message goes first, so m_bMenuLoop is already set when
    // WM_INITMENUPOPUP is handled.
    if (m_openMenus++ == 0)
        msghook::SendMessage(host, WM_ENTERMENULOOP, 0, 0);
    msghook::SendMessage(host, WM_INITMENUPOPUP, msghook::HandleOf(menu), 0);
}

void ctlMenuSkin::menuHidden(QWidget* menu) {
    updatePushedItem(menu);
    // Closing the submenu takes the count from 2 to 1 and ends here; the last menu goes on. The
    // test for 0 keeps an unmatched hide from wrapping the count.
    if (m_openMenus == 0 || --m_openMenus > 0)
        return;
    const int32_t host = msghook::HandleOf(m_hWnd);
    // The menu closes: no item is selected any more.
    msghook::SendMessage(host, WM_MENUSELECT, intptr_t(0xFFFF) << 16, 0);
    msghook::SendMessage(host, WM_EXITMENULOOP, 0, 0);
}

void ctlMenuSkin::menuHovered(QWidget* menu, QAction* action) {
    // An action from outside this menu's own list has no position here and is ignored.
    const int position = menu->actions().indexOf(action);
    if (position < 0)
        return;
    int32_t flags = MF_HILITE;
    if (action->menu())
        flags |= MF_POPUP;
    // The low word carries the position and the high word the flags, just as menuSelect takes them
    // apart. The third item sends 2 in the low word.
    msghook::SendMessage(msghook::HandleOf(m_hWnd), WM_MENUSELECT,
                         (intptr_t(flags) << 16) | (position & 0xFFFF), msghook::HandleOf(menu));
}

// Does nothing until the host is hooked, nor once its hook has lost the window.
void ctlMenuSkin::Before(bool& bHandled, intptr_t& lReturn, int32_t hwnd, uint32_t uMsg,
                         intptr_t wParam, intptr_t lParam) {
    if (!m_oFrameHook || m_oFrameHook->hwnd() == 0)
        return;
    if (hwnd == m_oFrameHook->hwnd())
        hostBefore(bHandled, lReturn, uMsg, wParam, lParam);
    else
        popupBefore(bHandled, lReturn, hwnd, uMsg, wParam, lParam);
}

void ctlMenuSkin::hostBefore(bool& bHandled, intptr_t& lReturn, uint32_t uMsg, intptr_t wParam,
                             intptr_t lParam) {
    // The skin's own message: wParam picks the action and lParam carries a menu or window handle.
    // An unknown wParam changes nothing but is still marked handled and answered with 1.
    if (uMsg == pvInitMenuMsg()) {
        switch (wParam) {
        case 0:
            pvInitMenu(widgetOf(lParam), false);
            break;
        case 1:
            pvInitMenu(widgetOf(lParam), true);
            break;
        case 2:
            m_bMenuLoop = false;
            break;
        case 3:
            // Starts the loop by hand with the given menu in the bar's place, so that
            // HookPopupWindow will catch pop-ups; wParam 2 ends it.
            m_bMenuLoop = true;
            m_hMenu = widgetOf(lParam);
            break;
        case 4:
            m_hWndMdiFrame = static_cast<int32_t>(lParam);
            break;
        default:
            break;
        }
        bHandled = true;
        lReturn = 1;
        return;
    }
    switch (uMsg) {
    case WM_INITMENUPOPUP: {
        // The host's own handling first, so what it changes is converted.
        const intptr_t r = m_oFrameHook->CallOrigWndProc(uMsg, wParam, lParam).value_or(0);
        pvInitMenu(widgetOf(wParam), false);
        // The host may just have added submenus, and they must be connected before they open.
        WatchMenus();
        bHandled = true;
        lReturn = r;
        break;
    }
    case WM_MEASUREITEM:
        // In these messages wParam is 0 for a menu and a control's number otherwise. An item
        // pvMeasureItem refuses stays unhandled.
        if (wParam == 0 && pvMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) {
            bHandled = true;
            lReturn = 1;
        }
        break;
    case WM_DRAWITEM:
        if (wParam == 0 && pvDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
            bHandled = true;
            lReturn = 1;
        }
        break;
    case WM_NCCALCSIZE:
        // Works just until a bar is found; after that the message passes without effect.
        if (!m_hMenu) {
            m_hMenu = HostMenuBar(m_hWnd);
            if (m_hMenu)
                pvInitMenu(m_hMenu, true);
            WatchMenus();
        }
        break;
    case WM_MENUSELECT:
        menuSelect(bHandled, lReturn, wParam, lParam);
        break;
    case WM_SYSCOLORCHANGE:
        pvRefreshScheme();
        break;
    case WM_NCDESTROY: {
        pvRestoreMenus(nullptr);
        while (!m_cPopupHooks.empty())
            dropPopup(m_cPopupHooks.front().first);
        m_cIcons.Clear();
        m_cPopupFrames.clear();
        m_popupBackgrounds.clear();
        m_oFrameHook->Unsubclass();
        if (m_oMdiClientHook)
            m_oMdiClientHook->Unsubclass();
        auto& globals = Globals();
        // Another skin may have made itself current since, and its entry must stay.
        if (globals.currentControl == this)
            globals.currentControl = nullptr;
        break;
    }
    case WM_MDISETMENU:
        // Setting the same menu again would only convert it anew. For a new one the old menus are
        // given back before m_hMenu changes hands.
        if (static_cast<int32_t>(wParam) != msghook::HandleOf(m_hMenu)) {
            pvRestoreMenus(nullptr);
            m_hMenu = widgetOf(wParam);
            pvInitMenu(m_hMenu, true);
            WatchMenus();
        }
        break;
    case WM_ENTERMENULOOP:
        m_bMenuLoop = true;
        break;
    case WM_EXITMENULOOP:
        m_bMenuLoop = false;
        break;
    default:
        break;
    }
}

void ctlMenuSkin::menuSelect(bool& bHandled, intptr_t& lReturn, intptr_t wParam, intptr_t lParam) {
    if (!m_cPopupHooks.empty()) {
        const QWidget* newest = widgetOf(m_cPopupHooks.back().second->hwnd());
        // The newest pop-up is hooked but not on the screen yet. The message is marked handled and
        // sent again from the event queue. m_bRepost lets this happen once: the second arrival
        // passes through and clears it, so a pop-up that never shows cannot keep the message going
        // round.
        if (newest && !newest->isVisible() && !m_bRepost) {
            // Once more when the newest pop-up has appeared.
            m_bRepost = true;
            const int32_t host = msghook::HandleOf(m_hWnd);
            // Having the skin as context drops the queued call if the skin is deleted first.
            QMetaObject::invokeMethod(
                this,
                [host, wParam, lParam] {
                    msghook::SendMessage(host, WM_MENUSELECT, wParam, lParam);
                },
                Qt::QueuedConnection);
            bHandled = true;
            lReturn = 0;
            return;
        }
    }
    m_bRepost = false;
    QWidget* menu = widgetOf(lParam);
    const int position = static_cast<int>(wParam & 0xFFFF);
    const int flags = static_cast<int>((wParam >> 16) & 0xFFFF);
    QAction* action =
        menu && position < menu->actions().size() ? menu->actions().at(position) : nullptr;
    // For an item without a submenu this is the menu itself. popupBefore compares it with a
    // pop-up's handle to see whether that pop-up belongs to the selected item.
    m_hSelSubMenu =
        action && action->menu() ? msghook::HandleOf(action->menu()) : static_cast<int32_t>(lParam);
    // No item is selected: clearing the parent alone is enough to stop the placing in popupBefore,
    // so the other fields may keep old values.
    if ((flags & MF_SYSMENU) || !action) {
        m_hSelParentMenu = 0;
        return;
    }
    m_selAction = action;
    // Noted in screen coordinates while the item is at hand; pvPlacePopup needs it once the
    // submenu opens.
    m_rcSelItem = screenRectOf(menu, action);
    m_bSelRightJustified = ItemType(action) & MFT_RIGHTJUSTIFY;
    m_hSelParentMenu = static_cast<int32_t>(lParam);
}

void ctlMenuSkin::popupBefore(bool& bHandled, intptr_t& lReturn, int32_t hwnd, uint32_t uMsg,
                              intptr_t wParam, intptr_t lParam) {
    QWidget* popup = widgetOf(hwnd);
    const QString key = keyOf(hwnd);
    cSubclassThunk* hook = nullptr;
    for (const auto& [k, h] : m_cPopupHooks)
        if (k == key)
            hook = h.get();
    // A window the skin has not caught, or has already let go, is left to its own handling.
    if (!hook)
        return;
    switch (uMsg) {
    case WM_ERASEBKGND:
    case WM_PRINT:
    case WM_NCPAINT: {
        // Qt paints the whole window in one: the frame lies under the
        // items at the window's origin.
        auto* p = reinterpret_cast<QPainter*>(wParam);
        if (p && popup) {
            p->save();
            if (uMsg == WM_NCPAINT) {
                // Cuts out the inside so that just the border is painted. In a window 200 by 100
                // the hole is 193 by 94 at (1, 2), leaving 6 columns on the right and 4 rows
                // below. From right to left the 6 columns are on the left.
                QRegion outside(popup->rect());
                outside -= QRegion(popup->isRightToLeft() ? 6 : 1, 2, popup->width() - 7,
                                   popup->height() - 6);
                p->setClipRegion(outside, Qt::IntersectClip);
            }
            // Replaces what is there, alpha included. Blending would let old pixels show through
            // the translucent parts of the frame.
            p->setCompositionMode(QPainter::CompositionMode_Source);
            p->drawImage(0, 0, pvGetPopupFrame(popup));
            p->restore();
        }
        bHandled = true;
        lReturn = uMsg == WM_ERASEBKGND ? 1 : 0;
        // Printing goes on to the contents, which the original procedure draws over the frame just
        // painted.
        if (uMsg == WM_PRINT)
            lReturn = hook->CallOrigWndProc(WM_PRINTCLIENT, wParam, lParam).value_or(0);
        break;
    }
    case WM_NCCALCSIZE: {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        if (params) {
            // A window of 100 by 80 at the origin gets the client rectangle 1, 2, 96, 78. It is
            // written back only when wParam is not 0, which is why HookPopupWindow sends 1.
            RECT rc = params->rgrc[0];
            rc.left += 1;
            rc.top += 2;
            rc.right -= 4;
            rc.bottom -= 2;
            if (wParam != 0) {
                params->rgrc[0] = rc;
                params->rgrc[2] = rc;
            }
        }
        bHandled = true;
        lReturn = 0;
        break;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // A change that does not move the window leaves the noted position as it was.
        if (!pos || (pos->flags & SWP_NOMOVE))
            break;
        // Only the pop-up that drops from the selected item opens toward it:
        // an item the pointer last rested on in the bar, with no menu open
        // since, says nothing of where a pop-up menu (the tray's) goes.
        if (m_hSelParentMenu != 0 && m_hSelSubMenu == hwnd) {
            // A width of 0 in the message stands for not given, and the pop-up's own width is
            // used.
            const QSize size(pos->cx > 0 ? pos->cx : (popup ? popup->width() : 0),
                             popup ? popup->height() : pos->cy);
            const QPoint placed = pvPlacePopup(
                {pos->x, pos->y}, size, m_rcSelItem, m_hSelParentMenu == msghook::HandleOf(m_hMenu),
                m_bSelRightJustified, screenHeightOf_ctlMenuSkin_proc(popup));
            pos->x = placed.x();
            pos->y = placed.y();
        }
        // The frame and its shadow widen the menu after it was placed: it is
        // kept whole on the screen, its right edge included.
        if (const QScreen* screen = popup ? popup->screen() : nullptr) {
            const QRect area = screen->geometry();
            const int width = pos->cx > 0 ? pos->cx : popup->width();
            // On a screen from 0 to 1919 a menu 200 wide starts at 1720 at the latest. The left
            // edge is applied last, so a menu wider than the screen keeps its beginning in view.
            pos->x = std::max(area.left(), std::min(pos->x, area.right() + 1 - width));
        }
        // The final place, after both corrections. HookPopupWindow reads it back to know which
        // part of the screen lies behind the pop-up.
        m_lPopupLeft = pos->x;
        m_lPopupTop = pos->y;
        break;
    }
    case WM_SHOWWINDOW:
    case WM_DESTROY:
        if (uMsg == WM_SHOWWINDOW && wParam != 0)
            break;
        // The original procedure has to run first, because dropPopup takes the hook it is called
        // through away.
        lReturn = hook->CallOrigWndProc(uMsg, wParam, lParam).value_or(0);
        bHandled = true;
        // The window flags stay as the catch left them.
        dropPopup(key);
        break;
    default:
        break;
    }
}

void ctlMenuSkin::dropPopup(const QString& key) {
    for (auto it = m_cPopupHooks.begin(); it != m_cPopupHooks.end(); ++it) {
        if (it->first != key)
            continue;
        // The window may be gone already; then there is no mark or margin to undo and just the
        // hook goes.
        if (QWidget* popup = widgetOf(it->second->hwnd())) {
            MenuSkinStyle::SetCaught(popup, false);
            popup->setContentsMargins(0, 0, 0, 0);
        }
        // Keep the entry alive until it is off the list: it may be the one
        // running this very message.
        std::unique_ptr<cSubclassThunk> hook = std::move(it->second);
        m_cPopupHooks.erase(it);
        hook.reset();
        break;
    }
    m_cPopupFrames.erase(key);
    m_popupBackgrounds.erase(key);
}

// Catches a pop-up, or refreshes one caught before. Outside a menu loop, or without a sink to
// receive the messages, it leaves the pop-up as it is.
void ctlMenuSkin::HookPopupWindow(QWidget* popup) {
    if (!m_bMenuLoop || !popup || !m_sink)
        return;
    const int32_t hwnd = msghook::HandleOf(popup);
    const QString key = keyOf(hwnd);
    cSubclassThunk* hook = nullptr;
    for (const auto& [k, h] : m_cPopupHooks)
        if (k == key)
            hook = h.get();
    if (!hook) {
        auto made = std::make_unique<cSubclassThunk>();
        made->Subclass(popup, m_sink, false, true);
        // These are the messages popupBefore has cases for; a case added there needs its message
        // listed here too.
        made->AddBeforeMsgs({WM_ERASEBKGND, WM_NCCALCSIZE, WM_NCPAINT, WM_WINDOWPOSCHANGING,
                             WM_PRINT, WM_SHOWWINDOW, WM_DESTROY});
        hook = made.get();
        m_cPopupHooks.emplace_back(key, std::move(made));
        popup->installEventFilter(m_watcher);
    }
    // Notes the window flags before the shadow is taken off below. A repeated catch overwrites the
    // note with the flags of that moment.
    hook->SetTag(QVariantList{static_cast<int>(popup->windowFlags())});
    // No frame from the style and no drop shadow, for this menu and every
    // one after it.
    cMenuHook::DropShadow(popup);
    cMenuHook::RemoveShadows();
    // Qt needs this attribute before the native window exists, so a window already created is left
    // alone.
    if (!popup->testAttribute(Qt::WA_WState_Created) &&
        QGuiApplication::platformName() != QLatin1String("xcb"))
        popup->setAttribute(Qt::WA_TranslucentBackground);
    MenuSkinStyle::SetCaught(popup, true);
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = {0, 0, popup->width(), popup->height()};
    // Asks for the margins through the hook just made, so popupBefore remains the one place that
    // sets them. The answer comes back in params.
    msghook::SendMessage(hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<intptr_t>(&params));
    const RECT& client = params.rgrc[0];
    // A pop-up of 200 by 100 has the client rectangle 1, 2, 196, 98, which gives margins of 1, 2,
    // 4 and 2; mirrored they become 4, 2, 1 and 2.
    QMargins margins(client.left, client.top, popup->width() - client.right,
                     popup->height() - client.bottom);
    // A right-to-left frame is mirrored, its shadow on the left.
    if (popup->isRightToLeft())
        margins = QMargins(margins.right(), margins.top(), margins.left(), margins.bottom());
    popup->setContentsMargins(margins);
    // The menu measures itself again without the style's frame.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(popup, &styleChange);
    if (!popup->isVisible())
        return;
    // The new size has to stand before the position is asked for, as the placing keeps the whole
    // width on the screen.
    popup->resize(popup->sizeHint());
    WINDOWPOS pos;
    pos.hwnd = hwnd;
    pos.x = popup->x();
    pos.y = popup->y();
    pos.cx = popup->width();
    pos.cy = popup->height();
    msghook::SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    // popupBefore has changed pos in place. Moving only on a difference spares a needless move.
    if (QPoint(pos.x, pos.y) != popup->pos())
        popup->move(pos.x, pos.y);
    // What lies behind, read now: at the first paint the pop-up is there.
    m_cPopupFrames.erase(key);
    m_popupBackgrounds[key] =
        PopupBackground().Grab(QRect(m_lPopupLeft, m_lPopupTop, popup->width(), popup->height()));
}

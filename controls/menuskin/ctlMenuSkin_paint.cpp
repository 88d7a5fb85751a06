// Item painting: every converted item is drawn into an off-screen surface of
// its own and reaches the menu in one draw.
#include "ctlMenuSkin.h"

#include "cMemoryDC.h"

#include "controls/msghook/Windows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <cmath>
#include <memory>
#include <utility>

namespace {

using namespace menuskin;

// Measures and paints converted menu items. pvMeasureItem and pvDrawItem find the item's record
// through its item data and refuse an item whose number or menu does not match. pvDrawItem then
// prepares a transparent surface, gathers what the helpers need in an ItemPaint, and hands it to
// pvDrawBarItem or pvDrawPopupItem before the surface is copied to the menu. Icons are built on
// magenta, which stands for transparent until TransBlt lays them on the item. On the bar, the
// shadow of the pushed item is laid again after a neighbour is painted.
constexpr OLE_COLOR kMagenta = 0xFF00FF;

int channel(OLE_COLOR c, int shift) {
    return (c >> shift) & 0xFF;
}

// An OLE_COLOR has red in its lowest byte, the reverse of a QRgb. 0x336699 gives red 0x99, green
// 0x66 and blue 0x33.
QRgb argbOf(OLE_COLOR c) {
    return qRgb(channel(c, 0), channel(c, 8), channel(c, 16));
}

// Rounds half to the even neighbour.
int roundEven(double v) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4, unlike std::lround, which would
    // give 3 and 4.
    return static_cast<int>(std::nearbyint(v));
}

// The command number of the menu's last item that is shown: a hidden item
// has no row, as an item taken out of the menu has none; 0 when none is shown.
// DrawText may move the rectangle it is given; each call gets its own.
void drawTextIn(cMemoryDC& dc, const QString& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                int32_t format) {
    dc.DrawText(text, x1, y1, x2, y2, format);
}

// Walks the actions from the end and reads the number commandId stored. pvDrawPopupItem compares
// it with the record's number to find the item that closes the menu.
int32_t lastShownId(int32_t hMenu) {
    const auto* menu = qobject_cast<QWidget*>(msghook::WindowFromHandle(hMenu));
    if (!menu)
        return 0;
    const QList<QAction*> items = menu->actions();
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if ((*it)->isVisible())
            return (*it)->property("menuskin.id").toInt();
    return 0;
}

} // namespace

double ctlMenuSkin::pvHiMetricToPixels(double value) {
    // 15 twips make one pixel at 96 pixels per inch.
    return value * 1440.0 / 2540.0 / 15.0;
}

// A bar item needs its text and 2 pixels; a pop-up item also needs room for the gutter, the arrow
// side and the gaps. For a text 100 wide and H of 22 the bar item is 102 by 22 and the pop-up item
// 100 + 44 + 8 = 152 by 22. A separator keeps the width rule but is 2 high.
std::pair<int32_t, int32_t> ctlMenuSkin::MeasureRule(int32_t textWidth, int32_t H, bool separator,
                                                     bool isBar) {
    const int32_t height = separator ? 2 : H;
    const int32_t width = isBar ? textWidth + 2 : textWidth + 2 * H + 8;
    return {width, height};
}

bool ctlMenuSkin::pvMeasureItem(MEASUREITEMSTRUCT* mis) {
    if (!mis || mis->CtlType != ODT_MENU)
        return false;
    const ItemRecord record = pvGetItemRecord(static_cast<int>(mis->itemData));
    // The item is not one of the skin's, or its record has moved on. It gets a width of 50, its
    // height is left as it came, and false lets the message go on unhandled.
    if (mis->itemID != record.id || record.hMenu == 0) {
        mis->itemWidth = 50;
        return false;
    }
    // An empty surface is enough here: DT_CALCRECT makes DrawText widen the rectangle to the text
    // instead of drawing. The font must be the one pvDrawItem will use, or the text would not fit
    // its item.
    cMemoryDC dc;
    dc.Init(0, 0);
    if (m_bUseSystemFont)
        dc.SetFont(cMemoryDC::SystemMenuFont().get());
    else
        dc.SetFont(m_oFont.get());
    int32_t l = 0, t = 0, r = 0, b = 0;
    dc.DrawText(record.text, l, t, r, b, cMemoryDC::DT_CALCRECT | cMemoryDC::DT_SINGLELINE);
    const auto [w, h] = MeasureRule(r - l, m_scheme.m_lItemHeight,
                                    (record.type & MFT_SEPARATOR) != 0, record.isBar);
    mis->itemWidth = w;
    mis->itemHeight = h;
    return true;
}

// Reads the live action, not the record, so enabling or checking an item needs no new conversion.
// An action that is gone gives 0, which paints as a plain enabled item.
int32_t ctlMenuSkin::pvGetMenuState(int32_t itemID) const {
    const auto it = m_actions.find(itemID);
    if (it == m_actions.end() || !it->second)
        return 0;
    const QAction* action = it->second;
    int32_t state = 0;
    if (!action->isEnabled())
        state |= MF_GRAYED | MF_DISABLED;
    if (action->isChecked())
        state |= MF_CHECKED;
    if (action->menu())
        state |= MF_POPUP;
    return state;
}

// Finds the icon by caption, the shortcut after the tab left out on both sides. The first match
// decides, even when it has no icon, so two items with the same caption share the first one's
// picture.
const IconEntry* ctlMenuSkin::pvFindMenuBitmap(const QString& text) const {
    for (QAction* control : GetMenuControls()) {
        if (control->isSeparator())
            continue;
        if (MenuCaption(control).section(QLatin1Char('\t'), 0, 0) != text)
            continue;
        const int at = m_cIcons.IndexOf(QLatin1Char('#') + pvGetMenuKey(control));
        return at > 0 ? &m_cIcons.Item(at) : nullptr;
    }
    return nullptr;
}

namespace {

// A (B + 2)-square magenta surface with the picture painted on it. A soft
// edge blended onto magenta would pass the transparent copy as a near-magenta
// fringe, so the picture is also laid over the colour it will sit on, and
// every pixel it touches takes that blend instead.
std::unique_ptr<cMemoryDC> iconSurface(int32_t B, const StdPicture& pic, OLE_COLOR mask, int shift,
                                       OLE_COLOR backdrop) {
    const double w = ctlMenuSkin::pvHiMetricToPixels(pic.Width());
    const double h = ctlMenuSkin::pvHiMetricToPixels(pic.Height());
    // Centres the picture in the B + 2 square. With B of 16 and a picture 16 wide, px is (18 - 16)
    // / 2 = 1; a shift of 1 then moves it to 0, up and to the left.
    const int px = roundEven(B + 2 - w) / 2;
    const int py = roundEven(B + 2 - h) / 2;
    auto paintOn = [&](OLE_COLOR ground) {
        auto dc = std::make_unique<cMemoryDC>();
        dc->Init(B + 2, B + 2);
        dc->Cls(ground);
        dc->PaintPicture(pic, px - shift, py - shift, roundEven(w), roundEven(h), 0, 0,
                         cMemoryDC::SRCCOPY, mask);
        return dc;
    };
    auto keyed = paintOn(kMagenta);
    const auto laid = paintOn(backdrop);
    QImage& out = *keyed->hDC();
    const QImage& over = *laid->hDC();
    // The backdrop may be a system colour, so it is translated before it is compared with real
    // pixels.
    const QRgb ground = argbOf(laid->TranslateColor(backdrop));
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb onGround = over.pixel(x, y) | 0xFF000000u;
            // A pixel stays magenta only if the picture left it alone in both paintings. The first
            // test catches a picture pixel that has the ground's own colour, the second one that
            // has magenta's. Setting the alpha bits on both sides makes the comparison one of
            // colour alone.
            if ((out.pixel(x, y) | 0xFF000000u) != 0xFFFF00FFu || onGround != ground)
                out.setPixel(x, y, onGround);
        }
    }
    return keyed;
}

// kNoColor means that the caller named no backdrop, so the usual one for that kind of icon is
// taken.
OLE_COLOR orUsual(OLE_COLOR backdrop, OLE_COLOR usual) {
    return backdrop == kNoColor ? usual : backdrop;
}

} // namespace

// The icons are worked on pixel by pixel on the surface's own image, with
// the colours translated once.
namespace {

constexpr QRgb kMagentaRgb = 0xFFFF00FF;

OLE_COLOR oleOf(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

} // namespace

std::unique_ptr<cMemoryDC> ctlMenuSkin::pvGetNormalIcon(const StdPicture& pic, OLE_COLOR mask,
                                                        OLE_COLOR backdrop) const {
    const int32_t B = m_lBitmapSize;
    auto dc = iconSurface(B, pic, mask, 0, orUsual(backdrop, m_scheme.m_clrGutter));
    QImage& image = *dc->hDC();
    const OLE_COLOR gutter = dc->TranslateColor(m_scheme.m_clrGutter);
    for (int y = 0; y <= B; ++y) {
        for (int x = 0; x <= B; ++x) {
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            // Magenta must pass untouched: once blended with the gutter it would no longer match
            // the colour TransBlt leaves out, and the square around the icon would show.
            if (p != kMagentaRgb)
                image.setPixel(x, y, argbOf(ctlMenuSkin::BlendRgb(gutter, oleOf(p), 70)));
        }
    }
    return dc;
}

std::unique_ptr<cMemoryDC> ctlMenuSkin::pvGetHotIcon(const StdPicture& pic, OLE_COLOR mask,
                                                     OLE_COLOR backdrop) const {
    const int32_t B = m_lBitmapSize;
    auto dc = iconSurface(B, pic, mask, 1, orUsual(backdrop, m_scheme.m_clrSelFill));
    QImage& image = *dc->hDC();
    const QRgb shadow =
        argbOf(ctlMenuSkin::BlendRgb(dc->TranslateColor(m_scheme.m_clrSelFill),
                                     dc->TranslateColor(SysColor(COLOR_BTNSHADOW)), 70));
    auto magenta = [&image](int x, int y) {
        return (image.pixel(x, y) | 0xFF000000u) == kMagentaRgb;
    };
    // Goes from the bottom right to the top left, so that the pixel two up and two left is still
    // as the picture left it. A picture pixel at (3, 3) puts a shadow at (5, 5); in the other
    // direction that shadow would itself cast one at (7, 7). The picture was shifted by 1 to leave
    // room for this.
    for (int y = B + 1; y >= 2; --y) {
        for (int x = B + 1; x >= 2; --x) {
            if (magenta(x, y) && !magenta(x - 2, y - 2))
                image.setPixel(x, y, shadow);
        }
    }
    return dc;
}

std::unique_ptr<cMemoryDC> ctlMenuSkin::pvGetCheckedIcon(const StdPicture& pic, OLE_COLOR mask,
                                                         OLE_COLOR backdrop) const {
    return iconSurface(m_lBitmapSize, pic, mask, 0, orUsual(backdrop, m_scheme.m_clrCheckFill));
}

std::unique_ptr<cMemoryDC> ctlMenuSkin::pvGetDisabledIcon(const StdPicture& pic, OLE_COLOR mask,
                                                          int threshold, OLE_COLOR backdrop) const {
    const int32_t B = m_lBitmapSize;
    auto dc = iconSurface(B, pic, mask, 1, orUsual(backdrop, m_scheme.m_clrGutter));
    QImage& image = *dc->hDC();
    const QRgb shadow = argbOf(dc->TranslateColor(SysColor(COLOR_BTNSHADOW)));
    for (int y = 0; y < B + 2; ++y) {
        for (int x = 0; x < B + 2; ++x) {
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            if (p == kMagentaRgb)
                continue;
            // The weights add up to 255, so white gives 255 and pure red 76. Pixels darker than
            // the threshold become flat shadow and the rest turn transparent, which leaves a
            // one-colour outline of the picture.
            const int luminance = (76 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p)) / 255;
            image.setPixel(x, y, luminance < threshold ? shadow : kMagentaRgb);
        }
    }
    return dc;
}

// One item being drawn, in its own coordinates (left and top are 0) on a
// surface of its own.
struct ctlMenuSkin::ItemPaint {
    // The record, the device context and the surface are held by reference and belong to
    // pvDrawItem, so an ItemPaint must not outlive that call.
    const ItemRecord& record;
    int32_t state; // MF_ flags
    bool selected;
    bool hot;
    bool mirrored;
    int32_t r; // right
    int32_t b; // bottom
    cMemoryDC& dc;
    QImage& surface;
    // The surface's first columns hold a bar item's shadow; the item starts
    // after them.
    bool shadowLeft;
};

// Returns false, with nothing painted, when the structure is not for a menu or its item data,
// number and menu do not all point to the same record. hostBefore then leaves the message
// unhandled.
bool ctlMenuSkin::pvDrawItem(const DRAWITEMSTRUCT* dis) {
    if (!dis || dis->CtlType != ODT_MENU || !dis->hDC)
        return false;
    const ItemRecord record = pvGetItemRecord(static_cast<int>(dis->itemData));
    if (record.hMenu == 0 || dis->itemID != record.id || dis->hwndItem != record.hMenu)
        return false;
    // What stays transparent leaves the menu as it was.
    const int32_t r = dis->rcItem.right - dis->rcItem.left;
    const int32_t b = dis->rcItem.bottom - dis->rcItem.top;
    // The three extra columns are for a bar item's shadow. They stay transparent for a pop-up
    // item.
    QImage surface(r + 3, b + 1, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    cMemoryDC dc;
    dc.Init(r + 3, b + 1, nullptr, &surface);
    dc.SetBackStyle(cMemoryDC::TRANSPARENT);
    if (m_bUseSystemFont)
        dc.SetFont(cMemoryDC::SystemMenuFont().get());
    else
        dc.SetFont(m_oFont.get());
    // The item's own device context is bold for the menu's default item.
    if (dis->hDC->font().bold()) {
        const std::unique_ptr<StdFont> bold = dc.Font();
        bold->SetBold(true);
        dc.SetFont(bold.get());
    }
    const ItemPaint item{record,
                         pvGetMenuState(dis->itemID),
                         (dis->itemState & ODS_SELECTED) != 0,
                         (dis->itemState & ODS_HOTLIGHT) != 0,
                         (record.type & MFT_RIGHTJUSTIFY) != 0,
                         r,
                         b,
                         dc,
                         surface,
                         record.isBar && barShadowLeft()};
    if (record.isBar)
        pvDrawBarItem(item);
    else
        pvDrawPopupItem(item);

    QPainter* p = dis->hDC;
    p->save();
    // The shadow lies outside the item's own rectangle, where the menu's clip would cut it off.
    // The save and restore around it bring the clip back.
    if (record.isBar && item.selected)
        p->setClipping(false);
    // With the shadow on the left, the item begins kBarShadowWidth columns into the surface, so
    // the image is moved left by as much and the item itself still lands at rcItem.left.
    p->drawImage(dis->rcItem.left - (item.shadowLeft ? kBarShadowWidth : 0), dis->rcItem.top,
                 surface);
    p->restore();
    // The rectangle's right and bottom lie one past the item, while a QRect's corners lie inside
    // it, hence the - 1: an item from 0 to 50 becomes columns 0 to 49.
    if (record.isBar)
        paintBarShadow(p, QRect(QPoint(dis->rcItem.left, dis->rcItem.top),
                                QPoint(dis->rcItem.right - 1, dis->rcItem.bottom - 1)));
    return true;
}

void ctlMenuSkin::pvDrawBarItem(const ItemPaint& item) const {
    const MenuScheme& s = m_scheme;
    cMemoryDC& dc = item.dc;
    const int32_t l = item.shadowLeft ? kBarShadowWidth : 0;
    constexpr int32_t t = 0;
    const int32_t r = l + item.r, b = item.b;
    // The shadow columns are filled along with the item, since the shadow below is worked out from
    // the pixels it finds there.
    dc.FillRect(0, t, item.r + kBarShadowWidth, b, s.m_clrBarBack);
    if (item.state & MF_GRAYED) {
        dc.SetForeColor(s.m_clrGrayText);
    } else {
        dc.SetForeColor(s.m_clrText);
        if (item.selected) {
            dc.Rectangle(l, t, r, b, s.m_clrGutter, {}, s.m_clrBorder);
        } else if (item.hot) {
            dc.Rectangle(l, t, r, b, s.m_clrSelFill, {}, s.m_clrSelBorder);
            dc.SetForeColor(s.m_clrSelText);
        }
    }
    drawTextIn(dc, item.record.text, l, t, r, b,
               cMemoryDC::DT_CENTER | cMemoryDC::DT_VCENTER | cMemoryDC::DT_SINGLELINE);
    if (!item.selected)
        return;
    // The shadow darkens the three columns after the item, right of it or,
    // on a right-to-left bar, left of it.
    const QRgb plain = argbOf(dc.TranslateColor(SysColor(COLOR_BTNSHADOW)));
    // The darkening w is 64, 43 and 21 for the three columns, so it fades away from the item. A
    // channel of 255 becomes 191, 212 and 234. With system colours there are just two columns of
    // one flat colour.
    for (int i = 0; i < (s.m_bSysColors ? 2 : 3); ++i) {
        const int w = static_cast<int>(std::lround(64 - 64.0 * i / 3));
        auto keep = [w](int c) { return static_cast<int>(std::lround((255 - w) * c / 255.0)); };
        const int x = item.shadowLeft ? l - 1 - i : r + i;
        // Starts three rows down, so the shadow seems to fall from the item's upper edge.
        for (int j = 3; j <= b - t - 1; ++j) {
            const QRgb p = item.surface.pixel(x, t + j);
            item.surface.setPixel(
                x, t + j,
                s.m_bSysColors ? plain : qRgb(keep(qRed(p)), keep(qGreen(p)), keep(qBlue(p))));
        }
    }
}

// Gives null when the item has no picture, and pvDrawCheckAndIcon then draws a check mark if one
// is due.
std::unique_ptr<cMemoryDC> ctlMenuSkin::pvItemIcon(const ItemPaint& item,
                                                   const QString& caption) const {
    const IconEntry* entry = pvFindMenuBitmap(caption);
    if (!entry || entry->picture.isNothing())
        return nullptr;
    // Each icon blends onto what it will sit on: the check frame's fill, the
    // selection, or the gutter.
    const MenuScheme& s = m_scheme;
    // The order matters: disabled goes before checked, and checked before selected. The gutter's
    // luminance serves as the threshold, so parts of the picture darker than the gutter remain
    // visible.
    if (item.state & MF_DISABLED)
        return pvGetDisabledIcon(entry->picture, entry->mask, pvGetLuminance(s.m_clrGutter),
                                 (item.state & MF_CHECKED) || (m_bSelectDisabled && item.selected)
                                     ? s.m_clrDisabledFill
                                     : s.m_clrGutter);
    if (item.state & MF_CHECKED)
        return pvGetCheckedIcon(entry->picture, entry->mask,
                                item.selected ? s.m_clrCheckFillSel : s.m_clrCheckFill);
    if (item.selected)
        return pvGetHotIcon(entry->picture, entry->mask);
    return pvGetNormalIcon(entry->picture, entry->mask);
}

void ctlMenuSkin::pvDrawPopupItem(const ItemPaint& item) const {
    const MenuScheme& s = m_scheme;
    cMemoryDC& dc = item.dc;
    constexpr int32_t l = 0, t = 0;
    const int32_t r = item.r, b = item.b;
    const int32_t H = s.m_lItemHeight;
    const bool mirrored = item.mirrored;
    // The first part is the caption and the second the shortcut, as itemText joined them. An empty
    // text gives an empty list, so the code below must test the list before taking a part.
    const QStringList parts =
        item.record.text.isEmpty() ? QStringList() : item.record.text.split(QLatin1Char('\t'));
    const bool separator = item.record.type & MFT_SEPARATOR;
    std::unique_ptr<cMemoryDC> icon;
    if (!separator && !parts.isEmpty())
        icon = pvItemIcon(item, parts.first());

    // The gutter, the last item's bottom line, the item's back and the
    // frame's border beside it; a mirrored item is all that mirrored, as its
    // frame is.
    const auto across = [&](int32_t from, int32_t to) {
        // Swaps the ends as well as mirroring them, so the smaller one stays first. With r of 200,
        // the span 0 to 25 becomes 175 to 200.
        return mirrored ? std::pair{r - to, r - from} : std::pair{from, to};
    };
    const auto fill = [&](int32_t from, int32_t top, int32_t to, int32_t bottom, OLE_COLOR c) {
        const auto [x1, x2] = across(from, to);
        dc.FillRect(x1, top, x2, bottom, c);
    };
    fill(l, t, l + H + 3, b, s.m_clrGutter);
    // Painted over the gutter's last row, so it has to come after the gutter fill.
    if (lastShownId(item.record.hMenu) == item.record.id)
        fill(l, b - 1, r - 1, b, s.m_clrMenuBack);
    fill(l + H + 3, t, r - 1, b, s.m_clrMenuBack);
    fill(r - 1, t, r, b, s.m_clrBorder);
    if (separator) {
        // For a separator 2 high, m is 1 and the line fills from 0 to 1. It starts beyond the
        // gutter, and nothing else is drawn for a separator.
        const int32_t m = (t + b) / 2;
        fill(l + H + 10, m - 1, r, m, s.m_clrBorder);
        return;
    }
    // The selection stays 1 pixel clear of the gutter's edge and 2 of the other. With r of 200 it
    // runs from 1 to 198, or from 2 to 199 when mirrored.
    const auto [selLeft, selRight] = across(l + 1, r - 2);
    if (item.state & MF_GRAYED) {
        dc.SetForeColor(s.m_clrGrayText);
        if (m_bSelectDisabled && item.selected)
            dc.Rectangle(selLeft, t, selRight, b - 1, s.m_clrDisabledFill, {},
                         s.m_clrDisabledBorder);
    } else if (item.selected) {
        dc.SetForeColor(s.m_clrSelText);
        dc.Rectangle(selLeft, t, selRight, b - 1, s.m_clrSelFill, {}, s.m_clrSelBorder);
    } else {
        dc.SetForeColor(s.m_clrText);
    }
    // Comes after the selection's rectangle, which would otherwise cover the check frame and the
    // icon.
    pvDrawCheckAndIcon(item, icon.get());
    constexpr int32_t left = cMemoryDC::DT_VCENTER | cMemoryDC::DT_SINGLELINE;
    constexpr int32_t right = left | cMemoryDC::DT_RIGHT;
    // With H of 22 and r of 200 the text lies between 32 and 178, or between 22 and 167 when
    // mirrored. Caption and shortcut share this span and are told apart by alignment, which swaps
    // when mirrored.
    const int32_t tl = mirrored ? l + H : l + H + 10;
    const int32_t tr = mirrored ? r - H - 11 : r - H;
    if (!parts.isEmpty())
        drawTextIn(dc, parts.at(0), tl, t, tr, b - 1, mirrored ? right : left);
    if (parts.size() > 1)
        drawTextIn(dc, parts.at(1), tl, t, tr, b - 1, mirrored ? left : right);
    if (item.state & MF_POPUP)
        pvDrawSubmenuArrow(item);
}

void ctlMenuSkin::pvDrawCheckAndIcon(const ItemPaint& item, cMemoryDC* icon) const {
    const MenuScheme& s = m_scheme;
    cMemoryDC& dc = item.dc;
    constexpr int32_t l = 0, t = 0;
    const int32_t H = s.m_lItemHeight;
    const int32_t B = m_lBitmapSize;
    const int32_t x0 = item.mirrored ? item.r - H - 3 : l;
    const bool checked = item.state & MF_CHECKED;
    if (checked) {
        // With H of 22 and B of 16, a is 2 and c is 0, so the frame is 20 square at (2, 0).
        const int32_t a = (H - B - 1) / 2;
        const int32_t c = (H - B - 5) / 2;
        OLE_COLOR fill = s.m_clrCheckFill;
        OLE_COLOR border = s.m_clrSelBorder;
        if (item.state & MF_DISABLED) {
            fill = s.m_clrDisabledFill;
            border = s.m_clrDisabledBorder;
        } else if (item.selected) {
            fill = s.m_clrCheckFillSel;
        }
        dc.Rectangle(x0 + a, t + c, x0 + a + B + 4, t + c + B + 4, fill, {}, border);
    }
    if (icon) {
        // For the same sizes d is 1 and the 18 square icon goes to (3, 1), one pixel inside the
        // check frame on each side.
        const int32_t d = (H - B - 1) / 2 - 1;
        icon->TransBlt(&item.surface, x0 + d + 2, t + d, B + 2, B + 2, 0, 0, kMagenta);
    } else if (checked) {
        // The check mark drawn where the item has no icon.
        const int32_t cx = item.mirrored ? item.r - 4 - H / 2 : l + H / 2;
        const int32_t my = t + H / 2;
        // Three short strokes go down to the right, and the four of the next loop climb from
        // there, which together make the tick.
        for (int i = 0; i <= 2; ++i)
            dc.DrawLine(cx - 2 + i, my + i - 1, cx - 2 + i, my + i + 1, s.m_clrCheckMark);
        for (int j = 1; j <= 4; ++j)
            dc.DrawLine(cx + j, my - j + 1, cx + j, my - j + 3, s.m_clrCheckMark);
    }
}

void ctlMenuSkin::pvDrawSubmenuArrow(const ItemPaint& item) const {
    const MenuScheme& s = m_scheme;
    cMemoryDC& dc = item.dc;
    constexpr int32_t l = 0, t = 0;
    const int32_t H = s.m_lItemHeight;
    const int32_t my = (t + item.b - 1) / 2;
    const int32_t xa = item.mirrored ? l + (2 * H) / 3 - 4 : item.r - H / 3 - 4;
    // The arrow takes the colour last set for the text, so it turns grey or selected with the
    // caption. pvDrawPopupItem must have chosen that colour before.
    const OLE_COLOR arrow = dc.ForeColor();
    // Draws one column for each n, the tallest first and the tip last. A text height of 17 gives n
    // from 3 to 0: the first column runs from my - 3 to my + 4, three pixels behind the tip at xa.
    for (int n = (s.m_lTextItemHeight + 3) / 6; n >= 0; --n) {
        const int32_t x = item.mirrored ? xa + n : xa - n;
        dc.DrawLine(x, my - n, x, my + n + 1, arrow);
    }
}

// What is painted right of the pushed bar item after it (the next item, the
// bar's empty end) covers its shadow; the shadow is laid over it again.
void ctlMenuSkin::paintBarShadow(QPainter* p, const QRect& painted) const {
    auto* bar = qobject_cast<QMenuBar*>(m_hMenu.data());
    if (!bar || !p)
        return;
    QAction* active = bar->activeAction();
    // Without a visible menu under the active item nothing is pushed, so there is no shadow to
    // repair.
    if (!active || !active->menu() || !active->menu()->isVisible() || !IsConverted(active))
        return;
    const QRect pushed = bar->actionGeometry(active);
    // The pushed item has just brought its own shadow along on its surface; a second layer would
    // make it darker.
    if (pushed == painted)
        return;
    const bool left = barShadowLeft();
    // Covers the same place as the shadow in pvDrawBarItem, from three rows below the top.
    // QRect::right() is the last column inside the item, hence the + 1.
    const QRect strip(left ? pushed.left() - kBarShadowWidth : pushed.right() + 1, pushed.top() + 3,
                      kBarShadowWidth, pushed.height() - 3);
    if (!strip.intersects(painted))
        return;
    p->save();
    // Keeps to the part painted just now. Shadow still standing beside it would be darkened twice,
    // as the shade is translucent black.
    p->setClipRect(painted, Qt::IntersectClip);
    const QColor plain =
        QColor::fromRgb(argbOf(cMemoryDC().TranslateColor(SysColor(COLOR_BTNSHADOW))));
    for (int i = 0; i < (m_scheme.m_bSysColors ? 2 : 3); ++i) {
        const QColor shade =
            m_scheme.m_bSysColors
                ? plain
                : QColor(0, 0, 0, static_cast<int>(std::lround(64 - 64.0 * i / 3)));
        p->fillRect(
            QRect(left ? strip.right() - i : strip.left() + i, strip.top(), 1, strip.height()),
            shade);
    }
    p->restore();
}

// Both the item's surface and the repair in paintBarShadow ask here, so the two agree on the side.
// Without a menu bar the answer is right.
bool ctlMenuSkin::barShadowLeft() const {
    const auto* bar = qobject_cast<const QMenuBar*>(m_hMenu.data());
    return bar && bar->isRightToLeft();
}

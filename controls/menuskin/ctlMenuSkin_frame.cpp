// The pop-up's own frame: a flat border with the gutter running through, an
// opening toward the pushed bar item, and a soft shadow over what lay behind.
#include "ctlMenuSkin.h"

#include "IPopupBackground.h"
#include "cMemoryDC.h"

#include "controls/msghook/Windows.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <cmath>

namespace {

using namespace menuskin;

// Blends black over the pixel at the weight; a pixel nothing lies behind
// becomes black at that alpha, for the compositor to blend.
void darken(QImage& image, int x, int y, int weight) {
    // Callers don't clip, so shadow strips running past a small image end here, as does a weight
    // of zero or less.
    if (!image.rect().contains(x, y) || weight <= 0)
        return;
    const QRgb p = image.pixel(x, y);
    if (qAlpha(p) == 0) {
        image.setPixel(x, y, qRgba(0, 0, 0, weight));
        return;
    }
    auto keep = [weight](int c) {
        // Weight 64 keeps 191/255 of a channel, so 200 becomes 150.
        return static_cast<int>(std::lround((255 - weight) * c / 255.0));
    };
    image.setPixel(x, y, qRgba(keep(qRed(p)), keep(qGreen(p)), keep(qBlue(p)), qAlpha(p)));
}

int screenHeightOf(const QWidget* w) {
    const QScreen* screen = w ? w->screen() : nullptr;
    // Without a screen the height is 0, and the fits-below test in pvGetPopupFrame then normally
    // fails.
    return screen ? screen->geometry().height() : 0;
}

} // namespace

QPoint ctlMenuSkin::pvPlacePopup(QPoint pos, QSize size, const RECT& selItem, bool fromBar,
                                 bool rightJustified, int32_t screenHeight) {
    const int32_t height = size.height();
    int32_t x = pos.x();
    int32_t y = pos.y();
    if (fromBar) {
        // bottom is excluded, so bottom - 1 is the bar item's last row, and the pop-up overlaps
        // it. Opening upward, a 104 high pop-up over an item at 700 goes to 600; with a frame
        // width of 3 its lower border row then falls on row 700.
        if (y > selItem.bottom - 1)
            y = selItem.bottom - 1;
        else
            y = selItem.top - (height - 4);
        // The mirrored frame's right edge is the window's.
        if (rightJustified)
            x = selItem.right - size.width();
    } else {
        // A sub-menu lines up with its item's top, or is pushed up until it ends at the screen's
        // lower edge.
        if (selItem.top + height < screenHeight)
            y = selItem.top;
        else
            y = screenHeight - height;
    }
    // A pop-up taller than the screen keeps its top visible.
    return {x, std::max(y, 0)};
}

QImage ctlMenuSkin::pvBuildPopupFrame(const FrameLook& look, const QImage& background) {
    if (look.rightJustified) {
        // The background is flipped before and after, so it ends up unmirrored and only the frame
        // changes sides. Clearing the flag in the copy ends the recursion after one level.
        FrameLook leftToRight = look;
        leftToRight.rightJustified = false;
        return pvBuildPopupFrame(leftToRight, background.mirrored(true, false))
            .mirrored(true, false);
    }
    const int32_t W = look.W;
    const int32_t Wh = look.Wh;
    // At least one pixel each way, since a QImage of zero size is null and can't be drawn on.
    QImage image(std::max(W, 1), std::max(Wh, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!background.isNull()) {
        const QImage behind = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Copied pixels are made opaque so that darken blends into them; parts the background
        // doesn't cover stay transparent and get black with alpha instead.
        for (int y = 0; y < std::min(Wh, behind.height()); ++y)
            for (int x = 0; x < std::min(W, behind.width()); ++x)
                image.setPixel(x, y, behind.pixel(x, y) | 0xFF000000u);
    }
    cMemoryDC dc;
    dc.Init(W, Wh, nullptr, &image);
    // With W 200, Wh 104 and F 3 the frame is 195 by 101, which leaves columns 195 to 197 and rows
    // 101 to 103 for the shadow.
    const int32_t fw = W - 2 * look.F + 1;
    const int32_t fh = Wh - 2 * look.F + 3;
    dc.Rectangle(0, 0, fw, fh, look.window, {}, look.border);
    dc.FillRect(1, 2, look.H + 4, fh - 2, look.gutter);

    int32_t sStart = 3;
    const int32_t sEnd = fw + 2;
    if (look.opening == FrameOpening::Top) {
        // Paints gutter colour over the border between the corners, joining the pop-up to its bar
        // item.
        dc.FillRect(1, 0, look.barW - 1, 1, look.gutter);
    } else if (look.opening == FrameOpening::Bottom) {
        dc.FillRect(1, fh - 1, look.barW - 1, fh, look.gutter);
        // The lower shadow starts past the bar item, which would otherwise be darkened too.
        sStart = look.barW;
    }

    if (look.sysColors) {
        dc.FillRect(sStart, fh, sEnd, fh + 2, look.btnShadow);
        dc.FillRect(fw, 3, fw + 2, fh, look.btnShadow);
        return image;
    }
    // Fades in over the first four pixels and out over the last three.
    auto p = [](int v) { return v <= 6 ? (v - 2) / 4.0 : 1.0; };
    // Columns fw, fw + 1 and fw + 2 get 3/4, 1/2 and 1/4.
    auto q = [fw](int x) { return x >= fw ? (fw + 3 - x) / 4.0 : 1.0; };
    for (int k = 0; k <= 2; ++k) {
        // Full weights are 64, 42.7 and 21.3 going outward; at x = 3 the first row gets a quarter,
        // 16.
        const double full = 64 - 64.0 * k / 3;
        for (int x = sStart; x <= sEnd; ++x)
            darken(image, x, fh + k, static_cast<int>(std::lround(p(x) * q(x) * full)));
        // Stops above row fh because the bottom strip already covers the corner, which would be
        // darkened twice.
        for (int y = 3; y <= fh - 1; ++y)
            darken(image, fw + k, y, static_cast<int>(std::lround(p(y) * full)));
    }
    return image;
}

QImage ctlMenuSkin::pvGetPopupFrame(QWidget* popup) {
    if (!popup)
        return {};
    const QString key = QLatin1Char('#') + QString::number(msghook::HandleOf(popup));
    // The first build fixes size, colours and opening: later calls return that image until its
    // entry is removed.
    if (const auto it = m_cPopupFrames.find(key); it != m_cPopupFrames.end())
        return it->second;
    const cMemoryDC colours;
    FrameLook look;
    look.W = popup->width();
    look.Wh = popup->height();
    look.F = m_scheme.m_lFrameWidth;
    look.H = m_scheme.m_lItemHeight;
    look.border = colours.TranslateColor(m_scheme.m_clrBorder);
    look.gutter = colours.TranslateColor(m_scheme.m_clrGutter);
    look.window = colours.TranslateColor(SysColor(COLOR_WINDOW));
    look.btnShadow = colours.TranslateColor(SysColor(COLOR_BTNSHADOW));
    look.sysColors = m_scheme.m_bSysColors;
    look.rightJustified = popup->isRightToLeft();
    if (auto* bar = qobject_cast<QMenuBar*>(m_hMenu.data())) {
        for (QAction* a : bar->actions()) {
            QMenu* sub = a->menu();
            // The opening needs the active bar item whose menu is the selected sub-menu; without a
            // match the border stays closed. The empty check also protects first() and last()
            // below.
            if (bar->activeAction() != a || !sub || msghook::HandleOf(sub) != m_hSelSubMenu ||
                sub->actions().isEmpty())
                continue;
            // Pop-up and bar rectangles are both mapped to global coordinates, so that they can be
            // compared.
            const QRect first = sub->actionGeometry(sub->actions().first())
                                    .translated(sub->mapToGlobal(QPoint(0, 0)));
            const QRect last = sub->actionGeometry(sub->actions().last())
                                   .translated(sub->mapToGlobal(QPoint(0, 0)));
            const QRect item = bar->actionGeometry(a).translated(bar->mapToGlobal(QPoint(0, 0)));
            look.barW = item.width();
            const int itemsHeight = (last.y() + last.height()) - first.y();
            if (item.y() + item.height() + itemsHeight + 2 * look.F <= screenHeightOf(popup))
                look.opening = FrameOpening::Top;
            else if (last.y() + last.height() > item.y())
                look.opening = FrameOpening::Bottom;
            break;
        }
    }
    // Stays null when nothing was captured for this key, and the shadow is then built on
    // transparency.
    QImage behind;
    if (const auto it = m_popupBackgrounds.find(key); it != m_popupBackgrounds.end())
        behind = it->second;
    QImage frame = pvBuildPopupFrame(look, behind);
    m_cPopupFrames[key] = frame;
    return frame;
}

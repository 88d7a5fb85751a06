// The colour scheme and item sizes the painting reads, worked out once per
// refresh.
#include "ctlMenuSkin.h"

#include "IMenuSkinDisplay.h"
#include "cMemoryDC.h"

#include "platform/registry/Registry.h"

#include <QApplication>

#include <cmath>

namespace {

using namespace menuskin;

// The RGB value of a colour under the application palette; black when it
// does not translate.
OLE_COLOR translate(OLE_COLOR colour) {
    // The kNoColor marker is answered here, before any palette lookup.
    if (colour == kNoColor)
        return 0;
    const QColor c = ToQColor(colour, QApplication::palette());
    if (!c.isValid())
        return 0;
    return FromQColor(c) & 0xFFFFFF;
}

// The low byte of an OLE_COLOR is red, so shift 0 gives red, 8 green and 16 blue.
int channel_ctlMenuSkin_scheme(OLE_COLOR c, int shift) {
    return (c >> shift) & 0xFF;
}

} // namespace

// Resolves both colours first, as BlendRgb works on plain channel bytes and would misread a system
// colour index.
ctlMenuSkin::OLE_COLOR ctlMenuSkin::pvBlendColor(OLE_COLOR a, OLE_COLOR b, int weight) {
    return BlendRgb(translate(a), translate(b), weight);
}

// The weight is the share of a out of 255 and must stay within 0 to 255: 255 returns a, 0 returns
// b. Channels round to nearest, so weight 70 with channels 0 and 100 gives 185 * 100 / 255 = 72.5,
// stored as 73.
ctlMenuSkin::OLE_COLOR ctlMenuSkin::BlendRgb(OLE_COLOR a, OLE_COLOR b, int weight) {
    OLE_COLOR result = 0;
    for (int shift : {0, 8, 16}) {
        const double mixed = (weight * channel_ctlMenuSkin_scheme(a, shift) +
                              (255 - weight) * channel_ctlMenuSkin_scheme(b, shift)) /
                             255.0;
        result |= (static_cast<int>(std::lround(mixed)) & 0xFF) << shift;
    }
    return result;
}

// The three weights add up to 255, so the result stays within 0 to 255: white gives 255, black 0
// and pure red 76.
int ctlMenuSkin::pvGetLuminance(OLE_COLOR colour) {
    const OLE_COLOR c = translate(colour);
    return (76 * channel_ctlMenuSkin_scheme(c, 0) + 150 * channel_ctlMenuSkin_scheme(c, 8) +
            29 * channel_ctlMenuSkin_scheme(c, 16)) /
           255;
}

// The comparison minds case and needs the whole prefix, so an empty or shorter name does not
// match.
bool ctlMenuSkin::IsHighContrastSchemeName(const QString& current) {
    static const QString prefix = QStringLiteral("High Contrast");
    return current.left(prefix.size()) == prefix;
}

// The registry's scheme name is asked only when the display says no. A failed read or a value that
// is no string counts as no high contrast.
bool ctlMenuSkin::pvIsHighContrast() {
    if (menuskin::Display().DesktopHighContrast())
        return true;
    registry::Value value;
    if (registry::queryValue(HKEY_CURRENT_USER, QStringLiteral("Control Panel\\Appearance"),
                             QStringLiteral("Current"), 1024, &value) != registry::Status::Ok)
        return false;
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ)
        return false;
    return IsHighContrastSchemeName(value.text);
}

// The second height never falls below the first. Text 13 with bitmap 16 gives 20 and 23; with
// bitmap 12 both are 20.
std::pair<int32_t, int32_t> ctlMenuSkin::pvItemHeights(int32_t textHeight, int32_t bitmapSize) {
    const int32_t text = textHeight + 7;
    return {text, std::max(text, bitmapSize + 7)};
}

void ctlMenuSkin::pvRefreshScheme() {
    MenuScheme& s = m_scheme;
    // The frame widths of a 96-dpi desktop: edge 2, dialog frame 3.
    s.m_lEdgeWidth = 2;
    s.m_lFrameWidth = 3;
    const bool highContrast = pvIsHighContrast();
    // With 256 colours or fewer, or in high contrast, the fills are unblended system colours.
    s.m_bSysColors = menuskin::Display().ColorDepth() <= 8 || highContrast;
    if (s.m_bSysColors) {
        s.m_clrSelBorder = SysColor(COLOR_BTNTEXT);
        if (highContrast) {
            s.m_clrSelFill = SysColor(COLOR_HIGHLIGHT);
            s.m_clrSelText = SysColor(COLOR_HIGHLIGHTTEXT);
        } else {
            s.m_clrSelFill = SysColor(COLOR_WINDOW);
            s.m_clrSelText = SysColor(COLOR_WINDOWTEXT);
        }
        s.m_clrCheckFill = s.m_clrCheckFillSel = s.m_clrDisabledFill = s.m_clrSelFill;
        s.m_clrCheckMark = s.m_clrSelText;
        s.m_clrBorder = s.m_clrDisabledBorder = SysColor(COLOR_BTNTEXT);
        s.m_clrGutter = SysColor(COLOR_BTNFACE);
        s.m_clrText = SysColor(COLOR_MENUTEXT);
    } else {
        s.m_clrSelBorder = SysColor(COLOR_HIGHLIGHT);
        // The blends build on each other, so their order counts: the selection fill feeds both
        // check fills, and the gutter below feeds the disabled fill.
        s.m_clrSelFill = pvBlendColor(SysColor(COLOR_HIGHLIGHT), SysColor(COLOR_WINDOW), 70);
        s.m_clrSelText = SysColor(COLOR_MENUTEXT);
        s.m_clrCheckFill = pvBlendColor(SysColor(COLOR_WINDOW), s.m_clrSelFill, 128);
        s.m_clrCheckMark = SysColor(COLOR_MENUTEXT);
        s.m_clrCheckFillSel = pvBlendColor(
            pvBlendColor(SysColor(COLOR_HIGHLIGHT), s.m_clrSelFill, 128), s.m_clrSelFill, 128);
        s.m_clrBorder = SysColor(COLOR_BTNSHADOW);
        s.m_clrGutter = pvBlendColor(SysColor(COLOR_BTNFACE), SysColor(COLOR_WINDOW), 214);
        s.m_clrText = SysColor(COLOR_WINDOWTEXT);
        s.m_clrDisabledBorder = SysColor(COLOR_BTNSHADOW);
        s.m_clrDisabledFill = pvBlendColor(s.m_clrGutter, SysColor(COLOR_WINDOW), 128);
    }
    s.m_clrGrayText = SysColor(COLOR_GRAYTEXT);
    // Menus are flat here, so the bar's colour is fixed now.
    s.m_clrBarBack = translate(SysColor(COLOR_MENUBAR));
    s.m_clrMenuBack = SysColor(COLOR_WINDOW);

    int32_t textHeight = 0;
    {
        cMemoryDC dc;
        dc.Init(0, 0);
        if (m_bUseSystemFont)
            dc.SetFont(cMemoryDC::SystemMenuFont().get());
        else
            dc.SetFont(m_oFont.get());
        textHeight = dc.TextHeight(QStringLiteral("ABCH"));
    }
    std::tie(s.m_lTextItemHeight, s.m_lItemHeight) = pvItemHeights(textHeight, m_lBitmapSize);
    keepSquare();
    pvInitMenu(m_hMenu, true);
}

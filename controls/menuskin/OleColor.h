#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

// Colours as the menu skin keeps them: an RGB value 0x00BBGGRR, or a
// reference to a system colour (0x80000000 + index) that is looked up in the
// application palette only when drawn, so a theme change shows at once.
namespace menuskin {

using OLE_COLOR = int32_t;

constexpr OLE_COLOR kNoColor = -1;
constexpr uint32_t kSysColorFlag = 0x80000000u;

enum SysColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};

constexpr OLE_COLOR RGB(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr OLE_COLOR SysColor(int index) {
    return static_cast<OLE_COLOR>(kSysColorFlag | static_cast<uint32_t>(index & 0xFF));
}
constexpr bool IsSysColor(OLE_COLOR c) {
    return c != kNoColor && (static_cast<uint32_t>(c) & kSysColorFlag) != 0;
}

// The palette colour a system colour stands for; an RGB value as it is.
// Invalid for kNoColor.
QColor ToQColor(OLE_COLOR c, const QPalette& palette);
// The RGB value (0x00BBGGRR) of a colour, or kNoColor for an invalid one.
OLE_COLOR FromQColor(const QColor& c);

} // namespace menuskin

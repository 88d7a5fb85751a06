#include "OleColor.h"

#include <array>

namespace menuskin {

namespace {

struct RoleOf {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Every system colour index has its palette role; those without a close
// counterpart take the nearest one.
constexpr std::array<RoleOf, 31> kRoles{{
    {QPalette::Active, QPalette::Button},          // scroll bar
    {QPalette::Active, QPalette::Dark},            // desktop
    {QPalette::Active, QPalette::Highlight},       // active caption
    {QPalette::Active, QPalette::Mid},             // inactive caption
    {QPalette::Active, QPalette::Window},          // menu
    {QPalette::Active, QPalette::Base},            // window
    {QPalette::Active, QPalette::Shadow},          // window frame
    {QPalette::Active, QPalette::WindowText},      // menu text
    {QPalette::Active, QPalette::Text},            // window text
    {QPalette::Active, QPalette::HighlightedText}, // caption text
    {QPalette::Active, QPalette::Button},          // active border
    {QPalette::Active, QPalette::Button},          // inactive border
    {QPalette::Active, QPalette::Dark},            // MDI workspace
    {QPalette::Active, QPalette::Highlight},       // highlight
    {QPalette::Active, QPalette::HighlightedText}, // highlight text
    {QPalette::Active, QPalette::Button},          // button face
    {QPalette::Active, QPalette::Mid},             // button shadow
    {QPalette::Disabled, QPalette::WindowText},    // grey text
    {QPalette::Active, QPalette::ButtonText},      // button text
    {QPalette::Disabled, QPalette::WindowText},    // inactive caption text
    {QPalette::Active, QPalette::Light},           // button highlight
    {QPalette::Active, QPalette::Shadow},          // dark shadow
    {QPalette::Active, QPalette::Midlight},        // 3-D light
    {QPalette::Active, QPalette::ToolTipText},     // tooltip text
    {QPalette::Active, QPalette::ToolTipBase},     // tooltip background
    {QPalette::Active, QPalette::Window},          // (unused index)
    {QPalette::Active, QPalette::Link},            // hot-tracked item
    {QPalette::Active, QPalette::Highlight},       // caption gradient
    {QPalette::Active, QPalette::Mid},             // inactive caption gradient
    {QPalette::Active, QPalette::Highlight},       // flat menu selection
    {QPalette::Active, QPalette::Window},          // flat menu bar
}};

} // namespace

QColor ToQColor(OLE_COLOR c, const QPalette& palette) {
    if (c == kNoColor)
        return {};
    if (IsSysColor(c)) {
        const auto index = static_cast<size_t>(c & 0xFF);
        if (index >= kRoles.size())
            return QColor(Qt::black);
        const RoleOf r = kRoles[index];
        QColor resolved = palette.color(r.group, r.role);
        resolved.setAlpha(255);
        return resolved;
    }
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

OLE_COLOR FromQColor(const QColor& c) {
    return c.isValid() ? RGB(c.red(), c.green(), c.blue()) : kNoColor;
}

} // namespace menuskin

#pragma once

#include "controls/menuskin/IMenuSkinDisplay.h"

#include <QColor>
#include <QPalette>

namespace menuskin {

// A screen of a chosen depth with a chosen desktop high-contrast setting.
class FixedDisplay : public IMenuSkinDisplay {
public:
    int ColorDepth() const override { return depth; }
    bool DesktopHighContrast() const override { return highContrast; }
    int depth = 32;
    bool highContrast = false;
};

// The classic palette: highlight &H6A240A, window &HFFFFFF, button face
// &HC8D0D4 (values are &HBBGGRR).
inline QPalette classicPalette() {
    QPalette p;
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    p.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
    return p;
}

} // namespace menuskin

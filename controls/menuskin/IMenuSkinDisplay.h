#pragma once

#include <memory>

namespace menuskin {

// What the colour scheme reads of the screen and the desktop.
class IMenuSkinDisplay {
public:
    virtual ~IMenuSkinDisplay() = default;
    // Bits per pixel of the screen.
    virtual int ColorDepth() const = 0;
    // The desktop's own high-contrast setting.
    virtual bool DesktopHighContrast() const = 0;
};

// The screen and desktop the program runs on, unless a test set another.
const IMenuSkinDisplay& Display();
// Null brings the real one back.
void SetDisplay(std::shared_ptr<IMenuSkinDisplay> display);

} // namespace menuskin

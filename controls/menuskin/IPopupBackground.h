#pragma once

#include <QImage>
#include <QRect>

#include <memory>

namespace menuskin {

// What lies on the screen where a pop-up menu is about to appear, for its
// shadow to darken.
class IPopupBackground {
public:
    virtual ~IPopupBackground() = default;
    // Null where the screen cannot be read: the frame then starts
    // transparent and the pop-up is made translucent.
    virtual QImage Grab(const QRect& screenRect) const = 0;
};

// The screen, unless a test set another.
const IPopupBackground& PopupBackground();
// Null brings the screen back.
void SetPopupBackground(std::shared_ptr<IPopupBackground> background);

} // namespace menuskin

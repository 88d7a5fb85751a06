/*
 * Supplies the picture of the screen beneath a pop-up, read through Qt on an X server, or taken
 * from a replacement kept in a shared slot.
 */
#include "IPopupBackground.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace menuskin {

namespace {

// Only an X server lets a program read the root window; a compositor of
// another kind keeps the screen to itself.
class ScreenBackground : public IPopupBackground {
public:
    QImage Grab(const QRect& screenRect) const override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return {};
        // The rectangle's top-left corner picks the screen; a corner outside every screen falls
        // back to the primary one.
        QScreen* screen = QGuiApplication::screenAt(screenRect.topLeft());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return {};
        // grabWindow counts from the screen's own corner, while the rectangle is in desktop
        // coordinates. On a screen starting at x 1920, a pop-up at x 2000 is grabbed from x 80.
        const QRect geometry = screen->geometry();
        return screen
            ->grabWindow(0, screenRect.x() - geometry.x(), screenRect.y() - geometry.y(),
                         screenRect.width(), screenRect.height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
};

std::shared_ptr<IPopupBackground>& current_PopupBackground() {
    static std::shared_ptr<IPopupBackground> background;
    return background;
}

} // namespace

const IPopupBackground& PopupBackground() {
    static const ScreenBackground screen;
    const auto& set = current_PopupBackground();
    return set ? *set : static_cast<const IPopupBackground&>(screen);
}

void SetPopupBackground(std::shared_ptr<IPopupBackground> background) {
    current_PopupBackground() = std::move(background);
}

} // namespace menuskin

/*
 * Answers the colour scheme's questions from Qt's primary screen and the desktop setting, or from
 * a replacement that SetDisplay puts in the one shared slot.
 */
#include "IMenuSkinDisplay.h"

#include "platform/desktop/HighContrast.h"

#include <QGuiApplication>
#include <QScreen>

namespace menuskin {

namespace {

class ScreenDisplay : public IMenuSkinDisplay {
public:
    int ColorDepth() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 32;
    }
    bool DesktopHighContrast() const override { return desktop::HighContrastOn(); }
};

std::shared_ptr<IMenuSkinDisplay>& current() {
    static std::shared_ptr<IMenuSkinDisplay> display;
    return display;
}

} // namespace

const IMenuSkinDisplay& Display() {
    static const ScreenDisplay screen;
    const auto& set = current();
    // The slot owns the replacement and SetDisplay may destroy it, so a reference got here must
    // not be kept across that call.
    return set ? *set : static_cast<const IMenuSkinDisplay&>(screen);
}

void SetDisplay(std::shared_ptr<IMenuSkinDisplay> display) {
    current() = std::move(display);
}

} // namespace menuskin

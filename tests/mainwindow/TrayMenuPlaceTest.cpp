/*
 * Checks where the tray menu opens, given the icon's rectangle, the pointer, the menu's size and
 * the free area of the screen. Each table row is one call compared with the expected top-left
 * corner.
 */
#include "app/mainwindow/TrayMenuPlace.h"

#include <gtest/gtest.h>

namespace {

// A 1280x1024 screen with a panel 30 pixels high along its top or bottom.
const QRect kBelowTopPanel(0, 30, 1280, 994);
const QRect kAboveBottomPanel(0, 0, 1280, 994);
const QSize kMenu(160, 140);

TEST(TrayMenuPlaceTest, TheMenuOpensAgainstItsIconWholeOutsideThePanel) {
    const struct {
        const char* what;
        QRect icon;
        QPoint pointer;
        QRect free;
        QPoint expected;
    } cases[] = {
        {"an icon in a top panel: below it", QRect(1200, 7, 16, 16), QPoint(1161, 45),
         kBelowTopPanel, QPoint(1120, 30)},
        {"an icon in a bottom panel: above it", QRect(1200, 1001, 16, 16), QPoint(1205, 1010),
         kAboveBottomPanel, QPoint(1120, 854)},
        {"an icon at the left end: from its left", QRect(4, 1001, 16, 16), QPoint(9, 1010),
         kAboveBottomPanel, QPoint(4, 854)},
        {"no place for the icon: at the pointer, kept whole", QRect(), QPoint(1250, 1010),
         kAboveBottomPanel, QPoint(1120, 854)},
        {"nothing known of the screen: at the pointer", QRect(), QPoint(600, 400), QRect(),
         QPoint(600, 400)},
    };
    // With the menu 160 wide, x = 1200 would end at 1360, so it moves back to 1280 - 160 = 1120.
    // Above a bottom panel y is 994 - 140 = 854.
    for (const auto& c : cases)
        EXPECT_EQ(TrayMenuPlace(c.icon, c.pointer, kMenu, c.free), c.expected) << c.what;
}

} // namespace

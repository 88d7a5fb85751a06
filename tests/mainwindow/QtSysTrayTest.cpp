#include "app/mainwindow/QtSysTray.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The icon's own window is made by Qt only beside a tray host; a widget of
// its name stands for it.
TEST(QtSysTrayTest, AQuickSecondRightClickOnTheIconIsARightClick) {
    const struct {
        const char* what;
        const char* widget;
        Qt::MouseButton button;
        int rightClicks;
    } cases[] = {
        {"right, on the icon", "QSystemTrayIconSys", Qt::RightButton, 1},
        {"left, on the icon: the icon's own double click", "QSystemTrayIconSys", Qt::LeftButton, 0},
        {"right, on another window", "F_MAIN", Qt::RightButton, 0},
    };
    for (const auto& c : cases) {
        QtSysTray tray;
        QSignalSpy up(&tray, &SysTray::MouseUp);
        QWidget icon;
        icon.setObjectName(QLatin1String(c.widget));
        QTest::mouseDClick(&icon, c.button);
        EXPECT_EQ(up.count(), c.rightClicks) << c.what;
        if (!up.isEmpty()) {
            EXPECT_EQ(up.first().first().toInt(), 2) << c.what;
        }
    }
}

} // namespace

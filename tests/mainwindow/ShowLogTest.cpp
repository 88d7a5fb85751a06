/*
 * Runs the main window's log command and checks which of two viewer forms opens for each value of
 * the global gUiDirection: 2 gives F_DocLogLeft, 1 gives F_DocLogRight. The tests set that global
 * before the command, then look the form up by its object name. They also check that a repeated
 * request keeps the loaded viewer, that destroying the window removes the viewers, and that Esc
 * works in two steps.
 */
#include "MainWindowFixture.h"

#include "app/cards/F_DocLogLeft.h"
#include "app/cards/F_DocLogRight.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"

#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlideCalendar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using ShowLogTest = MainWindowTest;

// The log viewers shown, by form name.
QStringList viewersShown() {
    // Qt promises no order for top-level widgets, so callers compare the whole list when one
    // viewer is expected and otherwise use the size or contains.
    QStringList names;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<DocLogForm*>(top) && top->isVisible())
            names << top->objectName();
    return names;
}

TEST_F(ShowLogTest, TheTextDirectionPicksTheViewerAndItGoesWithTheWindow) {
    auto w = startWindow();
    gUiDirection = 2;
    w->RunMenuCommand("Mbt_ShowLog");
    EXPECT_EQ(viewersShown(), QStringList{"F_DocLogLeft"});
    QWidget* left = LoadedForm(QStringLiteral("F_DocLogLeft"));
    w->tbrMain_ButtonClick("LogBook");
    EXPECT_EQ(LoadedForm(QStringLiteral("F_DocLogLeft")), left) << "one viewer at a time";

    gUiDirection = 1;
    // The left viewer stays open when the direction changes, hence two viewers afterwards.
    w->RunMenuCommand("Mbt_ShowLog");
    EXPECT_EQ(viewersShown().size(), 2);
    EXPECT_TRUE(IsFormLoaded(QStringLiteral("F_DocLogRight")));

    // The viewers read through the window's log, so they close with it
    // (their calendars' own menus included).
    w.reset();
    EXPECT_TRUE(viewersShown().isEmpty());
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("F_DocLogLeft")));
    // The global outlives this test, so it goes back to 2 for whatever runs next.
    gUiDirection = 2;
}

TEST_F(ShowLogTest, TheViewerShowsWholeDatesAndEscClosesIt) {
    auto w = startWindow();
    gUiDirection = 2;
    w->RunMenuCommand("Mbt_ShowLog");
    auto* viewer = qobject_cast<DocLogForm*>(LoadedForm(QStringLiteral("F_DocLogLeft")));
    ASSERT_TRUE(viewer);
    const ListViewCtl& list = *viewer->Listv_DocLog;
    EXPECT_GT(list.columnWidth(0),
              QFontMetrics(list.font()).horizontalAdvance(QStringLiteral("00-00-0000 00:00")) +
                  ListViewCtl::IconSize);

    QApplication::setActiveWindow(viewer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    // Esc slides a dropped calendar up first, then closes the viewer.
    viewer->Butt_SetDateFr->click();
    ASSERT_TRUE(viewer->Calendar1->isDown());
    viewer->DATE_FR->setFocus();
    QTest::keyClick(viewer->DATE_FR, Qt::Key_Escape);
    EXPECT_FALSE(viewer->Calendar1->isDown());
    EXPECT_TRUE(viewersShown().contains("F_DocLogLeft"));
    QTest::keyClick(viewer->DATE_FR, Qt::Key_Escape);
    EXPECT_FALSE(viewersShown().contains("F_DocLogLeft"));
}

} // namespace

#include "MainWindowFixture.h"

#include "app/cards/F_DocLogLeft.h"
#include "app/cards/F_DocLogRight.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"

#include <QApplication>

namespace {

using ShowLogTest = MainWindowTest;

// The log viewers shown, by form name.
QStringList viewersShown() {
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
    w->RunMenuCommand("Mbt_ShowLog");
    EXPECT_EQ(viewersShown().size(), 2);
    EXPECT_TRUE(IsFormLoaded(QStringLiteral("F_DocLogRight")));

    // The viewers read through the window's log, so they close with it
    // (their calendars' own menus included).
    w.reset();
    EXPECT_TRUE(viewersShown().isEmpty());
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("F_DocLogLeft")));
    gUiDirection = 2;
}

} // namespace

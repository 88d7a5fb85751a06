/*
 * Gives each forms test a clean start and end: no file dialog answer installed and F_ACTIVEX
 * unloaded. In between, TearDown deletes leftover top-level windows but leaves F_ACTIVEX to its
 * own Unload.
 */
#include "FormsFixture.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/OpenArgs.h"
#include "app/foundation/frmAbout_E.h"

#include <QCoreApplication>
#include <QEvent>

void FormsTest::flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FormsTest::SetUp() {
    TallybookTest::SetUp();
    F_ACTIVEX::Unload();
    setFileDialogRunner({});
}

void FormsTest::TearDown() {
    setFileDialogRunner({});
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (!w->parent() && w->objectName() != QLatin1String("F_ACTIVEX"))
            w->deleteLater();
    // deleteLater only posts an event, so it is delivered here, before the base fixture is taken
    // down.
    flushDeletes();
    F_ACTIVEX::Unload();
    TallybookTest::TearDown();
}

/*
 * Puts the scripted scanner in after the base fixture is up, and on the way down removes windows,
 * scanner and base fixture in that order.
 */
#include "ScanEntryFixture.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/scan/F_SCAN.h"
#include "app/scan/f_Scan2.h"

#include <QApplication>
#include <QDir>

void ScanEntryFixture::SetUp() {
    PaneTest::SetUp();
    m_twain = std::make_unique<ScriptedTwainInstalled>();
    // Borrowed from m_twain, so it is good only until TearDown resets that.
    twain = &**m_twain;
    LOAD_DEFALT();
}

void ScanEntryFixture::TearDown() {
    // Cards, dialogs and the scan windows go before the window they belong to.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w.get() && top->isVisible() && !qobject_cast<F_MAIN*>(top))
            top->close();
    if (w) {
        delete w->ScanWindow();
        delete w->ScanBufferWindow();
    }
    // Runs the deferred deletes of the windows closed above while the scanner and the main window
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    F_ACTIVEX::Unload();
    m_twain.reset();
    PaneTest::TearDown();
}

QString ScanEntryFixture::scanFolder(int32_t id, const QString& name) {
    const QString dir = home().path("scan-" + name);
    QDir().mkpath(dir);
    addFolderRow(id, name);
    exec("UPDATE T_FOLDERS SET SCAN_STORE=? WHERE FOLDER_ID=?", {Variant(dir), Variant(id)});
    return dir;
}

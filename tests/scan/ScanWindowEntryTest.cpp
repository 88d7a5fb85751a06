// The scan window opened from the main window on both engines: a folder
// without a scan folder, and the program's end during a paused run.
#include "ScanEntryFixture.h"
#include "Watchdog.h"
#include "WhenModalShows.h"

#include "app/docmodel/F_Folder.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/scan/EZTwain.h"
#include "app/scan/F_SCAN.h"
#include "app/scan/ScanHandover.h"
#include "tests/support/ScriptedTwain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

class ScanWindowEntryTest : public ScanEntryFixture {};

// The message keeps its words and says where the folder is set; Yes opens
// the folder's card, and a scan folder set there is taken at once.
TEST_P(ScanWindowEntryTest, AFolderWithoutAScanFolderSaysWhereToSetItAndOffersItsCard) {
    addFolderRow(3, "Plain");
    start();
    clickNode(node(3));
    boxes().answer(vbNo);
    w->RunMenuCommand("Mbt_SCAN_IMG");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    const QString said = boxes().texts()[0];
    EXPECT_TRUE(said.startsWith(LangText(29))) << said.toStdString();
    EXPECT_TRUE(said.contains("\"Scan To:\" in the Folder Card")) << said.toStdString();
    EXPECT_TRUE(said.contains("Options > Scanning")) << said.toStdString();
    EXPECT_EQ(boxes().boxes()[0].buttons(), vbYesNo);
    EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
    EXPECT_FALSE(w->ScanWindow());

    const QString dir = home().path("scans-plain");
    QDir().mkpath(dir);
    boxes().clear();
    boxes().answer(vbYes);
    QString cardFor;
    WhenModalShows<F_Folder> editor([&](F_Folder& card) {
        cardFor = card.FOLD_NAME->text();
        card.SCAN_STORE->setText(dir);
        card.btn_Ok_Click();
    });
    w->RunMenuCommand("Mbt_SCAN_IMG");
    EXPECT_EQ(cardFor, "Plain");
    ASSERT_TRUE(w->ScanWindow());
    EXPECT_EQ(NzString(gScanLink.path), dir);
    EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), 3);
    EXPECT_EQ(boxes().boxes().size(), 1u) << boxes().lastText().toStdString();
}

// The session ends (or Terminate runs) while a multipage run waits for the
// user's next page: the run stops, the scan window closes and the program's
// event loop ends within a second.
TEST_P(ScanWindowEntryTest, TheProgramsEndStopsAPausedRunWithinASecond) {
    scanFolder(2, "Docs");
    SaveScanImageFormat("TIF");
    w = makeWindow([](MainWindowServices& s) {
        s.endProcess = [](int code) { QCoreApplication::exit(code); };
    });
    w->Form_Load();
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    clickNode(node(2));
    w->RunMenuCommand("Mbt_SCAN_IMG");
    QPointer<F_SCAN> scan = w->ScanWindow();
    ASSERT_TRUE(scan);
    twain->feed(ScriptedTwain::PageSpec{}, 3);

    QElapsedTimer sinceEnd;
    bool ended = false;
    QObject::connect(scan->objPageFeader, &clsPageFeader::StartWait, [&] {
        QTimer::singleShot(100, [&] {
            sinceEnd.start();
            w->EndSession();
        });
    });
    QTimer::singleShot(0, [&] {
        scan->ScanTbr_ButtonClick("scan");
        ended = true;
    });
    const Watchdog watchdog(std::chrono::seconds(30), "the program's end during a paused run");
    QCoreApplication::exec();
    EXPECT_TRUE(ended);
    EXPECT_LT(sinceEnd.elapsed(), 1000);
    EXPECT_EQ(twain->calls.count("TWAIN_Acquire"), 1);
    EXPECT_EQ(twain->calls.count("TWAIN_CloseSourceManager"), 2)
        << "the run closes the source, then the window does";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(scan);
}

LINK_LIST_ENGINES(ScanWindowEntryTest);

} // namespace

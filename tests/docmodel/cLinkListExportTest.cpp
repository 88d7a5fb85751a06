#include "XlsxReader.h"
#include "cLinkListTest.h"

#include "app/foundation/SystemHelpers.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

namespace {

constexpr int kLinks = 2000;

// A folder of a few thousand links shown in the list: enough that writing
// them takes a while on a thread of its own.
class LinkListExportTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gComputerName = Variant("THISPC");
        const QString values = QStringLiteral("1, 'Link ' || i, '/srv/docs/doc' || i || '.pdf', 0");
        if (isServer())
            exec(QStringLiteral("INSERT INTO T_LINKS (FOLDER_ID, NAME, PATH, SHARED) SELECT ") +
                 values + QStringLiteral(" FROM generate_series(1, %1) AS n(i)").arg(kLinks));
        else
            exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < %1) INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, "
                                "PATH, SHARED) SELECT i, ")
                     .arg(kLinks) +
                 values + QStringLiteral(" FROM n"));
        // Slices of a few rows: the export is asked for while the list still
        // fills, as a user may ask for it on a big folder.
        SlicedListFill::SetSliceRows(100);
        links->LoadListByFolder(Variant(int32_t(1)));
        ASSERT_LT(ctl->ListItems().Count(), kLinks) << "the list still fills";
    }
    void TearDown() override {
        SlicedListFill::SetSliceRows(0);
        LinkListDbTest::TearDown();
    }
    static QString exportFolder() { return AppPaths::home() + QStringLiteral("/export"); }
    // Every entry of the export folder, hidden ones included.
    static QStringList exportFiles() {
        return QDir(exportFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Exports while a timer acts on the progress window as a user would: each
    // time the event loop runs, onProgress gets the window (null until it is
    // made).
    void exportWatched(const std::function<void(QProgressDialog*)>& onProgress) {
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            onProgress(
                ctl->window()->findChild<QProgressDialog*>(QStringLiteral("ExportProgress")));
        });
        watch.start();
        links->ExportToExcell(0, QStringLiteral("Inbox"));
    }

    // Exports, holding the work at `step` until act, run on the window's
    // thread with the progress window, says it is done: what act does then
    // surely happens at that step however fast the work is. Returns whether
    // act was done.
    bool exportHeldAt(LinkExportStep step, const std::function<bool(QProgressDialog*)>& act) {
        std::atomic<bool> held{false};
        std::promise<void> release;
        const std::future<void> released = release.get_future();
        bool done = false;
        SetLinkExportStepHook([&](LinkExportStep reached) {
            if (reached != step)
                return;
            held = true;
            // Bounded only so a broken export fails the test instead of hanging it.
            released.wait_for(std::chrono::seconds(30));
        });
        exportWatched([&](QProgressDialog* progress) {
            if (held && !done && progress && act(progress)) {
                done = true;
                release.set_value();
            }
        });
        SetLinkExportStepHook(nullptr);
        return done;
    }
    static bool clickCancel(QProgressDialog* progress) {
        auto* button = progress->findChild<QPushButton*>();
        if (button)
            button->click();
        return button;
    }
};

TEST_P(LinkListExportTest, RunsBesideTheWindowAndWritesEveryRow) {
    EXPECT_TRUE(exportHeldAt(LinkExportStep::WritingRows, [](QProgressDialog*) { return true; }))
        << "the window's event loop ran during the export";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();

    ASSERT_EQ(launches().openedFiles().size(), 1);
    const QString saved = launches().openedFiles().value(0);
    EXPECT_EQ(exportFiles(), QStringList{QFileInfo(saved).fileName()}) << "no temporary file left";
    const XlsxReader r(saved);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r.rowTexts(1), (QStringList{QString(), "Tallybook Report for folder: Inbox"}));
    EXPECT_EQ(r.rowTexts(2), (QStringList{"No", "Name", "Full Path", "File size"}));
    ASSERT_EQ(r.lastRow(), kLinks + 2);
    for (int i = 1; i <= kLinks; ++i) {
        const ListItem* item = ctl->ListItems().Item(Variant(int32_t(i)));
        const QStringList expected{item->SubItems(1), item->Text(), item->SubItems(2), "0"};
        ASSERT_EQ(r.rowTexts(i + 2), expected) << "row " << i + 2;
    }
    EXPECT_TRUE(r.cell(QStringLiteral("D%1").arg(kLinks + 2))->isNumber);
}

TEST_P(LinkListExportTest, CancelledLeavesNoFile) {
    const bool cancelled = exportHeldAt(LinkExportStep::WritingRows, clickCancel);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(launches().opened.isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(exportFiles(), QStringList()) << "neither the workbook nor a temporary file";
}

// The last step, compressing the whole workbook, cannot stop: the window says
// so, and a Cancel given then still leaves no workbook and opens none.
TEST_P(LinkListExportTest, ACancelWhileTheWorkbookIsFinishedLeavesNoFile) {
    const bool cancelled = exportHeldAt(LinkExportStep::Finishing, [](QProgressDialog* progress) {
        return progress->labelText() == QStringLiteral("Finishing the workbook...") &&
               clickCancel(progress);
    });
    ASSERT_TRUE(cancelled) << "the window said the workbook was being finished";
    EXPECT_TRUE(launches().opened.isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(exportFiles(), QStringList()) << "neither the workbook nor a temporary file";
}

// The export folder cannot be used: a file stands where it belongs, before the
// export starts or while the rows are written.
TEST_P(LinkListExportTest, FailureIsToldOnceAndLeavesNothing) {
    const auto blockFolder = [] {
        QDir(exportFolder()).removeRecursively();
        QFile f(exportFolder());
        return f.open(QIODevice::WriteOnly);
    };
    for (const bool whileWriting : {false, true}) {
        SCOPED_TRACE(whileWriting ? "while writing" : "before");
        boxes().clear();
        QDir(exportFolder()).removeRecursively();
        QFile::remove(exportFolder());
        if (whileWriting) {
            ASSERT_TRUE(exportHeldAt(LinkExportStep::WritingRows,
                                     [&](QProgressDialog*) { return blockFolder(); }));
        } else {
            ASSERT_TRUE(blockFolder());
            exportWatched([](QProgressDialog*) {});
        }
        const QStringList told = boxes().texts();
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(exportFolder())))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("it is not a folder")))
            << told[0].toStdString();
        EXPECT_TRUE(launches().opened.isEmpty());
        EXPECT_TRUE(QFileInfo(exportFolder()).isFile()) << "nothing was written beside it";
        EXPECT_EQ(QDir(AppPaths::home()).entryList({QStringLiteral("*.xlsx")}, QDir::Files),
                  QStringList());
    }
}

LINK_LIST_ENGINES(LinkListExportTest);

} // namespace

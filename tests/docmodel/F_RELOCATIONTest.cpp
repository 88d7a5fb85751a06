/*
 * Tests the dialog that moves stored links from one folder to another, working on three links
 * whose paths are read back afterwards. A test sets gUiDirection if it needs another direction,
 * calls load(), fills the old and new folder boxes and ends with OK, Cancel or the close box. It
 * then checks the paths and whether the dialog counts as unloaded. Unloading and deletion are
 * separate steps: the tests still read a dialog just after it closed, and pending deletions run
 * only when posted events are delivered. Since a loaded dialog is handed out again by the next
 * Load, every round has to close its own.
 */
#include "FolderBrowseAnswer.h"
#include "cLinkListTest.h"

#include "TextInk.h"

#include "app/docmodel/F_RELOCATION.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SystemHelpers.h"
#include "controls/shellpath/ShellPath.h"
#include "platform/ui/MsgBox.h"
#include "tests/support/CutCaptions.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class RetargetDialogTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 2 stands for left to right and 1 for right to left, as the cases of the first test pair
        // them.
        gUiDirection = 2;
        owner = std::make_unique<QWidget>();
        const QString here = GetMachineName().toString();
        addLink({1, "a", "/docs/a.doc", Variant("ann"), Variant(here)});
        addLink({1, "b", "/docs/sub/b.doc", Variant("ann"), Variant(here)});
        // "/docs2" starts with the same characters as "/docs" but is another folder, so matching
        // by bare prefix would wrongly move this link.
        addLink({1, "c", "/docs2/c.doc", Variant("ann"), Variant(here)});
    }
    void TearDown() override {
        setFileDialogRunner({});
        owner.reset();
        // Objects passed to deleteLater() go away only when their DeferredDelete event is
        // delivered. No event loop runs between tests, so the events are sent by hand, for all
        // receivers, before the base class takes down the rest.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        F_ACTIVEX::Unload();
        LinkListDbTest::TearDown();
    }
    // The returned pointer is not the test's to delete. It may be read after closing, but not once
    // the deferred deletions have been delivered.
    F_RELOCATION* load() {
        F_RELOCATION* dialog = F_RELOCATION::Load(owner.get(), links.get());
        dialog->show();
        return dialog;
    }
    QStringList paths() {
        return rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"));
    }
    QStringList renameLog() { return rows(QStringLiteral("SELECT PathBefore FROM T_RENAMELOG")); }

    std::unique_ptr<QWidget> owner;
};

TEST_P(RetargetDialogTest, ItLoadsWithItsTextsAndThePlacesOfTheReadingDirection) {
    struct Case {
        uint8_t direction;
        Qt::LayoutDirection layout;
        bool labelsRight;
    };
    for (const Case& c : {Case{2, Qt::LeftToRight, false}, Case{1, Qt::RightToLeft, true}}) {
        gUiDirection = c.direction;
        F_RELOCATION* dialog = load();
        EXPECT_EQ(dialog->windowTitle(), LangText(119));
        EXPECT_EQ(dialog->Lbl_PathOld->text(), LangText(120));
        EXPECT_EQ(dialog->Lbl_PathNew->text(), LangText(121));
        EXPECT_TRUE(dialog->PathOld->text().isEmpty());
        EXPECT_TRUE(dialog->PathNew->text().isEmpty());
        EXPECT_EQ(dialog->layoutDirection(), c.layout);
        // Comparing the outcome of ">" with labelsRight lets one line check both layouts: the
        // label must lie right of the box for direction 1 and must not for direction 2.
        EXPECT_EQ(dialog->Lbl_PathOld->x() > dialog->PathOld->x(), c.labelsRight);
        EXPECT_EQ(dialog->Butt_SetPathNew->x() < dialog->PathNew->x(), c.labelsRight);
        EXPECT_EQ(dialog->Lbl_PathNew->alignment().testFlag(Qt::AlignRight), c.labelsRight);
        // OK and Cancel share one column in both directions.
        EXPECT_EQ(dialog->Butt_OK->x(), dialog->Butt_CANCEL->x());
        EXPECT_EQ(dialog->size(), QSize(467, 139));
        // One instance while it is loaded.
        EXPECT_EQ(F_RELOCATION::Load(owner.get(), links.get()), dialog);
        // Closing here is needed for the next round, because Load would otherwise return this same
        // instance, laid out for the old direction.
        QTest::mouseClick(dialog->Butt_CANCEL, Qt::LeftButton);
        EXPECT_TRUE(IsUnloaded(dialog));
    }
}

TEST_P(RetargetDialogTest, LabelsKeepTheirSideAndPathsReadLeftToRight) {
    for (const uint8_t direction : {2, 1}) {
        SCOPED_TRACE(int(direction));
        gUiDirection = direction;
        F_RELOCATION* dialog = load();
        for (const QString& text : ShortTextsOfBothDirections())
            for (QLabel* label : {dialog->Lbl_PathOld, dialog->Lbl_PathNew})
                EXPECT_EQ(TextDrawnOnTheRight(label, text), direction == 1)
                    << label->objectName().toStdString() << " " << text.toStdString();
        for (const QString& path : {QStringLiteral("/tmp/ux/docs")})
            for (QLineEdit* box : {dialog->PathOld, dialog->PathNew})
                EXPECT_TRUE(PictureShowing(box, path) ==
                            PictureShowing(box, IsolatedLeftToRight(path)))
                    << box->objectName().toStdString() << " " << path.toStdString()
                    << ": the path's slash moved";
        QTest::mouseClick(dialog->Butt_CANCEL, Qt::LeftButton);
    }
}

TEST_P(RetargetDialogTest, EachLabelShowsWholeInEitherDirectionAndLanguage) {
    const QString hebrew[] = {QString::fromUtf8("תיקיה נוכחית:"),
                              QString::fromUtf8("תיקיית היעד החדשה:")};
    // The untranslated round has to come first, since the second one overwrites entries 120 and
    // 121, the captions of the two labels, in the global language table.
    for (const bool translated : {false, true}) {
        if (translated) {
            gLangTable[120].CurrentText = hebrew[0];
            gLangTable[121].CurrentText = hebrew[1];
        }
        for (const uint8_t direction : {2, 1}) {
            SCOPED_TRACE(testing::Message() << int(direction) << (translated ? " Hebrew" : ""));
            gUiDirection = direction;
            F_RELOCATION* dialog = load();
            const QStringList cut = CutCaptions(dialog);
            EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
            for (QLineEdit* box : {dialog->PathOld, dialog->PathNew})
                EXPECT_GT(box->width(), dialog->width() / 3) << "the box keeps room for a path";
            QTest::mouseClick(dialog->Butt_CANCEL, Qt::LeftButton);
        }
    }
    LOAD_DEFALT();
}

TEST_P(RetargetDialogTest, OkMovesTheLinksUnderTheOldFolderAndLogsNothing) {
    F_RELOCATION* dialog = load();
    dialog->PathOld->setText(QStringLiteral("/docs"));
    dialog->PathNew->setText(QStringLiteral("/archive/docs"));
    QTest::mouseClick(dialog->Butt_OK, Qt::LeftButton);
    // Only the leading folder is replaced and the rest of each path is kept, so "/docs/sub/b.doc"
    // becomes "/archive/docs/sub/b.doc". The link under "/docs2" stays.
    EXPECT_EQ(paths(),
              (QStringList{"/archive/docs/a.doc", "/archive/docs/sub/b.doc", "/docs2/c.doc"}));
    EXPECT_TRUE(renameLog().isEmpty());
    EXPECT_TRUE(IsUnloaded(dialog));
    // The boxes keep the texts as typed.
    EXPECT_EQ(dialog->PathOld->text(), "/docs");
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(RetargetDialogTest, OkWithAnEmptyBoxChangesNothingAndCloses) {
    const QStringList before = paths();
    F_RELOCATION* dialog = load();
    // PathNew is left empty on purpose: one empty box is enough for OK to change nothing, and the
    // dialog still closes.
    dialog->PathOld->setText(QStringLiteral("/docs"));
    QTest::mouseClick(dialog->Butt_OK, Qt::LeftButton);
    EXPECT_EQ(paths(), before);
    EXPECT_TRUE(IsUnloaded(dialog));
}

TEST_P(RetargetDialogTest, AFailedRetargetSaysWhyAndKeepsTheDialog) {
    const QStringList before = paths();
    F_RELOCATION* dialog = load();
    dialog->PathOld->setText(QStringLiteral("/docs"));
    // A slash and 2000 letters make a folder name of 2001 characters, which the retarget refuses.
    // The unchanged paths then show that none of the links was moved before the failure.
    dialog->PathNew->setText(QLatin1Char('/') + QString(2000, QLatin1Char('n')));
    QTest::mouseClick(dialog->Butt_OK, Qt::LeftButton);
    EXPECT_EQ(paths(), before);
    // An ASSERT on exactly one message: the failure is reported once, not once per link.
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_FALSE(IsUnloaded(dialog));
    EXPECT_EQ(dialog->PathOld->text(), "/docs");
    QTest::mouseClick(dialog->Butt_CANCEL, Qt::LeftButton);
    EXPECT_TRUE(IsUnloaded(dialog));
}

TEST_P(RetargetDialogTest, CancelAndTheCloseBoxChangeNothing) {
    const QStringList before = paths();
    for (bool closeBox : {false, true}) {
        F_RELOCATION* dialog = load();
        dialog->PathOld->setText(QStringLiteral("/docs"));
        dialog->PathNew->setText(QStringLiteral("/papers"));
        if (closeBox)
            dialog->close();
        else
            QTest::mouseClick(dialog->Butt_CANCEL, Qt::LeftButton);
        EXPECT_TRUE(IsUnloaded(dialog));
        // Delivers the pending deletion, so the load below starts after the closed dialog is gone.
        // The old pointer must not be used past this point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next load starts with empty boxes.
        F_RELOCATION* next = load();
        EXPECT_TRUE(next->PathOld->text().isEmpty());
        next->close();
    }
    EXPECT_EQ(paths(), before);
}

TEST_P(RetargetDialogTest, TheBrowseButtonsFillTheirBoxes) {
    const QString chosen = home().path(QStringLiteral("chosen"));
    const QString start = home().path(QStringLiteral("start"));
    QDir().mkpath(chosen);
    QDir().mkpath(start);
    F_RELOCATION* dialog = load();
    struct Case {
        QPushButton* button;
        QLineEdit* box;
        const char* caption;
    };
    const Case cases[] = {
        {dialog->Butt_SetPathOld, dialog->PathOld, "chose the location to change"},
        {dialog->Butt_SetPathNew, dialog->PathNew, "chose the location to set"}};
    for (const Case& c : cases) {
        // The start folder exists on disk, so the browse can open with it selected; the check on
        // opened confirms that it takes its start from the box.
        c.box->setText(start);
        QString title, opened;
        answerFolderBrowse([&](FolderBrowseDialog& d) {
            title = d.windowTitle();
            // The selection is a shell item, so it is turned into a path before it can be
            // compared. It has to be read here, while the dialog is still open.
            opened = shellpath::ShellPathFromPidl(d.selectedItem());
            d.reject();
        });
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(title, c.caption);
        EXPECT_EQ(opened, start);
        EXPECT_EQ(c.box->text(), start);

        answerFolderBrowse([&](FolderBrowseDialog& d) {
            // Cleared first, so that the typed path replaces any text already in the box. This
            // second answer accepts, while the first one rejected and left the box as it was.
            d.editBox()->clear();
            QTest::keyClicks(d.editBox(), chosen);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(c.box->text(), chosen);
    }
    dialog->close();
}

LINK_LIST_ENGINES(RetargetDialogTest);

} // namespace

#include "FolderBrowseAnswer.h"
#include "cLinkListTest.h"

#include "TextInk.h"

#include "app/docmodel/F_Folder.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/widgets/FakeButton.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

// Stands in for the main window: records the tree rebuilds asked of it.
class MainWindowReceiver : public QWidget {
    Q_OBJECT
public:
    // No test hands this widget to a card, so the object name is what marks it as the main window
    // and has to stay as it is.
    MainWindowReceiver() { setObjectName(QStringLiteral("F_MAIN")); }
    // Q_INVOKABLE makes the method callable by name through the meta-object system, where the
    // parameter types count as well as the name. It also makes the moc include at the end
    // necessary.
    Q_INVOKABLE void TV_FOLDERS_NodeUpdate(int NodeIndx, const QString& NodeText) {
        updates.emplace_back(NodeIndx, NodeText);
    }
    // Calls in the order they came, as node index and new text. Nothing empties the list during a
    // test, so its size counts all updates since SetUp.
    std::vector<std::pair<int, QString>> updates;
};

class FolderCardTest : public LinkListDbTest {
protected:
    // Folders 1 "Docs" and 2 "Papers" have no father, while folder 3, also "Papers", lies under
    // folder 1. Renaming folder 1 to "Papers" therefore clashes with folder 2, its sibling.
    void SetUp() override {
        LinkListDbTest::SetUp();
        // A skip or fatal assertion in the base SetUp only returns from that function, so without
        // this check the inserts would run without the setup they need.
        if (IsSkipped() || HasFatalFailure())
            return;
        gLanguage = 1;
        // A global that outlives a single test. Left true, it would disable the browse button in
        // the next one, so it is set here and again in TearDown.
        gRestrictExplorer = false;
        const QString insert = QStringLiteral(
            "INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME, Description, SCAN_STORE, "
            "DATE_OPEN) VALUES (?, ?, ?, ?, ?, ?)");
        // An invalid QTime next to a valid date gives midnight, so the stored value is the plain
        // day 2024-03-15.
        const Variant date(QDateTime(QDate(2024, 3, 15), QTime()));
        exec(insert, {Variant(int32_t(1)), Variant::null(), Variant("Docs"), Variant("old notes"),
                      Variant("/scans/docs"), date});
        exec(insert, {Variant(int32_t(2)), Variant::null(), Variant("Papers"), Variant::null(),
                      Variant::null(), date});
        exec(insert, {Variant(int32_t(3)), Variant(int32_t(1)), Variant("Papers"), Variant::null(),
                      Variant::null(), date});
        main = std::make_unique<MainWindowReceiver>();
    }
    // GoogleTest also calls this after a SetUp that returned early; main is then null and reset()
    // does nothing. The cards are unloaded while the main window still exists, and the base class
    // goes last, in the reverse order of SetUp.
    void TearDown() override {
        setFileDialogRunner({});
        UnloadFolderCards();
        F_ACTIVEX::Unload();
        main.reset();
        gRestrictExplorer = false;
        LinkListDbTest::TearDown();
    }

    // Opens the card of a direction on folder `id`, as the tree pane does.
    F_Folder& open(int32_t id, F_Folder& (*twin)() = F_FolderLeft) {
        FOLDER folder;
        folder.FOLDER_ID = Variant(id);
        // An arbitrary but fixed node index. The save test expects the same 4 back in the update
        // sent to the main window.
        folder.NodeIndx = Variant(int16_t(4));
        F_Folder& card = twin();
        // The folder must be set before open(), because the same card object serves one opening
        // after another and would otherwise still hold the previous folder.
        card.Set_O_FOLDER(folder);
        card.open();
        return card;
    }
    // The click goes to the inner check box named "chk", not to the FakeButton itself, so the
    // tests depend on that child's name.
    static void press(FakeButton* button) {
        QTest::mouseClick(button->findChild<QCheckBox*>(QStringLiteral("chk")), Qt::LeftButton);
    }
    // Empties the box and fills it with key events, as a user would, instead of calling setText.
    // With an empty text no keys follow the Backspace and the box stays empty, which the "no name"
    // case uses.
    static void type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // Gives one string per row, with the columns separated by "|" and null written as "<null>".
    // The fixed order by FOLDER_ID makes two snapshots comparable and puts folder 1 at index 0.
    QStringList stored() {
        return rows(QStringLiteral("SELECT FOLDER_ID, FATHER_ID, FOLDER_NAME, Description, "
                                   "SCAN_STORE, DATE_OPEN FROM T_FOLDERS ORDER BY FOLDER_ID"));
    }

    std::unique_ptr<MainWindowReceiver> main;
};

TEST_P(FolderCardTest, OpeningFillsTheBoxesFromTheRow) {
    F_Folder& card = open(1);
    EXPECT_EQ(card.FOLD_NAME->text(), "Docs");
    EXPECT_EQ(card.FOLD_NOTES->toPlainText(), "old notes");
    EXPECT_EQ(card.FOLD_DATE->text(), "15-03-2024");
    EXPECT_EQ(card.SCAN_STORE->text(), "/scans/docs");
    // Filling the boxes from the row must not count as an edit, or OK on an untouched card would
    // go on to save.
    EXPECT_FALSE(card.IsDataChanged);
    EXPECT_EQ(card.windowTitle(), LangText(64));
    EXPECT_EQ(card.DOC_NAME_Label->text(), LangText(65));
    EXPECT_EQ(card.SCAN_STORE_Label->text(), LangText(143));
    EXPECT_EQ(card.DOC_DATE_Label->text(), LangText(66));
    EXPECT_EQ(card.DOC_NOTE_Label->text(), LangText(67));
    EXPECT_TRUE(card.Butt_Set_ScanPath->isEnabled());
    press(card.btn_Cancel);

    // The next opening replaces the folder; a folder without a row shows
    // empty boxes, not the one shown before.
    F_Folder& again = open(2);
    EXPECT_EQ(again.FOLD_NAME->text(), "Papers");
    // Folder 2 has a null Description, which shows as empty text. The notes of folder 1 were in
    // this box a moment ago, so this also catches leftovers.
    EXPECT_TRUE(again.FOLD_NOTES->toPlainText().isEmpty());
    press(again.btn_Cancel);
    F_Folder& gone = open(99);
    EXPECT_TRUE(gone.FOLD_NAME->text().isEmpty());
    EXPECT_TRUE(gone.FOLD_DATE->text().isEmpty());
    press(gone.btn_Cancel);
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(FolderCardTest, OkWithoutEditsAndCancelAfterEditsWriteNothing) {
    const QStringList before = stored();
    F_Folder& card = open(1);
    press(card.btn_Ok);
    EXPECT_FALSE(card.isVisible());
    // OK on an unchanged card closes it with Rejected, so a caller can tell from the result that
    // nothing was saved.
    EXPECT_EQ(card.result(), QDialog::Rejected);

    F_Folder& edited = open(1);
    type(edited.FOLD_NAME, QStringLiteral("Renamed"));
    edited.FOLD_NOTES->setPlainText(QStringLiteral("new notes"));
    // Makes sure the edits were noticed; otherwise the unchanged table below could come from
    // missed edits and not from Cancel.
    EXPECT_TRUE(edited.IsDataChanged);
    press(edited.btn_Cancel);
    EXPECT_FALSE(edited.isVisible());

    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(main->updates.empty());
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(FolderCardTest, ASaveStoresTheBoxesAndAsksTheMainWindowToRebuild) {
    F_Folder& card = open(1);
    type(card.FOLD_NAME, QStringLiteral("Docs 2024"));
    card.FOLD_NOTES->clear();
    // The card shows dates as day-month-year, but a date typed year first is accepted too.
    type(card.FOLD_DATE, QStringLiteral("2024-04-01"));
    card.SCAN_STORE->clear();
    press(card.btn_Ok);

    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(card.result(), QDialog::Accepted);
    const QStringList saved = stored();
    // The two cleared boxes, notes and scan folder, come back as null and not as empty strings.
    // The comparison stops before the date, whose text may take either of the two forms checked
    // next.
    EXPECT_TRUE(saved.value(0).startsWith("1|<null>|Docs 2024|<null>|<null>|"))
        << saved.value(0).toStdString();
    EXPECT_TRUE(saved.value(0).contains("2024-04-01") || saved.value(0).contains("01-04-2024"))
        << saved.value(0).toStdString();
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(main->updates.size(), 1u);
    EXPECT_EQ(main->updates[0], std::make_pair(4, QStringLiteral("Docs 2024")));
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(FolderCardTest, ARefusedSaveKeepsTheCardOpenWithTheTypedInput) {
    struct Case {
        const char* what;
        QString name;
        QString date;
        QString message;
    };
    // Each case breaks one rule and names the single message expected. "31-02-2007" has the right
    // form but February 2007 ends on the 28th, while "next week" is no date in any form.
    const Case cases[] = {
        {"a sibling's name", QStringLiteral("Papers"), QStringLiteral("15-03-2024"), LangText(109)},
        {"no name", QString(), QStringLiteral("15-03-2024"), LangText(108)},
        {"a day the month lacks", QStringLiteral("Docs"), QStringLiteral("31-02-2007"),
         QStringLiteral("\"31-02-2007\" is not a valid date")},
        {"no date at all", QStringLiteral("Docs"), QStringLiteral("next week"),
         QStringLiteral("\"next week\" is not a valid date")},
    };
    const QStringList before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the message of the previous case, so that the list compared below holds only this
        // one.
        boxes().clear();
        F_Folder& card = open(1);
        type(card.FOLD_NAME, c.name);
        type(card.FOLD_DATE, c.date);
        card.FOLD_NOTES->setPlainText(QStringLiteral("kept notes"));
        press(card.btn_Ok);

        EXPECT_TRUE(card.isVisible());
        EXPECT_EQ(boxes().texts(), QStringList{c.message});
        EXPECT_EQ(boxes().boxes().at(0).icon(), vbExclamation);
        EXPECT_EQ(card.FOLD_NAME->text(), c.name);
        EXPECT_EQ(card.FOLD_DATE->text(), c.date);
        EXPECT_EQ(card.FOLD_NOTES->toPlainText(), "kept notes");
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(main->updates.empty());
        press(card.btn_Cancel);
    }
    // Corrected in place, the same card saves.
    F_Folder& card = open(1);
    type(card.FOLD_DATE, QStringLiteral("31-02-2007"));
    press(card.btn_Ok);
    ASSERT_TRUE(card.isVisible());
    type(card.FOLD_DATE, QStringLiteral("28-02-2007"));
    press(card.btn_Ok);
    EXPECT_FALSE(card.isVisible());
    // The updates were not cleared since the test began, so a size of 1 also proves that the
    // refused saves sent none.
    EXPECT_EQ(main->updates.size(), 1u);
    EXPECT_NE(stored(), before);
}

TEST_P(FolderCardTest, TheScanFolderIsChosenWithTheFolderBrowse) {
    const QString chosen = home().path(QStringLiteral("scans"));
    QDir().mkpath(chosen);
    for (auto twin : {F_FolderLeft, F_FolderRight}) {
        F_Folder& card = open(1, twin);
        QString title;
        // The answer is installed before the click because the browse dialog runs inside it: by
        // the time mouseClick returns, the callback has filled title and closed the dialog.
        answerFolderBrowse([&](FolderBrowseDialog& d) {
            title = d.windowTitle();
            d.reject();
        });
        QTest::mouseClick(card.Butt_Set_ScanPath, Qt::LeftButton);
        EXPECT_EQ(title, twin == F_FolderLeft ? QStringLiteral("chose the scaned images location")
                                              : QStringLiteral("בחר מיקום לשמירת סריקות שנפתחו "
                                                               "בתיקייה"));
        // A cancelled browse keeps the old path and does not mark the card as changed.
        EXPECT_EQ(card.SCAN_STORE->text(), "/scans/docs");
        EXPECT_FALSE(card.IsDataChanged);

        answerFolderBrowse([&](FolderBrowseDialog& d) {
            d.editBox()->clear();
            QTest::keyClicks(d.editBox(), chosen);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(card.Butt_Set_ScanPath, Qt::LeftButton);
        EXPECT_EQ(card.SCAN_STORE->text(), chosen);
        EXPECT_TRUE(card.IsDataChanged);
        // Cancelling leaves "/scans/docs" in the row, which the round for the second twin expects
        // to find again.
        press(card.btn_Cancel);
    }

    // Set before the card is opened, and put back by TearDown.
    gRestrictExplorer = true;
    F_Folder& card = open(1);
    EXPECT_FALSE(card.Butt_Set_ScanPath->isEnabled());
    press(card.btn_Cancel);
}

// Folder 2 has no notes, so the box starts empty and the typed letters alone decide its length: of
// 260 keys the last 10 are dropped.
TEST_P(FolderCardTest, TheNotesBoxTakesAtMost250TypedCharacters) {
    F_Folder& card = open(2);
    card.FOLD_NOTES->setFocus();
    QTest::keyClicks(card.FOLD_NOTES, QString(260, QLatin1Char('n')));
    EXPECT_EQ(card.FOLD_NOTES->toPlainText(), QString(F_Folder::kNotesMaxLength, QLatin1Char('n')));
    press(card.btn_Cancel);
}

TEST_P(FolderCardTest, TabInTheNotesBoxMovesToTheNextControl) {
    F_Folder& card = open(2);
    card.FOLD_NOTES->setFocus();
    const QString before = card.FOLD_NOTES->toPlainText();
    QTest::keyClick(card.FOLD_NOTES, Qt::Key_Tab);
    EXPECT_EQ(card.FOLD_NOTES->toPlainText(), before) << "no tab character";
    EXPECT_FALSE(card.FOLD_NOTES->hasFocus());
    press(card.btn_Cancel);
}

TEST_P(FolderCardTest, TheTwinsDifferInDirectionAndPlaces) {
    // They open centred on the main window.
    main->setGeometry(100, 80, 900, 700);
    // windowHandle() is null until a widget has a native window, so the main window has to be
    // shown before the transient parent is compared.
    main->show();
    F_Folder& left = open(1, F_FolderLeft);
    // A distance of 2 allows one pixel of rounding on each axis, since halving odd sizes such as
    // 437 cannot be exact.
    EXPECT_LE((left.frameGeometry().center() - main->frameGeometry().center()).manhattanLength(),
              2);
    EXPECT_EQ(left.windowHandle()->transientParent(), main->windowHandle());
    F_Folder& right = open(1, F_FolderRight);
    EXPECT_NE(&left, &right);
    EXPECT_EQ(left.objectName(), "F_FolderLeft");
    EXPECT_EQ(right.objectName(), "F_FolderRight");
    EXPECT_EQ(left.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(right.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(left.size(), QSize(437, 244));
    EXPECT_EQ(right.size(), QSize(441, 245));
    // Labels on the left of the boxes in one, on the right in the other.
    EXPECT_LT(left.DOC_NAME_Label->x(), left.FOLD_NAME->x());
    EXPECT_GT(right.DOC_NAME_Label->x(), right.FOLD_NAME->x());
    EXPECT_TRUE(right.DOC_NAME_Label->alignment().testFlag(Qt::AlignRight));
    EXPECT_GT(left.Butt_Set_ScanPath->x(), left.SCAN_STORE->x());
    EXPECT_LT(right.Butt_Set_ScanPath->x(), right.SCAN_STORE->x());
    // Both show the same texts once loaded.
    EXPECT_EQ(right.DOC_NAME_Label->text(), left.DOC_NAME_Label->text());
    EXPECT_EQ(right.FOLD_NAME->text(), "Docs");
    // Only the left button drags the window by its tab control.
    int moves = 0;
    // Swaps the card's move hook for a counter, so no real window drag starts during the test, and
    // keeps the old hook for later.
    const auto mover = std::exchange(left.StartWindowMove, [&](QWindow&) { ++moves; });
    const struct {
        Qt::MouseButton button;
        int moves;
    } presses[] = {{Qt::RightButton, 0}, {Qt::MiddleButton, 0}, {Qt::LeftButton, 1}};
    for (const auto& p : presses) {
        moves = 0;
        QTest::mousePress(left.XTab1, p.button, {}, QPoint(200, 5));
        QTest::mouseRelease(left.XTab1, p.button, {}, QPoint(200, 5));
        EXPECT_EQ(moves, p.moves) << "button " << int(p.button);
    }
    // The counter refers to the local variable moves, and the card outlives this function, so the
    // original hook must be back before the test ends.
    left.StartWindowMove = mover;
    press(left.btn_Cancel);
    press(right.btn_Cancel);
}

TEST_P(FolderCardTest, TextsKeepTheirSideAndPathsReadLeftToRightInBothTwins) {
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right twin" : "left twin");
        F_Folder& card = open(1, rightToLeft ? F_FolderRight : F_FolderLeft);
        card.show();
        // Texts of both scripts are tried because the side must follow the twin, not the direction
        // of the text itself.
        for (const QString& text : ShortTextsOfBothDirections()) {
            for (QLabel* label : {card.DOC_NAME_Label, card.SCAN_STORE_Label, card.DOC_DATE_Label,
                                  card.DOC_NOTE_Label})
                EXPECT_EQ(TextDrawnOnTheRight(label, text), rightToLeft)
                    << label->objectName().toStdString() << " " << text.toStdString();
            for (QLineEdit* box : {card.FOLD_NAME, card.FOLD_DATE})
                EXPECT_EQ(TextDrawnOnTheRight(box, text), rightToLeft)
                    << box->objectName().toStdString() << " " << text.toStdString();
        }
        // The scan folder shows as the isolated path would, and is stored as typed.
        for (const QString& path : {QStringLiteral("/tmp/ux/docs")})
            EXPECT_TRUE(PictureShowing(card.SCAN_STORE, path) ==
                        PictureShowing(card.SCAN_STORE, IsolatedLeftToRight(path)))
                << path.toStdString() << ": the path's slash moved";
        EXPECT_EQ(card.SCAN_STORE->text(), "/scans/docs");
        press(card.btn_Cancel);
    }
}

LINK_LIST_ENGINES(FolderCardTest);

} // namespace

#include "F_FolderTest.moc"

#include "DocLogDbTest.h"
#include "RecordingLauncher.h"
#include "TextInk.h"
#include "XlsxReader.h"

#include "app/cards/F_DocLogLeft.h"
#include "app/cards/F_DocLogRight.h"
#include "app/cards/cDocLog.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SystemHelpers.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlideCalendar.h"
#include "platform/ui/MsgBox.h"
#include "tests/support/CutCalendar.h"
#include "tests/support/CutCaptions.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QDateTime kWhen(QDate(2024, 3, 11), QTime(9, 30, 5));

class DocLogViewerTest : public DocLogDbTest {
protected:
    void SetUp() override {
        DocLogDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto recording = std::make_unique<RecordingLauncher>(home().path(QStringLiteral("apps")),
                                                             home().path(QStringLiteral("apps")));
        launcher = recording.get();
        m_previousLauncher = desktop::setLauncher(std::move(recording));
        docLog = std::make_unique<cDocLog>();
    }
    void TearDown() override {
        delete viewer;
        docLog.reset();
        setFileDialogRunner({});
        if (launcher)
            desktop::setLauncher(std::move(m_previousLauncher));
        DocLogDbTest::TearDown();
    }

    template <class Twin> Twin* open(bool restricted = false) {
        auto* form = new Twin(*docLog, restricted);
        viewer = form;
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    QStringList rowsShown() const {
        QStringList out;
        ::ListItems& items = viewer->Listv_DocLog->ListItems();
        for (int i = 1; i <= items.Count(); ++i) {
            const ListItem* item = items.Item(Variant(int32_t(i)));
            out << QStringList{item->Text(), item->SubItems(1), item->SubItems(3)}.join(u'|');
        }
        return out;
    }
    bool findShown() const { return viewer->FrameButFind->isVisibleTo(viewer); }
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    QString file(const QString& name) {
        const QString path = home().path(QStringLiteral("files/") + name);
        QDir().mkpath(home().path(QStringLiteral("files")));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("text\n");
        return path;
    }

    std::unique_ptr<cDocLog> docLog;
    DocLogForm* viewer = nullptr;
    RecordingLauncher* launcher = nullptr;

private:
    std::unique_ptr<desktop::Launcher> m_previousLauncher;
};

TEST_P(DocLogViewerTest, ItOpensEmptyWithItsColumnsAndNoFindButton) {
    open<F_DocLogLeft>();
    EXPECT_EQ(viewer->windowTitle(), "File opening events log");
    EXPECT_EQ(viewer->Lbl_Path->text(), "Path:");
    QStringList columns;
    std::vector<double> widths;
    for (int i = 1; i <= viewer->Listv_DocLog->ColumnHeaders().Count(); ++i) {
        const ColumnHeader* c = viewer->Listv_DocLog->ColumnHeaders().Item(Variant(int32_t(i)));
        columns << c->Text();
        widths.push_back(c->Width());
    }
    EXPECT_EQ(columns, (QStringList{"Date", "Path", "Name", "User", "Machine"}));
    const int designed[] = {1700, 3300, 2000, 1200, 1200};
    // The date column widens, where the font needs it, to show whole dates.
    EXPECT_GE(widths[0], designed[0] - 15);
    for (size_t i = 1; i < widths.size() && i < std::size(designed); ++i)
        EXPECT_NEAR(widths[i], designed[i], 15) << "twips of column " << i + 1;
    EXPECT_EQ(viewer->Listv_DocLog->ListItems().Count(), 0);
    EXPECT_FALSE(findShown());
    EXPECT_TRUE(viewer->Butt_LogPath->isEnabled());
    EXPECT_TRUE(viewer->Calendar1->isHidden());
    delete viewer;

    open<F_DocLogLeft>(true);
    EXPECT_FALSE(viewer->Butt_LogPath->isEnabled()) << "browsing restricted";
    EXPECT_TRUE(viewer->LogPath->isEnabled()) << "the path can still be typed";
}

TEST_P(DocLogViewerTest, EditingABoxEmptiesTheListFindListsAndHidesItself) {
    addLogRow(1, kWhen, QStringLiteral("ann"), QStringLiteral("/docs/a.doc"));
    addLogRow(2, kWhen.addDays(1), QStringLiteral("bob"), QStringLiteral("/docs/b.doc"));
    open<F_DocLogLeft>();
    type(viewer->LogUser, QStringLiteral("ann"));
    EXPECT_TRUE(findShown());
    QTest::keyClick(viewer->LogUser, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), viewer->ButFind) << "Enter leads to Find";
    viewer->ButFind->click();
    EXPECT_EQ(rowsShown(), QStringList{"11-03-2024 09:30|/docs/a.doc|ann"});
    EXPECT_FALSE(findShown());

    type(viewer->DATE_FR, QStringLiteral("1"));
    EXPECT_TRUE(rowsShown().isEmpty()) << "typing clears the list at once";
    EXPECT_TRUE(findShown());
    QTest::keyClick(viewer->DATE_FR, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), viewer->DATE_TO);

    // A box that holds no date: said, and nothing asked of the log.
    viewer->DATE_FR->setText(QStringLiteral("first of May"));
    viewer->ButFind->click();
    EXPECT_EQ(boxes().texts(), QStringList{"\"first of May\" is not a date."});
    EXPECT_TRUE(rowsShown().isEmpty());
    EXPECT_FALSE(findShown());
}

TEST_P(DocLogViewerTest, WithEveryBoxEmptyFindAsksFirst) {
    addLogRow(1, kWhen, QStringLiteral("ann"), QStringLiteral("/docs/a.doc"));
    open<F_DocLogLeft>();
    viewer->FrameButFind->show();
    boxes().answer(vbCancel);
    viewer->ButFind->click();
    EXPECT_EQ(boxes().texts(), QStringList{cDocLog::kUnfilteredQuestion});
    EXPECT_TRUE(rowsShown().isEmpty());
    EXPECT_FALSE(findShown());

    boxes().answer(vbOK);
    viewer->ButFind->click();
    EXPECT_EQ(rowsShown(), QStringList{"11-03-2024 09:30|/docs/a.doc|ann"});
}

TEST_P(DocLogViewerTest, DatesComeFromTheCalendarAndADoubleClickBringsFind) {
    addLogRow(1, kWhen, QStringLiteral("ann"), QStringLiteral("/docs/a.doc"));
    open<F_DocLogLeft>();
    SlideCalendar* calendar = viewer->Calendar1;
    QSignalSpy chosen(calendar, &SlideCalendar::DayChosen);
    viewer->Butt_SetDateFr->click();
    EXPECT_TRUE(calendar->isDown());
    emit calendar->clicked(QDate(2024, 3, 11));
    viewer->Butt_SetDateTo->click();
    EXPECT_EQ(calendar->Tag(), "DateTo");
    emit calendar->clicked(QDate(2024, 3, 11));
    emit calendar->activated(QDate(2024, 3, 11));
    EXPECT_EQ(viewer->DATE_FR->text(), "11-03-2024");
    EXPECT_EQ(viewer->DATE_TO->text(), "11-03-2024");
    viewer->FrameButFind->hide();
    ASSERT_TRUE(chosen.wait(5000));
    EXPECT_TRUE(calendar->isHidden());
    EXPECT_TRUE(findShown());
    viewer->ButFind->click();
    EXPECT_EQ(rowsShown(), QStringList{"11-03-2024 09:30|/docs/a.doc|ann"});

    viewer->Butt_SetDateFr->click();
    viewer->Listv_DocLog_Click();
    EXPECT_TRUE(calendar->isHidden()) << "a click on the list lifts it";
}

// Space, Return and the keypad's Enter on a button that has the focus
// press it: the Find button searches, a date button drops the calendar.
TEST_P(DocLogViewerTest, EnterOnAFocusedButtonDoesWhatSpaceDoes) {
    addLogRow(1, kWhen, QStringLiteral("ann"), QStringLiteral("/docs/a.doc"));
    open<F_DocLogLeft>();
    const struct {
        Qt::Key key;
        const char* name;
    } keys[] = {{Qt::Key_Space, "Space"}, {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}};
    for (const auto& k : keys) {
        // A changed box empties the list and shows Find.
        viewer->LogUser->setText(QString());
        viewer->LogUser->setText(QStringLiteral("ann"));
        ASSERT_TRUE(rowsShown().isEmpty()) << k.name;
        viewer->ButFind->setFocus();
        ASSERT_TRUE(viewer->ButFind->hasFocus()) << k.name;
        QTest::keyClick(viewer->ButFind, k.key);
        EXPECT_EQ(rowsShown(), QStringList{"11-03-2024 09:30|/docs/a.doc|ann"}) << k.name;

        viewer->Butt_SetDateTo->setFocus();
        QTest::keyClick(viewer->Butt_SetDateTo, k.key);
        EXPECT_EQ(viewer->Calendar1->Tag(), "DateTo") << k.name;
        viewer->Calendar1->SlideCalendarUp();
    }
}

// Each twin drops its calendar at either box with the whole month showing:
// seven day columns and every week, inside the window.
TEST_P(DocLogViewerTest, TheCalendarShowsTheWholeMonthInBothTwins) {
    for (const bool mirrored : {false, true}) {
        if (mirrored)
            open<F_DocLogRight>();
        else
            open<F_DocLogLeft>();
        const QStringList cut = CutCalendarAtEachBox(
            viewer->Calendar1, {viewer->Butt_SetDateFr, viewer->Butt_SetDateTo});
        EXPECT_TRUE(cut.isEmpty())
            << (mirrored ? "right to left: " : "left to right: ") << cut.join("; ").toStdString();
        delete viewer;
        viewer = nullptr;
    }
}

TEST_P(DocLogViewerTest, TheExportHoldsTheRowsShown) {
    addLogRow(1, kWhen, QStringLiteral("ann"), QStringLiteral("/docs/O'Brien.doc"));
    addLogRow(2, kWhen.addSecs(60), QStringLiteral("ann"), QString::fromUtf8("/מסמכים/חוזה.pdf"));
    addLogRow(3, kWhen, QStringLiteral("bob"), QStringLiteral("/docs/b.doc"));
    open<F_DocLogLeft>();
    viewer->Butt_Export->click();
    EXPECT_TRUE(launcher->openedFiles().isEmpty()) << "an empty list exports nothing";

    viewer->LogUser->setText(QStringLiteral("ann"));
    viewer->ButFind->click();
    viewer->Butt_Export->click();
    ASSERT_EQ(launcher->openedFiles().size(), 1);
    const XlsxReader sheet(launcher->openedFiles().front());
    ASSERT_TRUE(sheet.ok()) << sheet.error().toStdString();
    EXPECT_EQ(sheet.sheetNames(), QStringList{DocLogForm::kExportSheet});
    EXPECT_EQ(sheet.rowTexts(1), (QStringList{"", "File opening events log"}));
    EXPECT_EQ(sheet.rowTexts(2), (QStringList{"Date", "Path", "Name", "User", "Machine"}));
    EXPECT_EQ(sheet.rowTexts(3),
              (QStringList{"11-03-2024 09:30", "/docs/O'Brien.doc", "n1", "ann", "PC1"}));
    EXPECT_EQ(sheet.rowTexts(4),
              (QStringList{"11-03-2024 09:31", QString::fromUtf8("/מסמכים/חוזה.pdf"), "n2", "ann",
                           "PC1"}));
    EXPECT_EQ(sheet.lastRow(), 4);
}

TEST_P(DocLogViewerTest, ADoubleClickOpensTheDocumentAndLogsTheOpening) {
    gWindowsUserName = Variant(QStringLiteral("carol"));
    gComputerName = Variant(QStringLiteral("PC9"));
    const QString here = file(QStringLiteral("a.txt"));
    addLogRow(1, kWhen, QStringLiteral("ann"), here);
    addLogRow(2, kWhen.addSecs(60), QStringLiteral("ann"), home().path(QStringLiteral("gone.txt")));
    open<F_DocLogLeft>();
    viewer->LogUser->setText(QStringLiteral("ann"));
    viewer->ButFind->click();
    ASSERT_EQ(rowsShown().size(), 2);

    // A desktop application that takes text files.
    ASSERT_TRUE(QDir().mkpath(home().path(QStringLiteral("apps/applications"))));
    QFile editor(home().path(QStringLiteral("apps/applications/editor.desktop")));
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    editor.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\n"
                 "MimeType=text/plain;\n");
    editor.close();

    ListViewCtl* list = viewer->Listv_DocLog;
    const QRect first = list->itemRect(list->ListItems().Item(Variant(int32_t(1))));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(launcher->opened.contains(QUrl::fromLocalFile(here)))
        << boxes().texts().join("|").toStdString();
    EXPECT_EQ(logRows(QStringLiteral("PATH, SysUser, MACHINE")).last(), here + "|carol|PC9");

    viewer->Listv_DocLog_DblClick(list->ListItems().Item(Variant(int32_t(2))));
    EXPECT_EQ(boxes().texts(), QStringList{LangText(117)});
    EXPECT_EQ(launcher->opened.size() + launcher->choosers.size(), 1);
    EXPECT_EQ(logRows().size(), 3) << "a missing file is not logged";
}

TEST_P(DocLogViewerTest, TheFileDialogFillsThePathBoxCancelEmptiesIt) {
    const QString chosen = file(QStringLiteral("chosen.txt"));
    open<F_DocLogLeft>();
    QStringList titles;
    setFileDialogRunner([&](QFileDialog& d) {
        titles << d.windowTitle();
        d.setDirectory(QFileInfo(chosen).path());
        d.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    viewer->Butt_LogPath->click();
    EXPECT_EQ(viewer->LogPath->text(), chosen);
    EXPECT_TRUE(findShown());
    setFileDialogRunner([](QFileDialog&) { return int(QDialog::Rejected); });
    viewer->Butt_LogPath->click();
    EXPECT_TRUE(viewer->LogPath->text().isEmpty());
    EXPECT_EQ(titles, QStringList{"chose file of interest to show file event log"});
}

TEST_P(DocLogViewerTest, TheRightToLeftTwinMirrorsTheBarAndSharesTheRest) {
    addLogRow(1, kWhen, QStringLiteral("ann"), QStringLiteral("/docs/a.doc"));
    open<F_DocLogRight>();
    EXPECT_EQ(viewer->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(viewer->Lbl_DateFr->text(), QString::fromUtf8(":מתאריך"));
    EXPECT_EQ(viewer->Lbl_DateTo->text(), QString::fromUtf8(":לתאריך"));
    EXPECT_GT(viewer->DATE_FR->x(), viewer->DATE_TO->x()) << "From reads first, on the right";
    EXPECT_GT(viewer->DATE_TO->x(), viewer->LogPath->x());
    viewer->show();
    for (const QString& text : ShortTextsOfBothDirections())
        for (QLabel* label :
             {viewer->Lbl_DateFr, viewer->Lbl_DateTo, viewer->Lbl_User, viewer->Lbl_Path})
            EXPECT_TRUE(TextDrawnOnTheRight(label, text))
                << label->objectName().toStdString() << " " << text.toStdString();
    viewer->Butt_SetDateFr->click();
    EXPECT_GT(viewer->Calendar1->x(), viewer->DATE_TO->x()) << "the calendar hangs at its box";
    viewer->LogUser->setText(QStringLiteral("ann"));
    viewer->ButFind->click();
    EXPECT_EQ(rowsShown(), QStringList{"11-03-2024 09:30|/docs/a.doc|ann"});
}

TEST_P(DocLogViewerTest, EveryLabelOfTheBarShowsWholeInBothTwins) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        if (mirrored)
            open<F_DocLogRight>();
        else
            open<F_DocLogLeft>();
        const QStringList cut = CutCaptions(viewer);
        EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
        delete viewer;
        viewer = nullptr;
    }
}

TALLYBOOK_DB_ENGINES(DocLogViewerTest);

} // namespace

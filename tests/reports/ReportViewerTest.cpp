/*
 * Runs the report viewer, the report list and the Excel export against a seeded database. The
 * fixture stores report definitions, columns and parameters as rows; a test queues a view name,
 * shows the viewer, types into its parameter boxes and loads, then reads back the list, the count
 * label, the message boxes or the exported workbook. Viewer and list are reached through Loaded,
 * and the argument queue, gDbKind and the launcher are shared state, so replaced values are put
 * back and the forms are deleted in teardown. The list tests reuse the same seeds and open the
 * viewer by clicking rows.
 */
#include "ReportsDbTest.h"

#include "XlsxReader.h"

#include "app/basis/ctlButtonList.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/Module1.h"
#include "app/reports/ReportListView.h"
#include "app/reports/ctlParamPanel.h"
#include "app/reports/frmViewReport.h"
#include "app/reports/frm_ReportList.h"
#include "platform/excel/CellRef.h"
#include "platform/excel/ExportFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kLinks = QStringLiteral("links_by_profession");
const QString kWide = QStringLiteral("wide_report");
const QString kWider = QStringLiteral("wider_report");
// ShowReports puts this name first in the queue of open arguments, where the list test looks for
// it before a row is clicked.
const QString kStartReport = QStringLiteral("q_profession_between_order_dates");

// The worked template, with the key column in front.
const QString kLinksSql_ReportViewerTest =
    QStringLiteral("SELECT LINK_ID, NAME, DATE_OPEN FROM T_LINKS WHERE LINK_ID > 0"
                   "{ AND profession = %profession}{ AND DATE_OPEN >= %from_date}");

// Column n (from 1) of a wide report holds LINK_ID * 100 + n; column 1 is
// the key.
QString wideSql(int columns) {
    QStringList cells{QStringLiteral("LINK_ID AS c01")};
    // The alias is padded to two digits and must equal what wideField gives for the same n: for 7
    // the cell reads LINK_ID * 100 + 7 AS c07.
    for (int n = 2; n <= columns; ++n)
        cells << QStringLiteral("LINK_ID * 100 + %1 AS c%2").arg(n).arg(n, 2, 10, QLatin1Char('0'));
    return QStringLiteral("SELECT ") + cells.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM T_LINKS");
}

QString wideField(int n) {
    return QStringLiteral("c%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The queue and the caller share the item, so a test can keep the returned pointer and see later
// whether the item was delivered.
OpenArgItemPtr queueArg(const QString& argName, const QString& value) {
    auto item = std::make_shared<clsOpenArgItem>();
    item->form_name = QStringLiteral("frmViewReport");
    item->arg_name = argName;
    item->arg = Variant(value);
    QueueOpenArg(item);
    return item;
}

// Records, when a workbook is shown, whether the viewer's commands were on,
// and presses them both.
class CommandsAtShowing : public RecordingLauncher {
public:
    bool openUrl(const QUrl& url) override {
        // The base records the file first, so a second export started from here would show up as
        // another opened file.
        RecordingLauncher::openUrl(url);
        frmViewReport* viewer = frmViewReport::Loaded();
        if (!viewer)
            return true;
        states << QStringLiteral("%1,%2,%3")
                      .arg(viewer->cmdLoadReport->isEnabled())
                      .arg(viewer->cmdOutputToExcel->isEnabled())
                      .arg(viewer->lblLoadingReport->isVisibleTo(viewer));
        // A click does nothing on a disabled button, while the two direct calls bypass the buttons
        // and so test that the viewer itself refuses to start again during an export.
        viewer->cmdLoadReport->click();
        viewer->OutputToExcell();
        viewer->LoadView();
        rowsAfterPresses = viewer->lvReportOutput->ItemCount();
        return true;
    }
    // Stays -1 when no viewer was loaded as a workbook was shown, which cannot be mistaken for a
    // row count.
    int rowsAfterPresses = -1;
    QStringList states;
};

class ReportViewerTest : public ReportsDbTest {
protected:
    void SetUp() override {
        ReportsDbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends that function alone; without this check
        // the inserts below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        addReport(kLinks, kLinksSql_ReportViewerTest, QStringLiteral("LINK_ID"),
                  QStringLiteral("Links"), 1, 1);
        // The key is stored as a column that is not shown, so the list has two headers and its
        // column 1 is NAME.
        addColumn(kLinks, QStringLiteral("LINK_ID"), false, 0, QStringLiteral("Id"), QString(), 1);
        addColumn(kLinks, QStringLiteral("NAME"), true, 1, QStringLiteral("Name"), QString(), 2);
        addColumn(kLinks, QStringLiteral("DATE_OPEN"), true, 2, QStringLiteral("Opened"), QString(),
                  3);
        addParam(kLinks, QStringLiteral("profession"), 2, QStringLiteral("Profession"), 0);
        addParam(kLinks, QStringLiteral("from_date"), 3, QStringLiteral("From"), 1);
        addWide(kWide, 30, QStringLiteral("Thirty columns"), 2);
    }

    void TearDown() override {
        // Deleting null is harmless, so a test need not have opened both forms. The viewer goes
        // first because it can be a child of the list, which would delete it along with itself.
        delete frmViewReport::Loaded();
        delete frm_ReportList::Loaded();
        ReportsDbTest::TearDown();
    }

    // The report list offers group 1, placed by ascending order; a report of group 2 stays out of
    // it but can still be stored.
    void addReport(const QString& name, const QString& sql, const QString& key,
                   const QString& description, int group, int order) {
        exec(QStringLiteral("INSERT INTO t_views (view_name, view_sql, key_field, "
                            "view_descr_30, view_group, view_no) VALUES (?, ?, ?, ?, ?, ?)"),
             {Variant(name), Variant(sql), Variant(key), Variant(description),
              Variant(int32_t(group)), Variant(int32_t(order))});
    }

    // A text box parameter on row `row` of the panel.
    void addParam(const QString& view, const QString& name, int fieldType, const QString& label,
                  int row) {
        // The control type is fixed at 1, a text box, which editorOf relies on. The top stays 30
        // and the left moves by 2400: row 0 has its label at 50 and its box at 1000, row 1 at 2450
        // and 3400.
        exec(QStringLiteral("INSERT INTO t_view_params (view_name, param_name, ctl_type, "
                            "field_type, LabelTxt20, max_length, ctl_left, ctl_top, ctl_width, "
                            "ctl_height, lbl_left, lbl_top, lbl_width, lbl_height) "
                            "VALUES (?, ?, 1, ?, ?, 0, ?, 30, 1200, 285, ?, 30, 900, 285)"),
             {Variant(view), Variant(name), Variant(int32_t(fieldType)), Variant(label),
              Variant(int32_t(1000 + 2400 * row)), Variant(int32_t(50 + 2400 * row))});
    }

    void addWide(const QString& name, int columns, const QString& description, int order) {
        addReport(name, wideSql(columns), QStringLiteral("c01"), description, 1, order);
        // Field, title and position all come from the same n, so a column that slips out of place
        // shows up when headings and cells are compared.
        for (int n = 1; n <= columns; ++n)
            addColumn(name, wideField(n), true, n, QStringLiteral("Title %1").arg(n), QString(), n);
    }

    // The viewer shown as the report list shows it.
    frmViewReport* open(const QString& view, const QString& orderBy = QStringLiteral("LINK_ID")) {
        // The name has to be queued before ShowViewer, which takes it from there. The order field
        // is not queued here, so it is set on the viewer afterwards and must be in place before a
        // load.
        queueArg(QStringLiteral("view_name"), view);
        frmViewReport* viewer = frmViewReport::ShowViewer(nullptr);
        viewer->order_by = orderBy;
        return viewer;
    }

    static QLineEdit* editorOf(frmViewReport* viewer, const QString& param) {
        // A null result means that no parameter has this name or that its control is not a line
        // editor, as when reading the definitions stopped before editors were built.
        for (const auto& p : *viewer->ctlViewParams->ParameterCollection())
            if (p->param_name.toString() == param)
                return qobject_cast<QLineEdit*>(p->Ctl.data());
        return nullptr;
    }

    // Column 1 is the item's own text and column n is sub-item n - 1, so 3 reads SubItem(r, 2).
    // Rows count from 1 as well.
    static QStringList column(const ReportListView& lv, int n) {
        QStringList out;
        for (int r = 1; r <= lv.ItemCount(); ++r)
            out << (n == 1 ? lv.ItemText(r) : lv.SubItem(r, n - 1));
        return out;
    }

    // Exports the loaded report and reads the workbook back.
    std::unique_ptr<XlsxReader> exported(frmViewReport* viewer) {
        // Exactly one new file must appear. A refused or repeated export gives null, so callers
        // test the pointer before they read cells.
        const int before = launches().openedFiles().size();
        viewer->cmdOutputToExcel->click();
        if (launches().openedFiles().size() != before + 1)
            return nullptr;
        return std::make_unique<XlsxReader>(launches().openedFiles().last());
    }
};

TALLYBOOK_DB_ENGINES(ReportViewerTest);

// Two view names are queued around an unrelated argument. The later name wins, yet both are marked
// delivered, so the earlier one is not left waiting in the queue; the caller item is not consumed.
TEST_P(ReportViewerTest, TheLastViewNameQueuedIsShownAndEveryOneDelivered) {
    const OpenArgItemPtr first = queueArg(QStringLiteral("view_name"), kWide);
    const OpenArgItemPtr other = queueArg(QStringLiteral("caller"), QStringLiteral("x"));
    const OpenArgItemPtr last = queueArg(QStringLiteral("view_name"), kLinks);
    frmViewReport* viewer = frmViewReport::ShowViewer(nullptr);

    EXPECT_EQ(viewer->view_name, kLinks);
    EXPECT_TRUE(first->delivered);
    EXPECT_TRUE(last->delivered);
    EXPECT_FALSE(other->delivered);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("x-view"));
    EXPECT_EQ(viewer->Label3->text(), QString::fromUtf8("סה\"כ שורות"));
    EXPECT_FALSE(viewer->lblLoadingReport->isVisibleTo(viewer));
    EXPECT_EQ(viewer->lvReportOutput->ColumnHeaderCount(), 2);
    EXPECT_EQ(viewer->ctlViewParams->ParameterCollection()->size(), 2u);
    EXPECT_NE(editorOf(viewer, QStringLiteral("profession")), nullptr);
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(ReportViewerTest, AParameterTypedAndLoadedGivesItsRowsAndCount) {
    frmViewReport* viewer = open(kLinks);
    QLineEdit* profession = editorOf(viewer, QStringLiteral("profession"));
    ASSERT_NE(profession, nullptr);
    QTest::keyClicks(profession, QStringLiteral("3"));
    viewer->cmdLoadReport->click();

    const ReportListView& lv = *viewer->lvReportOutput;
    EXPECT_EQ(column(lv, 1), (QStringList{"Minutes", "Contract"}));
    // The item key is the letter L followed by the key field's value, here LINK_ID 1.
    EXPECT_EQ(lv.ItemKey(1), QStringLiteral("L1"));
    EXPECT_EQ(viewer->lblItemCount->text(), QStringLiteral("2"));
    EXPECT_FALSE(viewer->lblLoadingReport->isVisibleTo(viewer));
    EXPECT_TRUE(viewer->cmdLoadReport->isEnabled());

    // The value stays for the next load; another value gives other rows.
    profession->clear();
    QTest::keyClicks(profession, QStringLiteral("2"));
    viewer->LoadView();
    EXPECT_EQ(column(lv, 1), (QStringList{"Letter"}));
    EXPECT_EQ(viewer->lblItemCount->text(), QStringLiteral("1"));
    // An empty box drops its braced condition from the statement, as the untouched from_date does
    // in the loads above. What remains is LINK_ID > 0, which gives all four links.
    profession->clear();
    viewer->LoadView();
    EXPECT_EQ(viewer->lblItemCount->text(), QStringLiteral("4"));
    EXPECT_EQ(boxes().texts(), QStringList());
}

// The header's tag holds the direction last used for that column, and the next click on the same
// column turns it round.
TEST_P(ReportViewerTest, AColumnClickedThreeTimesSortsUpDownUp) {
    frmViewReport* viewer = open(kLinks);
    viewer->LoadView();
    ReportListView& lv = *viewer->lvReportOutput;
    const QStringList up{"Contract", "Letter", "Minutes", "O'Brien memo"};
    QStringList down = up;
    std::reverse(down.begin(), down.end());
    const struct {
        QStringList names;
        const char* tag;
    } clicks[] = {{up, "lvwAscending"}, {down, "lvwDescending"}, {up, "lvwAscending"}};
    for (const auto& c : clicks) {
        // ColumnClick counts columns from 1 and SortKey from 0, so a click on column 1 sorts by
        // key 0.
        emit lv.ColumnClick(1);
        EXPECT_EQ(column(lv, 1), c.names);
        EXPECT_EQ(lv.ColumnHeaderTag(1).toString(), QString::fromLatin1(c.tag));
        EXPECT_EQ(lv.SortKey(), 0);
    }
    // Another column starts over with ascending; the first keeps its tag.
    emit lv.ColumnClick(2);
    EXPECT_EQ(lv.SortKey(), 1);
    EXPECT_EQ(lv.SortOrder(), int(ReportListView::lvwAscending));
    EXPECT_EQ(lv.ColumnHeaderTag(1).toString(), QStringLiteral("lvwAscending"));
}

// A kind of 1 or 2 is written into the syntax of each parameter at every load; 0 leaves the
// earlier value alone, which the 7 makes visible.
TEST_P(ReportViewerTest, TheParametersTakeTheDatabaseKindOfTheLastConnection) {
    frmViewReport* viewer = open(kLinks);
    const struct {
        int16_t kind;
        int32_t before;
        int32_t syntax;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {0, 7, 7}};
    // The global is changed while the real connection stays as it is, so the engine's own value is
    // kept to be put back at the end.
    const int16_t engineKind = gDbKind;
    for (const auto& c : cases) {
        for (const auto& p : *viewer->ctlViewParams->ParameterCollection())
            p->syntax = c.before;
        gDbKind = c.kind;
        viewer->LoadView();
        for (const auto& p : *viewer->ctlViewParams->ParameterCollection()) {
            EXPECT_EQ(p->syntax, c.syntax) << "kind " << c.kind;
            EXPECT_EQ(p->param_type, Variant(int32_t(3)));
        }
        // Loading three times in a row still leaves two entries, so parameters do not pile up from
        // one load to the next. They are also counted when their boxes are empty.
        ASSERT_EQ(viewer->DataView().colParams.size(), 2u);
    }
    gDbKind = engineKind;
}

TEST_P(ReportViewerTest, ExportBeforeALoadIsRefused) {
    frmViewReport* viewer = open(kLinks);
    // No load has run, so the command must end at its message, without leaving a file for the
    // launcher.
    viewer->cmdOutputToExcel->click();
    EXPECT_EQ(boxes().texts(),
              QStringList{"The report is not loaded or no data found, Operation canceloled"});
    EXPECT_TRUE(launches().openedFiles().isEmpty());
}

// Both widths go past column Z, where names need two letters: 30 columns end at AD and 60 at BH.
// The second pass opens its report without closing the first viewer, so nothing of the narrower
// report may remain in the wider one.
TEST_P(ReportViewerTest, AWideReportLandsInItsOwnColumnsOfTheWorkbook) {
    addWide(kWider, 60, QStringLiteral("Sixty columns"), 3);
    for (const auto& [view, columns, description] :
         {std::tuple{kWide, 30, "Thirty columns"}, std::tuple{kWider, 60, "Sixty columns"}}) {
        frmViewReport* viewer = open(view, QStringLiteral("c01"));
        viewer->LoadView();
        ASSERT_EQ(viewer->lvReportOutput->ItemCount(), 4) << columns;
        const auto book = exported(viewer);
        ASSERT_TRUE(book && book->ok()) << columns;
        EXPECT_EQ(QFileInfo(launches().openedFiles().last()).absolutePath(),
                  QDir(excel::exportFolder()).absolutePath());
        EXPECT_EQ(book->sheetNames(), QStringList{"Ostravane Report Output"});

        const XlsxCell title = *book->cell(QStringLiteral("A1"));
        EXPECT_EQ(title.text,
                  QStringLiteral("Ostravane report: ") + QString::fromLatin1(description));
        EXPECT_EQ(title.fontColor, QStringLiteral("FF9900"));
        EXPECT_TRUE(title.bold);
        EXPECT_EQ(title.size, 10);
        // Column A's alignment comes after the title's and covers it.
        EXPECT_EQ(title.align, QStringLiteral("left"));
        EXPECT_TRUE(title.wrap);
        EXPECT_FALSE(book->cell(QStringLiteral("A3"))->wrap);

        QStringList titles;
        for (int n = 1; n <= columns; ++n)
            titles << QStringLiteral("Title %1").arg(n);
        EXPECT_EQ(book->rowTexts(2), titles) << columns;
        // Row 1 is the title and row 2 the headings, so record r lands in row r + 2 and four
        // records end at row 6. Record 2 reads 230 in column 30; column 1 holds the bare key.
        for (int r = 1; r <= 4; ++r) {
            QStringList cells;
            for (int n = 1; n <= columns; ++n)
                cells << QString::number(n == 1 ? r : r * 100 + n);
            EXPECT_EQ(book->rowTexts(r + 2), cells) << columns << " row " << r;
        }
        EXPECT_EQ(book->lastRow(), 6);
        const XlsxCell key = *book->cell(QStringLiteral("A3"));
        // The key arrives as a true number and has a format of its own, while the column beside it
        // has none.
        EXPECT_TRUE(key.isNumber);
        EXPECT_EQ(key.numberFormat, QStringLiteral("##############"));
        EXPECT_EQ(book->cell(QStringLiteral("B3"))->numberFormat, QString());
        // For 60 columns the cell is BH3, as 60 is 2 * 26 + 8, and it holds 1 * 100 + 60 = 160.
        const QString lastCell = excel::CellRef{3, columns}.name();
        EXPECT_EQ(book->cell(lastCell)->text, QString::number(100 + columns))
            << lastCell.toStdString();
        EXPECT_EQ(book->column(1).align, QStringLiteral("left"));
        EXPECT_GT(book->column(2).width, 0);
        EXPECT_FALSE(viewer->lblLoadingReport->isVisibleTo(viewer));
    }
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(ReportViewerTest, BothCommandsAreOffWhileAnExportRuns) {
    frmViewReport* viewer = open(kLinks);
    viewer->LoadView();
    auto recorder = std::make_unique<CommandsAtShowing>();
    // Ownership moves to the desktop below, so a plain pointer is kept for reading the results.
    CommandsAtShowing* commands = recorder.get();
    auto previous = desktop::setLauncher(std::move(recorder));
    viewer->cmdOutputToExcel->click();
    // The results are copied out before the previous launcher is put back, because that call hands
    // the recorder back as a temporary, which destroys it.
    const QStringList states = commands->states;
    const QStringList opened = commands->openedFiles();
    const int rows = commands->rowsAfterPresses;
    desktop::setLauncher(std::move(previous));
    // Presses while it runs neither load again nor export twice.
    EXPECT_EQ(states, QStringList{"0,0,1"});
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(viewer->cmdLoadReport->isEnabled());
    EXPECT_TRUE(viewer->cmdOutputToExcel->isEnabled());
    EXPECT_FALSE(viewer->lblLoadingReport->isVisibleTo(viewer));
}

TEST_P(ReportViewerTest, ADefinitionThatDoesNotReadIsReported) {
    // A report that is not stored still reads its parameters by that name.
    addParam(QStringLiteral("no_such_report"), QStringLiteral("p"), 1, QStringLiteral("P"), 0);
    frmViewReport* viewer = open(QStringLiteral("no_such_report"));
    EXPECT_EQ(boxes().texts(), QStringList{"view sql definitions not found in t_views"});
    EXPECT_EQ(viewer->ctlViewParams->ParameterCollection()->size(), 1u);
    boxes().clear();
    // Without stored columns a load ends at this message and sets the count to 0 instead of
    // leaving it blank.
    viewer->LoadView();
    EXPECT_EQ(boxes().texts(),
              QStringList{"Can't load List because \r\nno Columns confugured for for this "
                          "object"});
    EXPECT_EQ(viewer->lblItemCount->text(), QStringLiteral("0"));
    // With this viewer gone, the next open builds a new one and reads its definition from the
    // start.
    delete viewer;

    // A place beyond 16 bits stops the reading: no editors are built; the
    // parameter read before it takes part without a value, the one after it
    // leaves its key in the statement, which the database refuses.
    boxes().clear();
    // 40000 is above 32767, the largest signed 16-bit value. The change hits from_date, the second
    // parameter of the links report, so profession has already been read by then.
    exec(QStringLiteral("UPDATE t_view_params SET ctl_left = 40000 WHERE param_name = "
                        "'from_date'"));
    viewer = open(kLinks);
    EXPECT_EQ(boxes().texts(), QStringList{"Overflow"});
    EXPECT_EQ(editorOf(viewer, QStringLiteral("profession")), nullptr);
    boxes().clear();
    viewer->LoadView();
    EXPECT_EQ(viewer->lblItemCount->text(), QStringLiteral("0"));
    EXPECT_FALSE(boxes().texts().isEmpty());
    EXPECT_EQ(viewer->DataView().colParams.size(), 1u);
}

TEST_P(ReportViewerTest, AViewerClosedDuringAnExportGoesWhenItEnds) {
    frmViewReport* viewer = open(kLinks);
    viewer->show();
    viewer->LoadView();
    struct ClosingLauncher : RecordingLauncher {
        bool openUrl(const QUrl&) override {
            // This runs in the middle of the export. The viewer must still be loaded after the
            // close, because the export that called the launcher has yet to return into it.
            frmViewReport::Loaded()->close();
            stillLoaded = frmViewReport::Loaded() != nullptr;
            return true;
        }
        bool stillLoaded = false;
    };
    auto closing = std::make_unique<ClosingLauncher>();
    ClosingLauncher* launcher = closing.get();
    auto previous = desktop::setLauncher(std::move(closing));
    // Turns null when the viewer is really destroyed, which a null from Loaded does not prove by
    // itself.
    QPointer<frmViewReport> watched(viewer);
    viewer->cmdOutputToExcel->click();
    const bool stillLoaded = launcher->stillLoaded;
    desktop::setLauncher(std::move(previous));
    EXPECT_TRUE(stillLoaded);
    EXPECT_EQ(frmViewReport::Loaded(), nullptr);
    // The deletion is posted rather than done at once, and no event loop runs here, so deferred
    // deletes are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

class ReportListTest : public ReportViewerTest {
protected:
    // The fixture keeps the owner, so the widget passed to ShowReports outlives the list and the
    // test body.
    frm_ReportList* openList() {
        m_owner = std::make_unique<QWidget>();
        return frm_ReportList::ShowReports(m_owner.get());
    }
    static QStringList labels(const frm_ReportList* list) {
        QStringList out;
        // Labels count from 1, and the first null one marks the end of the rows.
        for (int i = 1; list->ctlButtonList1->txtFieldlbl(i); ++i)
            out << list->ctlButtonList1->txtFieldlbl(i)->text();
        return out;
    }
    void TearDown() override {
        // The base teardown deletes the viewer and the list while their owner still exists; the
        // owner must go last.
        ReportViewerTest::TearDown();
        m_owner.reset();
    }

private:
    std::unique_ptr<QWidget> m_owner;
};

TALLYBOOK_DB_ENGINES(ReportListTest);

TEST_P(ReportListTest, TheReportsCommandOpensTheListAndARowOpensItsReport) {
    // Group 2 keeps this report out of the list, although its order of 0 would otherwise put it
    // first.
    addReport(QStringLiteral("hidden_report"), kLinksSql_ReportViewerTest,
              QStringLiteral("LINK_ID"), QStringLiteral("Not offered"), 2, 0);
    frm_ReportList* list = openList();
    // An empty queue makes value(0) a null pointer, so it is checked before arg is read. The item
    // is held on to, to see it delivered once a row has opened the viewer.
    const OpenArgItemPtr start = gOpenArgs.value(0);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->arg.toString(), kStartReport);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Report list"));
    EXPECT_EQ(list->lbl_Reports->text(), QStringLiteral("Reports"));
    EXPECT_EQ(labels(list), (QStringList{"Links", "Thirty columns"}));
    EXPECT_FALSE(list->picHeaderLabelFrame->pixmap().isNull());
    const ctlButtonList& rows = *list->ctlButtonList1;
    ASSERT_NE(rows.btnItem(2), nullptr);
    EXPECT_FALSE(rows.cmdDesign(1)->isVisibleTo(list));
    EXPECT_FALSE(rows.cmdDelete(1)->isVisibleTo(list));

    rows.btnItem(2)->click();
    frmViewReport* viewer = frmViewReport::Loaded();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->view_name, kWide);
    // A row passes on the report's key field as the order, and the viewer becomes a child of the
    // list.
    EXPECT_EQ(viewer->order_by, QStringLiteral("c01"));
    EXPECT_EQ(viewer->parentWidget(), list);
    EXPECT_TRUE(start->delivered);
    EXPECT_TRUE(gOpenArgs.isEmpty() || gOpenArgs.last()->delivered);
    viewer->LoadView();
    EXPECT_EQ(viewer->lblItemCount->text(), QStringLiteral("4"));
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(ReportListTest, NoReportOfTheFirstGroupGivesAnEmptyList) {
    // Moving all reports out of group 1 leaves nothing to offer. That is no error: the collection
    // is empty, button 1 is null and no message appears.
    exec(QStringLiteral("UPDATE t_views SET view_group = 2"));
    frm_ReportList* list = openList();
    EXPECT_TRUE(list->ctlButtonList1->ItemCollection().empty());
    EXPECT_EQ(list->ctlButtonList1->btnItem(1), nullptr);
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(ReportListTest, RowsOfOneDescriptionOpenEachItsOwnReport) {
    // Two rows now carry the text Links, so a row has to be tied to its view and not to its text.
    // Order 5 puts the new one third.
    addReport(QStringLiteral("links_by_name"),
              QStringLiteral("SELECT LINK_ID, NAME, DATE_OPEN FROM T_LINKS"),
              QStringLiteral("NAME"), QStringLiteral("Links"), 1, 5);
    addColumn(QStringLiteral("links_by_name"), QStringLiteral("NAME"), true, 1,
              QStringLiteral("Name"), QString(), 1);
    frm_ReportList* list = openList();
    EXPECT_EQ(labels(list), (QStringList{"Links", "Thirty columns", "Links"}));
    const struct {
        int row;
        const char* view;
        const char* orderBy;
    } clicks[] = {{1, "links_by_profession", "LINK_ID"},
                  {3, "links_by_name", "NAME"},
                  {1, "links_by_profession", "LINK_ID"}};
    // Going from 1 to 3 and back to 1 shows that each click takes effect, even between rows that
    // read the same.
    for (const auto& c : clicks) {
        list->ctlButtonList1->btnItem(c.row)->click();
        frmViewReport* viewer = frmViewReport::Loaded();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->view_name, QString::fromLatin1(c.view)) << c.row;
        EXPECT_EQ(viewer->order_by, QString::fromLatin1(c.orderBy)) << c.row;
    }
    frmViewReport* viewer = frmViewReport::Loaded();
    // The last click was on row 1, so these are the links by LINK_ID with no profession set;
    // sorted by NAME, Contract would come first.
    viewer->LoadView();
    EXPECT_EQ(column(*viewer->lvReportOutput, 1),
              (QStringList{"Minutes", "Contract", "Letter", "O'Brien memo"}));
}

TEST_P(ReportListTest, AClickWhileTheViewerIsOpenSwitchesIt) {
    frm_ReportList* list = openList();
    list->ctlButtonList1->btnItem(1)->click();
    frmViewReport* viewer = frmViewReport::Loaded();
    ASSERT_NE(viewer, nullptr);
    QTest::keyClicks(editorOf(viewer, QStringLiteral("profession")), QStringLiteral("3"));
    viewer->LoadView();
    ASSERT_EQ(viewer->lvReportOutput->ItemCount(), 2);

    // The same report again keeps its rows and the value typed.
    list->ctlButtonList1->btnItem(1)->click();
    EXPECT_EQ(frmViewReport::Loaded(), viewer);
    EXPECT_EQ(viewer->lvReportOutput->ItemCount(), 2);
    EXPECT_EQ(editorOf(viewer, QStringLiteral("profession"))->text(), QStringLiteral("3"));

    // Another report keeps the same window but drops the old rows, parameters and count. The count
    // is blank, not 0, until the new report is loaded.
    list->ctlButtonList1->btnItem(2)->click();
    EXPECT_EQ(frmViewReport::Loaded(), viewer);
    EXPECT_EQ(viewer->view_name, kWide);
    EXPECT_EQ(viewer->order_by, QStringLiteral("c01"));
    EXPECT_EQ(viewer->lvReportOutput->ItemCount(), 0);
    EXPECT_EQ(viewer->lvReportOutput->ColumnHeaderCount(), 30);
    EXPECT_TRUE(viewer->ctlViewParams->ParameterCollection()->empty());
    EXPECT_EQ(viewer->lblItemCount->text(), QString());
    viewer->LoadView();
    EXPECT_EQ(viewer->lblItemCount->text(), QStringLiteral("4"));
    // An argument still undelivered here could reach a later opening, so the repeated click on row
    // 1 must have had its own taken too.
    for (const auto& item : gOpenArgs)
        EXPECT_TRUE(item->delivered);
    EXPECT_EQ(boxes().texts(), QStringList());
}

} // namespace

/*
 * Shows one report in a window: its parameters, its rows in a list and an export of those rows to
 * Excel. A report name arrives through the open arguments; TakeViewNames passes it to switchTo,
 * which sets up a new data view, the list and the parameter panel. LoadView then hands the entered
 * parameters to the view and fills the list, and exportRows copies the list to a sheet. Both long
 * runs hold a BusyScope and process events as they go, so m_busy turns away a second run or a sort
 * and puts off closing and report changes until the scope ends.
 */
#include "frmViewReport.h"

#include "ReportHelpers.h"
#include "ReportListView.h"
#include "ReportStore.h"
#include "ctlParamPanel.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/BusyPointer.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/foundation/ValueConversions.h"
#include "app/integration/clsExcel.h"
#include "platform/core/AppError.h"
#include "platform/excel/CellRef.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <limits>

namespace {

const QString kFormName = QStringLiteral("frmViewReport");
const QString kLoading = QStringLiteral("Loading Report ...");
const QString kExporting = QStringLiteral("Export Report to Excel, please wait ...");
// Pending events run at most this far apart during a load or an export.
constexpr qint64 kPumpMs = 25;
constexpr long kTitleColour = 0x0099FF;
constexpr int16_t kAlignLeft = -4131;

// The one viewer window. The pointer clears itself when the window is destroyed.
QPointer<frmViewReport> gLoaded;

// Red sits in the lowest byte and blue in the third: 0x0080FFFF gives red 255, green 255, blue
// 128, a light yellow.
QColor bgr(uint32_t colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void paintBack(QWidget* w, uint32_t back) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, bgr(back));
    w->setPalette(p);
    // Without this a label leaves its background unpainted and the palette colour does not show.
    w->setAutoFillBackground(true);
}

QFont fontOf(const char* family, double points) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    return f;
}

// A stored place or size: a 16-bit number, an overflow beyond.
int16_t shortField(int32_t v) {
    // 32767 passes and 32768 raises error 6, where a plain cast would wrap to a negative place or
    // size.
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw AppError(6, QStringLiteral("Overflow"), kFormName);
    return static_cast<int16_t>(v);
}

} // namespace

// A load or an export: the busy pointer, the progress label, both commands
// off, and at the end whatever waited for the viewer to be idle.
class frmViewReport::BusyScope {
public:
    BusyScope(frmViewReport& form, const QString& caption) : m_form(form) {
        // Set before events are next processed, so that a click handled during the run finds the
        // viewer busy. Scopes do not nest: LoadView and OutputToExcell return early when the flag
        // is already set.
        m_form.m_busy = true;
        m_form.cmdLoadReport->setEnabled(false);
        m_form.cmdOutputToExcel->setEnabled(false);
        m_form.lblLoadingReport->setText(caption);
        m_form.lblLoadingReport->setVisible(true);
        m_form.m_sincePump.start();
    }
    ~BusyScope() {
        // The normal pointer comes back before the deferred work below, which may load another
        // report's parameters or show a message.
        m_pointer.reset();
        m_form.lblLoadingReport->setVisible(false);
        m_form.cmdLoadReport->setEnabled(true);
        m_form.cmdOutputToExcel->setEnabled(true);
        // Must be cleared before TakeViewNames, which would otherwise only queue the name again.
        m_form.m_busy = false;
        if (m_form.m_viewQueuedWhileBusy) {
            m_form.m_viewQueuedWhileBusy = false;
            m_form.TakeViewNames();
        }
        if (m_form.m_unloadWhenIdle)
            UnloadForm(&m_form);
        // Sent from the form after UnloadForm, so the form object has to outlive that call.
        emit m_form.Idle();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    frmViewReport& m_form;
    // Created with the scope and held as an optional so that the destructor can end it ahead of
    // its other steps.
    std::optional<BusyPointer> m_pointer{std::in_place};
};

frmViewReport* frmViewReport::Loaded() {
    // A window that is already unloaded may still exist as an object; it is not handed out again.
    return gLoaded && !IsUnloaded(gLoaded) ? gLoaded.data() : nullptr;
}

frmViewReport* frmViewReport::ShowViewer(QWidget* owner) {
    frmViewReport* viewer = Loaded();
    if (!viewer) {
        viewer = LoadForm(gLoaded, owner);
    } else {
        // Qt hides a widget when its parent changes, so the show below is needed here too. The
        // Window flag keeps it a window of its own instead of a child inside the owner.
        if (viewer->parentWidget() != owner)
            viewer->setParent(owner, Qt::Window);
        // A new window takes its names in the constructor; one that is already open has to be told
        // to look.
        viewer->TakeViewNames();
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

frmViewReport::frmViewReport(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("x-view"));
    // The inside of the window, with room for the bottom row of labels.
    resize(ui::PixelsFromTwips(11610), ui::PixelsFromTwips(6840));

    // Siblings made later lie on top in Qt, so both frames come before the buttons and pictures
    // that sit on them.
    Shape2 = new QFrame(this);
    Shape1 = new QFrame(this);
    for (QFrame* shape : {Shape2, Shape1})
        shape->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid black; "
                                            "border-radius: 6px; }")
                                 .arg(bgr(0x0080FFFF).name()));
    PlaceTwips(Shape2, 60, 60, 1710, 510);
    PlaceTwips(Shape1, 1875, 60, 1710, 510);

    cmdLoadReport = new QPushButton(QStringLiteral("Load Report"), this);
    cmdLoadReport->setObjectName(QStringLiteral("cmdLoadReport"));
    PlaceTwips(cmdLoadReport, 165, 150, 1050, 345);
    cmdOutputToExcel = new QPushButton(QStringLiteral("To Excel"), this);
    cmdOutputToExcel->setObjectName(QStringLiteral("cmdOutputToExcel"));
    PlaceTwips(cmdOutputToExcel, 1980, 150, 1050, 345);

    const F_ACTIVEX& images = F_ACTIVEX::instance();
    Image2 = new QLabel(this);
    Image1 = new QLabel(this);
    PlaceTwips(Image2, 1245, 75, 480, 480);
    PlaceTwips(Image1, 3060, 75, 480, 480);
    const QSize picture = Image1->size();
    Image2->setPixmap(images.ImgLst_32x32.Picture(Variant("RUN")).pixmap(picture));
    Image1->setPixmap(images.ImgLst_32x32.Picture(Variant("EXCELL")).pixmap(picture));

    ctlViewParams = new ctlParamPanel(this);
    ctlViewParams->setObjectName(QStringLiteral("ctlViewParams"));
    PlaceTwips(ctlViewParams, 3690, 45, 7860, 540);

    lvReportOutput = new ReportListView(this);
    lvReportOutput->setObjectName(QStringLiteral("lvReportOutput"));
    PlaceTwips(lvReportOutput, 30, 615, 11550, 5820);

    lblItemCount = new QLabel(this);
    lblItemCount->setObjectName(QStringLiteral("lblItemCount"));
    PlaceTwips(lblItemCount, 45, 6450, 1455, 315);
    paintBack(lblItemCount, 0x00FFFFC0);
    lblItemCount->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Right stays right in a right-to-left label too.
    lblItemCount->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    lblItemCount->setFont(fontOf("Arial", 11.25));
    lblItemCount->setLayoutDirection(Qt::RightToLeft);

    Label3 = new QLabel(QString::fromUtf8("סה\"כ שורות"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    PlaceTwips(Label3, 1230, 6450, 1455, 285);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    Label3->setFont(fontOf("Arial", 11.25));
    Label3->setLayoutDirection(Qt::RightToLeft);

    lblLoadingReport = new QLabel(kLoading, this);
    lblLoadingReport->setObjectName(QStringLiteral("lblLoadingReport"));
    PlaceTwips(lblLoadingReport, 2820, 6450, 8715, 315);
    paintBack(lblLoadingReport, 0x0080FFFF);
    QPalette text = lblLoadingReport->palette();
    text.setColor(QPalette::WindowText, bgr(0x00C00000));
    lblLoadingReport->setPalette(text);
    lblLoadingReport->setFont(fontOf("MS Sans Serif", 12));
    lblLoadingReport->setVisible(false);

    connect(cmdLoadReport, &QPushButton::clicked, this, [this] { LoadView(); });
    connect(cmdOutputToExcel, &QPushButton::clicked, this,
            [this] { OutputToExcell(Variant(static_cast<int64_t>(winId()))); });
    connect(lvReportOutput, &ReportListView::ColumnClick, this,
            &frmViewReport::lvReportOutput_ColumnClick);

    CenterOnScreen(this);
    // Comes after the widgets are made, because opening a report uses the list, the count label
    // and the parameter panel.
    TakeViewNames();
    ctlViewParams->DrawWarpSurface(200, 200, 250);
}

frmViewReport::~frmViewReport() = default;

clsDataView& frmViewReport::DataView() {
    // Made on demand, so callers get a view even when no report name has arrived.
    if (!m_view)
        m_view = std::make_unique<clsDataView>();
    return *m_view;
}

bool frmViewReport::TakeViewNames() {
    QString name;
    bool arrived = false;
    for (const OpenArgItemPtr& item : TakeOpenArgs(kFormName)) {
        if (item->arg_name != QLatin1String("view_name"))
            continue;
        if (m_busy) {
            // Taken once the running load or export ends.
            m_viewQueuedWhileBusy = true;
            return false;
        }
        // With several names waiting, the last one wins and the earlier ones are marked delivered
        // without being opened.
        name = NzString(item->arg);
        item->delivered = true;
        arrived = true;
    }
    if (!arrived)
        return false;
    // The report shown already keeps its rows and the values entered.
    if (!m_view || name != view_name)
        switchTo(name);
    // True means that a name was taken, also when it is the report already shown and nothing was
    // rebuilt.
    return true;
}

// Prepares the report without loading rows: the list stays empty until LoadView runs, which gives
// the user time to enter parameters. Switching sorting off drops the order chosen for the previous
// report.
void frmViewReport::switchTo(const QString& name) {
    view_name = name;
    m_view = std::make_unique<clsDataView>();
    lvReportOutput->ClearItems();
    lvReportOutput->setSorted(false);
    lblItemCount->clear();
    m_view->Init(view_name);
    m_view->ConfigureListView(*lvReportOutput);
    LoadParameters();
}

void frmViewReport::LoadParameters() {
    ctlViewParams->UnloadInputFields();
    try {
        // Read before the collection is replaced by an empty one, which then takes the parameters
        // in the order of these rows.
        const std::vector<ReportParamRow> rows = ReportStore().Params(view_name);
        ctlViewParams->ClearParamCollection();
        for (const ReportParamRow& row : rows) {
            auto p = std::make_shared<clsSqlParam>();
            p->param_name = Variant(row.param_name);
            p->ctl_type = row.ctl_type;
            p->FieldType = row.field_type;
            p->LabelText = row.LabelTxt20;
            // The stored numbers are 32-bit and the parameter's fields 16-bit. A number out of
            // range raises an error that ends the loop, and so does a repeated name in
            // AddParameter; LoadParamPanel is then skipped and no editors are built.
            p->max_length = shortField(row.max_length);
            p->sqlselect = row.sql_select;
            p->key_field = row.key_field;
            p->val_field = row.val_field;
            p->Left = shortField(row.ctl_left);
            p->Top = shortField(row.ctl_top);
            p->Width = shortField(row.ctl_width);
            p->height = shortField(row.ctl_height);
            p->LabelLeft = shortField(row.lbl_left);
            p->LabelTop = shortField(row.lbl_top);
            p->LabelWidth = shortField(row.lbl_width);
            p->LabelHeight = shortField(row.lbl_height);
            ctlViewParams->AddParameter(p);
        }
        ctlViewParams->LoadParamPanel();
    } catch (const AppError& e) {
        if (!e.FollowsFailure())
            MsgBox(e.Description(), vbOKOnly);
    }
}

void frmViewReport::pumpWhenDue() {
    if (m_sincePump.elapsed() < kPumpMs)
        return;
    // Clicks, key presses and a close request can be handled inside this call, so code that pumps
    // must hold a BusyScope. The clock restarts afterwards, which keeps the time spent on events
    // out of the next interval.
    QCoreApplication::processEvents();
    m_sincePump.restart();
}

int frmViewReport::LoadView() {
    if (m_busy)
        return 0;
    BusyScope busy(*this, kLoading);
    // Lets the busy caption and the disabled buttons be painted before the load starts.
    QCoreApplication::processEvents();
    clsDataView& view = DataView();
    // The view is kept from one load to the next, so without this a second load would add the same
    // parameters again.
    view.ClearSqlParameters();
    if (const auto params = ctlViewParams->ParameterCollection()) {
        for (const auto& p : *params) {
            if (!p)
                continue;
            // These two kinds match syntaxFile and syntaxServer; for another kind the parameter
            // keeps the syntax it has.
            if (gDbKind == 1 || gDbKind == 2)
                p->syntax = gDbKind;
            // Type 3 makes a parameter optional: with no value entered, the blocks of the
            // statement that hold its key are dropped.
            p->param_type = Variant(int32_t(3));
            view.AddSqlParameter(p);
        }
    }
    // The rows show as they arrive, and the count with them.
    const int rows = view.LoadToListView(*lvReportOutput, order_by, QString(),
                                         QStringLiteral("PROP"), [this](int added) {
                                             // Limits the screen work to one round per 25 ms: a
                                             // load that takes a second refreshes at most about 40
                                             // times, however many rows arrive.
                                             if (m_sincePump.elapsed() < kPumpMs)
                                                 return;
                                             // Rows and count are put out first, so that the
                                             // events processed right after can paint them.
                                             lvReportOutput->Flush();
                                             lblItemCount->setText(QString::number(added));
                                             pumpWhenDue();
                                         });
    // A list sorted by a header click stays sorted so.
    if (lvReportOutput->Sorted())
        lvReportOutput->setSorted(true);
    // The last rows may have come within the 25 ms limit, so the final count is written here.
    lblItemCount->setText(QString::number(rows));
    return 0;
}

void frmViewReport::lvReportOutput_ColumnClick(int column) {
    // Rows are not reordered under a running load or export.
    if (m_busy)
        return;
    ReportListView& lv = *lvReportOutput;
    const Variant tag = lv.ColumnHeaderTag(column);
    // The header's tag remembers the last direction. A first click finds no tag and sorts
    // ascending, the next one descending; each column keeps its own tag, so returning to a column
    // reverses its last order.
    const bool wasAscending =
        !tag.isEmptyOrNull() && tag.toString() == QLatin1String("lvwAscending");
    // Sorted once, when sorting is switched on.
    lv.setSorted(false);
    // Columns count from 1 and sort keys from 0: a click on column 3 sorts by key 2.
    lv.setSortKey(column - 1);
    lv.setSortOrder(wasAscending ? ReportListView::lvwDescending : ReportListView::lvwAscending);
    lv.setColumnHeaderTag(column, Variant(wasAscending ? QStringLiteral("lvwDescending")
                                                       : QStringLiteral("lvwAscending")));
    lv.setSorted(true);
}

void frmViewReport::OutputToExcell(const Variant& hWnd) {
    (void)hWnd;
    if (m_busy)
        return;
    if (lvReportOutput->ItemCount() == 0) {
        MsgBox(QStringLiteral("The report is not loaded or no data found, Operation canceloled"),
               vbOKOnly);
        return;
    }
    // Outside the try, so the viewer is still busy while an error box is open, and a close request
    // made then waits as well.
    BusyScope busy(*this, kExporting);
    try {
        exportRows();
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
    }
}

void frmViewReport::exportRows() {
    clsExcel excel;
    // When no workbook was opened the export ends here, without a message of its own.
    if (!excel.OpenExcelFile(QStringLiteral("Ostravane Report Output")))
        return;
    ExcelRowValues title{Variant(QStringLiteral("Ostravane report: ") + DataView().ViewDescr30)};
    excel.StoreExcelRow(title, ExcelRowFormat{});
    excel.SetColor(QStringLiteral("A1"), QStringLiteral("A1"), kTitleColour);

    const ReportListView& lv = *lvReportOutput;
    const int columns = lv.ColumnHeaderCount();
    // Every title at its own column, past Z too.
    for (int b = 1; b <= columns; ++b)
        excel.WriteValue(excel::CellRef{2, b}.name(), lv.ColumnHeaderText(b));

    // A format of fourteen # signs shows a long whole number digit by digit, where Excel's general
    // format would turn to exponent form.
    const QString wholeNumber(14, QLatin1Char('#'));
    // Taken once although events are processed inside the loop. That holds because loading,
    // sorting and switching reports are turned away or put off while the viewer is busy.
    const int rows = lv.ItemCount();
    for (int r = 1; r <= rows; ++r) {
        // List row 1 goes to sheet row 3, below the title and the column titles.
        excel.WriteToCell(r + 2, 1, lv.ItemText(r), wholeNumber);
        // Sub-item b belongs to list column b + 1: with four columns, sub-items 1 to 3 fill sheet
        // columns 2 to 4 and the item text fills column 1.
        for (int b = 1; b <= columns - 1; ++b)
            excel.WriteToCell(r + 2, b + 1, lv.SubItem(r, b), QString());
        lblLoadingReport->setText(kExporting + QStringLiteral("(") + QString::number(r) +
                                  QStringLiteral(")"));
        pumpWhenDue();
    }
    excel.WrapText(QStringLiteral("A1"), QStringLiteral("A1"));
    excel.SetColumnAlignment(1, kAlignLeft);
    // The fitting below comes after this width and after the rows are written, so it works on the
    // finished contents. It covers the first five columns; later ones keep their width.
    excel.SetColumnWidth(1, 5);
    for (int16_t c = 1; c <= 5; ++c)
        excel.AutoFitColumns(c);
    // Last, so that Excel appears with the finished sheet; an error thrown earlier skips this
    // step.
    excel.MakeVisible();
}

void frmViewReport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the width follows the window, less 100 twips: a window 11610 wide gives a list of about
    // 11510. A very narrow window gives 0 instead of a negative width.
    lvReportOutput->resize(std::max(0, width() - ui::PixelsFromTwips(100)),
                           lvReportOutput->height());
}

void frmViewReport::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        // The running load or export still uses the window: it goes after.
        m_unloadWhenIdle = true;
        // To the user the window is closed at once, but ignoring the event keeps the object alive
        // for the run. The BusyScope destructor finds the flag and unloads the form.
        hide();
        event->ignore();
        return;
    }
    event->accept();
    UnloadForm(this);
}

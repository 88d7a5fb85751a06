/*
 * Fills a window with one button row per listed report and sends a click on a row to the viewer.
 * The name of the report to run travels as a queued open argument, so it has to be queued before
 * the viewer is shown, while the sort column is set directly on the viewer afterwards. One guarded
 * pointer tracks the single instance and is shared by lookup and loading. Closing is put off while
 * a viewer owned by this window is still working, because destroying the list would destroy that
 * viewer with it.
 */
#include "frm_ReportList.h"

#include "ReportHelpers.h"
#include "ReportStore.h"
#include "frmViewReport.h"

#include "app/basis/ctlButtonList.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/foundation/SystemHelpers.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>

#include <utility>
#include <vector>

namespace {

// Becomes null by itself when the widget is destroyed. Loaded() also asks IsUnloaded, because a
// list can count as unloaded while its object still exists.
QPointer<frm_ReportList> gLoaded_frm_ReportList;

// Queued names add up until the viewer takes them, and then the last one wins. A row clicked after
// ShowReports therefore replaces the report that ShowReports queued.
void queueView(const QString& name) {
    auto arg = std::make_shared<clsOpenArgItem>();
    arg->form_name = QStringLiteral("frmViewReport");
    arg->arg_name = QStringLiteral("view_name");
    arg->arg = Variant(name);
    QueueOpenArg(arg);
}

} // namespace

frm_ReportList* frm_ReportList::Loaded() {
    return gLoaded_frm_ReportList && !IsUnloaded(gLoaded_frm_ReportList)
               ? gLoaded_frm_ReportList.data()
               : nullptr;
}

frm_ReportList* frm_ReportList::Load(QWidget* owner) {
    return LoadForm(gLoaded_frm_ReportList, owner);
}

frm_ReportList* frm_ReportList::ShowReports(QWidget* owner) {
    // No viewer is opened here. The name waits in the queue until a viewer takes it.
    queueView(QStringLiteral("q_profession_between_order_dates"));
    frm_ReportList* list = Load(owner);
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}

frm_ReportList::frm_ReportList(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frm_ReportList"));
    setWindowTitle(QStringLiteral("Report list"));
    setWindowIcon(F_ACTIVEX::instance().ImgLst_16x16.Picture(Variant("PROP")));
    resize(ui::PixelsFromTwips(8505), ui::PixelsFromTwips(6315));

    picHeaderLabelFrame = new QLabel(this);
    picHeaderLabelFrame->setObjectName(QStringLiteral("picHeaderLabelFrame"));
    PlaceTwips(picHeaderLabelFrame, 0, 0, 4455, 465);
    lbl_Reports = new QLabel(QStringLiteral("Reports"), picHeaderLabelFrame);
    lbl_Reports->setObjectName(QStringLiteral("lbl_Reports"));
    PlaceTwips(lbl_Reports, -30, 45, 3945, 300);
    lbl_Reports->setAlignment(Qt::AlignCenter);
    lbl_Reports->setLayoutDirection(Qt::RightToLeft);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSize(12);
    bold.setBold(true);
    lbl_Reports->setFont(bold);
    QPalette blue = lbl_Reports->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lbl_Reports->setPalette(blue);

    ctlButtonList1 = new ctlButtonList(this);
    ctlButtonList1->setObjectName(QStringLiteral("ctlButtonList1"));
    PlaceTwips(ctlButtonList1, 15, 465, 4530, 5805);
    connect(ctlButtonList1, &ctlButtonList::btnItemClick, this,
            [this](QString& TableName, QString& PrimaryKey) {
                ctlButtonList1_btnItemClick(TableName, PrimaryKey);
            });

    // Painted once into the picture, which keeps it.
    QPixmap header(picHeaderLabelFrame->size());
    header.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while a painter is still active on it.
        QPainter painter(&header);
        PaintGradientRgb(painter, 0, 0, ui::TwipsFromPixels(header.width()), 50, 190, 170, 130);
    }
    picHeaderLabelFrame->setPixmap(header);

    CenterOnScreen(this);
    // Comes last because it writes into ctlButtonList1, which must exist by then.
    LoadReportList();
}

void frm_ReportList::LoadReportList() {
    ctlButtonList& list = *ctlButtonList1;
    list.setLabelsLeft(20);
    list.setLabelsWidth(2300);
    list.setcmdEditButtonLeft(2400);
    list.setcmdEditButtonWidth(800);
    list.setLabelsTextAlign(1);
    try {
        const std::vector<ReportListRow> reports = ReportStore().ListedReports();
        // The old rows are cleared only after the read has succeeded, so a database error leaves
        // the previous list on screen.
        list.ClearItemCollection();
        // Descriptions are set aside here and applied by row name once LoadPanel has built the
        // rows. Until then a row carries its view name as its label.
        std::vector<std::pair<QString, QString>> captions;
        for (const ReportListRow& report : reports) {
            auto item = std::make_shared<clsCmdListItem>();
            // These two values come back in the click handler as TableName and PrimaryKey, where
            // they serve as the report to run and the column to sort by.
            item->TableName = report.view_name;
            item->PrimaryKey = report.key_field;
            item->LabelText = item->TableName;
            // A row's buttons find their row by its name: the report's own
            // name, so two reports of one description open each its own.
            item->Name = item->TableName;
            item->Caption = Variant(QString());
            item->EditVisible = Variant(true);
            item->EditEnabled = Variant(true);
            captions.emplace_back(item->TableName, report.view_descr_30);
            list.AddItem(item);
        }
        list.LoadPanel();
        for (const auto& [view, description] : captions)
            list.setLabelCaption(view, description);
    } catch (const AppError& e) {
        // An error for which FollowsFailure() is true ends the load without a message.
        if (!e.FollowsFailure())
            MsgBox(e.Description(), vbOKOnly);
    }
}

void frm_ReportList::ctlButtonList1_btnItemClick(const QString& TableName,
                                                 const QString& PrimaryKey) {
    // Queued first, so that ShowViewer finds the name and switches to that report even when the
    // viewer is already loaded.
    queueView(TableName);
    frmViewReport* viewer = frmViewReport::ShowViewer(this);
    viewer->order_by = PrimaryKey;
}

void frm_ReportList::closeEvent(QCloseEvent* event) {
    frmViewReport* viewer = frmViewReport::Loaded();
    // Only a viewer whose parent is this window holds the close back; one owned by another window
    // outlives the list.
    if (viewer && viewer->IsBusy() && viewer->parentWidget() == this) {
        // The viewer it owns is still at work: the list goes once it is done.
        hide();
        event->ignore();
        // With the list as context object, the connection disappears if the list is destroyed
        // before the viewer becomes idle.
        connect(viewer, &frmViewReport::Idle, this, [this] { UnloadForm(this); });
        return;
    }
    event->accept();
    UnloadForm(this);
}

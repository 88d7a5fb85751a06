#pragma once

#include "clsDataView.h"

#include "platform/core/Variant.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class ReportListView;
class ctlParamPanel;

// The window in which one report runs: the report named by the last
// "view_name" open argument, its parameters in the panel, its rows in the
// list (sorted by a header click), and an export of the rows to a workbook.
// One instance, modeless.
class frmViewReport : public QWidget {
    Q_OBJECT
public:
    // The loaded viewer, or null.
    static frmViewReport* Loaded();
    // Loads the viewer, or brings the loaded one forward, owned by owner; a
    // view name queued meanwhile switches it to that report.
    static frmViewReport* ShowViewer(QWidget* owner);

    explicit frmViewReport(QWidget* owner = nullptr);
    ~frmViewReport() override;

    // A caller may keep a reference here; the viewer does not read it.
    QPointer<QObject> CallObject;
    // The report shown.
    QString view_name;
    // The column every load is sorted by; empty for none.
    QString order_by;

    // Runs the report with the parameters entered into the list; 0.
    int LoadView();
    // Writes the list to a new workbook and shows it; the argument is unused.
    void OutputToExcell(const Variant& hWnd = Variant());
    // Accepted and ignored.
    void setCatalogNumber(int32_t) {}
    void setItemId(int32_t) {}
    Variant OnBarcodeInput(const Variant&) { return Variant(); }

    // Switches to the report of the last view name queued for the viewer,
    // marking them all delivered; false when none was queued.
    bool TakeViewNames();
    // True while a load or an export runs.
    bool IsBusy() const { return m_busy; }
    clsDataView& DataView();

    ctlParamPanel* ctlViewParams;
    QPushButton* cmdLoadReport;
    QPushButton* cmdOutputToExcel;
    QFrame* Shape1;
    QFrame* Shape2;
    QLabel* Image1;
    QLabel* Image2;
    ReportListView* lvReportOutput;
    QLabel* lblItemCount;
    QLabel* Label3;
    QLabel* lblLoadingReport;

signals:
    // A load or an export ended.
    void Idle();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class BusyScope;

    void switchTo(const QString& name);
    void LoadParameters();
    void lvReportOutput_ColumnClick(int column);
    void exportRows();
    // Lets pending events run when the last turn is a few tens of
    // milliseconds ago, so the window paints during long work.
    void pumpWhenDue();

    std::unique_ptr<clsDataView> m_view;
    bool m_busy = false;
    bool m_unloadWhenIdle = false;
    bool m_viewQueuedWhileBusy = false;
    QElapsedTimer m_sincePump;
};

#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class ctlButtonList;

// The list of reports offered to the user (t_views rows of group 1, in
// view_no order), one row each with an open button that shows the report
// in the viewer. One instance, modeless.
class frm_ReportList : public QWidget {
    Q_OBJECT
public:
    // The loaded list, or null.
    static frm_ReportList* Loaded();
    // The loaded list, or a new one owned by owner.
    static frm_ReportList* Load(QWidget* owner = nullptr);
    explicit frm_ReportList(QWidget* owner = nullptr);
    // The main window's Reports command: queues its report for the viewer,
    // then shows the list, owned by owner.
    static frm_ReportList* ShowReports(QWidget* owner);

    // Reads the reports again and builds their rows.
    void LoadReportList();

    QLabel* picHeaderLabelFrame;
    QLabel* lbl_Reports;
    ctlButtonList* ctlButtonList1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ctlButtonList1_btnItemClick(const QString& TableName, const QString& PrimaryKey);
};

#pragma once

#include "IBasisListsHost.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QTabWidget;
class ctlButtonList;
class frm_BasisAddNewList;

// The text of a built-in list's tip, by its role; empty for any other role.
QString GetBasisListDescription(int32_t role);

// The managed basis lists, one row each under a "New List" row: a row opens
// the list's records, redesigns the list or deletes it (its metadata and its
// table together, after the shared OK/Cancel box). One modeless instance;
// the list designers call it back.
class frmBasisListManage : public QWidget, public IBasisListsHost {
    Q_OBJECT
public:
    // The loaded window, or null.
    static frmBasisListManage* Loaded();
    // The loaded window, or a new one.
    static frmBasisListManage* Load();
    // Loads the window and brings it to the front, without owner.
    static frmBasisListManage* ShowManager();
    frmBasisListManage();
    ~frmBasisListManage() override;

    QTabWidget* XTab1;
    ctlButtonList* ctlButtonList1;
    QLabel* picHeaderLabelFrame;
    QLabel* lbl_Reports;

    // Reads the lists again, then confirms a created list.
    void ReloadBasisLists() override;
    void UpdateLabelCaption(const QString& tableName, const QString& listName) override;

    // The buttons of a row (TableName empty for the "New List" row).
    void btnItemClick(const QString& TableName, const QString& PrimaryKey);
    void cmdDesignClick(const QString& TableName, const QString& PrimaryKey);
    void cmdDeleteClick(const QString& TableName, const QString& PrimaryKey);

    // True while the delete confirmation is open.
    bool IsConfirming() const { return m_confirming; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PaintHeader();
    // Builds the rows anew; false (after the message) leaves them as they were.
    bool LoadBasisLists();
    void DesignList(const QString& table);
    // The metadata rows and the table in one transaction.
    bool DeleteList(const QString& table);
    // Refuses a design or delete while a confirmation is open.
    bool RefusedWhileConfirming();

    QPointer<frm_BasisAddNewList> m_newListDesigner;
    bool m_confirming = false;
    bool m_closeAfterConfirm = false;
};

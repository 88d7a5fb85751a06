#pragma once

#include "clsDataObjectList.h"

#include "platform/core/Variant.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class ColumnHeader;
class ListItem;
class ListViewCtl;
class QAction;
class QToolBar;
class QWidget;
class clsDataObject;

// Every row of one basis list in a list view; rows are added and changed
// through the add and update dialogs of a new data object each time. While a
// dialog is open the window waits for its outcome in a local event loop, so
// the rest of the program goes on; then the row and the shared list cache
// are brought in step without reading the list again. One instance.
class frmListDataObject : public QWidget {
    Q_OBJECT
public:
    // The loaded window, or a new one.
    static frmListDataObject* Load();
    static frmListDataObject* loaded();
    frmListDataObject();
    ~frmListDataObject() override;

    QToolBar* tbrMain;
    ListViewCtl* lvDataObjectList;

    // Shows the rows of a table keyed by prKey; an open window is loaded
    // again for the new table (waits still running are dropped).
    void Init(const QString& tbName, const QString& prKey);
    void AddObject();
    void EditSelectedObject();
    void EditObject(const Variant& id);
    // The toolbar's button of that key ("ADD", "EDIT", "DELETE", "EXIT").
    QAction* ToolButton(const QString& key) const;
    void ButtonClick(const QString& key);
    // The row's id for an edit: the key's text after "L" for a text key,
    // its number for a numeric key, else the row's text; Empty for no row.
    Variant RowId(const ListItem* item) const;
    clsDataObjectList& List();
    // Waits running (the innermost last ends first).
    int WaitDepth() const { return m_waitDepth; }

signals:
    // Every running wait is to end without its result.
    void WaitsDropped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DefineToolbar();
    void ColumnClick(ColumnHeader* column);
    void DblClick();
    // Waits until the status leaves 0, the dialog goes, or the window drops
    // its waits; false when the result is to be dropped.
    bool WaitForStatus(clsDataObject& obj, bool add);
    // The data object's values into a row in the row format.
    void FillRow(ListItem& item, const clsDataObject& obj);
    void ShowAddedRow(const clsDataObject& obj);
    void ShowEditedRow(const clsDataObject& obj);
    // Ends every running wait without taking its result.
    void DropWaits();
    void placeSpacer();

    std::unique_ptr<clsDataObjectList> m_list;
    QString m_tableName;
    QString m_keyField;
    float m_lastX = 0;
    float m_lastY = 0;
    QWidget* m_spacer = nullptr;
    int m_waitDepth = 0;
    // Raised by every drop of the waits; a wait started under an older one
    // takes no result.
    int m_generation = 0;
    bool m_closing = false;
};

// Makes the add and update dialogs the ones data objects open, unless other
// dialogs were installed.
void UseDataObjectDialogs();

#pragma once

#include "DataObjectDialogs.h"

#include "app/cards/FieldCollection.h"
#include "platform/ado/SqlCondition.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class CtlFieldPanel;
class QPushButton;
class clsDataObject;
struct DataRow;

// What the add and the update dialog share: the field panel over the data
// object's own fields, "Ok" and "Cancel", the status written back into the
// data object (the close box counts as Cancel), and the statement helpers.
// Each opening makes a new dialog; it deletes itself when it closes.
class DataObjectDialogBase : public QWidget, public IDataObjectDialog {
    Q_OBJECT
public:
    std::shared_ptr<clsDataObject> DataObject;
    CtlFieldPanel* objFieldPanel;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    QObject* asObject() override { return this; }
    void setDataObject(const std::shared_ptr<clsDataObject>& dataObject) override;
    // Keeps the table and the scenario, lays the panel out and shows the
    // data object's fields on it.
    void InitDataInterface(const QString& tableName, int32_t scenario) override;
    void Show() override;

    QString TableName() const { return m_tableName; }
    // Only scenario 1 gives "Ok" an action.
    int32_t Scenario() const { return m_scenario; }

    // Every field's value from its column of the row.
    void ReadFieldsFromRecord(const DataRow& row);
    // An INSERT of every field that is not an identity, its values bound.
    ado::SqlCondition BuildInsertStatement();
    // Runs a statement on a connection of its own; false after a message.
    bool ExecuteStatement(const ado::SqlCondition& statement);

    // The dialog's caption, client size and panel place, in twips.
    struct Geometry {
        const char* caption;
        int width;
        int height;
        int panelLeft;
        int panelTop;
        int panelWidth;
        int panelHeight;
    };

protected:
    DataObjectDialogBase(const Geometry& geometry, bool panelOnSharedCache);

    virtual void OkClicked() = 0;
    // Writes the outcome into the data object.
    virtual void WriteStatus(int32_t status) = 0;
    // Before the insert statement is built: a generated key's number.
    virtual void PrepareInsert() {}
    // The outcome, then the dialog closes.
    void Finish(int32_t status);
    std::shared_ptr<FieldCollection> fields() const;

    void closeEvent(QCloseEvent* event) override;

private:
    QString m_tableName;
    int32_t m_scenario = 1;
    bool m_panelOnSharedCache;
    bool m_statusWritten = false;
};

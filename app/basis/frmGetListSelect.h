#pragma once

#include <QPointer>
#include <QWidget>

class ComboCtl;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Helps write the fill statement of a field that takes its values from
// another list: a managed list chosen here proposes its statement, "Ok"
// hands the checked statement with its key and text columns to CallForm
// (an IFieldListReceiver). The close box answers nothing.
class frmGetListSelect : public QWidget {
    Q_OBJECT
public:
    // Takes the open argument "CallForm" when one was posted.
    explicit frmGetListSelect(QWidget* owner = nullptr);

    ComboCtl* cb_existing_lists;
    QLineEdit* txt_table_name;
    QLineEdit* txt_key_field;
    QLineEdit* txt_name_field;
    QPlainTextEdit* txt_list_sql;
    QPushButton* cbOk;

    QObject* CallForm() const { return m_callForm; }
    void setCallForm(QObject* form) { m_callForm = form; }

    void cbOk_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ExistingListChanged();

    QPointer<QObject> m_callForm;
};

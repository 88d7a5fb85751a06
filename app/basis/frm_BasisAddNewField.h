#pragma once

#include "IFieldListReceiver.h"
#include "IListDesigner.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class ComboCtl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One field of a basis list, for the list designer that opened it: a new
// design handed to the designer's AddField, or the given design changed
// (its presentation, labels and value list recorded as pending changes)
// and handed to UpdateField. It reads its designer, mode, design and role
// from the open arguments posted for "frm_BasisAddNewField".
class frm_BasisAddNewField : public QWidget, public IFieldListReceiver {
    Q_OBJECT
public:
    enum Mode : int32_t { modeNone = 0, modeAdd = 1, modeEdit = 2 };

    explicit frm_BasisAddNewField(QWidget* owner = nullptr);

    QLineEdit* txt_field_name;
    ComboCtl* cb_field_type;
    QLabel* lblFieldLen;
    QLineEdit* txt_field_len;
    ComboCtl* cb_role_in_list;
    ComboCtl* cb_increment_type;
    QCheckBox* chkAllowNulls;
    QLineEdit* Text1;
    QLineEdit* txt_field_label;
    QLineEdit* txt_field_label_rtl;
    ComboCtl* cb_ctl_type;
    QPushButton* cmd_input_list;
    ComboCtl* cb_existing_lists;
    QLineEdit* txt_key_field;
    QLineEdit* txt_name_field;
    QPlainTextEdit* txt_list_sql;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    int32_t mode() const { return m_mode; }
    const std::shared_ptr<clsFieldDesign>& design() const { return m_design; }

    void ReceiveFieldListSql(const QString& sql, const QString& keyField,
                             const QString& textField) override;

    // "Add Field" / "Update Field".
    void cmdOk_Click();
    // "input list ...": the list query picker, modal over this dialog.
    void cmd_input_list_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void TakeOpenArgs();
    void FillChoiceCombos();
    void SetAddDefaults();
    void LoadDesign();
    void FieldTypeChanged();
    void RoleChanged();
    void ExistingListChanged();
    // The checks before a design is written; false after the message.
    bool Checks();
    // The length box as a 16-bit number (halves to even); false after a
    // message when it does not fit.
    bool LengthValue(int16_t* value);
    int32_t chosenNumber(const ComboCtl* combo) const;

    IListDesigner* m_base = nullptr;
    QPointer<QObject> m_baseObject;
    int32_t m_mode = modeNone;
    std::shared_ptr<clsFieldDesign> m_design;
    int32_t m_role = 0;
    bool m_labelChanged = false;
};

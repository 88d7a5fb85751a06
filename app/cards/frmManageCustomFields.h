#pragma once

#include "CustomFieldStore.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class ComboCtl;
class ListItem;
class ListViewCtl;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The custom fields of the links: the list of the non-standard columns of
// T_LINKS in their card order, and beside it the selected field's
// description (label, type, control, list). A new field becomes a column of
// T_LINKS and a row of t_field_defs together; removing drops both.
class frmManageCustomFields : public QWidget {
    Q_OBJECT
public:
    // The loaded manager, or a new one.
    static frmManageCustomFields* Load(QWidget* owner = nullptr);
    explicit frmManageCustomFields(QWidget* owner = nullptr);

    QPushButton* btnNew;
    QPushButton* btnSave;
    QPushButton* btnRemove;
    QPushButton* btnUp;
    QPushButton* btnDown;
    ListViewCtl* lvDataFields;
    QWidget* fraField;
    QLineEdit* txtFieldName;
    ComboCtl* cbFieldType;
    QSpinBox* txtLength;
    ComboCtl* cbControlType;
    QLineEdit* txtLabel;
    QLineEdit* txtLabelRtl;
    QCheckBox* chkRequired;
    QCheckBox* chkShowInList;
    QLineEdit* txtListSql;
    QLineEdit* txtValueField;
    QLineEdit* txtDescrField;

    // The list dialog of the basis lists hands its choice back here: it
    // becomes the shown field's list.
    void ReceiveFieldListSql(const QString& sql, const QString& keyField,
                             const QString& displayField);
    QString ListSql() const { return m_listSql; }

    // Lists the custom fields again; the named one (if any) is selected.
    void LoadFields(const QString& select = QString());
    // Shows the field of that list row on the editor.
    void ShowField(ListItem* item);
    // Clears the editor for a new field.
    void NewField();
    // Stores the editor: a new field is made, an existing one described.
    void SaveField();
    void RemoveField();
    // Moves the selected field one place up (-1) or down (1) in the card.
    void MoveField(int step);

    const std::vector<CustomFieldDef>& Fields() const { return m_fields; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CustomFieldDef fromEditor() const;
    void toEditor(const CustomFieldDef& def);
    int selectedIndex() const;
    void enableEditor();

    std::vector<CustomFieldDef> m_fields;
    // The field on the editor: an index of m_fields, or -1 for a new one.
    int m_current = -1;
    QString m_listSql;
    QString m_listKeyField;
    QString m_listDisplayField;
};

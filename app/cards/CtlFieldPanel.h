#pragma once

#include "FieldCollection.h"
#include "FieldPanelBase.h"

#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

// The editors of a collection of fields: one row per visible field, a label
// and an editor (a text box, or a list editor over the field's value list),
// each field's Value kept in step with its editor. The document card, the
// search window and the data-object dialogs host it.
class CtlFieldPanel : public FieldPanelBase {
    Q_OBJECT
public:
    explicit CtlFieldPanel(QWidget* parent = nullptr);

    // Set by every value taken from an editor; never reset by the panel.
    bool Changed = false;
    // 1: a list editor is enabled as its field's AllowUpdates says, not as
    // its Enabled.
    int32_t PanelMode = 0;

    // The fields shown; read makes an empty collection when there is none.
    std::shared_ptr<FieldCollection> InputFieldsCollection();
    void setInputFieldsCollection(std::shared_ptr<FieldCollection> inpFlds);
    // The first field of that column name (exact), or nothing.
    std::shared_ptr<clsField> DataFieldObject(const QString& FieldName);
    // That field's value; empty when there is none.
    Variant DataFieldValue(const QString& FieldName);
    // Sets the field's value and shows it in its editor.
    void setDataFieldValue(const QString& FieldName, const Variant& value);

    // Every field back to its default (null without one), shown.
    void ClearInputFieldValues();
    // A new empty collection; the editors stay until the next load.
    void ClearInputFieldCollection();
    // Adds a field under its column name and numbers it; nothing for no
    // field. A name already there (in any letter case) raises error 457.
    void AddInputField(const std::shared_ptr<clsField>& objField);
    // Rows of label and editor, one per visible field, at the panel's
    // geometry.
    void LoadFieldPanel();
    // Labels and editors at the fields' own places; errors are shown.
    void LoadFieldPanelCustomDesign();
    void UnloadInputFields() override;
    // Every field's value into its editor.
    void SyncronizeInputFieldCtls();
    // An INSERT of the text, date, yes/no and numeric-list fields into
    // TableName, its values bound; empty without a table or a field to take.
    // Errors are shown and give an empty statement.
    ado::SqlCondition GetSqlInsertExpression();
    void PrintOutInputFields();

signals:
    // A value was taken from an editor.
    void AfterChange();

protected:
    void textBoxChanged(QWidget* editor) override;
    void listBoxChanged(ComboCtl* editor) override;
    std::optional<QString> whyNotValid(QWidget* editor) override;

private:
    // The first field of that name, without trapping.
    std::shared_ptr<clsField> fieldNamed(const QString& FieldName) const;
    void FillListField(clsField& field, ComboCtl& editor);
    // The editor's flags as the field and the panel's mode say.
    void setUpEditor(QWidget* editor, const clsField& field);
    static void showValue(clsField& field);
    static void showError(const QString& text);

    std::shared_ptr<FieldCollection> m_fields;
};

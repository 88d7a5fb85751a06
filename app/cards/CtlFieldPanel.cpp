/*
 * Builds label and editor pairs for a collection of clsField objects and carries values both ways
 * between them. A load method creates the editors, tags them with their field's column name and
 * stores them in the field's Ctl. When an editor changes, textBoxChanged or listBoxChanged finds
 * the field again by that tag, stores the new Value, sets Changed and emits AfterChange.
 * GetSqlInsertExpression later reads the fields' values, not the editors. Fields must therefore be
 * in the collection before a load, and a column name must identify one field.
 */
#include "CtlFieldPanel.h"

#include "clsList1.h"

#include "app/data/SqlGuards.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/OleColor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace {

// The panel's design size, and the room its scroll bar takes (twips).
constexpr int kDesignWidth = 6780;
constexpr int kDesignHeight = 5655;
constexpr int kScrollBarRoom = 300;
// Fewer fields than this fit without scrolling.
constexpr int kRowsShown = 8;
// Back colour of a list editor whose field accepts no input.
constexpr uint32_t kDisabledListColor = 0x00FFFFC0;

// A widget of another kind gives an empty text, so list editors need their own path through
// listBoxChanged.
QString editorText(const QWidget* editor) {
    if (const auto* box = qobject_cast<const QLineEdit*>(editor))
        return box->text();
    if (const auto* multi = qobject_cast<const QPlainTextEdit*>(editor))
        return multi->toPlainText();
    return QString();
}

// ComboCtl takes its locked state as text; any nonzero flag, -1 as well as 1, becomes "True".
QString lockedText(int16_t locked) {
    return locked ? QStringLiteral("True") : QStringLiteral("False");
}

// This range test relies on typeString being the lowest and typeDecimal the highest field type. A
// type numbered outside it would have its failed validation passed over in whyNotValid.
bool knownFieldType(int32_t type) {
    return type >= clsField::typeString && type <= clsField::typeDecimal;
}

// The name a required-field message gives a field that has none of its own:
// its label without the colon, else its column.
QString displayName(const clsField& field) {
    // " Title : " becomes "Title": the outer spaces go, then the colon, then the space that stood
    // before it. A label of ":" alone ends up empty and gives way to the column name.
    QString name = field.LabelText.trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? field.DataField : name;
}

// Both texts go in through one arg call, so a "%2" inside the name is shown as it is and not
// filled in.
AppError notAName(const QString& name, const char* what) {
    return AppError(5, QStringLiteral("\"%1\" is not a %2 name.").arg(name, QLatin1String(what)),
                    QStringLiteral("CtlFieldPanel.GetSqlInsertExpression"));
}

} // namespace

CtlFieldPanel::CtlFieldPanel(QWidget* parent)
    : FieldPanelBase(parent, kDesignWidth, kDesignHeight, kScrollBarRoom) {
    setObjectName(QStringLiteral("CtlFieldPanel"));
}

// Created on first use, so the methods here can dereference the result without a test. After a
// null collection has been set, the next read makes an empty one.
std::shared_ptr<FieldCollection> CtlFieldPanel::InputFieldsCollection() {
    if (!m_fields)
        m_fields = std::make_shared<FieldCollection>();
    return m_fields;
}

void CtlFieldPanel::setInputFieldsCollection(std::shared_ptr<FieldCollection> inpFlds) {
    m_fields = std::move(inpFlds);
}

// A linear search that skips null entries and compares names with their case. It also serves the
// change handlers, where no match means that the editor's change is ignored.
std::shared_ptr<clsField> CtlFieldPanel::fieldNamed(const QString& FieldName) const {
    if (!m_fields)
        return nullptr;
    for (const auto& field : *m_fields)
        if (field && field->DataField == FieldName)
            return field;
    return nullptr;
}

void CtlFieldPanel::showError(const QString& text) {
    MsgBox(text, vbOKOnly);
}

std::shared_ptr<clsField> CtlFieldPanel::DataFieldObject(const QString& FieldName) {
    try {
        return fieldNamed(FieldName);
    } catch (const AppError& e) {
        showError(e.Description());
        return nullptr;
    }
}

Variant CtlFieldPanel::DataFieldValue(const QString& FieldName) {
    try {
        const auto field = fieldNamed(FieldName);
        return field ? field->Value : Variant();
    } catch (const AppError& e) {
        showError(e.Description());
        return Variant();
    }
}

void CtlFieldPanel::setDataFieldValue(const QString& FieldName, const Variant& value) {
    try {
        const auto field = fieldNamed(FieldName);
        if (!field)
            return;
        field->Value = value;
        if (field->CtlType == clsField::ctlText) {
            QString text = NzString(value);
            // The value is already stored at this point, so a field without a loaded editor still
            // keeps it, and the next load shows it.
            field->setText(text);
        } else if (field->CtlType == clsField::ctlCombo) {
            // A numeric key as its number; a true yes/no (-1) selects key 1.
            if (field->FieldType == clsField::typeInteger)
                field->setId(Variant(NzDouble(value)));
            else if (field->FieldType == clsField::typeBoolean)
                field->setId(Variant(std::fabs(NzDouble(value))));
            else
                field->setId(Variant(NzString(value)));
        }
    } catch (const AppError& e) {
        showError(e.Description());
    }
}

// A field that has no editor yet is left alone; both load methods put its Value on show when they
// create one.
void CtlFieldPanel::showValue(clsField& field) {
    if (!field.Ctl)
        return;
    if (field.CtlType == clsField::ctlText) {
        if (auto* box = qobject_cast<QLineEdit*>(field.Ctl.data()))
            box->setText(NzString(field.Value));
    } else if (field.CtlType == clsField::ctlCombo) {
        field.setId(field.Value);
    }
}

void CtlFieldPanel::ClearInputFieldValues() {
    for (const auto& field : *InputFieldsCollection()) {
        if (!field)
            continue;
        // The default is stored as text whatever the field type: "5" becomes the text 5, not a
        // number. A default of spaces alone counts as none and gives null.
        field->Value =
            field->Default.trimmed().isEmpty() ? Variant::null() : Variant(field->Default);
        showValue(*field);
    }
}

void CtlFieldPanel::SyncronizeInputFieldCtls() {
    for (const auto& field : *InputFieldsCollection())
        if (field)
            showValue(*field);
}

void CtlFieldPanel::ClearInputFieldCollection() {
    // A new object replaces the old one instead of being emptied, so a caller that still holds the
    // former collection keeps its fields.
    m_fields = std::make_shared<FieldCollection>();
}

void CtlFieldPanel::AddInputField(const std::shared_ptr<clsField>& objField) {
    if (!objField)
        return;
    FieldCollection& fields = *InputFieldsCollection();
    fields.Add(objField, objField->DataField);
    // Taken after Add, so numbering starts at 1 and the third field gets 3. If Add raises on a
    // duplicate name, the field's Index is left unchanged.
    objField->Index = fields.Count();
}

void CtlFieldPanel::UnloadInputFields() {
    // Fields let go of the editors that go.
    if (m_fields)
        for (const auto& field : *m_fields)
            if (field && field->Ctl && frameFieldPanel()->isAncestorOf(field->Ctl))
                field->Ctl = nullptr;
    // This comes last because the loop above still needs the editors in the frame to tell which
    // fields point into this panel. An editor that lives elsewhere stays attached to its field.
    FieldPanelBase::UnloadInputFields();
}

// Runs before the editor gets its value in both load methods, so the column tag is in place for
// whatever change the value sets off. The enabled state given here is provisional for lists, as
// PanelMode 1 replaces it afterwards.
void CtlFieldPanel::setUpEditor(QWidget* editor, const clsField& field) {
    // This tag is the link back to the field: textBoxChanged, listBoxChanged and whyNotValid look
    // the field up by it.
    setDataField(editor, field.DataField);
    SetCausesValidation(editor, true);
    // A screen reader names the box by its label.
    const QString name = field.LabelText.trimmed();
    if (auto* combo = qobject_cast<ComboCtl*>(editor))
        combo->SetReaderName(name);
    else
        editor->setAccessibleName(name);
    editor->setVisible(field.Visible != 0);
    if (auto* combo = qobject_cast<ComboCtl*>(editor)) {
        combo->setEnabled(field.Enabled != 0);
        combo->setLocked(lockedText(field.Locked));
        // The list editor is finished here; the read-only flags below apply to text editors.
        return;
    }
    editor->setEnabled(field.Enabled != 0);
    if (auto* box = qobject_cast<QLineEdit*>(editor))
        box->setReadOnly(field.Locked != 0);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(editor))
        multi->setReadOnly(field.Locked != 0);
}

void CtlFieldPanel::LoadFieldPanel() {
    UnloadInputFields();
    FieldCollection& fields = *InputFieldsCollection();
    const int count = fields.Count();
    // Hidden fields count too, as the rows were always counted.
    setSurfaceGrowth(count * RowPitch());
    setMinScroll(0);
    // The scroll range is counted in rows beyond the first eight: 8 fields give 0 and 12 give 4.
    setMaxScroll(static_cast<int16_t>(count < kRowsShown ? 0 : count - kRowsShown));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Two counters, because index follows the collection and row follows the screen. If the second
    // of three fields is hidden, the third gets index 3 but row 1, so no gap shows between the
    // rows.
    int index = 0;
    int row = 0;
    for (const auto& field : fields) {
        ++index;
        if (!field || !field->Visible)
            continue;
        // The first visible row sits at 100, and a further one lies a row height and a gap lower:
        // row 2 starts at 2 * (gap + height) + 100.
        const int top = (RowGap() + RowHeight()) * row + 100;
        if (field->CtlType == clsField::ctlText) {
            QLineEdit* box = loadTextBox(index);
            place(box, InputFieldsLeft(), top, InputFieldsWidth());
            setUpEditor(box, *field);
            field->Ctl = box;
            box->setText(NzString(field->Value));
        } else if (field->CtlType == clsField::ctlCombo) {
            ComboCtl* combo = loadListBox(index);
            place(combo, InputFieldsLeft(), top, InputFieldsWidth());
            combo->setTextAlign(rightToLeft ? 3 : 1);
            setUpEditor(combo, *field);
            // The rows must be in the list before setId below selects the field's value among
            // them.
            FillListField(*field, *combo);
            // Has to follow setUpEditor, which has just set the state from Enabled. A field with
            // Enabled 1 and AllowUpdates 0 ends up disabled in this mode.
            if (PanelMode == 1)
                combo->setEnabled(field->AllowUpdates != 0);
            field->Ctl = combo;
            combo->setId(field->Value);
        }
        QLabel* label = loadLabel(index);
        place(label, LabelsLeft(), top, LabelsWidth());
        label->setText(field->LabelText);
        alignLabel(label, LabelsTextAlign());
        label->setVisible(true);
        ++row;
    }
    orderTabs();
}

void CtlFieldPanel::LoadFieldPanelCustomDesign() {
    // Remembers the column in hand, so that the message in the catch can name the field that
    // failed. An error ends the loop: fields already placed keep their editors, later ones get
    // none.
    QString current;
    try {
        UnloadInputFields();
        for (const auto& field : *InputFieldsCollection()) {
            if (!field || !field->Visible)
                continue;
            current = field->DataField;
            const Qt::LayoutDirection direction =
                ToBoolean(field->rtl) ? Qt::RightToLeft : Qt::LeftToRight;
            switch (field->CtlType) {
            case clsField::ctlText: {
                // The index comes from the count of this kind of editor, not from the field's
                // place in the collection as in LoadFieldPanel.
                QLineEdit* box = loadTextBox(txtFieldCount());
                place(box, field->Left, field->Top, field->Width, field->height);
                box->setLayoutDirection(direction);
                alignTextBox(box, TextBoxTextAlign());
                setUpEditor(box, *field);
                field->Ctl = box;
                box->setText(NzString(field->Value));
                break;
            }
            case clsField::ctlCombo: {
                ComboCtl* combo = loadListBox(lstFieldCount());
                place(combo, field->Left, field->Top, field->Width, field->height);
                setUpEditor(combo, *field);
                FillListField(*field, *combo);
                if (!field->Enabled)
                    combo->setBackColor(ui::TranslateColor(kDisabledListColor));
                if (PanelMode == 1)
                    combo->setEnabled(field->AllowUpdates != 0);
                field->Ctl = combo;
                // The key is passed as a number or null in this layout, where LoadFieldPanel hands
                // the value over as it is.
                combo->setId(NumberOrNull(field->Value));
                break;
            }
            // Despite its name, ctlNone gives the field an editor here: a multi-line text box.
            case clsField::ctlNone: {
                QPlainTextEdit* multi = loadMultiLine(txtMultilineFieldCount());
                place(multi, field->Left, field->Top, field->Width, field->height);
                setUpEditor(multi, *field);
                multi->setLayoutDirection(direction);
                alignTextBox(multi, TextBoxTextAlign());
                field->Ctl = multi;
                multi->setPlainText(NzString(field->Value));
                break;
            }
            // Another control type gets no editor, but its label is still placed below.
            default:
                break;
            }
            QLabel* label = loadLabel(txtFieldlblCount());
            place(label, field->LabelLeft, field->LabelTop, field->LabelWidth, field->LabelHeight);
            label->setText(field->LabelText);
            alignLabel(label, LabelsTextAlign());
            label->setLayoutDirection(Qt::RightToLeft);
            label->setVisible(true);
        }
        orderTabs();
    } catch (const AppError& e) {
        showError(QStringLiteral("Function.LoadFieldPanel: ") + QStringLiteral(" field: ") +
                  current + QLatin1Char('\n') + e.Description());
    }
}

// Called for each list editor during a load. An error is shown and trapped here, so one list that
// fails to load does not stop the remaining fields.
void CtlFieldPanel::FillListField(clsField& field, ComboCtl& editor) {
    try {
        // Without a select statement there is nothing to read, and the editor stays without rows
        // from here.
        if (IsBlankString(Variant(field.sqlselect)))
            return;
        const QString name = field.listName();
        // Fields with the same list name share one list object: the first loads and buffers it,
        // the next takes it from the buffer without loading again. A change to that object is
        // therefore seen by the fields sharing it.
        if (auto list = bufferedList(name)) {
            field.objList = list;
        } else {
            field.LoadList(name);
            bufferList(field.objList);
        }
        field.FillComboCtl(editor, false);
    } catch (const AppError& e) {
        showError(e.Description());
    }
}

void CtlFieldPanel::textBoxChanged(QWidget* editor) {
    const auto field = fieldNamed(DataFieldOf(editor));
    if (!field)
        return;
    const Variant text(editorText(editor));
    // A yes/no text is turned into a boolean at once, and a blank becomes null. Other types stay
    // as typed text, and GetSqlInsertExpression converts dates when it builds the statement.
    field->Value = field->FieldType == clsField::typeBoolean ? Variant(ToBoolean(text) != 0)
                                                             : BlankToNull(text);
    // Value and Changed are set before the signal, so a receiver of AfterChange already sees the
    // new state.
    Changed = true;
    emit AfterChange();
}

void CtlFieldPanel::listBoxChanged(ComboCtl* editor) {
    const auto field = fieldNamed(editor->DataField());
    if (!field)
        return;
    // The selected key is stored, not the text shown in the list.
    field->Value = editor->Id();
    Changed = true;
    emit AfterChange();
}

// No result means there is nothing to report: the text is valid, the editor belongs to no field,
// or the field's type is unknown.
std::optional<QString> CtlFieldPanel::whyNotValid(QWidget* editor) {
    const auto field = fieldNamed(DataFieldOf(editor));
    if (!field)
        return std::nullopt;
    // Filled in before Validate, so that its message can name the field. The name is written to
    // the field and stays: a label "Title:" leaves Name as "Title" for later checks too.
    if (field->Name.trimmed().isEmpty())
        field->Name = displayName(*field);
    if (field->Validate(Variant(editorText(editor))))
        return std::nullopt;
    // A type the field model does not know fails without a reason to give.
    if (!knownFieldType(field->FieldType))
        return std::nullopt;
    return field->MsgWhyNotValid;
}

// Columns, markers and values grow together, one of each per accepted field, so the nth marker
// stands for the nth value. For table T_X with text A = "abc" and a numeric list B = 7 the result
// is INSERT INTO T_X ([A],[B]) VALUES (?,?) with "abc" and 7. Building the statement also changes
// fields: long texts are cut and yes/no values become numbers in Value itself.
ado::SqlCondition CtlFieldPanel::GetSqlInsertExpression() {
    try {
        const QString table = TableName();
        if (IsBlankString(Variant(table)))
            return {};
        QStringList columns;
        QStringList markers;
        ado::Params values;
        for (const auto& field : *InputFieldsCollection()) {
            if (!field || IsBlankString(Variant(field->DataField)))
                continue;
            Variant value;
            switch (field->FieldType) {
            case clsField::typeString: {
                // A length of 0 or less sets no limit.
                const QString text = NzString(field->Value);
                // With MaxLength 5, "abcdefg" becomes "abcde" in the field as well, so Value
                // agrees with what the statement inserts.
                if (field->MaxLength > 0 && text.length() > field->MaxLength)
                    field->Value = Variant(text.left(field->MaxLength));
                value = IsMissingValue(field->Value) ? Variant::null()
                                                     : Variant(NzString(field->Value));
                break;
            }
            case clsField::typeDate:
                value = DateOrNull(field->Value);
                break;
            case clsField::typeBoolean:
                // The field keeps a number while the statement gets a boolean; -1 and 1 are both
                // bound as true.
                field->Value = Variant(NzDouble(field->Value));
                value = Variant(NzDouble(field->Value) != 0);
                break;
            case clsField::typeInteger:
                // A whole number typed into a text box is left out; only a key chosen from a list
                // is taken. The continue goes on to the next field of the loop, so nothing is
                // added for this one.
                if (field->CtlType != clsField::ctlCombo)
                    continue;
                value = NumberOrNull(field->Value);
                break;
            // Further types, typeDecimal among them, add no column.
            default:
                continue;
            }
            // A name cannot be bound as a parameter and goes into the statement's text, so it must
            // pass as an identifier first. Fields skipped above are not checked, so their names
            // cannot raise the error.
            if (!SqlGuards::IsIdentifier(field->DataField))
                throw notAName(field->DataField, "column");
            columns << QLatin1Char('[') + field->DataField + QLatin1Char(']');
            markers << QStringLiteral("?");
            values.push_back(value);
        }
        // Tested before the table's name, so a panel with no field to insert gives an empty
        // statement without a message, whatever the table is called.
        if (columns.isEmpty())
            return {};
        if (!SqlGuards::IsIdentifier(table))
            throw notAName(table, "table");
        return {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                    columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                    markers.join(QLatin1Char(',')) + QLatin1Char(')'),
                values};
    } catch (const AppError& e) {
        showError(e.Description());
        // An empty statement stands both for an error and for nothing to insert; the difference is
        // that an error has been shown.
        return {};
    }
}

void CtlFieldPanel::PrintOutInputFields() {
    // A walk over the fields for a debugger's eye; it changes nothing.
    for (const auto& field : *InputFieldsCollection()) {
        if (!field)
            continue;
        // The attribute keeps the compiler from warning about names that are bound but not read.
        [[maybe_unused]] const QString& name = field->DataField;
        [[maybe_unused]] const Variant& value = field->Value;
    }
}

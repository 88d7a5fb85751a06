/*
 * Lets the user define custom fields: a list of them on the left, an editor for one on the right.
 * m_fields holds the definitions in the order of the list rows, and m_current is the position of
 * the one being edited, or -1 for a new one. A chosen row goes through ShowField and toEditor into
 * the boxes; SaveField collects them with fromEditor and hands the result to CustomFieldStore.
 * After a successful change the list is read again, and ShowField or NewField must follow to set
 * m_current anew.
 */
#include "frmManageCustomFields.h"

#include "clsField.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/users/UserRights.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

QPointer<frmManageCustomFields> gLoaded_frmManageCustomFields;

// One combo row: the code becomes the row's id and the value kept in the definition, the text is
// only shown.
struct Choice {
    int32_t code;
    const char* text;
};

// The rows of t_field_types and t_field_ctls a custom field may take.
const Choice kFieldTypes[] = {
    {clsField::typeString, "String"},   {clsField::typeInteger, "Integer"},
    {clsField::typeDate, "Date"},       {clsField::typeBoolean, "Boolean"},
    {clsField::typeDecimal, "Decimal"},
};
const Choice kControls[] = {
    {clsField::ctlText, "Text"},
    {clsField::ctlCombo, "Combo"},
    {clsField::ctlCheckbox, "Checkbox"},
};

// Takes the half-open range from begin up to but not including end. The codes become the ids that
// toEditor selects by and fromEditor reads back.
void fill(ComboCtl* combo, const Choice* begin, const Choice* end) {
    // As tall as the text boxes beside it.
    combo->setFixedHeight(QLineEdit().sizeHint().height());
    combo->Clear();
    for (const Choice* c = begin; c != end; ++c)
        combo->AddItem(Variant(c->code), QString::fromLatin1(c->text));
}

// Left is in twips. The callers step by 1590, which leaves 90 between buttons 1500 wide: the first
// ends at 1530, the next starts at 1620.
QPushButton* button(const char* name, const char* text, QWidget* parent, int left) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(ui::RectFromTwips(left, 150, 1500, 450));
    return b;
}

} // namespace

frmManageCustomFields* frmManageCustomFields::Load(QWidget* owner) {
    return LoadForm(gLoaded_frmManageCustomFields, owner);
}

frmManageCustomFields::frmManageCustomFields(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmManageCustomFields"));
    setWindowTitle(QStringLiteral("Custom Data Fields"));
    setFixedSize(ui::PixelsFromTwips(11280), ui::PixelsFromTwips(5865));

    btnNew = button("btnNew", "New Field", this, 30);
    btnSave = button("btnSave", "Save", this, 1620);
    btnRemove = button("btnRemove", "Remove", this, 3210);
    btnUp = button("btnUp", "Move Up", this, 4800);
    btnDown = button("btnDown", "Move Down", this, 6390);

    lvDataFields = new ListViewCtl(this);
    lvDataFields->setObjectName(QStringLiteral("lvDataFields"));
    lvDataFields->setGeometry(ui::RectFromTwips(30, 750, 4005, 5100));
    lvDataFields->setView(3);
    lvDataFields->ColumnHeaders().Add(Variant(), QString(), QStringLiteral("Field Name"), 1500,
                                      ColumnHeader::lvwColumnLeft);
    lvDataFields->setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    lvDataFields->setLabelEdit(1);
    lvDataFields->setMultiSelect(false);
    lvDataFields->setFullRowSelect(true);

    // The selected field's description, where the field panel stood.
    fraField = new QWidget(this);
    fraField->setObjectName(QStringLiteral("fraField"));
    fraField->setGeometry(ui::RectFromTwips(4095, 780, 7140, 4995));
    auto* form = new QFormLayout(fraField);
    // The limit also cuts text set from code, so one shorter than a stored value would shorten
    // that value at the next save.
    auto line = [this](const char* name, int length) {
        auto* edit = new QLineEdit(fraField);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        return edit;
    };
    txtFieldName = line("txtFieldName", CustomFieldStore::kNameLength);
    cbFieldType = new ComboCtl(fraField);
    cbFieldType->setObjectName(QStringLiteral("cbFieldType"));
    fill(cbFieldType, std::begin(kFieldTypes), std::end(kFieldTypes));
    txtLength = new QSpinBox(fraField);
    txtLength->setObjectName(QStringLiteral("txtLength"));
    txtLength->setRange(1, CustomFieldStore::kTextLength);
    cbControlType = new ComboCtl(fraField);
    cbControlType->setObjectName(QStringLiteral("cbControlType"));
    fill(cbControlType, std::begin(kControls), std::end(kControls));
    txtLabel = line("txtLabel", CustomFieldStore::kLabelLength);
    txtLabelRtl = line("txtLabelRtl", CustomFieldStore::kLabelLength);
    txtLabelRtl->setLayoutDirection(Qt::RightToLeft);
    chkRequired = new QCheckBox(fraField);
    chkRequired->setObjectName(QStringLiteral("chkRequired"));
    chkShowInList = new QCheckBox(fraField);
    chkShowInList->setObjectName(QStringLiteral("chkShowInList"));
    txtListSql = line("txtListSql", 500);
    txtValueField = line("txtValueField", 25);
    txtDescrField = line("txtDescrField", 25);
    form->addRow(QStringLiteral("Field Name"), txtFieldName);
    form->addRow(QStringLiteral("Field Type"), cbFieldType);
    form->addRow(QStringLiteral("Length"), txtLength);
    form->addRow(QStringLiteral("Control"), cbControlType);
    form->addRow(QStringLiteral("Label"), txtLabel);
    form->addRow(QStringLiteral("Label (right to left)"), txtLabelRtl);
    form->addRow(QStringLiteral("Required"), chkRequired);
    form->addRow(QStringLiteral("Show In List"), chkShowInList);
    form->addRow(QStringLiteral("List SQL"), txtListSql);
    form->addRow(QStringLiteral("Key Field"), txtValueField);
    form->addRow(QStringLiteral("Text Field"), txtDescrField);

    connect(btnNew, &QPushButton::clicked, this, &frmManageCustomFields::NewField);
    connect(btnSave, &QPushButton::clicked, this, &frmManageCustomFields::SaveField);
    connect(btnRemove, &QPushButton::clicked, this, &frmManageCustomFields::RemoveField);
    // The step is added to the row's position, so -1 moves towards the top.
    connect(btnUp, &QPushButton::clicked, this, [this] { MoveField(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveField(1); });
    connect(lvDataFields, &ListViewCtl::ItemClick, this, &frmManageCustomFields::ShowField);
    connect(lvDataFields, &ListViewCtl::DblClick, this,
            [this] { ShowField(lvDataFields->SelectedItem()); });
    // Both choices decide which boxes are open. enableEditor changes no id itself, so it cannot
    // set off these signals again.
    connect(cbFieldType, &ComboCtl::IdChanged, this, &frmManageCustomFields::enableEditor);
    connect(cbControlType, &ComboCtl::IdChanged, this, &frmManageCustomFields::enableEditor);

    CenterOnOwner(this);
    // The list comes first, then the editor is set up for a new field, so the form opens with no
    // field selected.
    LoadFields();
    NewField();
}

void frmManageCustomFields::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}

// Only fills the boxes. fromEditor reads the query from there, so nothing is stored until the user
// saves.
void frmManageCustomFields::ReceiveFieldListSql(const QString& sql, const QString& keyField,
                                                const QString& displayField) {
    m_listSql = sql;
    m_listKeyField = keyField;
    m_listDisplayField = displayField;
    txtListSql->setText(sql);
    txtValueField->setText(keyField);
    txtDescrField->setText(displayField);
}

// Replaces m_fields and the rows together, so that row and definition keep matching. References
// into the old m_fields die here, and m_current is left as it was, so callers must set it
// afterwards. The field named by select is matched exactly, letter case included.
void frmManageCustomFields::LoadFields(const QString& select) {
    m_fields = CustomFieldStore::LoadFields();
    lvDataFields->ListItems().Clear();
    for (const CustomFieldDef& def : m_fields) {
        ListItem* item = lvDataFields->ListItems().Add(Variant(), Variant(), def.Field, Variant(),
                                                       Variant(QStringLiteral("field")));
        if (def.Field == select) {
            lvDataFields->setSelectedItem(item);
            item->EnsureVisible();
        }
    }
}

// Index counts from 1, m_fields from 0: the first row gives 0. No selection gives -1.
int frmManageCustomFields::selectedIndex() const {
    const ListItem* item = lvDataFields->SelectedItem();
    return item ? item->Index() - 1 : -1;
}

void frmManageCustomFields::ShowField(ListItem* item) {
    if (!item)
        return;
    const int index = item->Index() - 1;
    if (index < 0 || index >= static_cast<int>(m_fields.size()))
        return;
    // Must come before toEditor, which ends in enableEditor, and that decides by m_current what is
    // locked.
    m_current = index;
    toEditor(m_fields[static_cast<size_t>(index)]);
}

void frmManageCustomFields::NewField() {
    m_current = -1;
    lvDataFields->setSelectedItem(nullptr);
    toEditor(CustomFieldDef());
    // A new field starts without a label, whatever a default definition carries.
    txtLabel->clear();
    txtFieldName->setFocus();
}

void frmManageCustomFields::toEditor(const CustomFieldDef& def) {
    txtFieldName->setText(def.Field);
    cbFieldType->setId(Variant(def.FieldType));
    // A definition without a length shows 50, while one of 120 shows 120. fromEditor reads the box
    // back either way.
    txtLength->setValue(def.Length > 0 ? def.Length : 50);
    cbControlType->setId(Variant(def.CtlType));
    txtLabel->setText(def.Label);
    txtLabelRtl->setText(def.LabelRtl);
    chkRequired->setChecked(def.Required);
    chkShowInList->setChecked(def.ShowInList);
    txtListSql->setText(def.ListSql);
    txtValueField->setText(def.ValueField);
    txtDescrField->setText(def.DescrField);
    // Called outright: the step from a stored field to a new one changes what is locked even when
    // both combos keep their ids.
    enableEditor();
}

void frmManageCustomFields::enableEditor() {
    // Name and type are the column's: fixed once it exists.
    const bool isNew = m_current < 0;
    txtFieldName->setReadOnly(!isNew);
    cbFieldType->setEnabled(isNew);
    // Ids are compared as text. The length is open only for a new field whose type has the id 1,
    // and the three list boxes below only while the control has the id 2.
    txtLength->setEnabled(isNew && cbFieldType->Id().toString() == QLatin1String("1"));
    const bool list = cbControlType->Id().toString() == QLatin1String("2");
    // A disabled box keeps its text, and fromEditor still reads it: switching to another control
    // does not drop the query from the definition.
    txtListSql->setEnabled(list);
    txtValueField->setEnabled(list);
    txtDescrField->setEnabled(list);
    btnRemove->setEnabled(!isNew);
    btnUp->setEnabled(!isNew);
    btnDown->setEnabled(!isNew);
}

CustomFieldDef frmManageCustomFields::fromEditor() const {
    CustomFieldDef def;
    // Starting from the stored definition keeps the members that have no box here, such as
    // Described. A new field starts from the defaults.
    if (m_current >= 0)
        def = m_fields[static_cast<size_t>(m_current)];
    def.Field = txtFieldName->text().trimmed();
    const Variant type = cbFieldType->Id();
    // With no type chosen the id is not a number and the type becomes 0; a missing control below
    // falls back to text.
    def.FieldType = type.isNumeric() ? type.toInt() : 0;
    // The box's range bounds the value, so kTextLength has to stay within 16 bits.
    def.Length = static_cast<int16_t>(txtLength->value());
    const Variant control = cbControlType->Id();
    def.CtlType = control.isNumeric() ? control.toInt() : clsField::ctlText;
    def.Label = txtLabel->text();
    def.LabelRtl = txtLabelRtl->text();
    def.Required = chkRequired->isChecked();
    def.ShowInList = chkShowInList->isChecked();
    def.ListSql = txtListSql->text().trimmed();
    def.ValueField = txtValueField->text().trimmed();
    def.DescrField = txtDescrField->text().trimmed();
    return def;
}

// m_current decides both which right is asked for and whether a field is added or an existing
// one's description is saved. When the store returns false, the boxes keep what was typed.
void frmManageCustomFields::SaveField() {
    if (!UserRights::Ask(m_current < 0 ? RightsCommand::AddCustomField
                                       : RightsCommand::ChangeCustomField))
        return;
    CustomFieldDef def = fromEditor();
    const bool stored =
        m_current < 0 ? CustomFieldStore::AddField(def) : CustomFieldStore::SaveDescription(def);
    if (!stored)
        return;
    CustomFieldStore::RefreshCachedList(def);
    // Finds the field by name, as a new one's row is not known yet. ShowField then points
    // m_current at it; left at -1, a second Save would try to add the same field again.
    LoadFields(def.Field);
    ShowField(lvDataFields->SelectedItem());
}

void frmManageCustomFields::RemoveField() {
    if (m_current < 0 || !UserRights::Ask(RightsCommand::RemoveCustomField))
        return;
    // A copy of the name, so that the question and the deletion mean the same field even if
    // m_fields or m_current change while the box is open.
    const QString field = m_fields[static_cast<size_t>(m_current)].Field;
    if (MsgBox(QStringLiteral("The field \"%1\" and every value stored in it will be deleted, "
                              "continue?")
                   .arg(field),
               vbOKCancel | vbExclamation) != vbOK)
        return;
    // The user may have changed while the question was open.
    if (!UserRights::Ask(RightsCommand::RemoveCustomField) || !CustomFieldStore::RemoveField(field))
        return;
    LoadFields();
    // Resets m_current, which no longer fits the shorter list: after removing the last of three
    // fields it would still be 2, past the end of m_fields.
    NewField();
}

// Moves the row selected in the list by swapping its order with its neighbour's.
void frmManageCustomFields::MoveField(int step) {
    const int from = selectedIndex();
    const int to = from + step;
    // Both ends are checked: of three fields, the first moved up gives -1 and the last moved down
    // gives 3. With no selection, from is -1 and a step down gives a valid 0, so from needs its
    // own test. The right is asked for last, only when a move is possible.
    if (from < 0 || to < 0 || to >= static_cast<int>(m_fields.size()) ||
        !UserRights::Ask(RightsCommand::MoveCustomField))
        return;
    CustomFieldDef& a = m_fields[static_cast<size_t>(from)];
    CustomFieldDef& b = m_fields[static_cast<size_t>(to)];
    if (!a.Described || !b.Described) {
        MsgBox(QStringLiteral("Save the field first to give it a place on the card"),
               vbExclamation);
        return;
    }
    // Copied because a refers into m_fields, which LoadFields replaces.
    const QString field = a.Field;
    if (!CustomFieldStore::SwapOrder(a, b))
        return;
    // Selecting by name lets the selection follow the field to its new row, so pressing the button
    // again moves it further. ShowField then updates m_current and refills the boxes from the
    // stored definition, dropping unsaved typing.
    LoadFields(field);
    ShowField(lvDataFields->SelectedItem());
}

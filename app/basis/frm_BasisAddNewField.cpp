/*
 * Collects the definition of one list field and hands it to the list designer that opened the
 * dialog. The constructor builds the controls, connects their handlers, takes the open arguments
 * and fills the combos, and then sets defaults for an add or loads the given design for an edit.
 * The type and role handlers adjust dependent boxes, so the order in which values are set matters
 * throughout. On OK the boxes are checked, written into a design and passed to AddField or
 * UpdateField; a refusal or an AppError leaves the dialog open for another try.
 */
#include "frm_BasisAddNewField.h"

#include "BasisLog.h"
#include "BasisMetadata.h"
#include "ListSqlProposal.h"
#include "ModalForm.h"
#include "ValueListBoxes.h"
#include "frmGetListSelect.h"

#include "app/cards/clsList1.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/EscapeCloser.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0xE0, 0xE0, 0xE0);

// The code becomes the id of the combo row and the text is what the user sees.
struct Choice {
    int32_t code;
    const char* text;
};
// The codes are the values stored in ListRole, and SetAddDefaults and RoleChanged compare against
// the same numbers. The array order only sets the order in which the rows are added, which is why
// 0 can come last.
const Choice kRoles[] = {{1, "primary key"}, {2, "description"}, {0, "additional"}};
const Choice kIncrements[] = {{0, "none"}, {1, "identity"}, {2, "autoincrement"}};

QLabel* label_frm_BasisAddNewField(QWidget* parent, const char* name, const char* text, int left,
                                   int top, int width = 1695) {
    return ValueListBoxes::Label(parent, name, text, left, top, width);
}

QLineEdit* textBox_frm_BasisAddNewField(QWidget* parent, const char* name, int left, int top,
                                        int width) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(ui::RectFromTwips(left, top, width, 315));
    return t;
}

ComboCtl* combo(QWidget* parent, const char* name, int left, int top, int width) {
    auto* c = new ComboCtl(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(ui::RectFromTwips(left, top, width, 315));
    return c;
}

void setBoxColor(QLineEdit* box, const QColor& color) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

void fill(ComboCtl* c, const Choice* begin, const Choice* end) {
    for (const Choice* x = begin; x != end; ++x)
        c->AddItem(Variant(x->code), QString::fromLatin1(x->text));
}

// The key and text arguments must name columns that the statement returns, since the list is
// loaded by those names.
void fillFrom(ComboCtl* c, const char* sql, const char* key, const char* text) {
    clsList1 list;
    list.LoadList(QString::fromLatin1(sql), QString::fromLatin1(key), QString::fromLatin1(text));
    list.FillComboCtl(*c, false);
}

} // namespace

frm_BasisAddNewField::frm_BasisAddNewField(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frm_BasisAddNewField"));
    // Closing must not delete the window by itself, because closeEvent passes it to UnloadForm.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(ui::PixelsFromTwips(5880), ui::PixelsFromTwips(6000));

    label_frm_BasisAddNewField(this, "Label1", "Field name:", 60, 135);
    txt_field_name = textBox_frm_BasisAddNewField(this, "txt_field_name", 1800, 120, 4020);
    label_frm_BasisAddNewField(this, "Label3", "Field type:", 60, 495);
    cb_field_type = combo(this, "cb_field_type", 1800, 480, 1320);
    lblFieldLen = label_frm_BasisAddNewField(this, "lblFieldLen", "Len:", 3585, 495, 1245);
    txt_field_len = textBox_frm_BasisAddNewField(this, "txt_field_len", 4875, 480, 945);
    // The length box starts disabled and in the button colour; FieldTypeChanged opens it for the
    // types that need a number.
    txt_field_len->setEnabled(false);
    setBoxColor(txt_field_len, palette().color(QPalette::Button));
    label_frm_BasisAddNewField(this, "Label7", "Role in list:", 60, 840);
    cb_role_in_list = combo(this, "cb_role_in_list", 1800, 825, 1320);
    cb_increment_type = combo(this, "cb_increment_type", 3585, 825, 2265);
    label_frm_BasisAddNewField(this, "Label4", "Allow Nulls:", 60, 1185);
    chkAllowNulls = new QCheckBox(this);
    chkAllowNulls->setObjectName(QStringLiteral("chkAllowNulls"));
    chkAllowNulls->setGeometry(ui::RectFromTwips(1845, 1185, 300, 285));
    label_frm_BasisAddNewField(this, "Label5", "Default:", 3585, 1185, 1245);
    Text1 = textBox_frm_BasisAddNewField(this, "Text1", 4875, 1170, 945);
    label_frm_BasisAddNewField(this, "lbl_field_label_20", "Label 20 letters:", 60, 1515);
    txt_field_label = textBox_frm_BasisAddNewField(this, "txt_field_label", 1800, 1515, 4020);
    // The limit also cuts text set from code, so a field name of 25 letters copied into this box
    // arrives as its first 20.
    txt_field_label->setMaxLength(20);
    label_frm_BasisAddNewField(this, "Label11", "Label 20 lett.Rtl:", 60, 1845);
    txt_field_label_rtl =
        textBox_frm_BasisAddNewField(this, "txt_field_label_rtl", 1800, 1845, 4020);
    txt_field_label_rtl->setMaxLength(20);
    txt_field_label_rtl->setLayoutDirection(Qt::RightToLeft);
    label_frm_BasisAddNewField(this, "lbl_control_type", "Presentation:", 60, 2175);
    cb_ctl_type = combo(this, "cb_ctl_type", 1815, 2160, 1305);
    cmd_input_list = new QPushButton(QStringLiteral("input list ..."), this);
    cmd_input_list->setObjectName(QStringLiteral("cmd_input_list"));
    cmd_input_list->setGeometry(ui::RectFromTwips(3600, 2160, 2220, 345));
    cmd_input_list->setStyleSheet(QStringLiteral("background-color: #FFC0C0"));
    label_frm_BasisAddNewField(this, "Label10", "Existing lists:", 60, 2820);
    cb_existing_lists = combo(this, "cb_existing_lists", 1800, 2805, 4035);
    label_frm_BasisAddNewField(this, "Label2", "List key field:", 60, 3150);
    txt_key_field = textBox_frm_BasisAddNewField(this, "txt_key_field", 1800, 3135, 4020);
    label_frm_BasisAddNewField(this, "Label6", "List descr. field:", 60, 3480);
    txt_name_field = textBox_frm_BasisAddNewField(this, "txt_name_field", 1800, 3465, 4020);
    label_frm_BasisAddNewField(this, "Label9", "SQL for list fill:", 60, 3810);
    txt_list_sql = new QPlainTextEdit(this);
    txt_list_sql->setObjectName(QStringLiteral("txt_list_sql"));
    txt_list_sql->setGeometry(ui::RectFromTwips(1800, 3795, 4005, 1635));
    ValueListBoxes::Hint(this, "Label8", 60, 4140, 1575, 1275);
    cmdOk = new QPushButton(QStringLiteral("Add field"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(ui::RectFromTwips(2325, 5550, 1230, 360));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(ui::RectFromTwips(3810, 5550, 1230, 360));

    // Screen readers name each box by its label_frm_BasisAddNewField.
    ValueListBoxes::NameByLabels({
        {txt_field_name, "Field name:"},
        {cb_field_type->Ocb(), "Field type:"},
        {txt_field_len, "Len:"},
        {cb_role_in_list->Ocb(), "Role in list:"},
        {cb_increment_type->Ocb(), "Increment:"},
        {chkAllowNulls, "Allow Nulls:"},
        {Text1, "Default:"},
        {txt_field_label, "Label 20 letters:"},
        {txt_field_label_rtl, "Label 20 lett.Rtl:"},
        {cb_ctl_type->Ocb(), "Presentation:"},
        {cb_existing_lists->Ocb(), "Existing lists:"},
        {txt_key_field, "List key field:"},
        {txt_name_field, "List descr. field:"},
        {txt_list_sql, "SQL for list fill:"},
    });

    // The handlers are connected before defaults or stored values are set, so changes reported
    // during that set-up also adjust the dependent boxes.
    connect(cb_field_type, &ComboCtl::IdChanged, this, &frm_BasisAddNewField::FieldTypeChanged);
    connect(cb_role_in_list, &ComboCtl::IdChanged, this, &frm_BasisAddNewField::RoleChanged);
    connect(cb_existing_lists, &ComboCtl::IdChanged, this,
            &frm_BasisAddNewField::ExistingListChanged);
    // The signal also fires for text set in code. LoadDesign therefore first gets the field name
    // copied into the label box and then puts the design's own label over it.
    connect(txt_field_name, &QLineEdit::textChanged, this, [this](const QString& name) {
        if (!m_labelChanged)
            txt_field_label->setText(name);
    });
    // A label_frm_BasisAddNewField the user typed stops the copying; emptying it resumes it.
    connect(txt_field_label, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_labelChanged = !text.isEmpty(); });
    connect(cmd_input_list, &QPushButton::clicked, this,
            &frm_BasisAddNewField::cmd_input_list_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frm_BasisAddNewField::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { UnloadForm(this); });

    // The arguments come first because they decide the mode and role, and the combos are filled
    // before an id is chosen in them.
    TakeOpenArgs();
    FillChoiceCombos();
    if (m_mode == modeAdd)
        SetAddDefaults();
    else if (m_mode == modeEdit)
        LoadDesign();
    setWindowTitle(QStringLiteral("Tallybook Basis - Data field configuration"));
    LoadExistingLists(*cb_existing_lists);
    CenterOnScreen(this);
    EscapeCloser::Install(this);
}

// Closing by the window frame takes the same UnloadForm route as Cancel and a successful OK.
void frm_BasisAddNewField::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}

// Takes the items queued under this window's object name, so the name must be set before this
// runs. Recognised items are marked delivered and others are left unmarked.
void frm_BasisAddNewField::TakeOpenArgs() {
    QString role;
    // The leading :: selects the free function, since the plain name would find this method.
    for (const OpenArgItemPtr& item : ::TakeOpenArgs(objectName())) {
        const QString& name = item->arg_name;
        if (name == QLatin1String("BaseListForm")) {
            // The dialog does not own the designer: m_baseObject tracks the object, and m_base is
            // a plain pointer to its designer interface. An object without that interface gives a
            // null m_base, which cmdOk_Click answers with a message.
            m_baseObject = item->arg.toObject();
            m_base = dynamic_cast<IListDesigner*>(m_baseObject.data());
        } else if (name == QLatin1String("DataFormMode")) {
            // A value other than "edit" means add. With no such argument the mode stays modeNone
            // and OK writes nothing.
            m_mode = item->arg.toString() == QLatin1String("edit") ? modeEdit : modeAdd;
        } else if (name == QLatin1String("FldX")) {
            // The three value list boxes are filled here and not in LoadDesign, so a design passed
            // along with an add prefills them too, although cmdOk_Click then builds a new design.
            if (auto* ref = qobject_cast<FieldDesignRef*>(item->arg.toObject())) {
                m_design = ref->design();
                txt_list_sql->setPlainText(m_design->sqlselect);
                txt_key_field->setText(m_design->ValueField);
                txt_name_field->setText(m_design->DescrField);
            }
        } else if (name == QLatin1String("FieldRole")) {
            role = item->arg.toString();
        } else {
            continue;
        }
        item->delivered = true;
    }
    // The role argument matters for an add: "key" gives 1, "name" gives 2, and anything else or
    // nothing gives 0. An edit takes its role from the design.
    m_role = role == QLatin1String("key") ? 1 : role == QLatin1String("name") ? 2 : 0;
    // An edit without a design has nothing to change.
    if (m_mode == modeEdit && !m_design)
        m_mode = modeNone;
}

// The type and presentation choices come from database tables, while the roles and increments are
// the fixed arrays above.
void frm_BasisAddNewField::FillChoiceCombos() {
    fillFrom(cb_field_type, "select ft_id, ft_description from t_field_types", "ft_id",
             "ft_description");
    fillFrom(cb_ctl_type, "select ctl_type_id, ctl_type from t_field_ctls", "ctl_type_id",
             "ctl_type");
    fill(cb_role_in_list, std::begin(kRoles), std::end(kRoles));
    fill(cb_increment_type, std::begin(kIncrements), std::end(kIncrements));
}

void frm_BasisAddNewField::SetAddDefaults() {
    chkAllowNulls->setChecked(true);
    cb_increment_type->setEnabled(false);
    // The type is set before the role because RoleChanged puts type 1 in its place when the role
    // is 2.
    cb_field_type->setId(Variant(int32_t(2)));
    cb_role_in_list->setId(Variant(int32_t(1)));
    cb_ctl_type->setId(Variant(int32_t(1)));
    cb_role_in_list->setId(Variant(m_role));
    cmdOk->setText(QStringLiteral("Add Field"));
}

// The order of the steps protects the stored values. The type goes in before the length, because
// FieldTypeChanged writes 50 or 2 into the length box; a stored length of 120 set earlier would
// end up as 50. The role goes in before the increment, because RoleChanged presets or clears the
// increment.
void frm_BasisAddNewField::LoadDesign() {
    const clsFieldDesign& d = *m_design;
    txt_field_name->setText(d.FieldName);
    cb_field_type->setId(Variant(d.FieldType));
    // One box serves two members: MaxLength for type 1 and DecmScale for type 5. Other types have
    // no number to show.
    if (d.FieldType == 1)
        txt_field_len->setText(QString::number(d.MaxLength));
    else if (d.FieldType == 5)
        txt_field_len->setText(QString::number(d.DecmScale));
    cb_role_in_list->setId(Variant(d.ListRole));
    // The increment belongs to the designer and not to the field, so it is fetched from there and
    // only for the key.
    if (d.ListRole == 1 && m_base)
        cb_increment_type->setId(Variant(m_base->PkIncrementType()));
    cb_ctl_type->setId(Variant(d.CtlType));
    // A pending label wins over the stored one, so reopening a field shows the last edit; an empty
    // pending text counts as no change.
    txt_field_label->setText(d.Changed_LabelText.isEmpty() ? d.LabelText : d.Changed_LabelText);
    txt_field_label_rtl->setText(d.Changed_LabelTextRtl.isEmpty() ? d.LabelTextRtl
                                                                  : d.Changed_LabelTextRtl);
    // An existing label counts as the user's own, so renaming the field leaves it alone. A design
    // without a label lets the box follow the name.
    m_labelChanged = !txt_field_label->text().isEmpty();
    cmdOk->setText(QStringLiteral("Update Field"));
}

// Shows the number box only for types 1 and 5 and gives it a caption and a starting value. Each
// change to one of these types overwrites what was typed: going from 5 to 1 turns 4 into 50. For
// other types the box is hidden with its text kept, and neither Checks nor cmdOk_Click uses that
// text.
void frm_BasisAddNewField::FieldTypeChanged() {
    const int32_t type = chosenNumber(cb_field_type);
    if (type == 1 || type == 5) {
        txt_field_len->setVisible(true);
        txt_field_len->setEnabled(true);
        setBoxColor(txt_field_len, kWhite);
        lblFieldLen->setVisible(true);
        lblFieldLen->setText(type == 1 ? QStringLiteral("Length:")
                                       : QStringLiteral("Digt.aft.point:"));
        txt_field_len->setText(type == 1 ? QStringLiteral("50") : QStringLiteral("2"));
    } else {
        lblFieldLen->setVisible(false);
        txt_field_len->setVisible(false);
        txt_field_len->setEnabled(false);
    }
}

// Keeps the increment, type and null boxes in line with the role. A key gets increment 1 and may
// not allow nulls, with the check box locked. Other roles lose the increment and unlock the check
// box, and no choice at all (-1) is treated the same way.
void frm_BasisAddNewField::RoleChanged() {
    const int32_t role = chosenNumber(cb_role_in_list);
    if (role == 1) {
        cb_increment_type->setEnabled(true);
        cb_increment_type->setBackColor(kWhite);
        cb_increment_type->setId(Variant(int32_t(1)));
        chkAllowNulls->setChecked(false);
        chkAllowNulls->setEnabled(false);
        return;
    }
    cb_increment_type->setEnabled(false);
    cb_increment_type->setBackColor(kGrey);
    // Nothing is lost by clearing the increment, since cmdOk_Click reads it only for role 1.
    cb_increment_type->setId(Variant());
    // A description field is preset to type 1 without nulls, but both boxes stay open to the user.
    if (role == 2) {
        cb_field_type->setId(Variant(int32_t(1)));
        chkAllowNulls->setChecked(false);
    }
    // Only the lock is released here; the check mark stays as it was, so a field that was the key
    // remains without nulls until the user ticks the box.
    chkAllowNulls->setEnabled(true);
}

void frm_BasisAddNewField::ExistingListChanged() {
    // A list without a proposal leaves the boxes as they were.
    ValueListBoxes::FillFromChosenList(*cb_existing_lists, txt_list_sql, txt_key_field,
                                       txt_name_field);
}

void frm_BasisAddNewField::cmd_input_list_Click() {
    // The argument is queued before the picker is constructed, so it is already waiting then. It
    // names this dialog as the caller, whose ReceiveFieldListSql takes a chosen query.
    QueueOpenArg(std::make_shared<clsOpenArgItem>(clsOpenArgItem{
        QStringLiteral("frmGetListSelect"), QStringLiteral("CallForm"), Variant(this), false}));
    ShowFormModal(new frmGetListSelect(this));
}

// Replaces all three boxes together, so the key and text columns stay matched to their statement.
// The design itself is not touched until OK.
void frm_BasisAddNewField::ReceiveFieldListSql(const QString& sql, const QString& keyField,
                                               const QString& textField) {
    txt_list_sql->setPlainText(sql);
    txt_key_field->setText(keyField);
    txt_name_field->setText(textField);
}

// Returns -1 when the id is not a whole number. Zero would not do as that signal, because it is a
// valid role and a valid increment; cmdOk_Click turns -1 into 0 for both.
int32_t frm_BasisAddNewField::chosenNumber(const ComboCtl* c) const {
    bool ok = false;
    const int32_t n = c->Id().toString().toInt(&ok);
    return ok ? n : -1;
}

// Rounds as Checks does, so 2.5 becomes 2 and 3.5 becomes 4. Text that is not a number yields 0,
// but Checks has refused such text before this is called.
bool frm_BasisAddNewField::LengthValue(int16_t* value) {
    bool ok = false;
    const double n = txt_field_len->text().trimmed().toDouble(&ok);
    const double rounded = ok ? std::nearbyint(n) : 0;
    // The range is tested before the cast, because converting a double that does not fit into
    // int16_t is undefined. An entry of 40000 stops here.
    if (rounded < -32768 || rounded > 32767) {
        MsgBox(QStringLiteral("Overflow"));
        return false;
    }
    *value = static_cast<int16_t>(rounded);
    return true;
}

// Stops at the first failure, so each click shows one problem. It only reads the boxes and leaves
// the design as it was, which lets cmdOk_Click return at once on false.
bool frm_BasisAddNewField::Checks() {
    bool typeOk = false;
    cb_field_type->Id().toString().toInt(&typeOk);
    if (!typeOk) {
        MsgBox(QStringLiteral("please select field type"));
        return false;
    }
    const QString name = txt_field_name->text();
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("please write field name"));
        return false;
    }
    // The name becomes a column: the user learns now, before anything runs.
    // A field being edited may carry a name stored before keywords were
    // refused.
    if (m_mode == modeAdd ? !BasisMetadata::CheckNewName(QStringLiteral("field"), name)
                          : !BasisMetadata::CheckName(QStringLiteral("field"), name))
        return false;
    const int32_t role = chosenNumber(cb_role_in_list);
    // This and the next test apply to an add only. An edit may still give a second field the same
    // role, which frm_BasisAddNewList refuses later, when it creates the table.
    if (m_mode == modeAdd && m_base && role == 1 && m_base->key_field()) {
        MsgBox(QStringLiteral("only one key field can be defined"), vbExclamation);
        return false;
    }
    if (m_mode == modeAdd && m_base && role == 2 && m_base->name_field()) {
        MsgBox(QStringLiteral("only one description field can be defined"), vbExclamation);
        return false;
    }
    const int32_t type = chosenNumber(cb_field_type);
    const QString len = txt_field_len->text().trimmed();
    // The number is rounded before it is compared, so the value tested is the value stored: for a
    // text column 0.4 counts as 0 and is refused, while 0.6 counts as 1 and passes.
    bool numeric = false;
    const double n = len.toDouble(&numeric);
    // A text column needs a positive length.
    if (type == 1 && (!numeric || std::nearbyint(n) <= 0)) {
        MsgBox(QStringLiteral("text field must have field length"), vbExclamation);
        return false;
    }
    // Both ends are allowed: 0 and 18 pass, 19 and a blank box do not.
    if (type == 5 && (!numeric || std::nearbyint(n) < 0 || std::nearbyint(n) > 18)) {
        MsgBox(QStringLiteral("decimal field must have a number of digits after point"),
               vbExclamation);
        return false;
    }
    bool ctlOk = false;
    cb_ctl_type->Id().toString().toInt(&ctlOk);
    if (!ctlOk) {
        MsgBox(QStringLiteral("please select Interface Representation Component for the field"));
        return false;
    }
    // A stored list statement runs each time a combo fills: only a read-only
    // SELECT that opens is taken.
    const QString sql = txt_list_sql->toPlainText();
    // In an edit, text equal to the stored or the pending statement is not checked again, so other
    // parts of the field can be changed even if that statement would no longer pass. A blank
    // statement skips the check as well.
    const bool unchanged = m_mode == modeEdit && m_design &&
                           (sql == m_design->sqlselect || sql == m_design->Changed_sqlselect);
    if (!sql.trimmed().isEmpty() && !unchanged && !CheckListSql(sql))
        return false;
    return true;
}

// Validates, fills a design from the boxes and offers it to the designer. Follow-up steps such as
// setting the primary key run only after the designer has accepted.
void frm_BasisAddNewField::cmdOk_Click() {
    if (!Checks())
        return;
    // Without a mode or a designer there is nowhere to put the field, so the dialog explains this
    // and closes. The test comes after Checks, whose messages therefore appear first.
    if (m_mode == modeNone || !m_base) {
        MsgBox(QStringLiteral("There is no field to update."), vbExclamation);
        UnloadForm(this);
        return;
    }
    try {
        const int32_t type = chosenNumber(cb_field_type);
        int16_t length = 0;
        // Converted before the design is touched, so a number that does not fit leaves an edited
        // design unchanged.
        if ((type == 1 || type == 5) && !LengthValue(&length))
            return;
        // An add builds a new design on each attempt. An edit works on the given design itself, so
        // whoever shares that pointer sees each assignment below at once.
        auto design = m_mode == modeAdd ? std::make_shared<clsFieldDesign>() : m_design;
        clsFieldDesign& d = *design;
        d.FieldName = txt_field_name->text();
        d.FieldType = type;
        // Only the member that fits the type is written; the other keeps the value it had.
        if (type == 1)
            d.MaxLength = length;
        else if (type == 5)
            d.DecmScale = length;
        const int32_t role = chosenNumber(cb_role_in_list);
        d.ListRole = role < 0 ? 0 : role;
        d.NotNull = !chkAllowNulls->isChecked();
        const int32_t ctl = chosenNumber(cb_ctl_type);
        bool accepted = false;
        if (m_mode == modeAdd) {
            d.CtlType = ctl;
            d.LabelText = txt_field_label->text();
            d.LabelTextRtl = txt_field_label_rtl->text();
            d.sqlselect = txt_list_sql->toPlainText();
            d.ValueField = txt_key_field->text();
            d.DescrField = txt_name_field->text();
            // Stored before the call, so design() already returns the new field while AddField
            // runs.
            m_design = design;
            accepted = m_base->AddField(design);
        } else {
            // In an edit the name, type, role and null setting are written directly, but the
            // presentation is only noted as pending. The value -1 means no pending change, so
            // choosing the stored presentation again withdraws an earlier one.
            d.Changed_CtlType = ctl != d.CtlType ? ctl : -1;
            if (ctl != d.CtlType)
                d.DesignChanged = true;
            // The box texts are copies, while current and changed are references into the design,
            // so the loop below writes straight into it. With a stored label "Price" and "Unit
            // price" in the box, Changed_LabelText becomes "Unit price" and LabelText stays
            // "Price".
            const struct {
                QString box;
                const QString& current;
                QString& changed;
            } pairs[] = {
                {txt_field_label->text(), d.LabelText, d.Changed_LabelText},
                {txt_field_label_rtl->text(), d.LabelTextRtl, d.Changed_LabelTextRtl},
                {txt_list_sql->toPlainText(), d.sqlselect, d.Changed_sqlselect},
                {txt_key_field->text(), d.ValueField, d.Changed_ValueField},
                {txt_name_field->text(), d.DescrField, d.Changed_DescrField},
            };
            for (const auto& p : pairs)
                if (p.box != p.current) {
                    p.changed = p.box;
                    d.DesignChanged = true;
                }
            accepted = m_base->UpdateField(design);
        }
        // A refusal adds no message here and keeps the dialog open with its entries.
        if (!accepted)
            return;
        // The designer now holds a design it has not written yet.
        if (EscapeCloser* closer = EscapeCloser::Of(qobject_cast<QWidget*>(m_baseObject.data())))
            closer->MarkChanged();
        // The designer keeps the key's name and increment for the whole list, so they are passed
        // on for the key role only. An unchosen increment is stored as 0.
        if (d.ListRole == 1) {
            m_base->setPrimaryKeyField(d.FieldName);
            const int32_t increment = chosenNumber(cb_increment_type);
            m_base->setPkIncrementType(increment < 0 ? 0 : increment);
        }
        UnloadForm(this);
    } catch (const AppError& e) {
        // Unloading is the last step of the try block, so after an error the dialog is still open
        // and the user can correct the entry.
        qCWarning(lcBasis) << "field dialog:" << e.Description();
        MsgBox(e.Description());
    }
}

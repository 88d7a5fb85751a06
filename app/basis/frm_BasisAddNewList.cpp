/*
 * Lets the user put together a new list and then creates its table. Fields arrive through
 * AddField, are held as shared designs in m_fields and are shown as rows in lv_fields; the two are
 * matched by field name, so they have to change together. Creating the list checks the user's
 * rights, the names, the roles and the increment, and then WriteList turns the designs into
 * columns and field rows for a single store call. After success the designs are cleared, the
 * window is unloaded and the calling form is asked to reload its lists.
 */
#include "frm_BasisAddNewList.h"

#include "BasisListStore.h"
#include "BasisLog.h"
#include "BasisMetadata.h"
#include "IBasisListsHost.h"

#include "app/data/ConnectionErrors.h"
#include "app/foundation/FormHelpers.h"
#include "app/users/UserRights.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListItems.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/InputCodes.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>

using namespace BasisMetadata;

namespace {

const BasisListDesigner::Layout kLayout_frm_BasisAddNewList = {"frm_BasisAddNewList",
                                                               "Tallybook basis - Create new list",
                                                               7560,
                                                               4920,
                                                               15,
                                                               660,
                                                               0,
                                                               1035,
                                                               3315,
                                                               3045,
                                                               "Create List"};

// A length of 0 counts as not set and is stored as Null; 50 is stored as 50.
Variant lengthOrNull(const clsFieldDesign& d) {
    return d.MaxLength == 0 ? Variant::null() : Variant(int32_t(d.MaxLength));
}

// The flag decides, not the text: an empty text with written true stays an empty text and does not
// become Null.
Variant textOrNull(const QString& text, bool written) {
    return written ? Variant(text) : Variant::null();
}

// The designs of a role, for the refusal that names them.
QStringList namesWithRole(const std::vector<std::shared_ptr<clsFieldDesign>>& designs,
                          int32_t role) {
    QStringList names;
    for (const auto& d : designs)
        if (d->ListRole == role)
            names << d->FieldName;
    return names;
}

} // namespace

frm_BasisAddNewList::frm_BasisAddNewList(QWidget* owner)
    : BasisListDesigner(kLayout_frm_BasisAddNewList, owner) {
    // The table name follows the list name until the user types one.
    connect(txt_list_name, &QLineEdit::textChanged, this, [this](const QString& name) {
        // An emptied table name drops the "changed" tag, so the next change of the list name fills
        // it again: "items" gives "t_items".
        if (txt_table_name->text().isEmpty())
            txt_table_name->setProperty("tag", QString());
        if (txt_table_name->property("tag").toString() != QLatin1String("changed"))
            txt_table_name->setText(QStringLiteral("t_") + name);
    });
    // Only typing raises textEdited, so the name filled in by the handler above does not mark
    // itself as changed.
    connect(txt_table_name, &QLineEdit::textEdited, this,
            [this] { txt_table_name->setProperty("tag", QStringLiteral("changed")); });
    // The toolbar button and the menu entry share this method, which therefore tests the selection
    // itself.
    connect(toolbarButton(QStringLiteral("DELETE")), &QAction::triggered, this,
            &frm_BasisAddNewList::RemoveSelectedField);
    buildFieldMenu();
    CenterOnScreen(this);
}

// Builds the menu from a table in which an entry without a name stands for a separator. Each
// action carries a needsRow property, which is read again whenever the menu is about to open.
void frm_BasisAddNewList::buildFieldMenu() {
    m_fieldMenu = new QMenu(this);
    m_fieldMenu->setObjectName(QStringLiteral("mnuFields"));
    const struct {
        const char* name;
        const char* caption;
        void (frm_BasisAddNewList::*run)();
        bool needsRow;
    } items[] = {
        {"mnuEditField", "Edit Field", &frm_BasisAddNewList::EditSelectedField, true},
        {"mnuSetKey", "Set As Key Field", &frm_BasisAddNewList::SetSelectedAsKey, true},
        {"mnuSetName", "Set As Name Field", &frm_BasisAddNewList::SetSelectedAsName, true},
        {"mnuRemoveField", "Remove Field", &frm_BasisAddNewList::RemoveSelectedField, true},
        {nullptr, nullptr, nullptr, false},
        {"mnuShowRoles", "Show Field Roles", &frm_BasisAddNewList::ShowFieldRoles, false},
    };
    for (const auto& item : items) {
        if (!item.name) {
            m_fieldMenu->addSeparator();
            continue;
        }
        QAction* action = m_fieldMenu->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setProperty("needsRow", item.needsRow);
        // The method pointer is copied into the handler because the items array is gone by the
        // time the action is triggered.
        const auto run = item.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    // The row operations wait for a selected row; the roles are always there.
    connect(m_fieldMenu, &QMenu::aboutToShow, this, [this] {
        const bool row = SelectedRow() != nullptr;
        for (QAction* a : m_fieldMenu->actions())
            if (a->property("needsRow").toBool())
                a->setEnabled(row);
    });
    connect(lv_fields, &ListViewCtl::MouseUp, this, [this](int16_t button, int16_t, float, float) {
        if (button == ui::kButtonRight)
            m_fieldMenu->popup(QCursor::pos());
    });
}

ListItem* frm_BasisAddNewList::SelectedRow() const {
    return lv_fields->SelectedItem();
}

std::shared_ptr<clsFieldDesign> frm_BasisAddNewList::FieldByName(const QString& name) const {
    return m_fields.Find(name);
}

// Gives the role to the selected rows and takes it from the others that show its icon. If "id" is
// the key and "code" is selected, "code" gets the key icon and role and may not be null, while
// "id" falls back to no role and may be null. Several selected rows all receive the role, which
// cmdCreateList_Click then refuses.
void frm_BasisAddNewList::markSelected(int32_t role) {
    const QString icon = RoleIcon(role);
    ListItems& rows = lv_fields->ListItems();
    // Rows are counted from 1, so the loop includes Count itself.
    for (int i = 1; i <= rows.Count(); ++i) {
        ListItem* row = rows.Item(Variant(i));
        const bool selected = row->Selected();
        // Only the rows that had the role give it up.
        if (!selected && row->SmallIcon().toString() != icon)
            continue;
        row->setSmallIcon(Variant(selected ? icon : RoleIcon(listRoleNone)));
        if (const auto design = m_fields.Find(row->Text())) {
            design->ListRole = selected ? role : listRoleNone;
            design->NotNull = selected;
        }
    }
}

// Removes one field per call: with several rows selected, only the first is taken.
void frm_BasisAddNewList::RemoveSelectedField() {
    const std::vector<ListItem*> selected = lv_fields->SelectedItems();
    ListItem* row = selected.empty() ? nullptr : selected.front();
    if (!row) {
        MsgBox(QStringLiteral("Select the field to remove in the list first."), vbExclamation);
        return;
    }
    const QString name = row->Text();
    if (!m_fields.Find(name)) {
        // The row belongs to no design of the list.
        MsgBox(
            QStringLiteral("The list has no field named \"%1\"; nothing was removed.").arg(name));
        return;
    }
    // The design and its row go together, since a design left behind would still become a column
    // of the table.
    m_fields.Remove(name);
    lv_fields->ListItems().Remove(Variant(row->Index()));
}

void frm_BasisAddNewList::ShowFieldRoles() {
    if (m_fields.isEmpty()) {
        MsgBox(QStringLiteral("The list has no fields yet."));
        return;
    }
    QStringList lines;
    for (const auto& d : m_fields.Designs())
        lines << QStringLiteral("field name: ") + d->FieldName + QStringLiteral(" field role: ") +
                     d->ListRoleName();
    MsgBox(lines.join(QLatin1Char('\n')));
}

// An AppError from storing or showing the field is reported here and turned into false, which
// keeps the field dialog open.
bool frm_BasisAddNewList::AddField(const std::shared_ptr<clsFieldDesign>& design) {
    try {
        m_fields.Add(design, design->FieldName);
        return LoadFieldToListView(design);
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

// The checks run in order and the first failure ends the attempt with the designs unchanged.
// Nothing is written before WriteList, so the user can correct the list and try again.
void frm_BasisAddNewList::cmdCreateList_Click() {
    if (!UserRights::Ask(RightsCommand::CreateList))
        return;
    const QString table = txt_table_name->text();
    // The name goes into DDL: refused before anything runs.
    if (!CheckNewName(QStringLiteral("table"), table))
        return;
    const auto designs = m_fields.Designs();
    // Names are checked again here for the whole list, because an edited field passes the field
    // dialog with the milder CheckName.
    for (const auto& d : designs)
        if (!CheckNewName(QStringLiteral("field"), d->FieldName))
            return;
    BasisListStore store;
    if (store.TableExists(table)) {
        MsgBox(QStringLiteral("The table already exist in the database"), vbExclamation);
        return;
    }
    // Each call yields one design or null. Whether a role was given twice is tested separately
    // below.
    const auto key = lastWithRole(designs, listRoleKey);
    const auto name = lastWithRole(designs, listRoleName);
    if (!key) {
        MsgBox(QStringLiteral("One field must be defined as key field"), vbExclamation);
        return;
    }
    if (!name) {
        MsgBox(QStringLiteral("One field must be defined as name field"), vbExclamation);
        return;
    }
    // Edits can leave two fields in one role; the table takes one of each.
    for (const auto& [role, what] : {std::pair{listRoleKey, "key"}, {listRoleName, "name"}}) {
        const QStringList names = namesWithRole(designs, role);
        if (names.size() > 1) {
            MsgBox(QStringLiteral("Only one field can be the %1 field; these fields have that "
                                  "role: %2")
                       .arg(QLatin1String(what), names.join(QStringLiteral(", "))),
                   vbExclamation);
            return;
        }
    }
    // Identity is accepted only for a key of field type 2; a key of type 1 with identity is
    // refused, while the same key with another increment passes.
    if (m_pkIncrementType == incIdentity && key->FieldType != 2) {
        MsgBox(QStringLiteral("The data type of primary key field don't support identity, "
                              "table creation failed"),
               vbExclamation);
        return;
    }
    std::vector<std::shared_ptr<clsFieldDesign>> others;
    for (const auto& d : designs)
        if (d->ListRole == listRoleNone)
            others.push_back(d);
    if (!WriteList(store, table, *key, *name, others))
        return;
    // Reached only after the store has taken the list. A failed WriteList keeps the fields and the
    // window.
    m_fields.Clear();
    lv_fields->ListItems().Clear();
    // The host is copied into a local guarded pointer before the window is unloaded, so the reload
    // needs no member of this form. A host deleted meanwhile reads as null and the reload is
    // skipped.
    const QPointer<QObject> host = frmCallForm;
    UnloadForm(this);
    if (auto* h = dynamic_cast<IBasisListsHost*>(host.data()))
        h->ReloadBasisLists();
}

// Puts the key first, the name second and the others after them, an order WriteList relies on to
// tell the roles apart. It works on copies, so the null settings forced here, required for the
// first two and optional for the rest, do not reach the user's designs.
std::vector<clsFieldDesign>
frm_BasisAddNewList::TableColumns(const QString& table, const clsFieldDesign& key,
                                  const clsFieldDesign& name,
                                  const std::vector<std::shared_ptr<clsFieldDesign>>& others) {
    std::vector<clsFieldDesign> columns;
    clsFieldDesign k = key;
    k.NotNull = true;
    // Table "t_items" with key "id" gives the index name "pk_t_items_id".
    k.idxName = QStringLiteral("pk_") + table + QLatin1Char('_') + key.FieldName;
    k.idxFlds = key.FieldName;
    columns.push_back(k);
    clsFieldDesign n = name;
    n.NotNull = true;
    columns.push_back(n);
    for (const auto& d : others) {
        clsFieldDesign o = *d;
        o.NotNull = false;
        columns.push_back(o);
    }
    return columns;
}

// Builds one field row per column and passes columns and rows to the store together. Both kinds of
// failure, a false result and an AppError, are shown here, so the caller only has to stop.
bool frm_BasisAddNewList::WriteList(BasisListStore& store, const QString& table,
                                    const clsFieldDesign& key, const clsFieldDesign& name,
                                    const std::vector<std::shared_ptr<clsFieldDesign>>& others) {
    const std::vector<clsFieldDesign> columns = TableColumns(table, key, name, others);
    std::vector<ado::Params> fieldRows;
    int32_t position = 0;
    for (const clsFieldDesign& d : columns) {
        ++position;
        // The role follows from the position, counted from 1, and not from the ListRole of the
        // design; this holds only while TableColumns keeps its order.
        const ListRole role = position == 1   ? listRoleKey
                              : position == 2 ? listRoleName
                                              : listRoleNone;
        const FieldRowConvention c = ConventionFor(role, position, d.LabelText, m_pkIncrementType);
        const bool additional = role == listRoleNone;
        // An increment outside the known range leaves the column width of the key row Null; the
        // other rows do not depend on it.
        const bool knownIncrement =
            m_pkIncrementType >= incNone && m_pkIncrementType <= incAutonext;
        // The values carry no names, so their order must match what CreateList expects. A control
        // type of 0 in the convention falls back to the design's own CtlType. The right-to-left
        // label is Null for the key, and the value list texts are Null for both the key and the
        // name.
        fieldRows.push_back(
            {Variant(table), Variant(d.FieldName), lengthOrNull(d), Variant(c.ordNo),
             Variant(c.controlType != 0 ? c.controlType : d.CtlType), Variant(d.FieldType),
             Variant(c.required), Variant(c.enabled), Variant(c.labelText),
             textOrNull(d.LabelTextRtl, role != listRoleKey), Variant(c.showInList), c.columnNo,
             Variant(c.columnCaption),
             role != listRoleKey || knownIncrement ? Variant(c.columnWidth) : Variant::null(),
             textOrNull(d.sqlselect, additional), Variant::null(),
             textOrNull(d.ValueField, additional), textOrNull(d.DescrField, additional)});
    }
    try {
        // The table and its rows stay together: a failure leaves nothing.
        if (!store.CreateList(table, txt_list_name->text(), columns, name.FieldName,
                              m_pkIncrementType, fieldRows)) {
            MsgBox(QStringLiteral("The table creation failed"), vbExclamation);
            return false;
        }
        qCInfo(lcBasis) << "list created:" << table;
        return true;
    } catch (const AppError& e) {
        // The error is logged and shown but not passed on, so the caller sees the same false as
        // for a refused creation.
        qCWarning(lcBasis) << "list" << table << "not created:" << e.Description();
        ShowDescriptionBox(e);
        return false;
    }
}

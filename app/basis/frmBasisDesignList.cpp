/*
 * Lets the user change the design of a list that already has its table. The constructor takes the
 * data object and the calling form from the queued open arguments, so these must be queued before
 * the form is created, and then shows the fields by role. AddField only collects new designs in
 * m_newFields; the database changes when cmdCreateList_Click creates the columns, stores the
 * designs and the new name, and tells the host. The data object's primary key and description
 * field names decide which field has which role throughout.
 */
#include "frmBasisDesignList.h"

#include "BasisListStore.h"
#include "BasisLog.h"
#include "BasisMetadata.h"
#include "IBasisListsHost.h"
#include "clsDataObject.h"

#include "app/data/ConnectionErrors.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/users/UserRights.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QLineEdit>
#include <QStringList>

using namespace BasisMetadata;

namespace {

const BasisListDesigner::Layout kLayout = {"frmBasisDesignList",
                                           "Tallybook Basis - Design Existing List",
                                           7605,
                                           4905,
                                           30,
                                           690,
                                           15,
                                           1065,
                                           3315,
                                           3060,
                                           "Update design"};

} // namespace

frmBasisDesignList::frmBasisDesignList(QWidget* owner) : BasisListDesigner(kLayout, owner) {
    for (const OpenArgItemPtr& item : TakeOpenArgs(objectName())) {
        if (item->arg_name == QLatin1String("objDataObject")) {
            // The argument carries a bare pointer. Locking the object's weak reference joins the
            // ownership its creator already holds; an object that no shared_ptr owns gives null
            // here, and the fallback below applies.
            if (auto* object = qobject_cast<clsDataObject*>(item->arg.toObject()))
                m_dataObject = object->weak_from_this().lock();
        } else if (item->arg_name == QLatin1String("callForm")) {
            frmCallForm = item->arg.toObject();
        } else {
            // An argument with another name is passed over and stays undelivered.
            continue;
        }
        item->delivered = true;
    }
    // An empty data object stands in, so the methods below can use m_dataObject without testing it
    // for null.
    if (!m_dataObject)
        m_dataObject = std::make_shared<clsDataObject>();
    // Only the list's name can be edited; the table keeps its own.
    txt_table_name->setEnabled(false);
    txt_list_name->setText(m_dataObject->listName);
    txt_table_name->setText(m_dataObject->TableName);
    LoadDataObjectDesign();
    // Nothing is pending at the start: the fields just shown belong to the data object already.
    m_newFields.Clear();
    CenterOnScreen(this);
}

// Covers the data object's fields only. A design added by AddField appears here once
// CreateNewField has made its column and added its field to the data object.
std::vector<std::shared_ptr<clsFieldDesign>> frmBasisDesignList::EditableDesigns() {
    std::vector<std::shared_ptr<clsFieldDesign>> designs;
    for (const auto& f : *m_dataObject->Fields())
        designs.push_back(f->Design());
    return designs;
}

std::shared_ptr<clsFieldDesign> frmBasisDesignList::namedOnly(const QString& fieldName,
                                                              int32_t role) {
    // No name means that the data object has no such column, so null is returned and the role
    // counts as free.
    if (fieldName.isEmpty())
        return nullptr;
    auto d = std::make_shared<clsFieldDesign>();
    d->FieldName = fieldName;
    d->ListRole = role;
    return d;
}

// A list whose key or name column has no row of its own (the links) still
// has that column: a new field never takes its role.
std::shared_ptr<clsFieldDesign> frmBasisDesignList::key_field() {
    if (auto d = BasisListDesigner::key_field())
        return d;
    return namedOnly(m_dataObject->PrimaryKey, listRoleKey);
}

std::shared_ptr<clsFieldDesign> frmBasisDesignList::name_field() {
    if (auto d = BasisListDesigner::name_field())
        return d;
    return namedOnly(m_dataObject->DescriptionField, listRoleName);
}

// Changes the data object in memory only; CreateNewField later compares each new field's name with
// it.
void frmBasisDesignList::setPrimaryKeyField(const QString& fieldName) {
    m_dataObject->PrimaryKey = fieldName;
}

int32_t frmBasisDesignList::PkIncrementType() const {
    return m_dataObject->Incrementation;
}

void frmBasisDesignList::setPkIncrementType(int32_t type) {
    m_dataObject->Incrementation = type;
}

void frmBasisDesignList::LoadDataObjectDesign() {
    try {
        // With no table the fields are not listed, but the form still opens after the message.
        if (!BasisListStore().TableExists(m_dataObject->TableName)) {
            MsgBox(QStringLiteral("The table is not exist in the database"), vbExclamation);
            return;
        }
        for (const auto& f : *m_dataObject->Fields()) {
            const auto d = f->Design();
            // The key is tested first, so a column that is both key and description gets the key
            // role. Fields that are neither have their role reset, whatever it was before.
            if (d->FieldName == m_dataObject->PrimaryKey) {
                d->ListRole = listRoleKey;
                d->Required = true;
            } else if (d->FieldName == m_dataObject->DescriptionField) {
                d->ListRole = listRoleName;
                d->Required = true;
            } else {
                d->ListRole = listRoleNone;
            }
            LoadFieldToListView(d);
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

bool frmBasisDesignList::AddField(const std::shared_ptr<clsFieldDesign>& design) {
    try {
        // The collection is keyed by field name and refuses a second field of the same name with
        // error 457. Adding comes before showing, so a duplicate never reaches the list view.
        m_newFields.Add(design, design->FieldName);
        return LoadFieldToListView(design);
    } catch (const AppError& e) {
        MsgBox(e.Number() == 457 ? QStringLiteral("the field already exist") : e.Description());
        return false;
    }
}

bool frmBasisDesignList::CreateNewField(BasisListStore& store, const QString& table,
                                        const std::shared_ptr<clsFieldDesign>& design) {
    // The design takes its place only once its column is made.
    clsFieldDesign d = *design;
    // The role decides the settings, overriding what the design held: the key and the name column
    // are required, and a new key column is enabled only when the increment type is not 0.
    if (d.FieldName == m_dataObject->PrimaryKey) {
        d.Required = true;
        d.ShowInList = true;
        d.Enabled = m_dataObject->Incrementation != 0;
    } else if (d.FieldName == m_dataObject->DescriptionField) {
        d.Required = true;
        d.Enabled = true;
        d.CtlType = 1;
        d.ShowInList = true;
    } else {
        d.ShowInList = true;
        d.Enabled = true;
    }
    // Both numbers are asked for field by field, after the previous new field has joined the data
    // object.
    d.PanelOrderNo = m_dataObject->GetNextFieldOrderNo();
    d.ColumnNo = m_dataObject->GetNextFieldColumnNo();
    d.TableName = table;
    // A refused column leaves the caller's design unchanged, since the settings were made on the
    // copy.
    if (!store.AddField(table, d)) {
        MsgBox(QStringLiteral("The field ") + d.FieldName + QStringLiteral(" creation failed"),
               vbExclamation);
        return false;
    }
    *design = d;
    // The new field joins the data object so that the EditableDesigns call that follows the loop
    // includes it.
    auto field = std::make_shared<clsField>();
    field->setDesign(design);
    m_dataObject->Fields()->Add(field);
    return true;
}

void frmBasisDesignList::cmdCreateList_Click() {
    if (!UserRights::Ask(RightsCommand::ChangeListDesign))
        return;
    const QString table = m_dataObject->TableName;
    try {
        BasisListStore store;
        // Each field that was made leaves the collection at once. If a later one raises an error,
        // the form stays open, and pressing the button again tries only those that are left.
        for (const auto& design : m_newFields.Designs()) {
            if (CreateNewField(store, table, design))
                m_newFields.Remove(design->FieldName);
        }
        // Fields that were refused, and reported, are dropped here; the form closes without them.
        m_newFields.Clear();
        const QString listName = txt_list_name->text();
        // An empty name or an unchanged one is no rename, and the store then gets an empty string
        // in place of a name.
        const bool renamed = !listName.isEmpty() && listName != m_dataObject->listName;
        const bool nameStored =
            store.StoreDesignChanges(table, EditableDesigns(), renamed ? listName : QString());
        // The data object and the caller's label change only after the store reports the name as
        // stored, so neither shows a name the database lacks.
        if (renamed && nameStored) {
            m_dataObject->listName = listName;
            // A caller that is gone, or that does not implement the interface, gives null here and
            // is simply not told.
            if (auto* host = dynamic_cast<IBasisListsHost*>(frmCallForm.data()))
                host->UpdateLabelCaption(table, listName);
        }
        UnloadForm(this);
    } catch (const AppError& e) {
        qCWarning(lcBasis) << "design of" << table << "not stored:" << e.Description();
        ShowDescriptionBox(e);
    }
}

/*
 * Shows the rows of one basis table and keeps them in step with the dialogs that add or change a
 * row. Init sets the table and loads the rows; AddObject and EditObject each make a new data
 * object, open its dialog and block in WaitForStatus, a nested event loop, until an outcome
 * arrives. A finished outcome goes to ShowAddedRow or ShowEditedRow, which update the list view
 * and then the shared list cache. Init and closing both drop running waits by raising
 * m_generation, so a late outcome never lands in the wrong list. The window must outlive its
 * waits, so its deletion is put off until the wait depth is back at 0.
 */
#include "frmListDataObject.h"

#include "BasisLog.h"
#include "clsDataObject.h"
#include "frmAddDataObject.h"
#include "frmUpdDataObject.h"

#include "app/cards/clsListBuffer.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/FormStep.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/TabChain.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/UserRights.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QToolBar>

#include <algorithm>

namespace {

// A QPointer becomes null when the window is destroyed, so Load and loaded never see a dangling
// pointer.
QPointer<frmListDataObject> gLoaded_frmListDataObject;

// These sizes are twips and are converted where they are used. The list begins at 690, which
// leaves 60 below the toolbar's 630.
constexpr int kWidth_frmListDataObject = 5535;
constexpr int kHeight_frmListDataObject = 4635;
constexpr int kToolbarHeight = 630;
constexpr int kListTop = 690;
constexpr int kListWidth = 5490;
constexpr int kListHeight = 3930;
// The list stays this much narrower than the window.
constexpr int kListMargin = 80;
const QString kAscending = QStringLiteral("lvwAscending");
const QString kDescending = QStringLiteral("lvwDescending");
// A row key is this prefix plus the key's text, so 12 becomes "L12". RowId strips exactly one
// character from a text key, so the prefix has to stay one character long.
const QString kRowKeyPrefix = QStringLiteral("L");

// The key serves both as the action's object name and as the argument of ButtonClick; a shortcut
// of 0 installs none.
struct ToolbarButton {
    const char* key;
    const char* image;
    const char* tooltip;
    // The key that does the same: Insert anywhere in the window, F2 on the list.
    int shortcut;
    Qt::ShortcutContext context;
};

// The empty key is the placeholder that pushes "EXIT" to the right.
const ToolbarButton kToolbar[] = {
    {"ADD", "NEW", "Add new record", Qt::Key_Insert, Qt::WindowShortcut},
    {"EDIT", "EDIT", "edit existing record", Qt::Key_F2, Qt::WidgetWithChildrenShortcut},
    {"DELETE", "DELETE", "delete current record", 0, Qt::WindowShortcut},
    {"", "", "", 0, Qt::WindowShortcut},
    {"EXIT", "EXIT", "close this form", 0, Qt::WindowShortcut},
};

int px_frmListDataObject(double twips) {
    return ui::PixelsFromTwips(twips);
}

double twips(int pixels) {
    return ui::TwipsFromPixels(pixels);
}

// The text a value shows in the list; Null and unset values show empty.
QString cellText(const Variant& v) {
    return NzString(v);
}

} // namespace

void UseDataObjectDialogs() {
    // An installed factory is kept, which lets each new window call this again without replacing
    // dialogs set by others.
    if (dataObjectDialogFactory())
        return;
    SetDataObjectDialogFactory([](DataObjectDialogKind kind) -> IDataObjectDialog* {
        if (kind == DataObjectDialogKind::Add)
            return new frmAddDataObject();
        return new frmUpdDataObject();
    });
}

// A window that is closing can still exist while a wait unwinds. It counts as gone here, so the
// caller gets a fresh window rather than one about to be deleted.
frmListDataObject* frmListDataObject::Load() {
    if (!gLoaded_frmListDataObject || gLoaded_frmListDataObject->m_closing)
        gLoaded_frmListDataObject = new frmListDataObject();
    return gLoaded_frmListDataObject;
}

frmListDataObject* frmListDataObject::loaded() {
    return gLoaded_frmListDataObject && !gLoaded_frmListDataObject->m_closing
               ? gLoaded_frmListDataObject.data()
               : nullptr;
}

frmListDataObject::frmListDataObject() : QWidget(nullptr, Qt::Window) {
    UseDataObjectDialogs();
    setObjectName(QStringLiteral("frmListDataObject"));
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setWindowTitle(QStringLiteral("data object list"));
    resize(px_frmListDataObject(kWidth_frmListDataObject),
           px_frmListDataObject(kHeight_frmListDataObject));
    tbrMain = new QToolBar(this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setIconSize(QSize(32, 32));
    tbrMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    lvDataObjectList = new ListViewCtl(this);
    lvDataObjectList->setObjectName(QStringLiteral("lvDataObjectList"));
    lvDataObjectList->setGeometry(ui::RectFromTwips(0, kListTop, kListWidth, kListHeight));
    // Needs the list view to exist already, because the F2 action is also added to it.
    DefineToolbar();
    connect(lvDataObjectList, &ListViewCtl::ColumnClick, this, &frmListDataObject::ColumnClick);
    connect(lvDataObjectList, &ListViewCtl::DblClick, this, &frmListDataObject::DblClick);
    // Return on a row opens it, as a double click does.
    connect(lvDataObjectList, &ListViewCtl::KeyDown, this, [this](int16_t* keyCode, int16_t shift) {
        // The key code is zeroed before the edit starts, because EditSelectedObject does not
        // return until the dialog's wait is over.
        if (*keyCode == 13 && shift == 0) {
            *keyCode = 0;
            EditSelectedObject();
        }
    });
    // The double click signal carries no position, so the last press is kept for the hit test in
    // DblClick.
    connect(lvDataObjectList, &ListViewCtl::MouseDown, this,
            [this](int16_t, int16_t, float x, float y) {
                m_lastX = x;
                m_lastY = y;
            });
    CenterOnScreen(this);
    EscapeCloser::Install(this, [] { return false; });
}

frmListDataObject::~frmListDataObject() = default;

// Created on first use, so adding and editing work even before Init. Init replaces the object, so
// a reference from here must not be kept across a call to Init.
clsDataObjectList& frmListDataObject::List() {
    if (!m_list)
        m_list = std::make_unique<clsDataObjectList>();
    return *m_list;
}

void frmListDataObject::DefineToolbar() {
    const ImageList& images = F_ACTIVEX::instance().ImgLst_32x32;
    for (const ToolbarButton& b : kToolbar) {
        const QString key = QString::fromLatin1(b.key);
        if (key.isEmpty()) {
            m_spacer = new QWidget(tbrMain);
            m_spacer->setObjectName(QStringLiteral("placeholder"));
            tbrMain->addWidget(m_spacer);
            continue;
        }
        QAction* action =
            tbrMain->addAction(images.Picture(Variant(QString::fromLatin1(b.image))), QString());
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(b.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { ButtonClick(key); });
        if (b.shortcut) {
            action->setShortcut(QKeySequence(b.shortcut));
            // A shortcut with the widget context fires only while the focus is in a widget that
            // holds the action, which is why such an action is added to the list view as well as
            // to the toolbar.
            action->setShortcutContext(b.context);
            if (b.context == Qt::WidgetWithChildrenShortcut)
                lvDataObjectList->addAction(action);
        }
    }
    TakeToolButtonsIntoTabOrder(tbrMain);
    placeSpacer();
}

void frmListDataObject::placeSpacer() {
    // The toolbar is placed by hand and not by a layout, so its width has to be set again on each
    // resize.
    tbrMain->setGeometry(0, 0, width(), px_frmListDataObject(kToolbarHeight));
    // The placeholder takes what the buttons leave, so that "EXIT" stands at
    // the right end at any width and style.
    if (m_spacer)
        m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Finds the action by the object name DefineToolbar gave it; null for a key that no action
// carries.
QAction* frmListDataObject::ToolButton(const QString& key) const {
    for (QAction* a : tbrMain->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

void frmListDataObject::ButtonClick(const QString& key) {
    if (key == QLatin1String("ADD"))
        AddObject();
    else if (key == QLatin1String("EDIT"))
        EditSelectedObject();
    else if (key == QLatin1String("EXIT"))
        close();
    else if (key == QLatin1String("DELETE"))
        // Rows are not deleted here; one who may not change the list is told
        // so, as for its other refused commands.
        UserRights::Ask(RightsCommand::ChangeBasisRecord);
}

void frmListDataObject::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpacer();
    // At the initial width of 5535 twips the list gets 5455, before rounding to pixels. The lower
    // bound of 0 covers a window narrower than the margin; the height stays as it is.
    lvDataObjectList->resize(std::max(0, px_frmListDataObject(twips(width()) - kListMargin)),
                             lvDataObjectList->height());
}

void frmListDataObject::DropWaits() {
    // Raised before the signal, so that each wait finds the number changed once its loop has
    // ended.
    ++m_generation;
    emit WaitsDropped();
}

void frmListDataObject::closeEvent(QCloseEvent* event) {
    // The dialogs stay open and store what they store; their outcome is no
    // longer shown here.
    m_closing = true;
    DropWaits();
    QWidget::closeEvent(event);
    // While a wait runs, AddObject or EditObject is still on the stack and uses this window, so
    // the deletion is left to them. A FormStep in progress may take it over too.
    if (m_waitDepth == 0 && !FormStep::DeferDelete(this))
        deleteLater();
}

// Waits are dropped before the table name changes; otherwise the outcome of a dialog for the
// previous table could be written as a row of the new one.
void frmListDataObject::Init(const QString& tbName, const QString& prKey) {
    DropWaits();
    m_tableName = tbName;
    m_keyField = prKey;
    lvDataObjectList->ColumnHeaders().Clear();
    // The rows of the list before go even when the new one cannot load.
    SlicedListFill::Stop(*lvDataObjectList);
    lvDataObjectList->ListItems().Clear();
    // A new list each time: nothing of the previous table's key stays.
    m_list = std::make_unique<clsDataObjectList>();
    try {
        m_list->Init(m_tableName);
        // Pending events, painting among them, are handled between the loading steps.
        QApplication::processEvents();
        m_list->ConfigureListView(*lvDataObjectList);
        QApplication::processEvents();
        m_list->LoadToListView(*lvDataObjectList, m_keyField);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

// Blocks its caller while events go on being handled. The caller must keep obj alive throughout,
// as AddObject and EditObject do with their own shared pointer.
bool frmListDataObject::WaitForStatus(clsDataObject& obj, bool add) {
    const auto status = [&] { return add ? obj.AddNewStatus() : obj.UpdateStatus(); };
    // A status written before the wait (2, a row not found) ends it at once.
    if (status() != clsDataObject::statusOpen)
        return true;
    QObject* dialog =
        add ? obj.frmAddDataObjectInstance.data() : obj.frmUpdDataObjectInstance.data();
    // Without a dialog nothing would be left to set the status, and the loop might never end.
    if (!dialog)
        return false;
    // If the wait starts at generation 3 and Init raises it to 4, the comparison at the end fails
    // and the result is dropped, even when the status has meanwhile become done.
    const int generation = m_generation;
    QEventLoop loop;
    const auto heard = [&loop](int32_t s) {
        if (s != clsDataObject::statusOpen)
            loop.quit();
    };
    // The loop is the context object of these connections, so they disappear with it on return and
    // the lambda cannot run with a dead reference.
    if (add)
        connect(&obj, &clsDataObject::AddNewStatusChanged, &loop, heard);
    else
        connect(&obj, &clsDataObject::UpdateStatusChanged, &loop, heard);
    // Ends the wait when the dialog goes without reporting; the status is then still open and the
    // result is false.
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(this, &frmListDataObject::WaitsDropped, &loop, &QEventLoop::quit);
    // Waits can nest: a second dialog opened during the first wait makes the depth 2, and the
    // outer call resumes only after the inner loop has returned. A depth above 0 also keeps
    // closeEvent from deleting the window.
    ++m_waitDepth;
    loop.exec();
    --m_waitDepth;
    return generation == m_generation && status() != clsDataObject::statusOpen;
}

void frmListDataObject::AddObject() {
    if (m_closing)
        return;
    // A box of the step may let the window close; it goes afterwards.
    const FormStep step(this);
    // The local pointer keeps the data object alive through the wait, even if Init replaces the
    // list or another add or edit takes over CurObject. For the same reason CurObject is reset
    // below only if it still is this object.
    auto obj = std::make_shared<clsDataObject>();
    List().CurObject = obj;
    obj->Init(m_tableName, clsDataObject::modeAdd);
    obj->LoadDataAddInterface();
    const bool taken = WaitForStatus(*obj, true);
    // Any status but done, and any dropped wait, leaves the rows and the cache untouched.
    if (taken && obj->AddNewStatus() == clsDataObject::statusDone)
        ShowAddedRow(*obj);
    // The data object is let go whatever came of it.
    if (m_list && m_list->CurObject == obj)
        m_list->CurObject.reset();
    // Makes up for the deletion closeEvent skipped during the wait. With nested waits only the
    // outermost call sees depth 0, so the window survives until the last of them has unwound.
    if (m_closing && m_waitDepth == 0)
        deleteLater();
}

// Runs the same course as AddObject, but loads the row with this id into the update dialog. A
// status already set by that loading, without any dialog, passes straight through WaitForStatus.
void frmListDataObject::EditObject(const Variant& id) {
    if (m_closing)
        return;
    // A box of the step may let the window close; it goes afterwards.
    const FormStep step(this);
    auto obj = std::make_shared<clsDataObject>();
    List().CurObject = obj;
    obj->Init(m_tableName, clsDataObject::modeUpdate);
    obj->LoadDataUpdInterface(id);
    const bool taken = WaitForStatus(*obj, false);
    if (taken && obj->UpdateStatus() == clsDataObject::statusDone)
        ShowEditedRow(*obj);
    // The data object is let go whatever came of it.
    if (m_list && m_list->CurObject == obj)
        m_list->CurObject.reset();
    if (m_closing && m_waitDepth == 0)
        deleteLater();
}

Variant frmListDataObject::RowId(const ListItem* item) const {
    if (!item)
        return Variant();
    const QString key = item->Key();
    // Without a list or a known key field this is null, and the id is then read from the row key
    // as for a numeric key.
    const auto keyField = m_list ? m_list->InputFieldObject(m_list->PrimaryKey) : nullptr;
    // A text key is looked up by its text, leading zeros and all.
    if (keyField && keyField->FieldType == clsField::typeString)
        return key.isEmpty() ? Variant() : Variant(key.mid(1));
    // For a text key, "L007" has already given "007" above; reading it as a number would lose the
    // zeros. The row's text serves only when the key yields no id.
    const Variant id = ListItemKeyToId(key);
    return HasValue(id) ? id : Variant(item->Text());
}

void frmListDataObject::EditSelectedObject() {
    const Variant id = RowId(lvDataObjectList->SelectedItem());
    // A missing selection gives an empty id, and a text key may be blank; both end here, before
    // any dialog is opened.
    if (!HasValue(id) || IsBlankString(id)) {
        MsgBox(QStringLiteral("No Store was selected, action cancelled"));
        return;
    }
    EditObject(id);
}

void frmListDataObject::DblClick() {
    // Works on the row under the last mouse press, not on the selection; a double click on empty
    // space does nothing.
    ListItem* item = lvDataObjectList->HitTest(m_lastX, m_lastY);
    if (!item)
        return;
    const Variant id = RowId(item);
    if (!HasValue(id) || IsBlankString(id)) {
        MsgBox(QStringLiteral("No data object was selected, action cancelled"));
        return;
    }
    EditObject(id);
}

void frmListDataObject::ColumnClick(ColumnHeader* column) {
    if (!column)
        return;
    // The tag remembers the column's last direction. A column not marked ascending is sorted
    // ascending first, and the next click turns it to descending. Each column keeps its own mark,
    // whatever is clicked in between.
    const bool wasAscending = column->Tag().toString() == kAscending;
    column->setTag(Variant(wasAscending ? kDescending : kAscending));
    // Column indexes count from 1 and sortBy counts from 0, so the first column is passed as 0.
    lvDataObjectList->sortBy(column->Index() - 1,
                             wasAscending ? ListViewCtl::lvwDescending : ListViewCtl::lvwAscending);
}

// Columns count from 1: the first becomes the row's own text and column c goes to sub-item c - 1,
// so column 3 fills sub-item 2. Control types other than text and combo leave their cell as it
// was. Needs m_list to be set, and throws at the first column without a field, with the cells
// before it already written.
void frmListDataObject::FillRow(ListItem& item, const clsDataObject& obj) {
    const int32_t count = m_list->ColumnCount();
    for (int32_t c = 1; c <= count; ++c) {
        const auto f = m_list->ColumnField(static_cast<int16_t>(c));
        if (!f)
            throw AppError(91, QStringLiteral("No field is configured for column %1 of the list "
                                              "%2.")
                                   .arg(c)
                                   .arg(m_tableName));
        const Variant v = obj.DataFieldValue(f->DataField);
        if (c == 1) {
            item.setText(cellText(v));
            continue;
        }
        switch (f->CtlType) {
        case clsField::ctlText:
            item.setSubItems(c - 1, cellText(v));
            break;
        case clsField::ctlCombo: {
            // A combo field stores a key but shows its list text; a key without a translation is
            // shown as it is rather than as an empty cell.
            QString text = f->TranslateListKey(v);
            if (text.isEmpty())
                text = cellText(v);
            item.setSubItems(c - 1, text);
            break;
        }
        default:
            break;
        }
    }
}

namespace {

// The description of a row as the cached list takes it; a row without one
// cannot be offered by name.
QString cachedText(const clsDataObject& obj) {
    const Variant v = obj.DataFieldValue(obj.DescriptionField);
    // The error is caught in ShowAddedRow or ShowEditedRow and shown there. The list view has been
    // updated by then, so only the cache goes without the change.
    if (v.isEmptyOrNull())
        throw AppError(94, QStringLiteral("Invalid use of Null: the row has no value in %1, so the "
                                          "lists that offer the rows of %2 cannot show it.")
                               .arg(obj.DescriptionField, obj.TableName));
    return NzString(v);
}

} // namespace

void frmListDataObject::ShowAddedRow(const clsDataObject& obj) {
    try {
        const QString keyText = NzString(obj.DataFieldValue(obj.PrimaryKey));
        const QString rowKey = kRowKeyPrefix + keyText;
        // A key already in the list ends the step with a message, before either the rows or the
        // cache are touched.
        if (lvDataObjectList->ListItems().Find(rowKey)) {
            MsgBox(QStringLiteral("the value you trying add to list already exist"));
            return;
        }
        // Every column is checked before the row is made: none is left half-filled.
        const int32_t columns = std::max<int32_t>(m_list->ColumnCount(), 1);
        for (int32_t c = 1; c <= columns; ++c)
            if (!m_list->ColumnField(static_cast<int16_t>(c)))
                throw AppError(91, QStringLiteral("No field is configured for column %1 of the "
                                                  "list %2.")
                                       .arg(c)
                                       .arg(m_tableName));
        // The row starts with an empty text; FillRow sets it from column 1.
        ListItem* item = lvDataObjectList->ListItems().Add(Variant(), Variant(rowKey), QString());
        FillRow(*item, obj);
        // The cached list is found by its key and description fields; when none matches, there is
        // nothing to bring in step.
        if (const auto cached =
                gListBuffer().GetListObjectBySourceFields(obj.PrimaryKey, obj.DescriptionField))
            cached->AddItem(keyText, cachedText(obj));
    } catch (const AppError& e) {
        qCWarning(lcBasis) << "added row of" << m_tableName << ":" << e.Description();
        MsgBox(e.Description());
    }
}

void frmListDataObject::ShowEditedRow(const clsDataObject& obj) {
    try {
        // The dialog may have changed the key itself, so the row is looked up under the old one.
        // For a change from 12 to 15, "L12" is found, renamed to "L15" and then filled. If the row
        // is not in the list view, the cache is still updated.
        const QString oldKey = NzString(obj.DataFieldOldValue(obj.PrimaryKey));
        const QString newKey = NzString(obj.DataFieldValue(obj.PrimaryKey));
        if (ListItem* item = lvDataObjectList->ListItems().Find(kRowKeyPrefix + oldKey)) {
            item->setKey(kRowKeyPrefix + newKey);
            FillRow(*item, obj);
        }
        // The cached item follows the row to its new key, so that lists
        // offering it do not go on storing a key that is gone.
        if (const auto cached =
                gListBuffer().GetListObjectBySourceFields(obj.PrimaryKey, obj.DescriptionField)) {
            // An unchanged key only refreshes the text of an item that is already cached; an item
            // missing from the cache is not added here.
            if (oldKey != newKey)
                cached->ChangeKey(oldKey, newKey, cachedText(obj));
            else if (cached->IsInList(newKey))
                cached->UpdateItem(newKey, cachedText(obj));
        }
    } catch (const AppError& e) {
        qCWarning(lcBasis) << "edited row of" << m_tableName << ":" << e.Description();
        MsgBox(e.Description());
    }
}

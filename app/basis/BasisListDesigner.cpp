/*
 * Builds the list designer window and turns toolbar clicks and double clicks on rows into calls of
 * the modal field dialog. Adding and editing follow one path: arguments are queued under the
 * dialog's name with post, then showFieldDialog opens it, so the posts have to come first. The key
 * and name fields are not stored here but looked up on each call in EditableDesigns, which the
 * derived class supplies. A row is tied to its design by field name when an edit starts, and by
 * the index then noted in the design when UpdateField writes the result back.
 */
#include "BasisListDesigner.h"

#include "ModalForm.h"
#include "frm_BasisAddNewField.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ColumnHeaders.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListItems.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

const char* const kFieldDialog = "frm_BasisAddNewField";

// The key becomes the action's object name, which toolbarButton searches for; the image is a
// picture key in the 32x32 image list.
struct ToolButton {
    const char* key;
    const char* image;
    const char* tip;
};
const ToolButton kButtons[] = {
    {"ADD", "add", "Add new record"},
    {"EDIT", "EDIT", "edit existing record"},
    {"DELETE", "DELETE", "delete current record"},
    {"EXIT", "EXIT", "close this form"},
};

struct Column {
    const char* text;
    int width;
};
// The order is tied to the numbers used where rows are filled: the field name is the row's own
// text, the type is sub-item 1 and the length is sub-item 2.
const Column kColumns[] = {
    {"Field name", 2400}, {"Field type", 1300}, {"Len", 500}, {"Presentation", 1050}};

void post(const QString& arg, const Variant& value) {
    QueueOpenArg(std::make_shared<clsOpenArgItem>(
        clsOpenArgItem{QString::fromLatin1(kFieldDialog), arg, value, false}));
}

// The parent widget owns the label, so callers may drop the returned pointer. The left position is
// in twips within that parent; top and size are fixed here.
QLabel* headerLabel(QWidget* parent, const char* text, int left) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setGeometry(ui::RectFromTwips(left, 30, 1020, 255));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: #0000FF; font-family: Arial; font-size: 9.75pt"));
    return l;
}

} // namespace

BasisListDesigner::BasisListDesigner(const Layout& layout, QWidget* owner)
    : QWidget(owner, Qt::Window) {
    setObjectName(QString::fromLatin1(layout.formName));
    setWindowTitle(QString::fromLatin1(layout.caption));
    setFixedSize(ui::PixelsFromTwips(layout.width), ui::PixelsFromTwips(layout.height));

    tbrMain = new QToolBar(this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setIconSize(QSize(32, 32));
    tbrMain->setGeometry(0, 0, width(), ui::PixelsFromTwips(630));
    const ImageList& images = F_ACTIVEX::instance().ImgLst_32x32;
    for (const ToolButton& b : kButtons) {
        if (QLatin1String(b.key) == QLatin1String("EXIT")) {
            // Pushes the last button to the right edge.
            auto* spacer = new QWidget(tbrMain);
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            tbrMain->addWidget(spacer);
        }
        QAction* a =
            tbrMain->addAction(images.Picture(Variant(QString::fromLatin1(b.image))), QString());
        a->setObjectName(QString::fromLatin1(b.key));
        // Shown as an icon only; the text names it to screen readers.
        a->setText(QString::fromLatin1(b.tip));
        a->setToolTip(QString::fromLatin1(b.tip));
    }
    // The actions exist by now and are found again by object name, so the connects have to stay
    // below the loop that adds them.
    connect(toolbarButton(QStringLiteral("ADD")), &QAction::triggered, this,
            &BasisListDesigner::AddNewField);
    connect(toolbarButton(QStringLiteral("EDIT")), &QAction::triggered, this,
            &BasisListDesigner::EditSelectedField);
    connect(toolbarButton(QStringLiteral("EXIT")), &QAction::triggered, this, [this] { close(); });

    picHeaderLabelFrame = new QWidget(this);
    picHeaderLabelFrame->setObjectName(QStringLiteral("picHeaderLabelFrame"));
    picHeaderLabelFrame->setGeometry(
        ui::RectFromTwips(layout.headerLeft, layout.headerTop, 7500, 375));
    headerLabel(picHeaderLabelFrame, "List name", 75);
    txt_list_name = new QLineEdit(picHeaderLabelFrame);
    txt_list_name->setObjectName(QStringLiteral("txt_list_name"));
    txt_list_name->setGeometry(ui::RectFromTwips(1095, 30, 2475, 315));
    txt_list_name->setAccessibleName(QStringLiteral("List name"));
    headerLabel(picHeaderLabelFrame, "Table name", 3750);
    txt_table_name = new QLineEdit(picHeaderLabelFrame);
    txt_table_name->setObjectName(QStringLiteral("txt_table_name"));
    txt_table_name->setGeometry(ui::RectFromTwips(4845, 30, 2475, 315));
    txt_table_name->setAccessibleName(QStringLiteral("Table name"));

    lv_fields = new ListViewCtl(this);
    lv_fields->setObjectName(QStringLiteral("lv_fields"));
    lv_fields->setGeometry(
        ui::RectFromTwips(layout.listLeft, layout.listTop, 7545, layout.listHeight));
    lv_fields->setView(3);
    lv_fields->setLabelEdit(1);
    lv_fields->setMultiSelect(true);
    lv_fields->setFullRowSelect(true);
    lv_fields->setOLEDropMode(1);
    // Rows name their icons by the strings RoleIcon returns, so these must be keys in this 16x16
    // list.
    lv_fields->setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    for (const Column& c : kColumns)
        lv_fields->ColumnHeaders().Add(Variant(), QString(), QString::fromLatin1(c.text), c.width,
                                       ColumnHeader::lvwColumnLeft);
    // The double-click handler below receives no position, so the point of the last mouse press is
    // kept for its hit test.
    connect(lv_fields, &ListViewCtl::MouseDown, this, [this](int16_t, int16_t, float x, float y) {
        m_x = x;
        m_y = y;
    });
    // A double click beside the rows hits no item and opens nothing.
    connect(lv_fields, &ListViewCtl::DblClick, this, [this] {
        if (ListItem* item = lv_fields->HitTest(m_x, m_y))
            CallEditSelectedField(item);
    });

    cmdCreateList = new QPushButton(QString::fromLatin1(layout.buttonText), this);
    cmdCreateList->setObjectName(QStringLiteral("cmdCreateList"));
    cmdCreateList->setGeometry(ui::RectFromTwips(layout.buttonLeft, 4470, 1230, 360));
    // The lambda makes the call at click time, when the derived object is complete, so the pure
    // virtual function resolves to the derived class's version.
    connect(cmdCreateList, &QPushButton::clicked, this, [this] { cmdCreateList_Click(); });
    // Esc closes as Exit does; a design not written yet is asked about first.
    EscapeCloser::Install(this);
}

// QToolBar::addAction makes the toolbar the parent of the action, which is why a child search
// finds it. An unknown key gives a null pointer.
QAction* BasisListDesigner::toolbarButton(const QString& key) const {
    return tbrMain->findChild<QAction*>(key);
}

// Exit reaches this through close(). The event is accepted first, so nothing here touches it once
// UnloadForm has run.
void BasisListDesigner::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}

// Runs through the whole vector instead of stopping at the first match, so a later design wins:
// with roles 1, 2, 0, 1 a search for 1 returns the fourth. No match, or an empty vector, gives a
// null pointer.
std::shared_ptr<clsFieldDesign>
BasisListDesigner::lastWithRole(const std::vector<std::shared_ptr<clsFieldDesign>>& designs,
                                int32_t role) {
    std::shared_ptr<clsFieldDesign> last;
    for (const auto& d : designs)
        if (d->ListRole == role)
            last = d;
    return last;
}

// A role other than 1 or 2, including 0, falls through to "field", so each row gets an icon.
QString BasisListDesigner::RoleIcon(int32_t role) {
    return QString::fromLatin1(role == 1 ? "key" : role == 2 ? "description" : "field");
}

// Role 1 here and role 2 in name_field are the numbers of BasisMetadata::ListRole. A null result
// is what makes AddNewField ask for that role next.
std::shared_ptr<clsFieldDesign> BasisListDesigner::key_field() {
    return lastWithRole(EditableDesigns(), 1);
}

std::shared_ptr<clsFieldDesign> BasisListDesigner::name_field() {
    return lastWithRole(EditableDesigns(), 2);
}

bool BasisListDesigner::LoadFieldToListView(const std::shared_ptr<clsFieldDesign>& design) {
    // A row keeps its first text; a name taken by another row goes without
    // a key.
    const bool keyFree = !lv_fields->ListItems().Find(design->FieldName);
    ListItem* row = lv_fields->ListItems().Add(
        Variant(), keyFree ? Variant(design->FieldName) : Variant(), design->FieldName, Variant(),
        Variant(RoleIcon(design->ListRole)));
    row->setSubItems(1, design->fieldTypeName());
    // A design of type 1 with MaxLength 50 shows "50"; for other types the cell stays blank.
    row->setSubItems(2, design->FieldType == 1 ? QString::number(design->MaxLength) : QString());
    return true;
}

// Depends on ListViewIndex, which CallEditSelectedField sets before the dialog opens. Rows count
// from 1, so an index of 0 or one past the last row changes nothing and still returns true.
bool BasisListDesigner::UpdateField(const std::shared_ptr<clsFieldDesign>& design) {
    if (design->ListViewIndex < 1 || design->ListViewIndex > lv_fields->ListItems().Count())
        return true;
    ListItem* row = lv_fields->ListItems().Item(Variant(design->ListViewIndex));
    row->setSubItems(1, design->fieldTypeName());
    if (design->FieldType == 1)
        row->setSubItems(2, QString::number(design->MaxLength));
    row->setSmallIcon(Variant(RoleIcon(design->ListRole)));
    return true;
}

void BasisListDesigner::showFieldDialog() {
    ShowFormModal(new frm_BasisAddNewField(this));
}

void BasisListDesigner::AddNewField() {
    post(QStringLiteral("BaseListForm"), Variant(static_cast<QObject*>(this)));
    // Roles are asked for in a fixed order. An empty design posts "key", one with only a key posts
    // "name", and one with both posts "info".
    const QString role = !key_field()    ? QStringLiteral("key")
                         : !name_field() ? QStringLiteral("name")
                                         : QStringLiteral("info");
    post(QStringLiteral("FieldRole"), Variant(role));
    post(QStringLiteral("DataFormMode"), Variant(QStringLiteral("addnew")));
    showFieldDialog();
}

void BasisListDesigner::CallEditSelectedField(ListItem* item) {
    // The queue is given raw pointers to these references, so the vector has to live until
    // showFieldDialog returns. Holding them by unique_ptr keeps each address fixed while the
    // vector grows.
    std::vector<std::unique_ptr<FieldDesignRef>> refs;
    for (const auto& design : EditableDesigns()) {
        if (design->FieldName != item->Text())
            continue;
        // UpdateField finds the row again through this index, so it is taken afresh from the item
        // at each edit.
        design->ListViewIndex = item->Index();
        refs.push_back(std::make_unique<FieldDesignRef>(design, nullptr));
        post(QStringLiteral("BaseListForm"), Variant(static_cast<QObject*>(this)));
        post(QStringLiteral("FldX"), Variant(refs.back().get()));
        post(QStringLiteral("DataFormMode"), Variant(QStringLiteral("edit")));
    }
    showFieldDialog();
}

// Takes the selected row, whereas a double click passes the row under the mouse straight to
// CallEditSelectedField.
void BasisListDesigner::EditSelectedField() {
    if (ListItem* row = lv_fields->SelectedItem())
        CallEditSelectedField(row);
    else
        MsgBox(QStringLiteral("Select the field to edit in the list first."), vbExclamation);
}

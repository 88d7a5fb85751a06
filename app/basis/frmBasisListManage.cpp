/*
 * Runs the window that lists the basis lists, one row for each under a first row for creating a
 * list, and acts on the buttons of those rows. LoadBasisLists reads the lists and rebuilds the
 * panel; the panel's signals bring back the row's table name and key, and an empty table name
 * stands for the New List row. Design and delete ask for the user's rights before they act. While
 * the delete question is open, m_confirming turns other commands away and m_closeAfterConfirm
 * remembers a request to close, which is carried out after the answer.
 */
#include "frmBasisListManage.h"

#include "BasisListStore.h"
#include "BasisLog.h"
#include "BasisMetadata.h"
#include "ModalForm.h"
#include "clsCmdListItem.h"
#include "clsDataObject.h"
#include "ctlButtonList.h"
#include "frmBasisDesignList.h"
#include "frmListDataObject.h"
#include "frm_BasisAddNewList.h"

#include "app/data/ConnectionErrors.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/F_dlgOkCancel.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/UserRights.h"
#include "app/widgets/EscapeCloser.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

using namespace BasisMetadata;

namespace {

// The pointer clears itself when the window is destroyed, so a stale address is never handed out.
QPointer<frmBasisListManage> gLoaded;

const QString kCaption = QStringLiteral("Tallybook Basis List Management");
const QString kCrLf = QStringLiteral("\r\n");

// In twips: at 15 twips a pixel the window is 368 by 419 pixels.
constexpr int kWidth = 5520;
constexpr int kHeight = 6285;

// Where the parts of a row stand (twips).
struct RowLayout {
    // The parts must not overlap: labels end at 1720 before the icon at 1800, the icon at 2400
    // before edit at 2700, edit at 3300 before design at 3400, and design at 4000 before delete at
    // 4100. Delete ends at 4700, within the list's width of 5295.
    int32_t labelsLeft = 20, labelsWidth = 1700;
    int32_t iconLeft = 1800, iconWidth = 600;
    int32_t editLeft = 2700, editWidth = 600;
    int32_t designLeft = 3400, designWidth = 600;
    int32_t deleteLeft = 4100, deleteWidth = 600;
    int32_t textAlign = 0;
};

// The one tab's look: gradients, text colour and fonts of its two states.
const char* const kTabStyle =
    "QTabWidget::pane { border: 1px solid #919C9B; }"
    "QTabBar::tab { border: 1px solid #919C9B; padding: 3px 12px; }"
    "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FBFDFB, "
    "stop:1 #FDFEC7); color: #6666FF; font-family: 'MS Sans Serif'; font-size: 9.75pt; "
    "font-weight: bold; }"
    "QTabBar::tab:!selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
    "#FFFFFF, stop:1 #F0F0EA); font-family: 'MS Sans Serif'; font-size: 8.25pt; }"
    "QTabBar::tab:disabled { background: palette(button); color: #A0A0A0; }";

QRect twipsRect(int left, int top, int width, int height) {
    return ui::RectFromTwips(left, top, width, height);
}

// Gives the panel a plain true or false, because LoadPanel raises error 13 for a value that is not
// a truth value.
Variant truth(const Variant& column) {
    return Variant(ToBoolean(column) != 0);
}

} // namespace

// The role is the index into the table, whose entry 0 is an empty filler. Role 4, for example,
// gives four lines joined by line breaks.
QString GetBasisListDescription(int32_t role) {
    static const QStringList descriptions[] = {
        {},
        {"Main document card storage", "Data edit disabled",
         "Design allowed for new fields on document card", "Delete restricted"},
        {"Holds file type extensions", "If [capture_events] flag will set true then",
         "Tallybook system will capture from system shell",
         "and manage the events of new files creation", "Edit allowed", "Delete restricted"},
        {"Holds the list of document authors", "The authors list used on document card panel",
         "Edit allowed", "Delete restricted"},
        {"Holds the list of sorting keys", "The sort keys list used on document card panel",
         "Edit allowed", "Delete restricted"},
    };
    // A number outside the table gives an empty text instead of an index out of range. A new role
    // needs both its entry above and a higher limit here.
    if (role < 1 || role > 4)
        return QString();
    return descriptions[role].join(kCrLf);
}

// A window that is already being unloaded counts as not loaded, even while its object still
// exists.
frmBasisListManage* frmBasisListManage::Loaded() {
    return gLoaded && !IsUnloaded(gLoaded) ? gLoaded.data() : nullptr;
}

frmBasisListManage* frmBasisListManage::Load() {
    return LoadForm(gLoaded);
}

// Showing a window that is already visible does not bring it forward, hence the raise and the
// activation.
frmBasisListManage* frmBasisListManage::ShowManager() {
    frmBasisListManage* form = Load();
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

frmBasisListManage::frmBasisListManage()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmBasisListManage"));
    // The window stays open when the user changes, so the rights asked for at one click say
    // nothing about the next.
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setWindowTitle(kCaption);
    setFixedSize(ui::PixelsFromTwips(kWidth), ui::PixelsFromTwips(kHeight));

    XTab1 = new QTabWidget(this);
    XTab1->setObjectName(QStringLiteral("XTab1"));
    XTab1->setGeometry(twipsRect(0, 0, 5520, 6300));
    XTab1->setStyleSheet(QString::fromLatin1(kTabStyle));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("XTab1Page0"));
    XTab1->addTab(page, QStringLiteral("Basis Lists"));

    ctlButtonList1 = new ctlButtonList(page);
    ctlButtonList1->setObjectName(QStringLiteral("ctlButtonList1"));
    ctlButtonList1->setGeometry(twipsRect(195, 420, 5295, 5790));
    // The signals pass the table and key by changeable reference; the handlers take them as
    // constant, so the row's values are not altered here.
    connect(ctlButtonList1, &ctlButtonList::btnItemClick, this,
            [this](QString& table, QString& key) { btnItemClick(table, key); });
    connect(ctlButtonList1, &ctlButtonList::cmdDesignClick, this,
            [this](QString& table, QString& key) { cmdDesignClick(table, key); });
    connect(ctlButtonList1, &ctlButtonList::cmdDeleteClick, this,
            [this](QString& table, QString& key) { cmdDeleteClick(table, key); });

    picHeaderLabelFrame = new QLabel(this);
    picHeaderLabelFrame->setObjectName(QStringLiteral("picHeaderLabelFrame"));
    picHeaderLabelFrame->setGeometry(twipsRect(5835, 1710, 540, 465));
    lbl_Reports = new QLabel(kCaption, picHeaderLabelFrame);
    lbl_Reports->setObjectName(QStringLiteral("lbl_Reports"));
    lbl_Reports->setGeometry(twipsRect(210, 75, 4530, 300));
    lbl_Reports->setAlignment(Qt::AlignCenter);
    lbl_Reports->setLayoutDirection(Qt::RightToLeft);
    lbl_Reports->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    lbl_Reports->setFont(font);
    QPalette blue = lbl_Reports->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lbl_Reports->setPalette(blue);

    CenterOnScreen(this);
    // A failed read is dealt with inside, and the window then opens without rows.
    LoadBasisLists();
    PaintHeader();
    EscapeCloser::Install(this, [] { return false; });
}

frmBasisListManage::~frmBasisListManage() = default;

void frmBasisListManage::PaintHeader() {
    // Painted once into the picture, which keeps it.
    QPixmap header(picHeaderLabelFrame->size());
    // A new pixmap has undefined content, so it is filled before the gradient is drawn.
    header.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a picture
        // should not be passed on while it is still being painted.
        QPainter painter(&header);
        PaintGradientRgb(painter, 0, 0, ui::TwipsFromPixels(header.width()), 50, 116, 211, 248);
    }
    picHeaderLabelFrame->setPixmap(header);
}

void frmBasisListManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The list stands at its place on the tab control, below the tab itself.
    QWidget* page = ctlButtonList1->parentWidget();
    const QRect onTab = twipsRect(195, 420, 5295, 5790);
    // The target is measured from the tab control, but move counts from the page, so the page's
    // offset is subtracted. At 15 twips a pixel the target is (13, 28); a page that starts at (1,
    // 26) puts the list at (12, 2). The offset depends on the tab's laid-out height, so this waits
    // until the window is shown.
    ctlButtonList1->move(onTab.topLeft() - page->mapTo(XTab1, QPoint(0, 0)));
}

// Reads everything before it touches the panel, so a failed read leaves the earlier items and rows
// as they were.
bool frmBasisListManage::LoadBasisLists() {
    std::vector<ManagedListRow> lists;
    try {
        lists = BasisListStore().ManagedLists();
    } catch (const AppError& e) {
        qCWarning(lcBasis) << "managed lists not read:" << e.Description();
        // An error that follows an earlier failure is only logged, without a box of its own.
        if (!e.FollowsFailure())
            MsgBox(e.Description(), vbOKOnly);
        return false;
    }
    ctlButtonList& list = *ctlButtonList1;
    list.ClearItemCollection();
    // The positions have to be set before LoadPanel, which places the rows by them.
    const RowLayout layout;
    list.setLabelsLeft(layout.labelsLeft);
    list.setLabelsWidth(layout.labelsWidth);
    list.setItemIconLeft(layout.iconLeft);
    list.setItemIconWidth(layout.iconWidth);
    list.setcmdEditButtonLeft(layout.editLeft);
    list.setcmdEditButtonWidth(layout.editWidth);
    list.setcmdDesignButtonLeft(layout.designLeft);
    list.setcmdDesignButtonWidth(layout.designWidth);
    list.setcmdDeleteButtonLeft(layout.deleteLeft);
    list.setcmdDeleteButtonWidth(layout.deleteWidth);
    list.setLabelsTextAlign(layout.textAlign);

    // This item has no table name or key, and that is how the click handlers recognise it. Of its
    // three buttons only design is enabled, and it starts a new list.
    auto newList = std::make_shared<clsCmdListItem>();
    newList->LabelText = QStringLiteral("New List");
    newList->Name = QStringLiteral("Add new list");
    newList->Caption = Variant(QStringLiteral("New List"));
    newList->EditVisible = Variant(true);
    newList->EditEnabled = Variant(false);
    newList->DesignVisible = Variant(true);
    newList->DesignEnabled = Variant(true);
    newList->DeleteVisible = Variant(true);
    newList->DeleteEnabled = Variant(false);
    list.AddItem(newList);

    // Fetched once and shared by the rows that have a role.
    const QIcon wheel = F_ACTIVEX::instance().ImgLst_32x32.Picture(Variant("big_wheel"));
    for (const ManagedListRow& row : lists) {
        auto item = std::make_shared<clsCmdListItem>();
        item->TableName = row.table;
        item->PrimaryKey = row.primaryKey;
        item->LabelText = row.table;
        item->Name = row.description;
        item->Caption = Variant(QString());
        // The three buttons are visible in every row; the allow columns only decide whether they
        // can be pressed.
        item->EditVisible = Variant(true);
        item->DesignVisible = Variant(true);
        item->DeleteVisible = Variant(true);
        item->EditEnabled = truth(row.allowEdit);
        item->DesignEnabled = truth(row.allowDesign);
        item->DeleteEnabled = truth(row.allowDelete);
        // Only a list with a role gets the icon and its tip. A role outside 1 to 4, such as 7,
        // still shows the wheel, but with an empty tip text.
        if (HasValue(row.tableRole)) {
            item->Icon = wheel;
            item->IconToolTip = GetBasisListDescription(MetaNumber(row.tableRole));
        }
        list.AddItem(item);
    }
    list.LoadPanel();
    return true;
}

void frmBasisListManage::ReloadBasisLists() {
    LoadBasisLists();
    MsgBox(QStringLiteral("the list was created successefully"), vbInformation);
}

// Called by frmBasisDesignList after a new name is stored. It changes the labels of the rows
// already built for that table, without reading the lists again.
void frmBasisListManage::UpdateLabelCaption(const QString& tableName, const QString& listName) {
    ctlButtonList1->setLabelCaption(tableName, listName);
}

// The edit button of the New List row is disabled, so the table name here comes from a listed
// table.
void frmBasisListManage::btnItemClick(const QString& TableName, const QString& PrimaryKey) {
    frmListDataObject* records = frmListDataObject::Load();
    records->show();
    records->raise();
    records->activateWindow();
    records->Init(TableName, PrimaryKey);
}

// Returns true when the caller must stop. The flag covers this window's own question, and the form
// test covers the same dialog opened from elsewhere.
bool frmBasisListManage::RefusedWhileConfirming() {
    if (!m_confirming && !IsFormLoaded(QStringLiteral("F_dlgOkCancel")))
        return false;
    MsgBox(QStringLiteral("Please answer the open question first"), vbExclamation);
    // The question may lie behind other windows, so it is brought forward for the user to answer.
    if (QWidget* box = LoadedForm(QStringLiteral("F_dlgOkCancel"))) {
        box->raise();
        box->activateWindow();
    }
    return true;
}

void frmBasisListManage::cmdDesignClick(const QString& TableName, const QString&) {
    if (RefusedWhileConfirming())
        return;
    // A design creates tables and stores statements every user runs.
    if (!UserRights::Ask(TableName.isEmpty() ? RightsCommand::CreateList
                                             : RightsCommand::ChangeListDesign))
        return;
    // An empty table name comes from the New List row and leads to the designer for new lists;
    // other rows go on to DesignList.
    if (TableName.isEmpty()) {
        frm_BasisAddNewList* designer = LoadForm(m_newListDesigner, this);
        designer->show();
        designer->raise();
        designer->activateWindow();
        designer->frmCallForm = this;
        return;
    }
    DesignList(TableName);
}

void frmBasisListManage::DesignList(const QString& table) {
    try {
        // Checked first, so that no data object is built and no argument is queued for a table
        // that is not there.
        if (!BasisListStore().TableExists(table)) {
            MsgBox(QStringLiteral("There is no table ") + table + QStringLiteral(" exist ") +
                       QStringLiteral("in the database"),
                   vbExclamation);
            return;
        }
        // Held by a shared_ptr from the start, because the designer's constructor joins this
        // ownership through the bare pointer it receives.
        auto dataObject = std::make_shared<clsDataObject>();
        dataObject->Init(table, clsDataObject::modeDesign);
        // Arguments are addressed by form name, which must match the object name the designer
        // takes them by. The last value is the delivered mark, set by the designer when it takes
        // the argument.
        const auto post = [](const QString& name, const Variant& value) {
            QueueOpenArg(std::make_shared<clsOpenArgItem>(
                clsOpenArgItem{QStringLiteral("frmBasisDesignList"), name, value, false}));
        };
        post(QStringLiteral("objDataObject"), Variant(static_cast<QObject*>(dataObject.get())));
        post(QStringLiteral("callForm"), Variant(static_cast<QObject*>(this)));
        // The constructor takes the queued arguments, so both must be posted before the form is
        // created.
        ShowFormModal(new frmBasisDesignList(this));
    } catch (const AppError& e) {
        // The command ends without a word.
        qCWarning(lcBasis) << "design of" << table << "ended:" << e.Description();
    }
}

void frmBasisListManage::cmdDeleteClick(const QString& TableName, const QString&) {
    if (TableName.isEmpty() || RefusedWhileConfirming())
        return;
    // The name reaches DROP TABLE: a name that is no plain name is refused
    // before the question is asked.
    if (!CheckName(QStringLiteral("table"), TableName) ||
        !UserRights::Ask(RightsCommand::DeleteList))
        return;
    // The window can be destroyed while the question is open. The guarded pointer shows this
    // afterwards, before a member is touched.
    const QPointer<frmBasisListManage> self(this);
    // Set before the box opens, so that a click or a close arriving in the meantime finds it.
    m_confirming = true;
    const int answer =
        AskOkCancel(QStringLiteral("You are going to delete table ") + TableName + kCrLf +
                        QStringLiteral("All data from this table will be lost") + kCrLf +
                        QStringLiteral("Do you want delete the table anyway ?"),
                    false);
    if (!self)
        return;
    m_confirming = false;
    // The user may have logged off while the question was open.
    if (answer == 1 && UserRights::Ask(RightsCommand::DeleteList) && DeleteList(TableName)) {
        // The rows are rebuilt so that the deleted table's buttons are gone before the message
        // appears.
        LoadBasisLists();
        MsgBox(QStringLiteral("the list was deleted successefully"), vbInformation);
    }
    // A close requested during the question is carried out now, whether the user agreed or
    // cancelled.
    if (m_closeAfterConfirm)
        UnloadForm(this);
}

bool frmBasisListManage::DeleteList(const QString& table) {
    // Without statements the list cannot be deleted, and the method ends before the database is
    // changed.
    const auto statements = DeleteListStatements(table);
    if (!statements)
        return false;
    try {
        // The list goes whole or not at all: a failure half way leaves its
        // metadata and its table as they were.
        const bool dropTable = BasisListStore().DeleteList(table, *statements);
        // The store reports whether the table was dropped too; the log names the table's removal
        // only in that case.
        qCInfo(lcBasis) << "list deleted:" << table << (dropTable ? "with its table" : "");
        return true;
    } catch (const AppError& e) {
        qCWarning(lcBasis) << "list" << table << "not deleted:" << e.Description();
        ShowDescriptionBox(e);
        return false;
    }
}

void frmBasisListManage::closeEvent(QCloseEvent* event) {
    if (m_confirming) {
        // The question still waits for its answer; the window goes after it.
        hide();
        // Ignoring the event keeps the window alive while cmdDeleteClick is still waiting for the
        // answer; this flag tells it to unload the window afterwards.
        m_closeAfterConfirm = true;
        event->ignore();
        return;
    }
    event->accept();
    // Closing ends the form instead of only hiding it.
    UnloadForm(this);
}

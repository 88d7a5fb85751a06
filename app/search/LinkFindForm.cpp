/*
 * Searches the stored links by sort key, dates, folder, text and custom fields, and opens, copies,
 * deletes, exports or locates the rows found. A changed text, date, key, check box or custom field
 * goes through criteriaChanged, which empties the list and brings the Find button up;
 * RunLinkSearch then hands the current values to OLinkList. The row commands ask OLinkList for the
 * id behind the selected row. Layout comes from placeControls, worked out from the window size,
 * the direction in m_twin and m_frameOpened, and m_searched tells whether the list holds the
 * result of a search.
 */
#include "LinkFindForm.h"

#include "ILinkFindHost.h"
#include "SearchLog.h"
#include "clsLinkFindForm.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/FieldDefs.h"
#include "app/cards/clsListBuffer.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/DbComboListSource.h"
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/BusyPointer.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/FormStep.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/TabChain.h"
#include "app/foundation/ValueConversions.h"
#include "app/integration/C_Excell.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/DefaultButton.h"
#include "app/widgets/DropDownKeys.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/SlicedListFill.h"
#include "app/widgets/SlideCalendar.h"
#include "app/widgets/TreeCtl.h"
#include "app/widgets/TreeNode.h"
#include "platform/core/AppError.h"
#include "platform/ui/BidiText.h"
#include "platform/ui/InputCodes.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

const QString kTagDateFr = QStringLiteral("DateFr");
const QString kTagDateTo = QStringLiteral("DateTo");
// The chooser's tag, not its visibility, tells the button and Esc whether it is down; a tag other
// than Downed counts as lifted.
const QString kDowned = QStringLiteral("Downed");
const QString kLifted = QStringLiteral("Lifted");
// The folder box shows just the folder's name; this property on it carries the branch string that
// the search uses.
const char* const kTagProperty = "Tag";

// Colours as the forms give them (blue, green, red from the high byte down).
QColor bgr(uint32_t value) {
    // Red is the low byte: 0xFFC0C0 gives red 0xC0, green 0xC0 and blue 0xFF, a light blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
constexpr uint32_t kPanelColour = 0xFFC0C0;
constexpr uint32_t kTopicColour = 0xD3FFD2;
constexpr uint32_t kFieldsColour = 0xC0E0FF;
constexpr uint32_t kTextEnabled = 0xFFFFFF;
constexpr uint32_t kTextDisabled = 0xE0E0E0;
// The result list's date column and the widest date it shows.
constexpr int kResultDateColumn = 4;
const QString kDateSample = QStringLiteral("00-00-0000");

// The tool bar: the shared gradient under its controls.
class ToolBar : public QWidget {
public:
    explicit ToolBar(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        // The width comes from the parent, not from the bar itself, so a ToolBar must be made with
        // a parent widget.
        PaintGradient(painter, 20, 20, ui::TwipsFromPixels(parentWidget()->width()) - 100, 50);
    }
};

void setGeometryTwips(QWidget* control, const TwipRect& r) {
    control->setGeometry(ui::RectFromTwips(r.left, r.top, r.width, r.height));
}

// Line edits fill themselves with Base, labels and frames with Window, so both roles get the
// colour; without autofill a plain label would show none.
void setBackground(QWidget* control, uint32_t colour) {
    QPalette p = control->palette();
    p.setColor(QPalette::Base, bgr(colour));
    p.setColor(QPalette::Window, bgr(colour));
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

} // namespace

// Members are initialised in the order the class declares them, so each frame must be declared
// before the controls that take it as their parent. OLinkList and ObjFoldTree start null and are
// filled in the body, once their owners exist.
LinkFindForm::LinkFindForm(std::shared_ptr<ILinkFindHost> host, const Twin& twin)
    : QWidget(nullptr, Qt::Window), OLinkList(nullptr), ObjFoldTree(nullptr),
      Frame_Tool1(new ToolBar(this)), SortKey_Lbl(new QLabel(Frame_Tool1)),
      SortKey(new ComboCtl(Frame_Tool1)), Lbl_DateFr(new QLabel(Frame_Tool1)),
      DATE_FR(new QLineEdit(Frame_Tool1)),
      Butt_SetDateFr(new QPushButton(QStringLiteral("..."), Frame_Tool1)),
      Lbl_DateTo(new QLabel(Frame_Tool1)), DATE_TO(new QLineEdit(Frame_Tool1)),
      Butt_SetDateTo(new QPushButton(QStringLiteral("..."), Frame_Tool1)),
      Calendar1(new SlideCalendar(this)), Frame_SearchCriteria(new QFrame(this)),
      FolderLabel(new QLabel(Frame_SearchCriteria)),
      txtChosenFolder(new QLineEdit(Frame_SearchCriteria)),
      cmdShowTree(new QPushButton(QStringLiteral("..."), Frame_SearchCriteria)),
      lblSearchString(new QLabel(Frame_SearchCriteria)),
      Find_STRING(new QLineEdit(Frame_SearchCriteria)),
      FindInNames_chk(new QCheckBox(Frame_SearchCriteria)),
      FindInNotes_chk(new QCheckBox(Frame_SearchCriteria)),
      CtlCustomFields(new CtlFieldPanel(Frame_SearchCriteria)),
      Img_OpenStrSearchFrameBack(new QLabel(Frame_SearchCriteria)),
      Img_OpenStrSearchFrameLeft(new QLabel(Frame_SearchCriteria)),
      Img_OpenStrSearchFrameRight(new QLabel(Frame_SearchCriteria)),
      Img_OpenSearchPanelLeftLightOn(new QLabel(Frame_SearchCriteria)),
      Img_OpenSearchPanelRightLightOn(new QLabel(Frame_SearchCriteria)),
      LinkList(new lvPwCtl(this)), FrameButFind(new QFrame(this)), Image1(new QLabel(FrameButFind)),
      ButFind(new QPushButton(QStringLiteral("Find Documents"), FrameButFind)),
      tvFoldChose(new TreeCtl(this)), lblStatus(new QLabel(this)), m_host(std::move(host)),
      m_twin(twin), m_linkList(std::make_shared<cLinkList>()),
      m_foldTree(std::make_unique<cFoldTree>()) {
    // These are plain pointers to what m_linkList and m_foldTree own. They are set before
    // Form_Load, whose loading of the custom fields already writes to OLinkList.
    OLinkList = m_linkList.get();
    ObjFoldTree = m_foldTree.get();
    // The results are read again under the next user's visibility.
    SessionScope::Bind(this, SessionScope::OnUserChange::Reload, [this] {
        // Without a finished search there are no rows to refresh, and a user change must not start
        // a search by itself.
        if (m_searched)
            RunLinkSearch(Find_STRING->text(), SortKey->Id());
    });
    nameControls();
    setTexts();
    paintPanels();
    connectControls();
    // Runs after connectControls, because ticking the check boxes in it has to reach
    // checkBoxClick.
    Form_Load();
    // Esc folds up what is dropped down, then closes the window.
    EscapeCloser::Install(
        this, [] { return false; },
        [this] {
            // One call undoes one thing: with just the chooser down, the first folds it up and the
            // next closes the window.
            if (tvFoldChose->Tag() == kDowned)
                LiftFolderChooser();
            else if (Calendar1->isDown())
                Calendar1->SlideCalendarUp();
            else
                close();
        });
}

// The folder label is named by direction, lblChosefolder right-to-left and Label1 left-to-right,
// so a lookup by object name has to know which twin it faces.
void LinkFindForm::nameControls() {
    const struct {
        QWidget* control;
        const char* name;
    } names[] = {{Frame_Tool1, "Frame_Tool1"},
                 {SortKey_Lbl, "SortKey_Lbl"},
                 {SortKey, "SortKey"},
                 {Lbl_DateFr, "Lbl_DateFr"},
                 {DATE_FR, "DATE_FR"},
                 {Butt_SetDateFr, "Butt_SetDateFr"},
                 {Lbl_DateTo, "Lbl_DateTo"},
                 {DATE_TO, "DATE_TO"},
                 {Butt_SetDateTo, "Butt_SetDateTo"},
                 {Calendar1, "Calendar1"},
                 {Frame_SearchCriteria, "Frame_SearchCriteria"},
                 {FolderLabel, isRightToLeft() ? "lblChosefolder" : "Label1"},
                 {txtChosenFolder, "txtChosenFolder"},
                 {cmdShowTree, "cmdShowTree"},
                 {lblSearchString, "lblSearchString"},
                 {Find_STRING, "Find_STRING"},
                 {FindInNames_chk, "FindInNames_chk"},
                 {FindInNotes_chk, "FindInNotes_chk"},
                 {CtlCustomFields, "CtlCustomFields"},
                 {Img_OpenStrSearchFrameBack, "Img_OpenStrSearchFrameBack"},
                 {Img_OpenStrSearchFrameLeft, "Img_OpenStrSearchFrameLeft"},
                 {Img_OpenStrSearchFrameRight, "Img_OpenStrSearchFrameRight"},
                 {Img_OpenSearchPanelLeftLightOn, "Img_OpenSearchPanelLeftLightOn"},
                 {Img_OpenSearchPanelRightLightOn, "Img_OpenSearchPanelRightLightOn"},
                 {LinkList, "LinkList"},
                 {FrameButFind, "FrameButFind"},
                 {Image1, "Image1"},
                 {ButFind, "ButFind"},
                 {tvFoldChose, "tvFoldChose"},
                 {lblStatus, "lblStatus"}};
    for (const auto& n : names)
        n.control->setObjectName(QString::fromLatin1(n.name));
}

// Fonts, captions in the twin's language, and the names a reader hears.
void LinkFindForm::setTexts() {
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(9);
    for (QLabel* label : {SortKey_Lbl, Lbl_DateFr, Lbl_DateTo}) {
        label->setFont(tahoma);
        // These labels lie on the tool bar's gradient, which a background of their own would
        // cover.
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);
    arial.setBold(true);
    FolderLabel->setFont(arial);
    lblSearchString->setFont(arial);
    SortKey_Lbl->setText(QString::fromUtf8(m_twin.sortKeyLabel));
    Lbl_DateFr->setText(QString::fromUtf8(m_twin.dateFromLabel));
    Lbl_DateTo->setText(QString::fromUtf8(m_twin.dateToLabel));
    FolderLabel->setText(QString::fromUtf8(m_twin.folderLabel));
    lblSearchString->setText(QString::fromUtf8(m_twin.searchLabel));
    FindInNames_chk->setText(QString::fromUtf8(m_twin.namesCheck));
    FindInNotes_chk->setText(QString::fromUtf8(m_twin.notesCheck));
    const Qt::Alignment side = ui::SideAlignment(isRightToLeft()) | Qt::AlignVCenter;
    for (QLabel* label : {SortKey_Lbl, Lbl_DateFr, Lbl_DateTo, FolderLabel, lblSearchString})
        label->setAlignment(side);
    // The check box stands right of its caption.
    for (QCheckBox* box : {FindInNames_chk, FindInNotes_chk}) {
        box->setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::RightToLeft);
        box->setAutoFillBackground(false);
    }
    for (QWidget* box : {static_cast<QWidget*>(txtChosenFolder), static_cast<QWidget*>(Find_STRING),
                         static_cast<QWidget*>(DATE_FR), static_cast<QWidget*>(DATE_TO)})
        box->setAccessibleName(box->objectName());
    Find_STRING->setAccessibleName(lblSearchString->text());
    SortKey->SetReaderName(SortKey_Lbl->text());
    DATE_FR->setAccessibleName(Lbl_DateFr->text());
    DATE_TO->setAccessibleName(Lbl_DateTo->text());
    txtChosenFolder->setAccessibleName(FolderLabel->text());
    // A folder is picked from the tree or cleared with Backspace or Delete. Typed text would
    // change the name shown without changing the branch string kept beside it.
    txtChosenFolder->setReadOnly(true);
}

void LinkFindForm::paintPanels() {
    // The form in the active-border grey; its boxes keep their own colour.
    QPalette form = palette();
    form.setColor(QPalette::Window, bgr(0xB4B4B4));
    setPalette(form);
    setAutoFillBackground(true);
    setBackground(Frame_SearchCriteria, kPanelColour);
    Frame_SearchCriteria->setFrameShape(QFrame::NoFrame);
    for (QLabel* strip :
         {Img_OpenStrSearchFrameBack, Img_OpenStrSearchFrameLeft, Img_OpenStrSearchFrameRight}) {
        setBackground(strip, 0x806040);
        strip->setCursor(Qt::PointingHandCursor);
        strip->setToolTip(QString::fromUtf8(m_twin.stripTip));
        strip->setAccessibleName(strip->toolTip());
        // A QLabel has no clicked signal; eventFilter turns the mouse release into the panel
        // toggle.
        strip->installEventFilter(this);
    }
    for (QLabel* light : {Img_OpenSearchPanelLeftLightOn, Img_OpenSearchPanelRightLightOn}) {
        setBackground(light, 0x40FFFF);
        light->setCursor(Qt::PointingHandCursor);
        light->setToolTip(QString::fromLatin1(kLightTip));
        light->installEventFilter(this);
        light->hide();
    }
    Img_OpenStrSearchFrameLeft->setText(QStringLiteral("\u25BC"));
    Img_OpenStrSearchFrameLeft->setAlignment(Qt::AlignCenter);
    // The keyboard opens the panel too: Tab reaches the arrow, Space or
    // Enter toggles it.
    Img_OpenStrSearchFrameLeft->setFocusPolicy(Qt::TabFocus);
    setBackground(FrameButFind, 0xFFFFFF);
    FrameButFind->setFrameShape(QFrame::NoFrame);
    Image1->setPixmap(
        F_ACTIVEX::instance().ImgLst_32x32.Picture(Variant(QStringLiteral("DOC_DB"))).pixmap(32));
    Image1->setAlignment(Qt::AlignCenter);
    tvFoldChose->hide();
}

void LinkFindForm::connectControls() {
    // The tag is the key of the box from here on: ButtonClick and setBoxLeft use the same one to
    // say which date is meant.
    Calendar1->BindBox(kTagDateFr, DATE_FR, 0);
    Calendar1->BindBox(kTagDateTo, DATE_TO, 0);
    connect(Butt_SetDateFr, &QPushButton::clicked, this,
            [this] { Calendar1->ButtonClick(kTagDateFr); });
    connect(Butt_SetDateTo, &QPushButton::clicked, this,
            [this] { Calendar1->ButtonClick(kTagDateTo); });
    connect(Calendar1, &SlideCalendar::DayChosen, this, &LinkFindForm::criteriaChanged);
    for (QPushButton* button : {Butt_SetDateFr, Butt_SetDateTo}) {
        // Needed for the buttons to receive HoverEnter, on which eventFilter gives them the focus.
        button->setAttribute(Qt::WA_Hover);
        button->installEventFilter(this);
    }
    connect(ButFind, &QPushButton::clicked, this, &LinkFindForm::ButFind_Click);
    connect(cmdShowTree, &QPushButton::clicked, this, &LinkFindForm::cmdShowTree_Click);
    connect(FindInNames_chk, &QCheckBox::toggled, this, &LinkFindForm::checkBoxClick);
    connect(FindInNotes_chk, &QCheckBox::toggled, this, &LinkFindForm::checkBoxClick);
    for (QLineEdit* box : {Find_STRING, DATE_FR, DATE_TO}) {
        // Unlike textEdited, textChanged also fires when code sets the text, so the old results go
        // however the criterion came to change.
        connect(box, &QLineEdit::textChanged, this, &LinkFindForm::criteriaChanged);
        box->installEventFilter(this);
    }
    txtChosenFolder->installEventFilter(this);
    connect(SortKey, &ComboCtl::IdChanged, this, &LinkFindForm::criteriaChanged);
    connect(CtlCustomFields, &CtlFieldPanel::AfterChange, this, &LinkFindForm::criteriaChanged);
    // A null node is passed on as an empty key, which tvFoldChose_NodeClick ignores.
    connect(tvFoldChose, &TreeCtl::NodeClick, this,
            [this](NodePtr node) { tvFoldChose_NodeClick(node ? node->Key() : QString()); });
    connect(tvFoldChose, &TreeCtl::DblClick, this, &LinkFindForm::tvFoldChose_DblClick);
    connect(tvFoldChose, &TreeCtl::MouseDown, this, [this](int, int, double x, double y) {
        ObjFoldTree->MouseDownX = static_cast<int32_t>(std::lround(x));
        ObjFoldTree->MouseDownY = static_cast<int32_t>(std::lround(y));
    });
    // The chooser holds a copy of the main folder tree made for picking, so renaming a node in it
    // is refused.
    connect(tvFoldChose, &TreeCtl::BeforeLabelEdit, this, [](int* cancel) { *cancel = 1; });
    // The keyboard goes through the same methods as the mouse: drop the tree, take the selected
    // node, fold the tree up. With no node selected, the empty key changes nothing.
    new DropDownKeys(tvFoldChose->view(), {txtChosenFolder, cmdShowTree},
                     {[this] { DropFolderChooser(); },
                      [this] {
                          const NodePtr node = tvFoldChose->SelectedItem();
                          tvFoldChose_NodeClick(node ? node->Key() : QString());
                      },
                      [this] { LiftFolderChooser(); }});
    connect(LinkList, &lvPwCtl::DblClick, this, [this] { LinkList_DblClick(); });
    // Return on a found link opens it, as a double click does; elsewhere
    // Return is Find Documents.
    connect(LinkList, &lvPwCtl::KeyDown, this, [this](int16_t* keyCode, int16_t shift) {
        // Without a selected row, or with a shift state, the key code is left as it came, so
        // Return can still mean Find.
        if (*keyCode == 13 && shift == 0 && LinkList->SelectedItem()) {
            *keyCode = 0;
            LinkList_DblClick();
        }
    });
    DefaultButton::Install(this, ButFind);
    // The calendar drops down over the list, so a click on the list folds it away.
    connect(LinkList, &lvPwCtl::Click, this, [this] { Calendar1->SlideCalendarUp(); });
    connect(LinkList, &lvPwCtl::MouseDown, this,
            [this](int16_t, int16_t, float x, float y) { LinkList_MouseDown(x, y); });
    connect(LinkList, &lvPwCtl::MouseUp, this,
            [this](int16_t button, int16_t, float x, float y) { LinkList_MouseUp(button, x, y); });

    m_blink.setInterval(100);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        // From 10 the lights change ten times, at 100 ms each; the eleventh tick finds 0, stops
        // the timer and hides both, whatever state the last change left them in.
        if (m_blinksLeft-- <= 0) {
            m_blink.stop();
            Img_OpenSearchPanelLeftLightOn->hide();
            Img_OpenSearchPanelRightLightOn->hide();
            return;
        }
        for (QLabel* light : {Img_OpenSearchPanelLeftLightOn, Img_OpenSearchPanelRightLightOn})
            light->setVisible(!light->isVisible());
    });
}

// Defaulted here, not inside the class, so that the objects held by unique_ptr are destroyed where
// their types are complete.
LinkFindForm::~LinkFindForm() = default;

void LinkFindForm::Form_Load() {
    if (isRightToLeft()) {
        setLayoutDirection(Qt::RightToLeft);
        Frame_Tool1->setLayoutDirection(Qt::RightToLeft);
    }
    oLinkFindForm = std::make_unique<clsLinkFindForm>();
    // InitiateForm takes no arguments, so the window it works on has to be set first.
    oLinkFindForm->FormLinkFind = this;
    oLinkFindForm->InitiateForm();
    SortKey->setBackColor(bgr(kTopicColour));
    // Ticking the boxes runs their click: the list empties and Find shows.
    FindInNames_chk->setChecked(true);
    FindInNotes_chk->setChecked(true);
    Find_STRING->setEnabled(true);
    setBackground(Find_STRING, kTextEnabled);
    LoadCustomFields();
    // Comes after LoadCustomFields so that the field editors just made are taken out of the Tab
    // order too.
    keepClosedPanelOutOfTabChain();
}

// ---- Set-up -----------------------------------------------------------------------

void LinkFindForm::AdoptToScreen() {
    // A minimised window is left alone; moving and resizing it here would disturb the state the
    // user put it in.
    if (isMinimized())
        return;
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no screen reported, a size of 1024 by 768 pixels keeps the layout arithmetic going.
    const QSize screen = primary ? primary->geometry().size() : QSize(1024, 768);
    // Only the form's width and height are used from this layout; the controls are placed by
    // placeControls from the size the window then has.
    const LinkFindLayout g =
        AdoptToScreenLayout(m_twin.direction, static_cast<int>(ui::TwipsFromPixels(screen.width())),
                            static_cast<int>(ui::TwipsFromPixels(screen.height())));
    move(0, 0);
    resize(ui::PixelsFromTwips(g.form.width), ui::PixelsFromTwips(g.form.height));
    // Called outright, because Qt puts off the resize event of a hidden window and sends none when
    // the size stays the same.
    placeControls();
    FrameButFind->hide();
}

// Works out the whole layout afresh from the window's size, the direction and m_frameOpened, so it
// can be run again at any time. Resizing, opening and closing the panel all end here.
void LinkFindForm::placeControls() {
    const LinkFindLayout g =
        LinkFindFormLayout(m_twin.direction, static_cast<int>(ui::TwipsFromPixels(width())),
                           static_cast<int>(ui::TwipsFromPixels(height())));
    const struct {
        QWidget* control;
        TwipRect place;
    } places[] = {{Frame_Tool1, g.Frame_Tool1},
                  {SortKey_Lbl, g.SortKey_Lbl},
                  {SortKey, g.SortKey},
                  {Lbl_DateFr, g.Lbl_DateFr},
                  {DATE_FR, g.DATE_FR},
                  {Butt_SetDateFr, g.Butt_SetDateFr},
                  {Lbl_DateTo, g.Lbl_DateTo},
                  {DATE_TO, g.DATE_TO},
                  {Butt_SetDateTo, g.Butt_SetDateTo},
                  {FolderLabel, g.FolderLabel},
                  {txtChosenFolder, g.txtChosenFolder},
                  {cmdShowTree, g.cmdShowTree},
                  {lblSearchString, g.lblSearchString},
                  {Find_STRING, g.Find_STRING},
                  {FindInNames_chk, g.FindInNames_chk},
                  {FindInNotes_chk, g.FindInNotes_chk},
                  {CtlCustomFields, g.CtlCustomFields},
                  {Img_OpenStrSearchFrameBack, g.Img_OpenStrSearchFrameBack},
                  {Img_OpenStrSearchFrameLeft, g.Img_OpenStrSearchFrameLeft},
                  {Img_OpenStrSearchFrameRight, g.Img_OpenStrSearchFrameRight},
                  {Img_OpenSearchPanelLeftLightOn, g.Img_OpenSearchPanelLeftLightOn},
                  {Img_OpenSearchPanelRightLightOn, g.Img_OpenSearchPanelRightLightOn},
                  {FrameButFind, g.FrameButFind},
                  {ButFind, g.ButFind}};
    for (const auto& p : places)
        setGeometryTwips(p.control, p.place);
    TwipRect panel = g.Frame_SearchCriteria;
    // Opening moves the panel to another top and leaves its size alone, so the controls inside
    // keep their places.
    if (m_frameOpened)
        panel.top = kCriteriaPanelOpenTop;
    setGeometryTwips(Frame_SearchCriteria, panel);
    const TwipRect list = LinkListPlace(g.form.width, g.form.height, m_frameOpened);
    setGeometryTwips(LinkList, list);
    // The status line lies 30 twips under the list and 60 in from both sides: a list at left 100
    // with width 5000 gives left 160 and width 4880.
    setGeometryTwips(lblStatus, {list.left + 60, list.bottom() + 30, list.width - 120, 285});
    setGeometryTwips(Image1, {120, 0, 2130, 735});
    // A calendar that is down stays where it is, so a resize does not fold it up while a date is
    // being picked.
    if (!Calendar1->isDown()) {
        TwipRect up = g.Calendar1;
        up.top = SlideCalendar::kUpTopTwips;
        setGeometryTwips(Calendar1, up);
    }
    Calendar1->setDownTop(g.Frame_Tool1.bottom() + 10);
    // The calendar hangs from the button of the box it serves.
    const auto calendarLeft = [&](const TwipRect& button) {
        // Right-to-left, the calendar starts at the button's left edge; otherwise its right edge
        // ends 250 twips past it. With the bar at 0, the button at 5000 and a calendar 3000 wide,
        // the left is 5000 in the first case and 2250 in the second.
        return isRightToLeft() ? g.Frame_Tool1.left + button.left
                               : g.Frame_Tool1.left + button.left - Calendar1->widthTwips() + 250;
    };
    Calendar1->setBoxLeft(kTagDateFr, calendarLeft(g.Butt_SetDateFr));
    Calendar1->setBoxLeft(kTagDateTo, calendarLeft(g.Butt_SetDateTo));
    // Front to back: the Find button, the tool bar, the calendar, the panel,
    // the list; the folder chooser drops over them all.
    LinkList->lower();
    Frame_SearchCriteria->raise();
    Calendar1->raise();
    Frame_Tool1->raise();
    FrameButFind->raise();
    tvFoldChose->QWidget::raise();
    keepClosedPanelOutOfTabChain();
}

// Takes the panel's controls out of the Tab order while it is closed and puts them back when it
// opens. Each control's own focus policy waits in a property meanwhile, so controls of different
// kinds get back what they had.
void LinkFindForm::keepClosedPanelOutOfTabChain() {
    const char* const kOpenPolicy = "focusPolicyWhenOpen";
    // The closed panel's controls lie out of sight, only its strip shows.
    for (QWidget* control : Frame_SearchCriteria->findChildren<QWidget*>()) {
        // The arrow stays reachable, since it is how the keyboard opens the closed panel.
        if (control == Img_OpenStrSearchFrameLeft)
            continue;
        const QVariant kept = control->property(kOpenPolicy);
        if (!m_frameOpened) {
            // The policy is saved just once per closing. This method runs again on every layout,
            // and a second save would store NoFocus in place of the real policy.
            if (!kept.isValid())
                control->setProperty(kOpenPolicy, static_cast<int>(control->focusPolicy()));
            control->setFocusPolicy(Qt::NoFocus);
        } else if (kept.isValid()) {
            control->setFocusPolicy(static_cast<Qt::FocusPolicy>(kept.toInt()));
            // An invalid value removes the property, so the next closing saves the policy afresh.
            control->setProperty(kOpenPolicy, QVariant());
        }
    }
    // Changing the policy does not take the focus away, so a control now out of sight would go on
    // receiving keys. The focus moves to the arrow instead.
    if (!m_frameOpened && Frame_SearchCriteria->isAncestorOf(focusWidget()) &&
        focusWidget() != Img_OpenStrSearchFrameLeft)
        Img_OpenStrSearchFrameLeft->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> LinkFindForm::tabStops() const {
    // Made in another order and partly on the fly (the custom fields), the
    // controls would be walked in that order; Tab follows the screen instead:
    // the tool bar, the panel's criteria, its custom fields, the handle, the
    // results and the Find button.
    const bool rtl = isRightToLeft();
    QList<QWidget*> stops = TabStopsInReadingOrder(Frame_Tool1, rtl);
    // The custom fields and the arrow are left out of this pass because they are added after it,
    // in their own places; otherwise they would stand in the list twice.
    stops += TabStopsInReadingOrder(Frame_SearchCriteria, rtl,
                                    {CtlCustomFields, Img_OpenStrSearchFrameLeft});
    stops += TabStopsInReadingOrder(CtlCustomFields, rtl);
    stops << Img_OpenStrSearchFrameLeft << &LinkList->lvObj();
    // isVisibleTo takes the hidden FrameButFind into account, so the button is a stop just while
    // its frame is shown, and the answer holds even before the window itself is visible.
    if (ButFind->isVisibleTo(this))
        stops << ButFind;
    return stops;
}

bool LinkFindForm::focusNextPrevChild(bool next) {
    // The dropped folder chooser and calendar keep the usual walk.
    return StepThroughTabStops(this, tabStops(), next) || QWidget::focusNextPrevChild(next);
}

void LinkFindForm::Load_CBox_KEYS() {
    SortKey->Clear();
    FillComboFromSql(*SortKey, QStringLiteral("SELECT * FROM T_KEYS ORDER BY KEY_NAME"),
                     QStringLiteral("KEY_ID"), QStringLiteral("KEY_NAME"));
}

void LinkFindForm::tvFoldChose_DefineTree() {
    tvFoldChose->SetImageList(&F_ACTIVEX::instance().ImgLst_32x32);
    tvFoldChose->SetStyle(7);
    tvFoldChose->SetBorderStyle(1);
    tvFoldChose->SetLabelEdit(1);
    tvFoldChose->QWidget::raise();
    ObjFoldTree->tvFolders = tvFoldChose;
}

// Works in two steps: the main window's tree is read into ObjFoldTree, which then fills the
// chooser. It runs at each drop, so the folders offered are those the main tree has at that
// moment.
void LinkFindForm::tvFoldChose_LoadTree() {
    TreeCtl* main = m_host->MainFolderTree();
    const auto reportFailure = [this] {
        if (ObjFoldTree->ReturnErrStr.isEmpty())
            return;
        // The window gives up its topmost place first, so that it cannot cover the message box.
        SetWindowTopmost(this, false);
        MsgBox(ObjFoldTree->ReturnErrStr);
    };
    bool ok = false;
    try {
        // Without a main tree nothing is read and ok stays false; a message appears just when
        // ReturnErrStr holds text.
        ok = main && ObjFoldTree->LoadFoldTreeArrFromTree(*main);
    } catch (const AppError& e) {
        ObjFoldTree->ReturnErrStr = e.Description();
    }
    if (!ok)
        reportFailure();
    if (!ObjFoldTree->LoadToExtTree(*tvFoldChose))
        reportFailure();
}

void LinkFindForm::LoadCustomFields() {
    CtlCustomFields->ClearInputFieldCollection();
    try {
        for (const auto& field : ReadFieldDefs(QStringLiteral("T_LINKS"), isRightToLeft())) {
            // The flags from the field definitions are overwritten, because here the fields take
            // search criteria, not the data of one link.
            field->Enabled = -1;
            field->Locked = 0;
            field->AllowUpdates = -1;
            field->Visible = -1;
            CtlCustomFields->AddInputField(field);
        }
        m_criteria = CtlCustomFields->InputFieldsCollection();
        OLinkList->CustomFields = m_criteria;
        CtlCustomFields->setBkgColor(kFieldsColour);
        // The two sides mirror each other. Right-to-left, the inputs run from 50 to 2550 and the
        // labels start at 2900; left-to-right, the labels run from 150 to 1350 and the inputs
        // start at 2500.
        if (isRightToLeft()) {
            CtlCustomFields->setInputFieldsLeft(50);
            CtlCustomFields->setInputFieldsWidth(2500);
            CtlCustomFields->setLabelsLeft(2900);
            CtlCustomFields->setLabelsWidth(2200);
            CtlCustomFields->setLabelsTextAlign(1);
        } else {
            CtlCustomFields->setInputFieldsLeft(2500);
            CtlCustomFields->setInputFieldsWidth(2500);
            CtlCustomFields->setLabelsLeft(150);
            CtlCustomFields->setLabelsWidth(1200);
            CtlCustomFields->setLabelsTextAlign(0);
        }
        CtlCustomFields->PanelMode = 1;
        CtlCustomFields->setListBuffer(gListBuffer().colGrandList());
        CtlCustomFields->LoadFieldPanel();
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
    }
    // Without the definitions the search goes on without custom fields.
    if (!m_criteria)
        m_criteria = std::make_shared<FieldCollection>();
    // Set again outside the try: after a failure the list object still gets a collection, if need
    // be the empty one made just above, and not null.
    OLinkList->CustomFields = m_criteria;
}

void LinkFindForm::Define_LINK_LIST() {
    lvPwCtl& list = *LinkList;
    list.setView(ListViewCtl::lvwReport);
    list.setLabelEdit(ListViewCtl::lvwManual);
    list.setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    list.setFullRowSelect(true);
    list.setMultiSelect(true);
    // Emptied first, so that defining the list again does not double its columns.
    list.ColumnHeaders().Clear();
    // The numbers are LangText entries, so the headings follow the language. Click_PbtExport
    // relies on these six columns: it writes a row's text plus five sub-items and borders A2 to
    // F2, so a column added here must be added there too.
    const struct {
        int text;
        int width;
        int alignment;
    } columns[] = {{78, 2500, 0}, {79, 1500, 0},  {80, 2000, 0},
                   {81, 1000, 2}, {127, 1000, 2}, {154, 1200, 0}};
    for (const auto& c : columns)
        list.ColumnHeaders().Add(Variant(), QString(), LangText(c.text), c.width, c.alignment);
    // Titles and dates show whole in any language and font.
    for (int i = 1; i <= list.ColumnHeaders().Count(); ++i)
        list.ColumnHeaders()
            .Item(Variant(int32_t(i)))
            ->WidenToFit(i == kResultDateColumn ? kDateSample : QString());
}

void LinkFindForm::Clear_LinkLIST() {
    LinkList->ListItems().Clear();
    // Resetting this keeps the status text blank and stops a user change from running the search
    // again on an emptied list.
    m_searched = false;
    lblStatus->clear();
}

// ---- The search -------------------------------------------------------------------

void LinkFindForm::ButFind_Click() {
    const FormStep step(this);
    QElapsedTimer clock;
    clock.start();
    RunLinkSearch(Find_STRING->text(), SortKey->Id());
    // The focus moves to the list before the frame is hidden; hiding a button that holds the focus
    // would let Qt pass it to some other control.
    LinkList->lvObj().setFocus();
    FrameButFind->hide();
    qCDebug(lcSearch) << "found and listed in" << clock.elapsed() << "ms";
}

// Reads the dates, folder, check boxes and custom fields from the controls themselves; just the
// text and the sort key come from the caller. Both the Find button and a change of user end here.
void LinkFindForm::RunLinkSearch(const QString& text, const Variant& topic) {
    // Database kind 1 gets double quotes, any other kind single ones.
    const QString likeQuote = gDbKind == 1 ? QStringLiteral("\"") : QStringLiteral("'");
    // Takes what stands in the editors now, so a value typed but not yet stored in its field
    // counts in this search.
    rereadCriteriaEditors();
    OLinkList->CustomFields = m_criteria;
    QString typed = text;
    {
        // The braces end the busy pointer as soon as the search call returns, before the status
        // text is dealt with.
        BusyPointer busy;
        // The folder goes in as the branch string from the box's property, not as the name shown,
        // which two folders in different branches could share. With no folder chosen the property
        // is unset and gives an empty string.
        OLinkList->LoadListBySearchStr(
            typed, topic, FindInNames_chk->isChecked(), FindInNotes_chk->isChecked(),
            txtChosenFolder->property(kTagProperty).toString(), Variant(DATE_FR->text()),
            Variant(DATE_TO->text()), likeQuote, gDbKind == 2);
    }
    m_searched = true;
    // The count is told once the last row is in.
    if (const SlicedListFill* fill = SlicedListFill::Of(LinkList->lvObj())) {
        // The rows are still coming in slices, so a count taken now would be too low; the text is
        // set again when the fill reports that it is finished.
        lblStatus->setText(QStringLiteral("Searching..."));
        connect(fill, &SlicedListFill::Finished, lblStatus,
                [this] { lblStatus->setText(StatusText()); });
        return;
    }
    lblStatus->setText(StatusText());
}

// Empty until a search has run, so a cleared list does not claim that nothing was found. After
// one, no rows give "0 links found" and a single row "1 link found".
QString LinkFindForm::StatusText() const {
    if (!m_searched)
        return QString();
    const int n = LinkList->ListItems().Count();
    return n == 1 ? QStringLiteral("1 link found") : QStringLiteral("%1 links found").arg(n);
}

// Copies the editors into the field objects, text boxes by their text and combos by the id of
// their choice, not the text shown. Both loops start at 1 and stop before the count: a count of 4
// visits 1, 2 and 3, and a null entry is passed over.
void LinkFindForm::rereadCriteriaEditors() {
    for (int i = 1; i < CtlCustomFields->txtFieldCount(); ++i) {
        QLineEdit* editor = CtlCustomFields->txtField(i);
        if (!editor)
            continue;
        if (auto field = CtlCustomFields->DataFieldObject(FieldPanelBase::DataFieldOf(editor)))
            field->Value = BlankToNull(Variant(editor->text()));
    }
    for (int i = 1; i < CtlCustomFields->lstFieldCount(); ++i) {
        ComboCtl* editor = CtlCustomFields->lstField(i);
        if (!editor)
            continue;
        if (auto field = CtlCustomFields->DataFieldObject(editor->DataField()))
            field->Value = editor->Id();
    }
}

void LinkFindForm::showFind() {
    FrameButFind->show();
    FrameButFind->raise();
}

// The rows listed no longer answer the criteria on screen, so they go at once and Find is offered
// again.
void LinkFindForm::criteriaChanged() {
    Clear_LinkLIST();
    showFind();
}

// With neither names nor notes ticked there is nowhere to look for the text, so its box is greyed
// and disabled. The text stays in it and can be edited again once a box is ticked.
void LinkFindForm::checkBoxClick() {
    criteriaChanged();
    const bool either = FindInNames_chk->isChecked() || FindInNotes_chk->isChecked();
    Find_STRING->setEnabled(either);
    setBackground(Find_STRING, either ? kTextEnabled : kTextDisabled);
}

// ---- The folder chooser -----------------------------------------------------------

void LinkFindForm::cmdShowTree_Click() {
    const FormStep step(this);
    if (tvFoldChose->Tag() == kDowned)
        LiftFolderChooser();
    else
        DropFolderChooser();
}

void LinkFindForm::DropFolderChooser() {
    const int panelLeft = static_cast<int>(ui::TwipsFromPixels(Frame_SearchCriteria->x()));
    const int panelTop = static_cast<int>(ui::TwipsFromPixels(Frame_SearchCriteria->y()));
    const QRect box = txtChosenFolder->geometry();
    // The tree is filled before it is shown, so the user does not see the folders of the last
    // drop.
    tvFoldChose_LoadTree();
    // The box's position is relative to the panel, while the tree is a child of the window, so the
    // panel's offset is added. With the panel at top 1000 and the box at 200, the tree starts at
    // 200 + 280 + 1000 = 1480 twips.
    setGeometryTwips(tvFoldChose, {panelLeft + static_cast<int>(ui::TwipsFromPixels(box.x())),
                                   static_cast<int>(ui::TwipsFromPixels(box.y())) + 280 + panelTop,
                                   static_cast<int>(ui::TwipsFromPixels(box.width())), 3250});
    tvFoldChose->show();
    tvFoldChose->QWidget::raise();
    tvFoldChose->SetTag(kDowned);
}

void LinkFindForm::LiftFolderChooser() {
    tvFoldChose->hide();
    tvFoldChose->resize(tvFoldChose->width(), ui::PixelsFromTwips(280));
    tvFoldChose->SetTag(kLifted);
}

void LinkFindForm::tvFoldChose_NodeClick(const QString& nodeKey) {
    // The node with key R cannot be chosen; a click on it leaves the present folder as it is.
    if (nodeKey.isEmpty() || nodeKey == QLatin1String("R"))
        return;
    const NodePtr node = tvFoldChose->Find(nodeKey);
    if (!node)
        return;
    // Name and branch string are set together: the user reads the first, the search uses the
    // second.
    txtChosenFolder->setText(node->Text());
    txtChosenFolder->setProperty(kTagProperty, ObjFoldTree->NodeBranchToString(node, false));
    showFind();
}

void LinkFindForm::tvFoldChose_DblClick() {
    LiftFolderChooser();
    if (isRightToLeft())
        showFind();
}

// ---- The criteria panel -----------------------------------------------------------

void LinkFindForm::ToggleCriteriaPanel() {
    if (m_frameOpened)
        CloseCriteriaPanel();
    else
        OpenCriteriaPanel();
}

void LinkFindForm::OpenCriteriaPanel() {
    // The flag is set first, because placeControls reads it for the panel, the list and the Tab
    // order.
    m_frameOpened = true;
    placeControls();
}

void LinkFindForm::CloseCriteriaPanel() {
    if (!m_frameOpened)
        return;
    m_frameOpened = false;
    placeControls();
}

void LinkFindForm::BlinkPanelLights() {
    // Starting again in the middle of a run resets both the count and the interval, so the lights
    // blink for the full time after the latest activation.
    m_blinksLeft = 10;
    m_blink.start();
}

// ---- Results ----------------------------------------------------------------------

Variant LinkFindForm::selectedLinkId() const {
    ListItem* item = LinkList->SelectedItem();
    return item ? OLinkList->GetListItemID(item) : Variant();
}

void LinkFindForm::LinkList_DblClick() {
    const FormStep step(this);
    if (!LinkList->SelectedItem())
        return;
    Open_LINK(selectedLinkId(), QStringLiteral("open"));
}

void LinkFindForm::LinkList_MouseDown(float x, float y) {
    // A press on empty space drops the current row, so that Return or a command does not act on a
    // row the user has turned away from.
    if (!LinkList->HitTest(x, y))
        LinkList->setSelectedItem(nullptr);
}

void LinkFindForm::LinkList_MouseUp(int16_t button, float x, float y) {
    const FormStep step(this);
    if (button != ui::kButtonRight)
        return;
    ListItem* item = LinkList->HitTest(x, y);
    if (!item)
        return;
    // The row under the pointer becomes the current one before the menu opens, because the
    // commands work on the selected item and not on the place clicked.
    item->setSelected(true);
    LinkList->setSelectedItem(item);
    m_host->PopupMenu(ResultMenuName(), QCursor::pos());
}

QString LinkFindForm::ResultMenuName() const {
    return isRightToLeft() ? QStringLiteral("PopMenu_FindLinkH")
                           : QStringLiteral("PopMenu_FindLinkE");
}

void LinkFindForm::Open_LINK(const Variant& linkId, const QString& verb) {
    if (!HasValue(linkId) || IsBlankString(linkId))
        return;
    QString linkPath;
    QString machine;
    {
        // The link is read into an object of its own, so OLinkList keeps the fields it has loaded;
        // it is gone again before the document opens.
        cLinkList temporary;
        temporary.LoadLink(linkId);
        linkPath = NzString(temporary.path);
        machine = NzString(temporary.MACHINE);
    }
    // A link without a path has nothing to open, so the call ends quietly.
    if (linkPath.isEmpty())
        return;
    QString v = verb;
    OpenDocument(linkPath, v, true, machine);
}

void LinkFindForm::Click_PbtRunLink() {
    const FormStep step(this);
    Open_LINK(selectedLinkId(), QStringLiteral("open"));
}

void LinkFindForm::Click_PbtShowCard() {
    const FormStep step(this);
    ShowResultCard();
}

void LinkFindForm::ShowResultCard() {
    if (ListItem* item = LinkList->SelectedItem())
        OLinkList->ShowLvItemCard(item, this);
}

void LinkFindForm::Click_PbtGoTo() {
    const FormStep step(this);
    GoToResultLink();
}

void LinkFindForm::GoToResultLink() {
    ListItem* item = LinkList->SelectedItem();
    if (!item)
        return;
    const QString name = item->Text();
    // Loading fills OLinkList->FOLDER_ID, which the jump needs. When it fails, the window stays
    // open and the main window is not touched.
    if (!OLinkList->LoadLink(OLinkList->GetListItemID(item)))
        return;
    BusyPointer busy;
    // Hidden, not closed, so the results are still there when the window is shown again.
    hide();
    m_host->GoToLink(OLinkList->FOLDER_ID, name);
}

void LinkFindForm::Click_PbtCallExplorer() {
    const FormStep step(this);
    OLinkList->ExploreLinkPath(this, Variant(OLinkList->lvFirstSelectedItemId()));
}

void LinkFindForm::Click_PbtCopy() {
    const FormStep step(this);
    // With no row selected the host is not called, and the clipboard keeps what it holds.
    if (LinkList->lvObj().SelectedCount() > 0)
        m_host->CopyLinks(*LinkList);
}

void LinkFindForm::Click_PbtDelete() {
    const FormStep step(this);
    if (LinkList->lvObj().SelectedCount() == 0)
        return;
    try {
        // The main list is told to refresh just when the deletion reports success; an error is
        // shown and goes no further.
        if (OLinkList->DeleteSelectedUseSql())
            m_host->LinksDeleted();
    } catch (const AppError& e) {
        MsgBoxError(e);
    }
    // The count is taken again even after an error, so it matches the rows the list then holds.
    if (m_searched)
        lblStatus->setText(StatusText());
}

void LinkFindForm::Click_PbtExport() {
    const FormStep step(this);
    ::ListItems& rows = LinkList->ListItems();
    const int n = rows.Count();
    // An empty list ends here, before an Excel file is opened.
    if (n == 0)
        return;
    C_Excell xl;
    if (!xl.OpenExcelFile(QString::fromLatin1(kExportSheet), 2))
        return;
    BusyPointer busy;
    // The first row is an empty cell and then the window's title. The headings follow as row 2,
    // which is why the border goes round A2 to F2, and three links would fill rows 3 to 5.
    xl.StoreExcelRow({Variant(QString()), Variant(windowTitle())});
    ExcelRowValues titles;
    for (int i = 1; i <= LinkList->ColumnHeaders().Count(); ++i)
        titles.emplace_back(LinkList->ColumnHeaders().Item(Variant(int32_t(i)))->Text());
    xl.StoreExcelRow(titles);
    xl.CreateBorderHeader(QStringLiteral("A2"), QStringLiteral("F2"), 16744576);
    for (int i = 1; i <= n; ++i) {
        const ListItem* row = rows.Item(Variant(int32_t(i)));
        ExcelRowValues cells{Variant(row->Text())};
        // The row's own text is the first column and its five sub-items are the other five.
        for (int c = 1; c <= 5; ++c)
            cells.emplace_back(row->SubItems(c));
        xl.StoreExcelRow(cells);
    }
    for (int16_t column = 1; column <= 6; ++column)
        xl.AutoFitColumns(column);
    // Shown last, so the user first sees the sheet when it is filled and its columns are fitted.
    xl.MakeVisible();
}

// ---- Window events ----------------------------------------------------------------

bool LinkFindForm::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        // The lights are in the list too, so a click that lands on one while it is lit also
        // toggles the panel.
        for (QLabel* strip :
             {Img_OpenStrSearchFrameBack, Img_OpenStrSearchFrameLeft, Img_OpenStrSearchFrameRight,
              Img_OpenSearchPanelLeftLightOn, Img_OpenSearchPanelRightLightOn})
            if (watched == strip) {
                ToggleCriteriaPanel();
                return true;
            }
    }
    if (watched == Img_OpenStrSearchFrameLeft) {
        // A label draws no focus mark of its own, so a box frame shows when the keyboard is on the
        // arrow.
        if (type == QEvent::FocusIn || type == QEvent::FocusOut)
            Img_OpenStrSearchFrameLeft->setFrameShape(type == QEvent::FocusIn ? QFrame::Box
                                                                              : QFrame::NoFrame);
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                ToggleCriteriaPanel();
                return true;
            }
        }
    }
    if (type == QEvent::HoverEnter && (watched == Butt_SetDateFr || watched == Butt_SetDateTo)) {
        static_cast<QWidget*>(watched)->setFocus();
        // The event is passed on, so the button still draws its own hover look.
        return false;
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == Find_STRING && enter) {
            ButFind_Click();
            return true;
        }
        if ((watched == DATE_FR || watched == DATE_TO) && enter) {
            // The frame must be showing first, since a button inside a hidden frame cannot take
            // the focus. Return in a date box thus leads to Find without starting the search,
            // whereas in the text box it searches at once.
            showFind();
            ButFind->setFocus();
            return true;
        }
        if (watched == txtChosenFolder && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
            // The box is read-only and would ignore these keys, so they are used here to drop the
            // folder. The branch string has to go with the name, or the search would still be
            // limited to it; criteriaChanged is called by hand because this box's textChanged is
            // not connected.
            txtChosenFolder->setProperty(kTagProperty, QString());
            txtChosenFolder->clear();
            criteriaChanged();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LinkFindForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The same event also comes when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        BlinkPanelLights();
}

void LinkFindForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void LinkFindForm::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}

/*
 * Builds the document card's window in code and turns what the user does in it into calls on its
 * controller, a C_LinkCardForm that loads and stores the record. The constructor makes the
 * controls, places and captions them from tables keyed by object name, wires their signals, and
 * only then lets the controller fill them. From there the window and the controller share the
 * flags for unsaved edits and for lists already loaded. OK, Cancel and the title bar's close
 * button all end in one unload, guarded by a busy count and a closing flag so that it runs once
 * and not in the middle of a store. The folder chooser and the opening history are filled only
 * when the user asks for them.
 */
#include "F_LinkCard.h"

#include "C_LinkCardForm.h"
#include "HistoryFilter.h"
#include "LinkCardHost.h"
#include "LinkTextLimits.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/cDocLog.h"
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/FolderChooser.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/FormStep.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/TabChain.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/UserRights.h"
#include "app/widgets/CaptionFit.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/DefaultButton.h"
#include "app/widgets/DropDownKeys.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The card's back colour, that of its frames, check boxes and active tab.
const QColor kCardColour(0xFF, 0xE0, 0xC0);
// The widest text of an opening's date and time.
const QString kLogTimeSample = QStringLiteral("00-00-0000 00:00");
// Tab pages start below the tab strip; places on them are given from the
// top of the tab control.
constexpr int kTabStripTwips = 375;

// Tells which container a place is measured from. It does not choose the parent, which
// createControls does; it only lets placeControls know which tops still include the tab strip.
// Data and Keys rows count from their own frame and Form rows from the card, so these are used as
// they stand.
enum class Box { Form, Data, Page0, Keys, Page2, Page3 };

// A control's place in twips, left-to-right and right-to-left.
struct Place {
    // Must equal the object name given in createControls, since the control is looked up by it. A
    // row whose name matches no control is passed over without a message.
    const char* name;
    Box container;
    // Left, top, width and height, in that order, for the left-to-right card; h holds the same
    // four for the right-to-left one.
    int e[4];
    int h[4];
};

// Neighbours are laid out edge to edge, so widening one row means checking the next. In the
// left-to-right card LINK_PATH ends at 1635 + 5220 = 6855 and Butt_SetPath starts at 6870, which
// leaves 15 twips between them.
const Place kPlaces[] = {
    {"Image1", Box::Form, {165, 30, 480, 480}, {6630, 15, 480, 480}},
    {"Lbl_FOLDER_NAME", Box::Form, {1650, 165, 5190, 285}, {450, 135, 5190, 285}},
    {"cmdShowTree", Box::Form, {6870, 165, 300, 285}, {120, 135, 300, 285}},
    {"LINK_NAME_Lbl", Box::Form, {195, 600, 1395, 300}, {5700, 570, 1395, 300}},
    {"LINK_NAME", Box::Form, {1635, 600, 5535, 285}, {120, 570, 5535, 285}},
    {"LINK_PATH_Lbl", Box::Form, {180, 945, 1395, 300}, {5685, 915, 1395, 300}},
    {"LINK_PATH", Box::Form, {1635, 945, 5220, 285}, {435, 915, 5220, 285}},
    {"Butt_SetPath", Box::Form, {6870, 945, 300, 285}, {120, 915, 300, 285}},
    {"Butt_OK", Box::Form, {7365, 150, 1095, 495}, {7350, 120, 1095, 495}},
    {"Butt_CANCEL", Box::Form, {7365, 750, 1095, 495}, {7350, 720, 1095, 495}},
    {"XTab5", Box::Form, {15, 1320, 7260, 4920}, {15, 1290, 7260, 4920}},
    {"FrameDocData", Box::Page0, {180, 435, 6990, 4170}, {60, 375, 7140, 4245}},
    {"LINK_USER_lbl", Box::Data, {0, 0, 1395, 300}, {5880, 0, 1095, 300}},
    {"LINK_USER", Box::Data, {1440, 0, 2160, 285}, {3810, 15, 2055, 285}},
    {"LINK_DATE_Lbl", Box::Data, {3900, 0, 1215, 300}, {1605, 15, 1095, 300}},
    {"LINK_DATE", Box::Data, {5100, 0, 1860, 285}, {0, 15, 1740, 285}},
    {"COMPUTER_Lbl", Box::Data, {0, 345, 1395, 300}, {5880, 360, 1095, 300}},
    {"COMPUTER", Box::Data, {1440, 345, 2160, 300}, {3810, 375, 2055, 285}},
    {"LINK_NO_lbl", Box::Data, {3900, 345, 1215, 300}, {1605, 360, 1095, 300}},
    {"LINK_NO", Box::Data, {5100, 345, 1860, 285}, {0, 375, 1740, 285}},
    {"Label1", Box::Data, {0, 705, 1395, 300}, {6225, 750, 765, 300}},
    {"cbcAuthors", Box::Data, {1440, 705, 2175, 315}, {3810, 765, 2070, 315}},
    {"lbl_Sharing", Box::Data, {0, 1035, 1395, 330}, {5895, 1200, 1095, 315}},
    {"IsShared", Box::Data, {1440, 1080, 5520, 225}, {2820, 1215, 3015, 210}},
    {"LINK_NOTE_lbl", Box::Data, {0, 1365, 1395, 330}, {5895, 1560, 1095, 315}},
    {"LINK_NOTE", Box::Data, {1440, 1365, 5520, 2775}, {0, 1560, 5880, 2670}},
    {"CardAutoraise_chk", Box::Page0, {1605, 4635, 5535, 195}, {75, 4665, 5880, 195}},
    {"FrameDocKeys", Box::Page0, {45, 405, 7170, 4395}, {45, 405, 7170, 4455}},
    {"Lbl_AllKeys", Box::Keys, {30, 30, 2760, 255}, {60, 60, 2955, 255}},
    {"List_ALL_KEYS", Box::Keys, {45, 345, 2985, 3960}, {45, 345, 2985, 3960}},
    {"BtnAddKey", Box::Keys, {3090, 1395, 780, 495}, {3090, 1395, 780, 495}},
    {"BtnRemKey", Box::Keys, {3090, 2115, 780, 495}, {3090, 2115, 780, 495}},
    {"Lbl_AddKeys", Box::Keys, {3885, 15, 3045, 255}, {3930, 60, 3135, 255}},
    {"List_ADDED_KEYS", Box::Keys, {3915, 345, 3165, 3960}, {3915, 345, 3165, 3960}},
    {"lvHistoryLog", Box::Page2, {30, 330, 7200, 4560}, {30, 330, 7200, 4560}},
    {"CtlCustomFields", Box::Page3, {30, 345, 7230, 4560}, {30, 345, 7230, 4560}},
    {"tvFoldChose", Box::Form, {7545, 1665, 765, 1725}, {7530, 1635, 765, 1725}},
};

// Captions of the twins; the controller replaces some at load.
struct Caption {
    const char* name;
    const char* e;
    const char* h;
};

// The texts are read as UTF-8, so the file has to stay in that encoding for the Hebrew column to
// show properly.
const Caption kCaptions[] = {
    {"cmdShowTree", "...", "..."},
    {"LINK_NAME_Lbl", "Link Name:", "שם המסמך:"},
    {"LINK_PATH_Lbl", "Link Path:", "דרך למסמך:"},
    {"Butt_SetPath", "...", "..."},
    {"Butt_OK", "OK", "OK"},
    {"Butt_CANCEL", "CANCEL", "CANCEL"},
    {"LINK_USER_lbl", "User:", ":משתמש"},
    {"LINK_DATE_Lbl", "Date:", ":תאריך"},
    {"COMPUTER_Lbl", "Computer:", ":מחשב"},
    {"LINK_NO_lbl", "Line No:", ":מס' שורה"},
    {"Label1", "Author:", ":מחבר"},
    {"lbl_Sharing", "Sharing:", ":שיתוף"},
    {"IsShared", "(Shared with other computers on the network)", "(משותף ברשת עם מחשבים אחרים)"},
    {"LINK_NOTE_lbl", "Notes:", ":הערות"},
    {"CardAutoraise_chk", "Stop troubling me with Automatically Raising Card:",
     "הפסק להתריד אותי עם הכרטיסים העולים בצורה אוטומטית:"},
    {"Lbl_AllKeys", "Existing topics", "מפתחות קיימים"},
    {"BtnAddKey", ">", ">"},
    {"BtnRemKey", "<", "<"},
    {"Lbl_AddKeys", "Defined topics", "מפתחות שניתנו"},
};

// Rows are taken by position, not by name: row i captions page i. XTab5_Changed counts on the
// opening history being index 2, so a tab put in before it would need that number changed too.
const Caption kTabs[] = {
    {"0", "Document data", "נתוני מסמך"},
    {"1", "Topics", "מפתחות סיווג"},
    {"2", "Opening history", "היסטוריה"},
    {"3", "Custom fields", "שדות הגדרה"},
};

// The parent owns the new control and deletes it, so the card's plain pointers are never freed by
// hand. The object name matters as much: the place and caption tables find the control through it.
template <class W> W* make(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A null widget fails both casts and is ignored, so a caption whose control does not exist does no
// harm. Check boxes are taken by the button branch.
void setCaption(QWidget* w, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
}

// The topic's id travels in the item's user data. No item, or an item without that data, gives 0.
int32_t keyOf(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool listHasKey(const QListWidget& list, int32_t keyId) {
    for (int i = 0; i < list.count(); ++i)
        if (keyOf(list.item(i)) == keyId)
            return true;
    return false;
}

// Moves the selected item to the end of the other list unless the other
// list has its topic already.
void moveSelected(QListWidget& from, QListWidget& to, bool dropWhenPresent) {
    // A list can have a current item that is not selected, for instance after the selection was
    // cleared. Only a selected one is moved, which is why the key shortcuts select the current
    // item before they call this.
    QListWidgetItem* item = from.currentItem();
    if (!item || !item->isSelected())
        return;
    const int32_t key = keyOf(item);
    // Say topic 7 is selected and the other list already has it: with dropWhenPresent it is just
    // removed from this list, without it both lists stay as they are. If the other list lacks it,
    // it is added there and removed here in both cases.
    const bool present = listHasKey(to, key);
    if (present && !dropWhenPresent)
        return;
    if (!present) {
        // A fresh item is made because a list item belongs to one list at a time. Only the text
        // and the topic id are carried over, so anything else put on an item would be lost in the
        // move.
        auto* copy = new QListWidgetItem(item->text());
        copy->setData(Qt::UserRole, key);
        to.addItem(copy);
    }
    // takeItem hands the item over to the caller, so it has to be deleted here. The text and id
    // were read before this, as the item is gone afterwards.
    delete from.takeItem(from.row(item));
}

} // namespace

// The direction picks one of two twins of the card, which differ in object name, size, places and
// captions but share all the code. The controller is created before the body runs because
// connectControls binds signals to it.
F_LinkCard::F_LinkCard(Qt::LayoutDirection direction, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_rightToLeft(direction == Qt::RightToLeft),
      m_controller(std::make_unique<C_LinkCardForm>()) {
    setObjectName(m_rightToLeft ? QStringLiteral("frm_DocCard_H")
                                : QStringLiteral("frm_DocCard_E"));
    // Closing does not make Qt delete the card; the card goes through UnloadForm instead, which
    // lets a running step of OK hold off the deletion.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setLayoutDirection(direction);
    setWindowTitle(m_rightToLeft ? QStringLiteral("כרטיס מסמך") : QStringLiteral("Document card"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kCardColour);
    setPalette(pal);
    setFixedSize(ui::PixelsFromTwips(m_rightToLeft ? 8520 : 8580),
                 ui::PixelsFromTwips(m_rightToLeft ? 6225 : 6255));
    // The order matters: placing looks the controls up by name, so they must exist first, and the
    // folder chooser defined further down takes its position from the folder label's final place.
    createControls();
    placeControls();
    connectControls();
    CenterOnScreen(this);

    // The load sequence. The folder chooser is filled when it drops down:
    // copying a large folder tree at every card would keep the window waiting.
    ObjFoldTree = std::make_unique<cFoldTree>();
    // Needs both the created tree and the placed folder label, and replaces the place the table
    // gave the tree.
    tvFoldChose_DefineTree();
    ObjFoldTree->tvFolders = tvFoldChose;
    tvFoldChose->QWidget::raise();
    // Set before InitiateForm, because the controller reaches the card's boxes through this
    // pointer.
    m_controller->FormLinkCard = this;
    m_controller->InitiateForm();
    // Lines the topics frame up with the top of the data frame on the first page. By the table,
    // the left-to-right one moves from 405 - 375 = 30 twips to 435 - 375 = 60, the right-to-left
    // one from 30 to 0.
    FrameDocKeys->move(FrameDocKeys->x(), FrameDocData->y());
    // The flag is looked at after InitiateForm, so topic lists already marked as loaded by then
    // are not filled a second time.
    if (!m_controller->IsSortKeyLoaded) {
        LoadTopicLists();
        m_controller->IsSortKeyLoaded = true;
    }
    lvDocLogDefine();
    if (gRestrictExplorer)
        Butt_SetPath->setEnabled(false);
    // Comes after the boxes are filled, since the room given to a box depends on the length of the
    // text already in it.
    limitTexts();
    fitCaptions();
    // The card opens for typing its name.
    LINK_NAME->setFocus(Qt::OtherFocusReason);
    // Esc is Cancel; edits not saved yet are asked about first.
    // While a box of OK is up there is nothing to ask: Cancel is refused.
    EscapeCloser::Install(
        this,
        [this] {
            return m_busy == 0 && (m_controller->IS_CHANGED || m_controller->SortKeysChanged);
        },
        [this] { Butt_CANCEL_Click(); });
    DefaultButton::Install(this, Butt_OK);
}

// Defined here and not in the header because deleting the controller needs its full type, which
// this file includes.
F_LinkCard::~F_LinkCard() = default;

void F_LinkCard::fitCaptions() {
    // The captions come from the language's texts, longer in some than the
    // design's: each takes what it needs from its box.
    const std::pair<QWidget*, QWidget*> pairs[] = {
        {LINK_NAME_Lbl, LINK_NAME}, {LINK_PATH_Lbl, LINK_PATH},   {LINK_USER_lbl, LINK_USER},
        {LINK_DATE_Lbl, LINK_DATE}, {COMPUTER_Lbl, COMPUTER},     {LINK_NO_lbl, LINK_NO},
        {Label1, cbcAuthors},       {lbl_Sharing, IsShared},      {LINK_NOTE_lbl, LINK_NOTE},
        {IsShared, nullptr},        {CardAutoraise_chk, nullptr}, {Lbl_AllKeys, nullptr},
        {Lbl_AddKeys, nullptr}};
    // A null box marks a caption that stands alone, such as a check box with its own text or a
    // heading over a list. It is still fitted but gets no buddy.
    for (const auto& [caption, box] : pairs) {
        FitCaption(caption, box);
        // A screen reader names each box by its label.
        if (auto* label = qobject_cast<QLabel*>(caption); label && box)
            label->setBuddy(box);
    }
    // Read after the fitting loop and after the controller's load, so the name spoken for the
    // author box is the caption in its final language.
    cbcAuthors->SetReaderName(Label1->text());
    // The check box and the data frame are siblings on the first page. Raising it keeps the frame
    // from covering it wherever the fitting has left it.
    CardAutoraise_chk->raise();
}

// The plain title is remembered on the first call and each count is built from it, so counts
// replace one another: 3 and then 2 shows "Document card (2 more waiting)", not both. Zero or less
// brings the plain title back. A window title set by other means after the first call would be
// overwritten by the next one.
void F_LinkCard::SetWaitingCount(int count) {
    if (m_baseTitle.isEmpty())
        m_baseTitle = windowTitle();
    if (count <= 0)
        setWindowTitle(m_baseTitle);
    else if (m_rightToLeft)
        setWindowTitle(QStringLiteral("%1 (עוד %2 ממתינים)").arg(m_baseTitle).arg(count));
    else
        setWindowTitle(QStringLiteral("%1 (%2 more waiting)").arg(m_baseTitle).arg(count));
}

// Parents are decided here, and the coordinates in the place table rely on them: a control moved
// to another frame needs new numbers as well. Names must stay in step with the tables.
void F_LinkCard::createControls() {
    Image1 = make<QLabel>(this, "Image1");
    Image1->setPixmap(
        F_ACTIVEX::instance().ImgLst_32x32.Picture(QStringLiteral("Card")).pixmap(32));
    Lbl_FOLDER_NAME = make<QLabel>(this, "Lbl_FOLDER_NAME");
    cmdShowTree = make<QPushButton>(this, "cmdShowTree");
    LINK_NAME_Lbl = make<QLabel>(this, "LINK_NAME_Lbl");
    LINK_NAME = make<QLineEdit>(this, "LINK_NAME");
    LINK_PATH_Lbl = make<QLabel>(this, "LINK_PATH_Lbl");
    LINK_PATH = make<QLineEdit>(this, "LINK_PATH");
    Butt_SetPath = make<QPushButton>(this, "Butt_SetPath");
    Butt_OK = make<QPushButton>(this, "Butt_OK");
    Butt_CANCEL = make<QPushButton>(this, "Butt_CANCEL");
    FieldPanelBase::SetCausesValidation(Butt_CANCEL, false);
    XTab5 = make<QTabWidget>(this, "XTab5");

    QWidget* pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget(XTab5);
        pages[i]->setObjectName(QStringLiteral("XTab5_%1").arg(i));
        XTab5->addTab(pages[i], QString::fromUtf8(m_rightToLeft ? kTabs[i].h : kTabs[i].e));
    }
    FrameDocData = make<QWidget>(pages[0], "FrameDocData");
    LINK_USER_lbl = make<QLabel>(FrameDocData, "LINK_USER_lbl");
    LINK_USER = make<QLineEdit>(FrameDocData, "LINK_USER");
    // Shown but not editable. Being disabled also keeps it out of the Tab walk, as tabStops drops
    // disabled controls.
    LINK_USER->setEnabled(false);
    LINK_DATE_Lbl = make<QLabel>(FrameDocData, "LINK_DATE_Lbl");
    LINK_DATE = make<QLineEdit>(FrameDocData, "LINK_DATE");
    COMPUTER_Lbl = make<QLabel>(FrameDocData, "COMPUTER_Lbl");
    COMPUTER = make<QLineEdit>(FrameDocData, "COMPUTER");
    COMPUTER->setEnabled(false);
    LINK_NO_lbl = make<QLabel>(FrameDocData, "LINK_NO_lbl");
    LINK_NO = make<QLineEdit>(FrameDocData, "LINK_NO");
    Label1 = make<QLabel>(FrameDocData, "Label1");
    cbcAuthors = make<ComboCtl>(FrameDocData, "cbcAuthors");
    lbl_Sharing = make<QLabel>(FrameDocData, "lbl_Sharing");
    IsShared = make<QCheckBox>(FrameDocData, "IsShared");
    LINK_NOTE_lbl = make<QLabel>(FrameDocData, "LINK_NOTE_lbl");
    LINK_NOTE = make<QPlainTextEdit>(FrameDocData, "LINK_NOTE");
    // Tab moves on to the next box, as in every other box of the card.
    LINK_NOTE->setTabChangesFocus(true);
    CardAutoraise_chk = make<QCheckBox>(pages[0], "CardAutoraise_chk");
    // The box of this check box stands after its text.
    CardAutoraise_chk->setLayoutDirection(m_rightToLeft ? Qt::LeftToRight : Qt::RightToLeft);

    FrameDocKeys = make<QWidget>(pages[1], "FrameDocKeys");
    Lbl_AllKeys = make<QLabel>(FrameDocKeys, "Lbl_AllKeys");
    List_ALL_KEYS = make<QListWidget>(FrameDocKeys, "List_ALL_KEYS");
    BtnAddKey = make<QPushButton>(FrameDocKeys, "BtnAddKey");
    BtnRemKey = make<QPushButton>(FrameDocKeys, "BtnRemKey");
    Lbl_AddKeys = make<QLabel>(FrameDocKeys, "Lbl_AddKeys");
    List_ADDED_KEYS = make<QListWidget>(FrameDocKeys, "List_ADDED_KEYS");
    for (QLabel* l : {Lbl_AllKeys, Lbl_AddKeys}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
    }
    lvHistoryLog = make<ListViewCtl>(pages[2], "lvHistoryLog");
    CtlCustomFields = make<CtlFieldPanel>(pages[3], "CtlCustomFields");
    tvFoldChose = make<TreeCtl>(this, "tvFoldChose");
    // Stays hidden until cmdShowTree or the drop-down keys bring it out.
    tvFoldChose->hide();

    // Runs once every control exists, since findChild can only find what has been made. This
    // includes the controls on the tab pages, as the search goes through all levels below the
    // card.
    for (const Caption& c : kCaptions)
        setCaption(findChild<QWidget*>(QString::fromLatin1(c.name)),
                   QString::fromUtf8(m_rightToLeft ? c.h : c.e));
    // Labels of the right-to-left twin stand against their boxes' right edge.
    if (m_rightToLeft)
        for (QLabel* l : findChildren<QLabel*>())
            if (l != Lbl_AllKeys && l != Lbl_AddKeys)
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Converts the table's twips into each control's geometry within its parent. This is done for one
// direction only, so the direction cannot be changed on a card already built.
void F_LinkCard::placeControls() {
    for (const Place& p : kPlaces) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(p.name));
        if (!w)
            continue;
        const int* r = m_rightToLeft ? p.h : p.e;
        int top = r[1];
        // Page rows count from the top of the tab control, but their parent starts below the
        // strip. CardAutoraise_chk at 4635 lands at 4635 - 375 = 4260. The history list at 330
        // would come to -45 and is held at 0, so its top edge is not cut off.
        if (p.container == Box::Page0 || p.container == Box::Page2 || p.container == Box::Page3)
            top = std::max(0, top - kTabStripTwips);
        w->setGeometry(ui::RectFromTwips(r[0], top, r[2], r[3]));
    }
}

// The connections stand before the controller fills the card, so the handlers also run for texts
// that the load puts into the boxes. A new handler here must cope with a half-filled card.
void F_LinkCard::connectControls() {
    C_LinkCardForm& c = *m_controller;
    const auto changed = [&c] { c.IS_CHANGED = true; };
    // textChanged fires for text set by code as well as for typing, so code that fills these boxes
    // marks the card as changed too.
    for (QLineEdit* box : {LINK_NAME, LINK_PATH, LINK_DATE, LINK_USER, COMPUTER, LINK_NO})
        connect(box, &QLineEdit::textChanged, this, changed);
    // A date with its time is wider than the box was designed for.
    connect(LINK_DATE, &QLineEdit::textChanged, this,
            [this] { FitBoxToText(LINK_DATE, LINK_DATE_Lbl); });
    connect(LINK_NOTE, &QPlainTextEdit::textChanged, this, changed);
    connect(LINK_NOTE, &QPlainTextEdit::textChanged, this, &F_LinkCard::LINK_NOTE_Changed);
    // clicked, unlike toggled, does not fire when code sets the tick. UpdateSharingBox can
    // therefore adjust this box without making the card look edited.
    connect(IsShared, &QCheckBox::clicked, this, changed);
    connect(CtlCustomFields, &CtlFieldPanel::AfterChange, this, changed);
    connect(cbcAuthors, &ComboCtl::IdChanged, this, changed);
    // The authors are loaded when the list is opened, not when the card is, so the names are
    // fetched only if the user wants to choose one.
    connect(cbcAuthors, &ComboCtl::ListDroppedDown, this,
            [this] { m_controller->LoadAuthorsToComboCtl(*cbcAuthors); });
    connect(CardAutoraise_chk, &QCheckBox::clicked, this,
            [this] { m_controller->CardAutoraise_chk_Validate(); });
    // Who may share follows the user logged in now.
    connect(&UserRights::instance(), &UserRights::UserChanged, this,
            [this] { m_controller->UpdateSharingBox(); });
    connect(Butt_OK, &QPushButton::clicked, this, &F_LinkCard::Butt_OK_Click);
    connect(Butt_CANCEL, &QPushButton::clicked, this, &F_LinkCard::Butt_CANCEL_Click);
    connect(Butt_SetPath, &QPushButton::clicked, this, &F_LinkCard::Butt_SetPath_Click);
    connect(cmdShowTree, &QPushButton::clicked, this, &F_LinkCard::cmdShowTree_Click);
    // Setting cancel refuses the edit, so folders can be picked in the chooser but not renamed
    // there.
    connect(tvFoldChose, &TreeCtl::BeforeLabelEdit, this, [](int* cancel) { *cancel = 1; });
    connect(tvFoldChose, &TreeCtl::NodeClick, this, &F_LinkCard::tvFoldChose_NodeClick);
    connect(tvFoldChose, &TreeCtl::DblClick, this, &F_LinkCard::LiftFolderChooser);
    // The tree reports the position as fractions and the folder object keeps whole numbers, so it
    // is rounded to the nearest: 12.6 becomes 13, where a plain cast would give 12.
    connect(tvFoldChose, &TreeCtl::MouseDown, this, [this](int, int, double x, double y) {
        ObjFoldTree->MouseDownX = static_cast<int32_t>(std::lround(x));
        ObjFoldTree->MouseDownY = static_cast<int32_t>(std::lround(y));
    });
    // Gives the dropped tree keyboard counterparts of the mouse: dropping it, taking the selected
    // folder and lifting it. Taking goes through the same handler as a click, which ignores a null
    // node and the root.
    new DropDownKeys(tvFoldChose->view(), {cmdShowTree},
                     {[this] { DropFolderChooser(); },
                      [this] { tvFoldChose_NodeClick(tvFoldChose->SelectedItem()); },
                      [this] { LiftFolderChooser(); }});
    connect(BtnAddKey, &QPushButton::clicked, this, &F_LinkCard::BtnAddKey_Click);
    // Return in the existing topics gives the current one; Delete in the
    // given ones takes it back.
    const struct {
        QListWidget* list;
        int key;
        void (F_LinkCard::*move)();
    } topicKeys[] = {{List_ALL_KEYS, Qt::Key_Return, &F_LinkCard::BtnAddKey_Click},
                     {List_ALL_KEYS, Qt::Key_Enter, &F_LinkCard::BtnAddKey_Click},
                     {List_ADDED_KEYS, Qt::Key_Delete, &F_LinkCard::BtnRemKey_Click}};
    for (const auto& k : topicKeys) {
        // With WidgetShortcut the key counts only while that list itself has the focus. Return in
        // other boxes stays free for the card's default button, and Delete in a text box still
        // deletes text. The main and the keypad Return are two different keys in Qt, hence two
        // rows.
        auto* shortcut =
            new QShortcut(QKeySequence(k.key), k.list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, list = k.list, move = k.move] {
            if (QListWidgetItem* item = list->currentItem())
                item->setSelected(true);
            (this->*move)();
        });
    }
    connect(BtnRemKey, &QPushButton::clicked, this, &F_LinkCard::BtnRemKey_Click);
    connect(XTab5, &QTabWidget::currentChanged, this, &F_LinkCard::XTab5_Changed);
}

void F_LinkCard::setTopmost(bool on) {
    SetWindowTopmost(this, on);
}

void F_LinkCard::SetActiveTab(double) {
    // The card keeps its tab.
}

// Puts the closed chooser just under the folder name, as wide as that label. In the left-to-right
// card the label's top is 165, so the tree starts at 165 + 280 = 445 twips with a height of 280,
// from which it grows when dropped.
void F_LinkCard::tvFoldChose_DefineTree() {
    tvFoldChose->SetImageList(&F_ACTIVEX::instance().ImgLst_32x32);
    tvFoldChose->SetStyle(7);
    tvFoldChose->SetBorderStyle(1);
    const QRect label = Lbl_FOLDER_NAME->geometry();
    tvFoldChose->setGeometry(label.x(), label.y() + ui::PixelsFromTwips(280), label.width(),
                             ui::PixelsFromTwips(280));
}

// Copies the folders in two stages, from the main window's tree into the folder object and from
// there into the chooser. Without a host or a main tree the first stage is skipped, and the second
// runs with whatever the folder object holds.
bool F_LinkCard::tvFoldChose_LoadTree() {
    ILinkCardHost* host = LinkCardHost();
    TreeCtl* mainTree = host ? host->MainFolderTree() : nullptr;
    // Cleared first, so that a message left from an earlier drop is not shown again.
    ObjFoldTree->ReturnErrStr.clear();
    const auto report = [this] {
        if (!ObjFoldTree->ReturnErrStr.isEmpty()) {
            // A box opened under a topmost card could be hidden by it. The card becomes topmost
            // again in changeEvent, once it is the active window.
            setTopmost(false);
            MsgBox(ObjFoldTree->ReturnErrStr);
        }
    };
    if (mainTree && !ObjFoldTree->LoadFoldTreeArrFromTree(*mainTree))
        report();
    if (!ObjFoldTree->LoadToExtTree(*tvFoldChose))
        report();
    return false;
}

// Climbs from the folder to the root and puts each name in front, so a folder B inside A gives the
// root's text, A and B, joined by the chooser's separator. Id 0 stands for the root itself. An id
// the main tree does not have, or no main tree at all, gives an empty text.
QString F_LinkCard::FolderPath(int32_t folderId) const {
    ILinkCardHost* host = LinkCardHost();
    TreeCtl* mainTree = host ? host->MainFolderTree() : nullptr;
    QStringList texts;
    const QString key = folderId == 0 ? kFolderRootKey : FolderNodeKey(folderId);
    for (NodePtr node = mainTree ? mainTree->Find(key) : nullptr; node; node = node->Parent())
        texts.prepend(node->Key() == kFolderRootKey ? kFolderRootText : node->Text());
    return texts.join(tvFoldChose->PathSeparator());
}

bool F_LinkCard::ExistInGivenKeys(int32_t keyId) const {
    return listHasKey(*List_ADDED_KEYS, keyId);
}

bool F_LinkCard::ExistInAllKeys(int32_t keyId) const {
    return listHasKey(*List_ALL_KEYS, keyId);
}

// Sets up the columns only; the rows come when the history tab is first opened. The headers are
// cleared first so that a second call would not double them.
void F_LinkCard::lvDocLogDefine() {
    lvHistoryLog->setView(ListViewCtl::lvwReport);
    lvHistoryLog->setLabelEdit(1);
    lvHistoryLog->setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    lvHistoryLog->setFullRowSelect(true);
    lvHistoryLog->ColumnHeaders().Clear();
    for (const char* title : {"Date", "User", "Machine"})
        lvHistoryLog->ColumnHeaders().Add(Variant(), QString(), QString::fromLatin1(title), 1700);
    // An opening's date and time show whole.
    lvHistoryLog->ColumnHeaders().Item(Variant(int32_t(1)))->WidenToFit(kLogTimeSample);
}

void F_LinkCard::limitTexts() {
    const LinkTextLimits limits = ReadLinkTextLimits();
    for (const auto& [box, room] :
         {std::pair{LINK_NAME, limits.name}, std::pair{LINK_PATH, limits.path}})
        if (room > 0) { // a longer stored text is kept whole
            // The room set anew puts the cursor at the end: the box would
            // show a path's last letters, not its start.
            const int cursor = box->cursorPosition();
            // Suppose the limit is 50 and the stored name has 80 characters: the box gets room for
            // 80, because setMaxLength(50) would cut the name at once. The user can then shorten
            // it but not go past 80. A text of 30 gets the plain limit of 50.
            box->setMaxLength(std::max(room, static_cast<int>(box->text().size())));
            box->setCursorPosition(cursor);
        }
    // A plain text box has no maximum length of its own, so the note's limit is only remembered
    // here and enforced in LINK_NOTE_Changed after each change.
    m_noteRoom = limits.note;
}

// Qt counts the closing paragraph mark as a character, so an empty note has a count of 1; the 1
// taken off gives the real length. A limit of zero or less means none.
void F_LinkCard::LINK_NOTE_Changed() {
    if (m_noteRoom <= 0 || LINK_NOTE->document()->characterCount() - 1 <= m_noteRoom)
        return;
    // What goes past the room is cut where it was typed or pasted, and said.
    QTextCursor cursor = LINK_NOTE->textCursor();
    // With room for 100, pasting 8 characters at position 40 of a 97-character note makes 105 and
    // leaves the cursor at 48. The excess is 5, so positions 43 to 48 are removed: the first 3
    // pasted characters stay, and so does the text behind them.
    const int end = cursor.position();
    const int over = LINK_NOTE->document()->characterCount() - 1 - m_noteRoom;
    cursor.setPosition(std::max(0, end - over));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // This changes the text and so calls this method again from within; that call finds the note
    // within its room and returns at once.
    cursor.removeSelectedText();
    LINK_NOTE->setTextCursor(cursor);
    QToolTip::showText(LINK_NOTE->mapToGlobal(QPoint(0, 0)),
                       QStringLiteral("A note holds at most %1 characters.").arg(m_noteRoom),
                       LINK_NOTE);
}

// Holds the card while a step of OK runs: its buttons are off, and an
// unload that the step's boxes let through deletes it only afterwards.
class F_LinkCard::BusyStep {
public:
    // Steps may nest, so they are counted: only the first one in switches the buttons off, and
    // only the last one out switches them on again.
    explicit BusyStep(F_LinkCard& card) : m_card(card), m_step(&card) {
        if (m_card.m_busy++ == 0)
            setButtons(false);
    }
    // The body runs before m_step is destroyed, so the card is still held while its buttons are
    // touched. Releasing the hold first could leave them deleted.
    ~BusyStep() {
        if (--m_card.m_busy == 0)
            setButtons(true);
    }
    BusyStep(const BusyStep&) = delete;
    BusyStep& operator=(const BusyStep&) = delete;

private:
    // Only OK and Cancel are switched off. The title bar's close button stays live and is dealt
    // with in closeEvent.
    void setButtons(bool on) {
        for (QPushButton* b : {m_card.Butt_OK, m_card.Butt_CANCEL})
            b->setEnabled(on);
    }
    F_LinkCard& m_card;
    FormStep m_step;
};

// A click is ignored while a step is running or once the card is on its way out, so one card
// cannot be stored twice.
void F_LinkCard::Butt_OK_Click() {
    if (m_busy > 0 || m_closing)
        return;
    bool stored = false;
    {
        // The inner block ends the step before the result is acted on. The close() further down
        // needs this: with the count still above zero, closeEvent would refuse it.
        const BusyStep step(*this);
        stored = m_controller->OkClick();
    }
    // The controller has already unloaded the card. The flag tells closeEvent that the cleanup is
    // done, so it accepts the event without giving up the pending item or unloading again.
    if (stored) {
        m_closing = true;
        return;
    }
    // The session ended while a box of OK was up, and closeEvent only hid the card then. Now that
    // the step is over, the postponed close is carried out, this time in full.
    if (m_closeAsked) {
        close();
        return;
    }
    // A refusal's box has closed: the card keeps the keyboard.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void F_LinkCard::Butt_CANCEL_Click() {
    if (m_busy > 0 || m_closing)
        return;
    // The pending mail item is given up first, while card and controller are both still there.
    // m_closing is set before the unload, so a close event coming from it does not repeat this
    // work.
    m_controller->OnCardClose();
    m_closing = true;
    UnloadForm(this);
}

void F_LinkCard::Butt_SetPath_Click() {
    // Lets a window opened while the path is being chosen stand in front of the card; the next
    // lines put the card back on top.
    setTopmost(false);
    m_controller->SetPath();
    setTopmost(true);
}

void F_LinkCard::closeEvent(QCloseEvent* event) {
    // A box of OK is up: the card stays until it is answered. When the
    // session ended (its box closed unanswered), the card goes from the
    // screen now and unloads once the step is over.
    if (m_busy > 0 && !m_closing) {
        // Hiding is not closing: the event is still ignored below, and m_closeAsked leaves the
        // real close to Butt_OK_Click. In the ordinary case the card simply stays on the screen.
        if (SessionScope::ClosingForSessionEnd()) {
            m_closeAsked = true;
            hide();
        }
        event->ignore();
        return;
    }
    // Reached when the user closes the window from its title bar, which then does the same as
    // Cancel. When OK or Cancel has set the flag already, the event is only accepted.
    if (!m_closing) {
        m_closing = true;
        m_controller->OnCardClose();
        UnloadForm(this);
    }
    event->accept();
}

void F_LinkCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Restores the topmost state that a message box may have taken away, each time the card
    // becomes active. A card that is closing is left alone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closing)
        setTopmost(true);
}

// The list is built anew for each Tab press, so it follows the open page and whatever is enabled
// at that moment. The tab bar is listed and not XTab5, as the bar is what takes the focus.
QList<QWidget*> F_LinkCard::tabStops() const {
    // The boxes above the pages, the tab strip, what the open page shows in
    // reading order, then OK and CANCEL: made in another order, and the
    // custom fields on the fly, the controls would be walked in that order.
    QList<QWidget*> stops{cmdShowTree, LINK_NAME, LINK_PATH, Butt_SetPath, XTab5->tabBar()};
    QWidget* page = XTab5->currentWidget();
    // The topics page is two lists with the arrows between them, in that order.
    if (page && page->isAncestorOf(List_ALL_KEYS))
        stops << List_ALL_KEYS << BtnAddKey << BtnRemKey << List_ADDED_KEYS;
    else if (page)
        stops += TabStopsInReadingOrder(page, m_rightToLeft);
    stops << Butt_OK << Butt_CANCEL;
    // Takes out what cannot receive the focus, such as Butt_SetPath when gRestrictExplorer has
    // disabled it, or OK and Cancel during a step.
    stops.removeIf([](const QWidget* w) { return !w->isEnabled() || !w->isVisible(); });
    return stops;
}

bool F_LinkCard::focusNextPrevChild(bool next) {
    // The dropped folder chooser keeps the usual walk.
    return StepThroughTabStops(this, tabStops(), next) || QWidget::focusNextPrevChild(next);
}

// The chooser's own tag tells whether it is down, so the button needs no flag of its own and stays
// right when the tree is lifted by a double click or a key.
void F_LinkCard::cmdShowTree_Click() {
    if (tvFoldChose->Tag() == QLatin1String("Downed"))
        LiftFolderChooser();
    else
        DropFolderChooser();
}

void F_LinkCard::DropFolderChooser() {
    // The tree is loaded again at every drop, so folders added or renamed in the main window since
    // the last one are shown.
    tvFoldChose_LoadTree();
    // Grows in steps of 50 twips down to the card's height less 1680.
    folderchooser::Drop(*tvFoldChose, frameGeometry().height(), 1680);
}

void F_LinkCard::LiftFolderChooser() {
    folderchooser::Lift(*tvFoldChose);
}

void F_LinkCard::tvFoldChose_NodeClick(const NodePtr& node) {
    // The root is no folder a document can be filed in, so a click on it changes nothing.
    if (!node || node->Key() == kFolderRootKey)
        return;
    Lbl_FOLDER_NAME->setText(ObjFoldTree->getNodePath(node));
    // The label shows the path to the user while this tag keeps the folder's id, so both must be
    // set together. A label gives no change signal, which is why the card is marked as changed by
    // hand. The chooser stays open; a double click lifts it.
    Lbl_FOLDER_NAME_Tag = NzString(ObjFoldTree->NodeID(node));
    m_controller->IS_CHANGED = true;
}

void F_LinkCard::LoadTopicLists() {
    m_controller->FillGivenKeyList(*List_ADDED_KEYS);
    m_controller->FillExistingKeyList(*List_ALL_KEYS);
}

// A topic that is already among the given ones stays where it is in the existing list. The flag is
// separate from IS_CHANGED because topics are stored apart from the link's own data; either of
// them makes Esc ask first.
void F_LinkCard::BtnAddKey_Click() {
    moveSelected(*List_ALL_KEYS, *List_ADDED_KEYS, false);
    m_controller->SortKeysChanged = true;
}

// The other way round, a topic that the existing list already shows is simply taken off the given
// ones, so it never appears there twice.
void F_LinkCard::BtnRemKey_Click() {
    moveSelected(*List_ADDED_KEYS, *List_ALL_KEYS, true);
    m_controller->SortKeysChanged = true;
}

// The history is read the first time its tab is opened, with the path and computer shown at that
// moment. Later visits keep the same rows until IsHistoryLoaded is cleared, even if the path was
// edited meanwhile.
void F_LinkCard::XTab5_Changed(int index) {
    if (index == 2 && !m_controller->IsHistoryLoaded) {
        LoadHistoryLog(LINK_PATH->text(), COMPUTER->text());
        m_controller->IsHistoryLoaded = true;
    }
}

// Without a host, or when the host has no log, the list keeps its headers and gets no rows.
void F_LinkCard::LoadHistoryLog(const QString& path, const QString& computer) {
    ILinkCardHost* host = LinkCardHost();
    cDocLog* log = host ? host->DocLog() : nullptr;
    if (!log)
        return;
    log->LoadBriefHistoryLog(*lvHistoryLog, BuildHistoryFilter(path, computer));
}

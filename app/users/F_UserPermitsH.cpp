/*
 * Shows the users in a tree beside a card with two tabs, one for password and e-mail and one for
 * roles, and writes the changes made there. A click or key move in the tree goes through NodeClick
 * to ShowUserCard, which sets m_selectedUserId and m_selectedUserName; saving, deleting and moving
 * roles work on those two. Database work goes through one C_Users and one C_Permits that belong to
 * the window. Most writes ask UserRights first, while ApplyUserRights switches the controls
 * whenever the current user changes. Positions are in twips and are worked out again at each
 * resize.
 */
#include "F_UserPermitsH.h"

#include "C_Permits.h"
#include "C_Users.h"
#include "UserRights.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/SessionScope.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/TabChain.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/Splitter.h"
#include "app/widgets/TreeCtl.h"

#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>

namespace {

// A QPointer turns null by itself when the window is destroyed, so Load never finds a dangling
// pointer here.
QPointer<F_UserPermitsH> gLoaded;

// Limits in characters; QLineEdit also cuts pasted text to them.
constexpr int kPasswordBoxLength = 50;
constexpr int kEmailBoxLength = 50;
constexpr int kToolbarHeight = 570;
constexpr int kSplitterLeft = 45;
constexpr int kSplitterTop = 645;
// The tab captions take this much of the strip above the pages.
constexpr int kTabsHeight = 400;

// One toolbar entry. Its place in kToolbar is the number that ButtonClick switches on, so the
// order must match the btn constants.
struct ToolbarButton {
    const char* key;
    const char* image;
    const char* tooltip;
    // The key that does the same; those on a user work in the user list.
    int shortcut;
    bool onUser;
};

// By index from 1; the fourth is a placeholder without key or picture.
const ToolbarButton kToolbar[] = {
    {"AddNewUser", "AddUser", "Open new item type folder", Qt::Key_Insert, false},
    {"EditFoldName", "EditUser", "Edit item type folder Name", Qt::Key_F2, true},
    {"DelUser", "DelUser", "Delete selected item type folder", Qt::Key_Delete, true},
    {"", "", "", 0, false},
    {"EXIT", "EXIT", "Close the window", 0, false},
};

// Key of the root node, under which CreateNewUser hangs a new user. User nodes carry "U" and the
// id, such as "U12".
const QString kRootKey = QStringLiteral("R");
const QString kUserImage = QStringLiteral("User");

double twipsOf(int pixels) {
    return ui::TwipsFromPixels(pixels);
}

// A width or height below zero, as a very small window can produce, becomes 0.
void placeTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(ui::PixelsFromTwips(left), ui::PixelsFromTwips(top),
                   std::max(0, ui::PixelsFromTwips(width)),
                   std::max(0, ui::PixelsFromTwips(height)));
}

// The translucent background lets the yellow of the card page show through the label.
QLabel* cardLabel(const QString& text, QWidget* page) {
    auto* label = new QLabel(text, page);
    QFont font(QStringLiteral("Tahoma"), 9);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

F_UserPermitsH* F_UserPermitsH::Load(QWidget* owner) {
    return LoadForm(gLoaded, owner);
}

// Creates the controls first, then connects them, then fills the toolbar and the tree, and applies
// sizes and rights last. Many positions given here are only starting values that ArrangeTabPages
// replaces; the sizes of the Save and arrow buttons are kept.
F_UserPermitsH::F_UserPermitsH(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("F_UserPermitsH"));
    // The rights are read again at a change of user (UserRights::UserChanged).
    SessionScope::Bind(this, SessionScope::OnUserChange::Stay);
    setWindowTitle(QStringLiteral("Users and Permits"));
    setWindowIcon(F_ACTIVEX::instance().ImgLst_20x20.Picture(Variant(kUserImage)));
    resize(ui::PixelsFromTwips(8760), ui::PixelsFromTwips(5430));

    T_BAR = new QToolBar(this);
    T_BAR->setObjectName(QStringLiteral("T_BAR"));
    T_BAR->setIconSize(QSize(32, 32));
    T_BAR->setMovable(false);

    VSplitter = new Splitter(this);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    placeTwips(VSplitter, kSplitterLeft, kSplitterTop, 8685, 4605);

    tvUsers = new TreeCtl(VSplitter);
    tvUsers->setObjectName(QStringLiteral("tvUsers"));
    placeTwips(tvUsers, 165, 105, 1935, 3975);

    tabUserCard = new QWidget(VSplitter);
    tabUserCard->setObjectName(QStringLiteral("tabUserCard"));
    placeTwips(tabUserCard, 3285, 135, 5055, 4305);
    tabStrip = new QTabBar(tabUserCard);
    tabStrip->setObjectName(QStringLiteral("tabStrip"));
    tabStrip->addTab(QStringLiteral("User Card"));
    tabStrip->addTab(QStringLiteral("User Permits"));
    tabStrip->setExpanding(false);

    for (int i = 0; i < 2; ++i) {
        PageUserTab[i] = new QWidget(tabUserCard);
        PageUserTab[i]->setObjectName(QStringLiteral("PageUserTab%1").arg(i));
    }
    // Without auto fill a plain child widget would not paint the window colour set in its palette.
    PageUserTab[0]->setAutoFillBackground(true);
    QPalette yellow = PageUserTab[0]->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    PageUserTab[0]->setPalette(yellow);
    PageUserTab[1]->hide();

    QWidget* card = PageUserTab[0];
    Label1 = cardLabel(QStringLiteral("Password"), card);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 480, 120, 1455, 285);
    UserPwd = new QLineEdit(card);
    UserPwd->setObjectName(QStringLiteral("UserPwd"));
    placeTwips(UserPwd, 1920, 120, 2640, 285);
    UserPwd->setEchoMode(QLineEdit::Password);
    UserPwd->setMaxLength(kPasswordBoxLength);
    Label2 = cardLabel(QStringLiteral("Email"), card);
    Label2->setObjectName(QStringLiteral("Label2"));
    placeTwips(Label2, 480, 480, 1455, 285);
    UserEmail = new QLineEdit(card);
    UserEmail->setObjectName(QStringLiteral("UserEmail"));
    placeTwips(UserEmail, 1920, 480, 2640, 285);
    UserEmail->setMaxLength(kEmailBoxLength);
    // A screen reader names each box by its label.
    Label1->setBuddy(UserPwd);
    Label2->setBuddy(UserEmail);
    btnSaveUserCard = new QPushButton(QStringLiteral("Save"), card);
    btnSaveUserCard->setObjectName(QStringLiteral("btnSaveUserCard"));
    placeTwips(btnSaveUserCard, 0, 0, 975, 375);

    QWidget* roles = PageUserTab[1];
    ListPermitsNotUsed = new QListWidget(roles);
    ListPermitsNotUsed->setObjectName(QStringLiteral("ListPermitsNotUsed"));
    placeTwips(ListPermitsNotUsed, 120, 120, 1815, 2790);
    BtnAddPermit = new QPushButton(QStringLiteral("-->"), roles);
    BtnAddPermit->setObjectName(QStringLiteral("BtnAddPermit"));
    placeTwips(BtnAddPermit, 0, 0, 375, 375);
    BtnDelPermit = new QPushButton(QStringLiteral("<--"), roles);
    BtnDelPermit->setObjectName(QStringLiteral("BtnDelPermit"));
    placeTwips(BtnDelPermit, 0, 0, 375, 375);
    ListPermitsUsed = new QListWidget(roles);
    ListPermitsUsed->setObjectName(QStringLiteral("ListPermitsUsed"));
    placeTwips(ListPermitsUsed, 2640, 120, 1815, 2790);

    connect(VSplitter, &Splitter::SplitComplete, this, &F_UserPermitsH::ArrangeTabPages);
    // Connected after addTab, because the first tab added already emits currentChanged, at a time
    // when the pages do not exist yet.
    connect(tabStrip, &QTabBar::currentChanged, this, &F_UserPermitsH::TabClick);
    connect(tvUsers, &TreeCtl::NodeClick, this, &F_UserPermitsH::NodeClick);
    // The keyboard moves through the users as a click does.
    connect(tvUsers, &TreeCtl::KeySelect, this, &F_UserPermitsH::NodeClick);
    connect(tvUsers, &TreeCtl::AfterLabelEdit, this, &F_UserPermitsH::AfterLabelEdit);
    connect(btnSaveUserCard, &QPushButton::clicked, this, &F_UserPermitsH::SaveUserCard);
    connect(BtnAddPermit, &QPushButton::clicked, this, &F_UserPermitsH::AddPermit);
    connect(BtnDelPermit, &QPushButton::clicked, this, &F_UserPermitsH::DelPermit);

    // Load.
    DefineToolbar();
    C_Users& u = users();
    u.DefineTree(tvUsers, &F_ACTIVEX::instance().ImgLst_20x20);
    // The image names must be in place before LoadToTree builds the nodes.
    u.Img_TreeRootFold = QStringLiteral("UsersFolder");
    u.Img_TreeFoldOpen = kUserImage;
    u.Img_TreeFoldClos = kUserImage;
    u.LoadToTree(tvUsers);
    m_tree.Tree = tvUsers;
    VSplitter->SetSplitterPos(27);
    VSplitter->SetLeftOrTopCtl(tvUsers);
    VSplitter->SetRightOrBottomCtl(tabUserCard);
    ResizeForm();
    // Needs DefineToolbar to have run, since it uses the toolbar actions without testing for null.
    ApplyUserRights();
    connect(&UserRights::instance(), &UserRights::UserChanged, this,
            &F_UserPermitsH::ApplyUserRights);
    // Esc closes the window as its title bar's button does, asking first
    // when the user card holds something typed and not stored (a name typed
    // in the list is stored as it is typed).
    EscapeCloser::Install(this, [this] {
        // A card just shown counts as unchanged: the password box is empty and m_shownEmail equals
        // the text of the e-mail box. With no user selected (id 0) or without the right to edit,
        // nothing is asked.
        return !m_readOnly && m_selectedUserId != 0 &&
               (!UserPwd->text().isEmpty() || UserEmail->text() != m_shownEmail);
    });
}

// Defined here, where C_Users and C_Permits are complete types, as deleting the two owned objects
// requires.
F_UserPermitsH::~F_UserPermitsH() = default;

// The window's own object, made on first use and separate from gUsers, so that browsing other
// users does not overwrite the fields of the program-wide one.
C_Users& F_UserPermitsH::users() {
    if (!m_users)
        m_users = std::make_unique<C_Users>();
    return *m_users;
}

// Separate from gPermits for a stronger reason: that one holds the roles of the current user, from
// which ApplyCurrentUserRole decides who is an administrator. Loading the selected user's roles
// into it would mix up the two.
C_Permits& F_UserPermitsH::permits() {
    if (!m_permits)
        m_permits = std::make_unique<C_Permits>();
    return *m_permits;
}

// Turns kToolbar into actions and keeps each one, separator included, in m_buttons, so that
// positions there stay in step with the table.
void F_UserPermitsH::DefineToolbar() {
    const ImageList& images = F_ACTIVEX::instance().ImgLst_32x32;
    int index = 1;
    for (const ToolbarButton& b : kToolbar) {
        QAction* action = nullptr;
        if (!*b.key) {
            action = T_BAR->addSeparator();
        } else {
            action =
                T_BAR->addAction(images.Picture(Variant(QString::fromLatin1(b.image))), QString());
            action->setObjectName(QString::fromLatin1(b.key));
            action->setToolTip(QString::fromLatin1(b.tooltip));
            // The index is captured by value, because the loop goes on counting after the
            // connection is made.
            connect(action, &QAction::triggered, this, [this, index] { ButtonClick(index); });
            if (b.shortcut) {
                action->setShortcut(QKeySequence(b.shortcut));
                // Delete and F2 work only while the focus is in a widget that carries the action.
                // With a window-wide shortcut, Delete pressed in the e-mail box could start
                // deleting a user.
                action->setShortcutContext(b.onUser ? Qt::WidgetWithChildrenShortcut
                                                    : Qt::WindowShortcut);
                if (b.onUser)
                    tvUsers->addAction(action);
            }
        }
        m_buttons.push_back(action);
        ++index;
    }
    TakeToolButtonsIntoTabOrder(T_BAR);
}

// Takes the numbers of kToolbar, from 1: index 5 is element 4, while 0 and 6 give null.
QAction* F_UserPermitsH::ToolButton(int index) const {
    if (index < 1 || index > static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(index - 1)];
}

void F_UserPermitsH::ButtonClick(int index) {
    switch (index) {
    case btnAddNewUser:
        CreateNewUser();
        break;
    case btnEditName:
        // Checked here as well, since StartLabelEdit would open the editor even when the tree is
        // set to manual editing.
        if (!m_readOnly && tvUsers->SelectedItem())
            tvUsers->StartLabelEdit();
        break;
    case btnDelUser:
        DelSelectedUser();
        break;
    case btnExit:
        unload();
        break;
    default:
        break;
    }
}

// The right to add users stands for all editing in this window: without it the buttons, the
// toolbar commands and the label editing go off together.
void F_UserPermitsH::ApplyUserRights() {
    // Read again at every change of user: the window may outlive the one
    // who opened it. The commands ask again when they write.
    m_readOnly = !UserRights::May(RightsCommand::AddUser);
    // Hidden and off: a hidden button still answers its key and the reader.
    for (QPushButton* button : {BtnAddPermit, BtnDelPermit, btnSaveUserCard}) {
        button->setVisible(!m_readOnly);
        button->setEnabled(!m_readOnly);
    }
    // Stops at the placeholder, so the exit button after it stays usable for a read-only viewer.
    for (int i = btnAddNewUser; i <= btnPlaceholder; ++i)
        ToolButton(i)->setEnabled(!m_readOnly);
    // With manual editing a click no longer opens a label; only StartLabelEdit does, and
    // ButtonClick holds that back in read-only mode.
    tvUsers->SetLabelEdit(m_readOnly ? tvwManual : tvwAutomatic);
}

// A minimized or very low window keeps its last layout. Otherwise a form of 8760 by 5430 twips
// gives a splitter of 8760 - 90 = 8670 by 5430 - 645 - 45 = 4740, apart from pixel rounding.
void F_UserPermitsH::ResizeForm() {
    if (twipsOf(height()) <= 1000 || isMinimized())
        return;
    T_BAR->setGeometry(0, 0, width(), ui::PixelsFromTwips(kToolbarHeight));
    // The splitter fills the form below the toolbar, within the designed margins.
    placeTwips(VSplitter, kSplitterLeft, kSplitterTop, twipsOf(width()) - 2 * kSplitterLeft,
               twipsOf(height()) - kSplitterTop - kSplitterLeft);
    VSplitter->Refresh();
    // Called after the splitter has its new size, because the pages are measured from the width
    // and height of tabUserCard.
    ArrangeTabPages();
}

// Lays out both pages, the hidden one too, from the current size of the card. A card of 5055 by
// 4305 twips gives pages of 4655 by 3605, apart from pixel rounding.
void F_UserPermitsH::ArrangeTabPages() {
    const double tabWidth = twipsOf(tabUserCard->width());
    const double tabHeight = twipsOf(tabUserCard->height());
    // Tests the page size used below; under 100 twips either way the old layout stays.
    if (tabHeight - 700 < 100 || tabWidth - 400 < 100)
        return;
    placeTwips(tabStrip, 0, 0, tabWidth, kTabsHeight);
    for (QWidget* page : PageUserTab)
        placeTwips(page, 200, 500, tabWidth - 400, tabHeight - 700);
    // Read back from the page rather than computed, so the controls follow the size the page
    // really got in whole pixels.
    const double W = twipsOf(PageUserTab[1]->width());
    const double H = twipsOf(PageUserTab[1]->height());
    const double h = twipsOf(btnSaveUserCard->height());
    placeTwips(btnSaveUserCard, W / 2 - twipsOf(btnSaveUserCard->width()) / 2, H - h - 200,
               twipsOf(btnSaveUserCard->width()), h);
    // Each list ends 200 twips short of the middle, which leaves a gap of 400 for the arrows; they
    // are 340 wide and so have 30 free on both sides.
    placeTwips(ListPermitsNotUsed, 0, 0, W / 2 - 200, H + 60);
    placeTwips(ListPermitsUsed, W / 2 + 200, 0, W / 2 - 200, H + 60);
    const double arrowH = twipsOf(BtnAddPermit->height());
    // The arrows sit evenly above and below the middle. With H = 3605 and an arrow height of 375
    // the centred top is 1615, and moving it by 425 gives 1190 and 2040.
    placeTwips(BtnAddPermit, W / 2 - 170, (H - arrowH) / 2 - (arrowH + 50), 340, arrowH);
    placeTwips(BtnDelPermit, W / 2 - 170, (H - arrowH) / 2 + (arrowH + 50), 340, arrowH);
}

void F_UserPermitsH::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeForm();
}

void F_UserPermitsH::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centres the window at its first show only, so one that was moved, hidden and shown again
    // keeps its place.
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    CenterOnOwner(this);
    ResizeForm();
}

void F_UserPermitsH::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadForm(this);
}

void F_UserPermitsH::unload() {
    UnloadForm(this);
}

// The page left behind is disabled as well as hidden. The role lists are read when their tab
// opens, which spares the database while only the card is in use.
void F_UserPermitsH::TabClick(int selected) {
    for (int i = 0; i < 2; ++i) {
        QWidget* page = PageUserTab[i];
        if (i == selected) {
            ArrangeTabPages();
            page->setEnabled(true);
            page->show();
            page->raise();
            if (i == 1)
                LoadUserPermitLists();
        } else {
            page->setEnabled(false);
            page->hide();
        }
    }
}

// Reloads the role lists only while their tab is in front; otherwise TabClick does it when the tab
// is opened. A node that yields no user card empties both lists.
void F_UserPermitsH::NodeClick(const NodePtr& node) {
    if (!node)
        return;
    if (ShowUserCard(NodeKeyToId(node->Key()))) {
        if (tabStrip->currentIndex() == 1)
            LoadUserPermitLists();
    } else {
        ClearUserPermitLists();
    }
}

// Returns true only when the user was loaded and is now the selected one. An id without a value
// deselects: the name is emptied and the id becomes 0, which the other methods read as nobody. A
// database error is shown in a box and counts as false.
bool F_UserPermitsH::ShowUserCard(const Variant& id) {
    try {
        if (!HasValue(id)) {
            m_selectedUserName.clear();
            m_selectedUserId = 0;
            return false;
        }
        C_Users& u = users();
        if (!u.LoadData(id))
            return false;
        m_selectedUserId = id.toInt();
        m_selectedUserName = NzString(u.User);
        // The stored password stays in the database; the box takes a new one.
        UserPwd->clear();
        // Kept as the reference for the Esc question, which compares the box with it.
        m_shownEmail = NzString(u.EMAIL);
        UserEmail->setText(m_shownEmail);
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

void F_UserPermitsH::LoadUserPermitLists() {
    if (m_selectedUserName.isEmpty())
        return;
    C_Permits& p = permits();
    // Must come first: both list boxes are filled from the roles this call loads into the permits
    // object.
    p.LoadUserAddedPermits(m_selectedUserName);
    p.LoadNotAddedToListBox(ListPermitsNotUsed);
    p.LoadUserAddedToListBox(ListPermitsUsed);
}

void F_UserPermitsH::ClearUserPermitLists() {
    ListPermitsNotUsed->clear();
    ListPermitsUsed->clear();
}

void F_UserPermitsH::SaveUserCard() {
    if (!UserRights::Ask(RightsCommand::SaveUserCard))
        return;
    C_Users& u = users();
    // An empty box keeps the stored password: Save keeps the hash it is given back.
    Variant password = Variant(UserPwd->text());
    // LoadData overwrites the fields of the shared object, so it has to run before the card's
    // values are assigned below.
    if (UserPwd->text().isEmpty() && m_selectedUserId != 0 && u.LoadData(Variant(m_selectedUserId)))
        password = u.PWD;
    u.USER_ID = Variant(m_selectedUserId);
    u.User = BlankToNull(Variant(m_selectedUserName));
    u.EMAIL = BlankToNull(Variant(UserEmail->text()));
    u.PWD = BlankToNull(password);
    // Emptied so that a text found after Save belongs to this attempt and not to an earlier one.
    u.ErrMessage.clear();
    const bool saved = u.Save();
    // Save's own refusals, and a lock wait given up, have shown their box already.
    if (!saved && !m_selectedUserName.isEmpty() && !u.ErrMessage.isEmpty()) {
        QString text = QStringLiteral("The user card of %1 was not saved").arg(m_selectedUserName);
        if (!u.ErrMessage.isEmpty())
            text += QStringLiteral(": ") + u.ErrMessage;
        MsgBox(text, vbExclamation);
        return;
    }
    if (saved) {
        // With the box empty and the reference renewed, the card counts as stored and Esc closes
        // without asking.
        UserPwd->clear();
        m_shownEmail = UserEmail->text();
    }
}

// Moves the selected role between the boxes first and stores it afterwards. The selection is
// tested before the right, so pressing an arrow with nothing selected shows no refusal.
void F_UserPermitsH::movePermit(QListWidget* from, QListWidget* to, bool add) {
    if (from->selectedItems().isEmpty() ||
        !UserRights::Ask(add ? RightsCommand::GiveRole : RightsCommand::TakeRole))
        return;
    // The id comes with the moved item; without one there is nothing to store.
    const Variant permitId = MoveListBoxItem(from, to);
    if (!HasValue(permitId))
        return;
    C_Permits& p = permits();
    const Variant name(m_selectedUserName);
    const bool stored = add ? p.AddUserPermit(permitId, name, Variant(QString()))
                            : p.RemUserPermit(permitId, name, Variant(QString()));
    // The lists show what is stored, not what the failed move put there.
    if (!stored)
        LoadUserPermitLists();
}

void F_UserPermitsH::AddPermit() {
    movePermit(ListPermitsNotUsed, ListPermitsUsed, true);
}

void F_UserPermitsH::DelPermit() {
    movePermit(ListPermitsUsed, ListPermitsNotUsed, false);
}

// After the confirmation, adds a user under the first free default name and then hangs its node in
// the tree. The new user is not selected, so the card keeps showing the previous one.
void F_UserPermitsH::CreateNewUser() {
    if (!UserRights::Ask(RightsCommand::AddUser))
        return;
    try {
        if (MsgBox(QStringLiteral("נא לאשר הוספת משתמש חדש למערכת"), vbOKCancel | vbExclamation) ==
            vbCancel)
            return;
        C_Users& u = users();
        u.User = Variant(QStringLiteral("New User"));
        // The result is not needed, because the method also puts the free name into User.
        u.GetNewUserName();
        // The object still holds the fields of the last card shown, stored hash included; without
        // these two lines the new user would inherit them.
        u.PWD = Variant(QString());
        u.EMAIL = Variant(QString());
        u.ErrMessage.clear();
        if (!u.Add()) {
            if (!u.ErrMessage.isEmpty())
                MsgBox(u.ErrMessage, vbExclamation);
            return;
        }
        // Only after Add has succeeded is USER_ID that of the new user. Id 12 gives the key "U12",
        // the form that AfterLabelEdit and DelSelectedUser rely on.
        NodePtr node =
            tvUsers->Add(kRootKey, tvwChild, QStringLiteral("U%1").arg(u.USER_ID.toInt()),
                         NzString(u.User), kUserImage, kUserImage);
        node->EnsureVisible();
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

// Stores the typed name at once. A refused rename, for instance to a name another user has, sets
// cancel so that the tree drops the new text.
void F_UserPermitsH::AfterLabelEdit(int* cancel, QString* newString) {
    const NodePtr node = tvUsers->SelectedItem();
    if (!node || !node->Key().startsWith(QLatin1Char('U')))
        return;
    C_Users& u = users();
    const Variant id = NodeKeyToId(node->Key());
    u.USER_ID = id;
    u.User = Variant(*newString);
    if (!u.UpdateName()) {
        *cancel = 1;
        return;
    }
    // The roles are read and written by name, so the remembered name must follow when the renamed
    // user is the one on the card.
    if (id.isNumeric() && id.toInt() == m_selectedUserId)
        m_selectedUserName = *newString;
}

// Deletes the user shown on the card, by m_selectedUserId, after the right and the confirmation.
// The node goes only once the database has deleted the user, so a failure leaves the tree as it
// was.
void F_UserPermitsH::DelSelectedUser() {
    if (!UserRights::Ask(RightsCommand::DeleteUser))
        return;
    if (MsgBox(QStringLiteral("משתמש וכל הגדרותיו ימחקו, נא לאשר פעולה"),
               vbOKCancel | vbCritical) == vbCancel)
        return;
    C_Users& u = users();
    u.USER_ID = Variant(m_selectedUserId);
    if (!u.Del())
        return;
    // By key: a user may carry the root's text.
    if (const NodePtr gone = tvUsers->Find(QStringLiteral("U%1").arg(m_selectedUserId)))
        tvUsers->Remove(gone);
    m_tree.SelectFirstRootChild();
    // Called directly to bring the card and the role lists over to the newly selected user.
    NodeClick(m_tree.SelectedItem());
}

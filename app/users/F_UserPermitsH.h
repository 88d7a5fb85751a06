#pragma once

#include "C_Tree.h"

#include "app/widgets/TreeNode.h"

#include "platform/core/Variant.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class C_Permits;
class C_Users;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QToolBar;
class Splitter;
class TreeCtl;

// The users and permits manager: users are added, renamed and deleted in
// the tree, their e-mail address and password are edited on the card and
// roles are given and taken on the second tab. Changes are stored at once.
// Once an administrator exists, only an administrator may change anything;
// the controls follow each change of user while the window is open, and
// every command asks the user's rights again when it writes.
//
// The stored password never reaches the card: an empty password box keeps
// the stored one, a typed password replaces it (stored as a hash).
class F_UserPermitsH : public QWidget {
    Q_OBJECT
public:
    // The loaded manager, or a new one.
    static F_UserPermitsH* Load(QWidget* owner = nullptr);
    explicit F_UserPermitsH(QWidget* owner = nullptr);
    ~F_UserPermitsH() override;

    // Toolbar buttons by their 1-based index.
    enum Button {
        btnAddNewUser = 1,
        btnEditName = 2,
        btnDelUser = 3,
        btnPlaceholder = 4,
        btnExit = 5
    };

    QToolBar* T_BAR;
    Splitter* VSplitter;
    TreeCtl* tvUsers;
    QWidget* tabUserCard;
    QTabBar* tabStrip;
    QWidget* PageUserTab[2];
    QLabel* Label1;
    QLineEdit* UserPwd;
    QLabel* Label2;
    QLineEdit* UserEmail;
    QPushButton* btnSaveUserCard;
    QListWidget* ListPermitsNotUsed;
    QPushButton* BtnAddPermit;
    QPushButton* BtnDelPermit;
    QListWidget* ListPermitsUsed;

    QAction* ToolButton(int index) const;
    // The user whose card is shown: 0 and "" when none.
    int32_t SelectedUserId() const { return m_selectedUserId; }
    QString SelectedUserName() const { return m_selectedUserName; }
    // True when the current user may only look.
    bool IsReadOnly() const { return m_readOnly; }

    // The commands, as the toolbar and buttons call them.
    void CreateNewUser();
    void DelSelectedUser();
    void SaveUserCard();
    void AddPermit();
    void DelPermit();
    void NodeClick(const NodePtr& node);
    void TabClick(int index);
    void ArrangeTabPages();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void DefineToolbar();
    void ButtonClick(int index);
    void ApplyUserRights();
    void ResizeForm();
    bool ShowUserCard(const Variant& id);
    void LoadUserPermitLists();
    void ClearUserPermitLists();
    void AfterLabelEdit(int* cancel, QString* newString);
    void movePermit(QListWidget* from, QListWidget* to, bool add);
    void unload();

    C_Users& users();
    C_Permits& permits();

    std::unique_ptr<C_Users> m_users;
    std::unique_ptr<C_Permits> m_permits;
    C_Tree m_tree;
    std::vector<QAction*> m_buttons;
    int32_t m_selectedUserId = 0;
    QString m_selectedUserName;
    // The e-mail address as the card was shown or last saved.
    QString m_shownEmail;
    bool m_readOnly = false;
    bool m_placed = false;
};

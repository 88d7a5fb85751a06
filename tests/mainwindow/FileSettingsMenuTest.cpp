#include "PaneFixture.h"

#include "app/foundation/F_SysActiveTaskEnum.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/Module1.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/frmAbout_E.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/F_LoginR.h"
#include "app/widgets/TreeCtl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// What the program's login dialog is given when it opens: a name and a
// password to type and OK, or nothing (Cancel).
struct LoginTyping {
    QString name;
    QString password;
    int runs = 0;
    // The reason the dialog showed for a failed login.
    QString failure;
};

// The program's own login dialog over the users of the database; the test
// types into it instead of a person.
class TypingLogin : public IF_LoginR {
public:
    explicit TypingLogin(LoginTyping& typing) : m_typing(typing) {}
    void ShowModal(QWidget* owner) override {
        ++m_typing.runs;
        m_typing.failure.clear();
        F_LoginR dialog(owner);
        QTimer::singleShot(0, &dialog, [&] {
            if (m_typing.name.isEmpty()) {
                dialog.btnCancel->click();
                return;
            }
            dialog.UserName->setText(m_typing.name);
            dialog.Password->setText(m_typing.password);
            dialog.btnOk->click();
            // A failed login keeps the dialog open with its reason.
            if (dialog.isVisible()) {
                m_typing.failure = dialog.lblStatus->text();
                dialog.btnCancel->click();
            }
        });
        dialog.exec();
    }

private:
    LoginTyping& m_typing;
};

// The File and Options menus' commands on a database of each engine, with
// the program's users, roles and login dialog.
class FileSettingsMenuTest : public PaneTest {
protected:
    void startWithUsers() {
        addUser("dana", "dana-pw", false);
        addUser("boss", "boss-pw", true);
        addFolderRow(1, "Shared place");
        const struct {
            int32_t id;
            Variant user;
            int shared;
        } links[] = {{1, Variant(QStringLiteral("dana")), 0},
                     {2, Variant(QStringLiteral("boss")), 0},
                     {3, Variant::null(), 0},
                     {4, Variant(QStringLiteral("0")), 0},
                     {5, Variant(QStringLiteral("boss")), -1}};
        for (const auto& l : links) {
            addLinkWithId(l.id, 1, QStringLiteral("link %1").arg(l.id),
                          QStringLiteral("/docs/%1.txt").arg(l.id));
            exec(QStringLiteral("UPDATE T_LINKS SET UserName=?, SHARED=? WHERE LINK_ID=?"),
                 {l.user, Variant(int32_t(l.shared)), Variant(l.id)});
        }
        startWithProgramLogin();
        clickNode(node(1));
    }
    void addUser(const QString& name, const QString& password, bool admin) {
        C_Users users;
        users.User = name;
        users.PWD = password;
        ASSERT_TRUE(users.Add()) << users.ErrMessage.toStdString();
        if (admin) {
            ASSERT_TRUE(C_Permits().AddUserPermit(Variant(int32_t{1}), Variant(name), Variant()));
        }
    }
    void startWithProgramLogin() {
        w = makeWindow([this](MainWindowServices& s) {
            s.users = std::make_unique<ProgramUsers>();
            s.login = std::make_unique<TypingLogin>(typing);
        });
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void logIn(const QString& name, const QString& password) {
        typing.name = name;
        typing.password = password;
        w->MenuItem("mbtLogin")->trigger();
    }
    QString userStatus(const QString& user, const char* rights) const {
        return gVersionText + ". user " + user + QString::fromLatin1(rights);
    }

    LoginTyping typing;
};

} // namespace

LINK_LIST_ENGINES(FileSettingsMenuTest);

TEST_P(FileSettingsMenuTest, EachCommandOpensWhatItNames) {
    start();
    struct Case {
        const char* item;
        const char* form;
        bool visible;
        // Owned by the main window, or a window of its own.
        bool owned;
    };
    const Case cases[] = {
        {"mbtBasisListManagement", "frmBasisListManage", true, false},
        {"mbtCustomDataFields", "frmManageCustomFields", false, true},
        {"mbtReports", "frm_ReportList", false, true},
        {"mbtIconform", "F_IconAdd", false, true},
        {"mbtUsers", "F_UserPermitsH", true, true},
        {"mbtConception", "F_SysActiveTaskEnum", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(w->MenuItem(c.item)->isVisible(), c.visible);
        w->RunMenuCommand(c.item);
        QWidget* shown = LoadedForm(QString::fromLatin1(c.form));
        ASSERT_NE(shown, nullptr) << c.form;
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(shown->isModal());
        EXPECT_EQ(shown->parentWidget(), c.owned ? w.get() : nullptr);
        w->RunMenuCommand(c.item);
        EXPECT_EQ(LoadedForm(QString::fromLatin1(c.form)), shown) << "one instance";
        if (qstrcmp(c.item, "mbtConception") == 0) {
            // The window list names the program's own windows.
            auto* spy = static_cast<F_SysActiveTaskEnum*>(shown);
            QTest::mouseClick(spy->btnRefre, Qt::LeftButton);
            EXPECT_FALSE(spy->lvwParent
                             ->findItems(QString::fromLatin1(F_MAIN::kCaption), Qt::MatchExactly, 2)
                             .isEmpty());
        }
        UnloadForm(shown);
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

TEST_P(FileSettingsMenuTest, LogInAsNewUserAppliesTheRoleAndReloadsTheList) {
    startWithUsers();
    ASSERT_EQ(typing.runs, 0) << "the silent login asks nothing";
    struct Case {
        const char* name;
        const char* password;
        const char* user;
        const char* rights;
        int16_t canAdd;
        QStringList keys;
    };
    const Case cases[] = {
        {"dana", "dana-pw", "dana", ":General user", 0, {"L1", "L3", "L4", "L5"}},
        {"boss", "boss-pw", "boss", ":Administrator", -1, {"L1", "L2", "L3", "L4", "L5"}},
        // A failed login, then Cancel: the previous user and rights stay.
        {"dana", "wrong", "boss", ":Administrator", -1, {"L1", "L2", "L3", "L4", "L5"}},
        {"", "", "boss", ":Administrator", -1, {"L1", "L2", "L3", "L4", "L5"}},
        {"boss", "boss-pw", "boss", ":Administrator", -1, {"L1", "L2", "L3", "L4", "L5"}},
        {"dana", "dana-pw", "dana", ":General user", 0, {"L1", "L3", "L4", "L5"}},
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.password);
        logIn(c.name, c.password);
        EXPECT_EQ(typing.runs, ++runs) << "the dialog opens although a user is logged in";
        EXPECT_EQ(typing.failure.isEmpty(), qstrcmp(c.password, "wrong") != 0);
        EXPECT_EQ(gUserName, c.user);
        EXPECT_EQ(w->Panel1Text(), userStatus(c.user, c.rights));
        EXPECT_EQ(gCanAddFolders, c.canAdd);
        EXPECT_EQ(gCanDeleteFolders, c.canAdd);
        EXPECT_EQ(paneKeys(), c.keys);
    }

    // Without users there is nobody to log in as: no dialog, the rights are
    // reported.
    exec(QStringLiteral("DELETE FROM T_USERS"));
    logIn("boss", "boss-pw");
    EXPECT_EQ(typing.runs, runs);
    EXPECT_EQ(w->Panel1Text(), userStatus("dana", ":General user"));
    EXPECT_EQ(gLoggedIn, -1);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

TEST_P(FileSettingsMenuTest, LogOffLeavesGuestRightsAndAListWithoutPrivateLinks) {
    startWithUsers();
    logIn("boss", "boss-pw");
    ASSERT_EQ(paneKeys(), (QStringList{"L1", "L2", "L3", "L4", "L5"}));
    ASSERT_EQ(gCanAddFolders, -1);

    w->MenuItem("mbtLogoff")->trigger();
    EXPECT_EQ(w->Panel1Text(), gVersionText + ". user : Guest rights ");
    EXPECT_TRUE(gUserName.isEmpty());
    EXPECT_EQ(gUserRole, 2);
    EXPECT_EQ(gCanAddFolders, 0);
    EXPECT_EQ(gCanDeleteFolders, 0);
    EXPECT_EQ(gLoggedIn, -1);
    EXPECT_EQ(paneKeys(), (QStringList{"L3", "L4", "L5"})) << "private links of both users go";
    EXPECT_EQ(w->TV_FOLDERS->SelectedItem(), node(1));

    // The rights stay withdrawn: a new folder is refused.
    w->RunMenuCommand("Mbt_Add_FOLDER");
    EXPECT_EQ(boxes().lastText(), "Current user have no rights to add folder");
    EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS").size(), 1);

    // Open in the tray shows the window without asking for a login.
    w->hide();
    w->RunMenuCommand("Mbt_Show");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(typing.runs, 1);
    EXPECT_EQ(gCanAddFolders, 0);
    EXPECT_EQ(gCanDeleteFolders, 0);

    // Only a new login brings rights back.
    logIn("boss", "boss-pw");
    EXPECT_EQ(gCanAddFolders, -1);
    EXPECT_EQ(paneKeys(), (QStringList{"L1", "L2", "L3", "L4", "L5"}));
}

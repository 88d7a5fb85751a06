/*
 * Drives the main window's File and Options menu commands from log-in to database switch, and
 * checks what they leave in open windows, session globals and stored rows. The first fixture fills
 * a database with users and links, loads a window with the real user store, and answers the login
 * dialog from text set beforehand. The second adds another database and a vocabulary of windows,
 * events and actions, so a test can open a window, let the session change beneath it, and then act
 * on it. Message boxes block, so answers and callbacks are queued before the click that raises
 * them.
 */
#include "PaneFixture.h"

#include "DatabaseContent.h"
#include "ProgramDatabase.h"

#include "app/cards/frmAuthors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/DB_CONNECT.h"
#include "app/data/UpgradeSteps.h"
#include "app/doccard/F_LinkCard.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/F_SysActiveTaskEnum.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/Module1.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/frmAbout_E.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/options/F_Options.h"
#include "app/search/LinkFindForm.h"
#include "app/search/LinkFindWindows.h"
#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/F_LoginR.h"
#include "app/users/F_UserPermitsH.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"
#include "platform/ado/Transaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

// What the program's login dialog is given when it opens: a name and a
// password to type and OK, or nothing (Cancel).
struct LoginTyping {
    // An empty name makes the dialog press Cancel; the password is then ignored. Both fields are
    // set before the menu command that opens the dialog.
    QString name;
    QString password;
    // Grows by one each time the dialog is opened, whatever its outcome, so an unchanged count
    // proves that a command asked for no login.
    int runs = 0;
    // The reason the dialog showed for a failed login.
    QString failure;
};

// The program's own login dialog over the users of the database; the test
// types into it instead of a person.
class TypingLogin : public IF_LoginR {
public:
    // Keeps a reference, because the window takes ownership of this object while the test goes on
    // changing the name and password between logins.
    explicit TypingLogin(LoginTyping& typing) : m_typing(typing) {}
    // The typing is queued before exec() and runs inside the dialog's own event loop, since exec()
    // returns only once the dialog has closed. With the dialog as the timer's context, the
    // callback cannot run after the dialog is gone. Both the refused login and the empty name end
    // in Cancel, so the call does not wait for a person.
    void ShowModal(QWidget* owner) override {
        ++m_typing.runs;
        // Cleared on each opening, so a reason left by an earlier refused login is not taken for
        // one from this login.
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
                // The text has to be read before Cancel: the dialog is a local of this method and
                // its label goes with it.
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
    // Builds the users and links first and loads the window last, so that its start-up already
    // finds them. Clicking folder 1 at the end fills the list that the tests read with paneKeys().
    void startWithUsers() {
        addUser("dana", "dana-pw", false);
        addUser("boss", "boss-pw", true);
        addFolderRow(1, "Shared place");
        // One link for each visibility case. Links 1 and 2 are private to dana and boss, 3 has no
        // owner, 4 has the owner "0", which counts as none, and 5 belongs to boss but is shared
        // (-1). So dana sees 1, 3, 4 and 5, the administrator boss sees all five, and a guest sees
        // 3, 4 and 5.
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
    // Stores the user through the program's own class, so that the login dialog can check the
    // password later. A failed ASSERT here leaves only this helper, not the test that called it.
    void addUser(const QString& name, const QString& password, bool admin) {
        C_Users users;
        users.User = name;
        users.PWD = password;
        ASSERT_TRUE(users.Add()) << users.ErrMessage.toStdString();
        if (admin) {
            // Permit 1 is the administrator role: boss, who gets it, is reported as
            // ":Administrator", while dana, without it, is a ":General user".
            ASSERT_TRUE(C_Permits().AddUserPermit(Variant(int32_t{1}), Variant(name), Variant()));
        }
    }
    // The user store and the login dialog are put in before Form_Load(), because loading already
    // performs the silent login. The window is then shown and waited for, as later checks depend
    // on its being visible.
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
    // Returns after the dialog has closed, because the menu command runs it modally. Callers can
    // check the outcome straight away, and a refused login looks like a cancelled one except for
    // typing.failure.
    void logIn(const QString& name, const QString& password) {
        typing.name = name;
        typing.password = password;
        w->MenuItem("mbtLogin")->trigger();
    }
    // The rights text brings its own colon: "dana" with ":General user" gives the version text
    // followed by ". user dana:General user". The texts for a guest and for nobody logged in are
    // built differently, so the tests spell those out.
    QString userStatus(const QString& user, const char* rights) const {
        return gVersionText + ". user " + user + QString::fromLatin1(rights);
    }

    // Shared by the test, which writes the name and password, and the TypingLogin in the window,
    // which reads them and writes back the run count and the failure.
    LoginTyping typing;
};

} // namespace

LINK_LIST_ENGINES(FileSettingsMenuTest);

// Runs each command twice: the first must open a visible, non-modal form with the expected parent,
// the second must find that same form instead of making another. Items expected to be hidden are
// run as well, since RunMenuCommand() takes the item's name and does not need a visible entry to
// click.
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
        // Unloaded before the next case, so that no form from this case is still open when the
        // following command is checked.
        UnloadForm(shown);
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

// Walks one window through a chain of logins in which each case starts from the state the last one
// left. The order matters: the refused and the cancelled login expect boss's rights only because
// boss logged in just before them.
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
    // Each case opens the dialog exactly once, the refused one included, as ShowModal() cancels
    // after the failure instead of trying again. After the six cases the count is 6, and it must
    // still be 6 after the attempt without users.
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.password);
        logIn(c.name, c.password);
        EXPECT_EQ(typing.runs, ++runs) << "the dialog opens although a user is logged in";
        // Only the wrong password may leave a reason. The cancelled case has an empty password,
        // which differs from "wrong", so it must show no failure.
        EXPECT_EQ(typing.failure.isEmpty(), qstrcmp(c.password, "wrong") != 0);
        EXPECT_EQ(gUserName, c.user);
        EXPECT_EQ(w->Panel1Text(), userStatus(c.user, c.rights));
        // The flags hold -1 for a granted right and 0 for a withheld one, so comparing with 1 or
        // treating them as a C++ bool would mislead.
        EXPECT_EQ(gCanAddFolders, c.canAdd);
        EXPECT_EQ(gCanDeleteFolders, c.canAdd);
        EXPECT_EQ(paneKeys(), c.keys);
    }

    // Without users there is nobody to log in as: no dialog, the rights are
    // reported.
    exec(QStringLiteral("DELETE FROM T_USERS"));
    logIn("boss", "boss-pw");
    EXPECT_EQ(typing.runs, runs);
    // The status still names dana because the last case logged dana in; the attempt as boss
    // changes nothing once the user table is empty.
    EXPECT_EQ(w->Panel1Text(), userStatus("dana", ":General user"));
    EXPECT_EQ(gLoggedIn, -1);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

// Follows one window through log-off, a refused command, a show from the tray and a new login, to
// prove that the withdrawn rights do not creep back on the way.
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
    // Log-off leaves this flag at -1, so it cannot be used to tell a named user from a guest; the
    // empty gUserName and role 2 do that.
    EXPECT_EQ(gLoggedIn, -1);
    EXPECT_EQ(paneKeys(), (QStringList{"L3", "L4", "L5"})) << "private links of both users go";
    // The list is reloaded with fewer links, but the folder selection has to survive the reload.
    EXPECT_EQ(w->TV_FOLDERS->SelectedItem(), node(1));

    // The rights stay withdrawn: a new folder is refused.
    w->RunMenuCommand("Mbt_Add_FOLDER");
    EXPECT_EQ(boxes().lastText(), "Current user have no rights to add folder");
    // The row count backs up the box text: the one folder is still the one the fixture made.
    EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_FOLDERS").size(), 1);

    // Open in the tray shows the window without asking for a login.
    w->hide();
    w->RunMenuCommand("Mbt_Show");
    EXPECT_TRUE(w->isVisible());
    // The single run is boss's login at the start of the test, so showing the window again has not
    // opened the dialog.
    EXPECT_EQ(typing.runs, 1);
    EXPECT_EQ(gCanAddFolders, 0);
    EXPECT_EQ(gCanDeleteFolders, 0);

    // Only a new login brings rights back.
    logIn("boss", "boss-pw");
    EXPECT_EQ(gCanAddFolders, -1);
    EXPECT_EQ(paneKeys(), (QStringList{"L1", "L2", "L3", "L4", "L5"}));
}

// ---- Windows left open while the session moves on -----------------------------------

namespace {

// The failure traces print these three enums as plain numbers counted from 0 in the order written:
// "window 2, event 4, action 0" means Card, RowLocked, Save. Reordering the names changes how such
// a trace is read.
enum class SessionWindow { Search, List, Card, UsersAndPermits, Options, BasisLists, Authors };
enum class SessionEvent { LogOff, LogInAsAnother, RoleTakenAway, DatabaseSwitched, RowLocked };
enum class SessionAction { Save, Delete, ShowCard };

// The users root and boss (administrators) and dana, the links of
// FileSettingsMenuTest, boss logged in; a second database of the same engine
// for Options to switch to, with a link 1 and a user of its own.
class SessionWindowsTest : public FileSettingsMenuTest {
protected:
    // A skip or a fatal failure in the base SetUp() ends only that call, so it is checked here
    // before anything touches a database that may not be there.
    void SetUp() override {
        FileSettingsMenuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startWithUsers();
        // Matches the lookups further down, which ask for the search and options windows with 2
        // and for the card with Qt::LeftToRight.
        gUiDirection = 2;
        // A second administrator keeps the database from being left without one when the
        // RoleTakenAway event deletes boss's permit.
        exec(QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName) VALUES (9, 'root')"));
        exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, 'root')"));
        exec(QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (1, 'A author')"));
        CreateUpgradedDatabase(other, GetParam(), home().path(QStringLiteral("other.db")));
        other.exec(QStringLiteral(
            "CREATE TABLE T_USERS (USER_ID INT NOT NULL, CONSTRAINT pkUserID PRIMARY KEY "
            "(USER_ID), UserName TEXT (20) NULL, UserPwd TEXT (128) NULL, EMAIL TEXT (80) NULL, "
            "FAILED_LOGINS INT NULL, LAST_FAILED_LOGIN BIGINT NULL, LOGIN_WAIT_UNTIL BIGINT "
            "NULL)"));
        // The numbers repeat those of the first database on purpose: folder 1, links 1 and 3,
        // author 1, and user 2, the number under which dana is selected in the users window. A
        // window that kept an old number after a switch would therefore hit a real row here, and
        // the comparison of contents would show it.
        other.execAll(
            {QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES "
                            "(1, 'B folder')"),
             QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NO, NAME, PATH) "
                            "VALUES (1, 1, 1, 'B link', '/b/1.txt')"),
             QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NO, NAME, PATH) "
                            "VALUES (3, 1, 2, 'B link 3', '/b/3.txt')"),
             QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName) VALUES (2, 'dave')"),
             QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (1, 'B author')"),
             QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName) VALUES (3, 'eve')")});
    }
    // The transaction has to end before the connection it runs on is closed, and both have to be
    // gone before the base class takes the fixture down.
    void TearDown() override {
        lockHolder.reset();
        if (holder)
            holder->Close();
        FileSettingsMenuTest::TearDown();
    }

    // Opens the window as a user would and fills it with something the session change can make
    // stale: search hits, link 3 on the card, dana in the users window, or the first author.
    // Returns null when the window did not come up, which callers assert on.
    QWidget* open(SessionWindow window) {
        switch (window) {
        case SessionWindow::Search: {
            LinkFindForm* search = ShowLinkFindWindow(2);
            if (!search)
                return nullptr;
            search->Find_STRING->setText(QStringLiteral("link"));
            search->ButFind->click();
            return search;
        }
        case SessionWindow::List:
            return w.get();
        case SessionWindow::Card:
            selectRows({QStringLiteral("L3")});
            w->RunMenuCommand(QStringLiteral("Mbt_LinkCard"));
            return LoadedDocCardForm(Qt::LeftToRight);
        case SessionWindow::UsersAndPermits: {
            w->RunMenuCommand(QStringLiteral("mbtUsers"));
            auto* users = qobject_cast<F_UserPermitsH*>(LoadedForm("F_UserPermitsH"));
            if (users) {
                // Picks dana, so that the password typed later by act() belongs to someone other
                // than the boss who is logged in; changing it takes the administrator role.
                NodePtr dana = users->tvUsers->Node(QStringLiteral("U2"));
                users->tvUsers->SetSelectedItem(dana);
                users->NodeClick(dana);
            }
            return users;
        }
        case SessionWindow::Options:
            w->RunMenuCommand(QStringLiteral("Mbt_Options"));
            return F_Options::Loaded(2);
        case SessionWindow::BasisLists:
            w->RunMenuCommand(QStringLiteral("mbtBasisListManagement"));
            return LoadedForm("frmBasisListManage");
        case SessionWindow::Authors: {
            w->RunMenuCommand(QStringLiteral("mbtAuthors"));
            auto* authors = qobject_cast<frmAuthors*>(LoadedForm("frmAuthors"));
            if (authors && authors->lstAuthors->count() > 0)
                authors->lstAuthors->setCurrentRow(0);
            return authors;
        }
        }
        return nullptr;
    }

    // Changes the session beneath the window that open() returned, without touching that window
    // directly. What the window does in response is what the tests look at.
    void happen(SessionEvent event) {
        switch (event) {
        case SessionEvent::LogOff:
            w->MenuItem("mbtLogoff")->trigger();
            break;
        case SessionEvent::LogInAsAnother:
            logIn("dana", "dana-pw");
            break;
        case SessionEvent::RoleTakenAway:
            // root, in another session, takes boss's role away.
            exec(QStringLiteral("DELETE FROM T_UserPermits WHERE UserName='boss'"));
            break;
        case SessionEvent::DatabaseSwitched:
            switchTo(other);
            break;
        case SessionEvent::RowLocked:
            // Another session changes link 3 and has not committed yet.
            holder = std::make_unique<ado::Connection>(main().connect());
            // The transaction has to begin before the UPDATE, otherwise the change would be
            // committed at once and hold no lock. It stays open until a test rolls it back or
            // resets lockHolder, which must happen before this event runs again, as the line above
            // replaces the connection the transaction uses.
            lockHolder.emplace(*holder);
            holder->Execute(QStringLiteral("UPDATE T_LINKS SET NOTE='theirs' WHERE LINK_ID=3"));
            break;
        }
    }

    // Options, opened for it, switches the program to the database.
    void switchTo(const EngineDatabase& target) {
        // Goes through the real dialog, so the switch takes the same path as a user's. Apply
        // performs it and Cancel then closes the dialog. A server database is given by its name, a
        // file database by its path.
        w->RunMenuCommand(QStringLiteral("Mbt_Options"));
        F_Options* options = F_Options::Loaded(2);
        ASSERT_TRUE(options);
        QLineEdit* box = isServer() ? options->txtSqlDatabaseName : options->txtDatabasePath;
        box->selectAll();
        box->setText(isServer() ? target.params().database : target.path());
        options->cmdApply->click();
        options->cmdCancel->click();
    }

    // The action on the window, when it is still open; a lock box, when one
    // comes, is answered so.
    void act(SessionWindow window, SessionAction action, QWidget* shown, int lockAnswer) {
        // A window that the event closed or deleted gets no action. The test still compares the
        // contents afterwards, so the early return does not hide a write made during the closing.
        if (!shown || IsUnloaded(shown) || !shown->isVisible())
            return;
        switch (window) {
        case SessionWindow::Search: {
            auto* search = static_cast<LinkFindForm*>(shown);
            // The private link the window listed for the user who left.
            ListItem* row = nullptr;
            // The items are numbered from 1, so the loop runs up to and including Count(). If the
            // event took the link out of the results, no row matches and the action ends below.
            for (int i = 1; i <= search->LinkList->ListItems().Count(); ++i) {
                ListItem* item = search->LinkList->ListItems().Item(Variant(int32_t(i)));
                if (item->Text() == target)
                    row = item;
            }
            if (!row)
                return;
            search->LinkList->setSelectedItem(row);
            row->setSelected(true);
            if (action == SessionAction::Delete) {
                // Answers are used in the order they are queued: OK for the delete question, then
                // the reply for the lock box, if one is expected. They must be in place before the
                // delete starts, because each box blocks it until answered.
                boxes().answer(vbOK);
                if (lockAnswer)
                    boxes().answer(lockAnswer);
                search->Click_PbtDelete();
            } else {
                search->Click_PbtShowCard();
            }
            return;
        }
        case SessionWindow::List:
            // After a log-off the private link is no longer listed, so there is nothing to select.
            // After a role is taken away it is still listed, and the refusal has to come from the
            // write itself.
            if (paneRow(QStringLiteral("L%1").arg(targetId)) == nullptr)
                return;
            selectRows({QStringLiteral("L%1").arg(targetId)});
            if (action == SessionAction::Delete)
                boxes().answer(vbOK);
            w->RunMenuCommand(action == SessionAction::Delete ? QStringLiteral("Mbt_LinkDelete")
                                                              : QStringLiteral("Mbt_LinkCard"));
            return;
        case SessionWindow::Card: {
            auto* card = static_cast<F_LinkCard*>(shown);
            if (lockAnswer)
                boxes().answer(lockAnswer);
            card->LINK_NOTE->setPlainText(QStringLiteral("typed on the card"));
            card->Butt_OK->click();
            return;
        }
        case SessionWindow::UsersAndPermits: {
            auto* users = static_cast<F_UserPermitsH*>(shown);
            users->UserPwd->setText(QStringLiteral("taken-over"));
            users->btnSaveUserCard->click();
            return;
        }
        case SessionWindow::Options: {
            auto* options = static_cast<F_Options*>(shown);
            // Clicking flips the check box, so Apply has a changed security option to store,
            // whatever the setting was before.
            options->CheckLoginOnStart->click();
            options->cmdApply->click();
            return;
        }
        case SessionWindow::BasisLists:
            return;
        case SessionWindow::Authors: {
            // The author the window listed, by its number.
            auto* authors = static_cast<frmAuthors*>(shown);
            if (action == SessionAction::Delete)
                authors->DeleteSelected();
            else if (QListWidgetItem* item = authors->lstAuthors->currentItem())
                item->setText(QStringLiteral("renamed"));
            return;
        }
        }
    }

    // The database the fixture starts on, named to contrast with the second one; it stays the same
    // database even while the program is switched to the other.
    const EngineDatabase& main() const { return ProgramDatabaseTest::db(); }

    EngineDatabase other;
    // Declared before lockHolder, so that on destruction the transaction goes first and the
    // connection it runs on second.
    std::unique_ptr<ado::Connection> holder;
    std::optional<ado::Transaction> lockHolder;
    // The link the actions aim at, by name and id.
    QString target;
    // Set together with target for each table row: the search window finds its link by name, the
    // main list by "L" and this id. It is 0 for windows that do not act on a link.
    int32_t targetId = 0;
};

} // namespace

// The rows that went ("-") and came ("+").
QStringList changes(const QStringList& before, const QStringList& after) {
    // Compares by membership, so the order of rows does not matter and a mere change in how often
    // an identical row occurs goes unnoticed. An updated row shows up twice: going from {a, b} to
    // {b, c} gives "- a" and "+ c".
    QStringList out;
    for (const QString& row : before)
        if (!after.contains(row))
            out << "- " + row;
    for (const QString& row : after)
        if (!before.contains(row))
            out << "+ " + row;
    return out;
}

LINK_LIST_ENGINES(SessionWindowsTest);

// Each table row logs in, opens a window, lets the event happen, acts on what is left of the
// window and compares both databases. The rows share one program and one pair of databases, so the
// end of the loop has to undo what the row did.
TEST_P(SessionWindowsTest, AWindowActsOnlyForTheDatabaseAndUserOfNow) {
    using W = SessionWindow;
    using E = SessionEvent;
    using A = SessionAction;
    struct Row {
        W window;
        E event;
        A action;
        const char* user; // logged in when the window opens
        int32_t link;     // the link acted on
        // The window is gone after the event.
        bool closed;
        // A box containing this text, or none.
        const char* box;
        // The one change expected in the first database, "" for none.
        const char* changed;
    };
    const Row table[] = {
        // A private link leaves every window at Log off or at another user's login.
        {W::Search, E::LogOff, A::ShowCard, "dana", 1, false, "", ""},
        {W::Search, E::LogInAsAnother, A::Delete, "boss", 2, false, "", ""},
        {W::List, E::LogOff, A::Delete, "dana", 1, false, "", ""},
        {W::Card, E::LogOff, A::Save, "boss", 3, true, "", ""},
        {W::Card, E::LogInAsAnother, A::Save, "boss", 3, true, "", ""},
        // A role taken away in another session counts at the next write.
        {W::UsersAndPermits, E::RoleTakenAway, A::Save, "boss", 0, false,
         "Only an administrator may change a user's password", ""},
        {W::Options, E::RoleTakenAway, A::Save, "boss", 0, false,
         "Only an administrator may change the security options", ""},
        {W::List, E::RoleTakenAway, A::Delete, "boss", 1, false,
         "Only an administrator may change the private links of another user", ""},
        // A database switch closes what the old one filled.
        {W::Search, E::DatabaseSwitched, A::Delete, "boss", 3, true, "", ""},
        {W::Card, E::DatabaseSwitched, A::Save, "boss", 3, true, "", ""},
        {W::UsersAndPermits, E::DatabaseSwitched, A::Save, "boss", 0, true, "", ""},
        {W::BasisLists, E::DatabaseSwitched, A::Save, "boss", 0, true, "", ""},
        {W::Authors, E::DatabaseSwitched, A::Delete, "boss", 0, true, "", ""},
        {W::Authors, E::DatabaseSwitched, A::Save, "boss", 0, true, "", ""},
        // A lock another session holds ends in a box after a few seconds.
        {W::Card, E::RowLocked, A::Save, "boss", 3, false, "was not stored. Try again?", ""},
        {W::Search, E::RowLocked, A::Delete, "boss", 3, false, "was not stored. Try again?", ""},
        // ... and Retry, once it is let go, stores the right row.
        {W::Card, E::RowLocked, A::Save, "boss", 3, false, "was not stored. Try again?",
         "3|typed on the card"},
    };
    // Taken once for the whole table, as no row may write to the second database; a stray write
    // would also show in the rows after it.
    const QStringList otherBefore = DatabaseContent(other);
    for (const Row& row : table) {
        SCOPED_TRACE(testing::Message()
                     << "window " << int(row.window) << ", event " << int(row.event) << ", action "
                     << int(row.action) << ", " << row.changed);
        logIn(QString::fromLatin1(row.user), QString::fromLatin1(row.user) + "-pw");
        ASSERT_EQ(gUserName, row.user);
        clickNode(node(1));
        targetId = row.link;
        target = QStringLiteral("link %1").arg(row.link);
        // A guarded pointer, because the event may delete the window; it then turns null, where a
        // plain pointer would dangle.
        QPointer<QWidget> shown = open(row.window);
        ASSERT_TRUE(shown);
        boxes().clear();
        happen(row.event);
        // Taken after the event, so that the event's own change, such as the deleted permit, is
        // not counted as something the window wrote.
        const QStringList before = DatabaseContent(main());
        // Widgets given to deleteLater() are destroyed only when such events are delivered, and
        // the test is not in an event loop here. Delivering them by hand settles whether the
        // window is gone before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!shown || IsUnloaded(shown) || !shown->isVisible(), row.closed);
        const bool retry = *row.changed != 0;
        int lockAnswer = 0;
        if (row.event == E::RowLocked) {
            lockAnswer = retry ? vbRetry : vbCancel;
            // The lock is let go while the box is up, before Retry is answered. Released earlier,
            // no box would come; not released, the second attempt would meet the same lock.
            if (retry)
                boxes().whileNextBoxUp([this] { lockHolder->Rollback(); });
        }
        act(row.window, row.action, shown, lockAnswer);
        if (*row.box) {
            EXPECT_TRUE(boxes().texts().join('\n').contains(QString::fromLatin1(row.box)))
                << boxes().texts().join('\n').toStdString();
        } else {
            EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
        }
        // Show Card on what the user may not see shows no card.
        if (row.action == A::ShowCard) {
            EXPECT_EQ(LoadedDocCardForm(Qt::LeftToRight), nullptr);
        }
        // Ends the other session's transaction without committing it, so its note "theirs" does
        // not appear as a change in the comparison. After a Retry row it was rolled back already.
        lockHolder.reset();
        if (!retry) {
            EXPECT_EQ(changes(before, DatabaseContent(main())), QStringList{}) << "nothing changed";
        } else {
            EXPECT_EQ(rows(QStringLiteral("SELECT LINK_ID, NOTE FROM T_LINKS WHERE LINK_ID=3")),
                      QStringList{QString::fromLatin1(row.changed)});
        }
        EXPECT_EQ(changes(otherBefore, DatabaseContent(other)), QStringList{})
            << "the other database is untouched";
        if (row.event == E::DatabaseSwitched) {
            // The switch ends boss's session and does not carry it over: the second database has
            // users of its own, and none of them has logged in.
            EXPECT_EQ(w->Panel1Text(), gVersionText + ". No user logged in: General user rights");
            switchTo(main());
        }
        // The next row starts from the whole state again.
        for (QWidget* left : QApplication::topLevelWidgets())
            if (left != w.get() && left->isVisible())
                left->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleting before inserting leaves exactly one permit for boss, whether or not this row's
        // event had removed it.
        exec(QStringLiteral("DELETE FROM T_UserPermits WHERE UserName='boss'"));
        exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, 'boss')"));
        boxes().clear();
    }
}

// Here the event strikes in the middle of saving: OK is clicked, a box comes up, and the log-off
// or switch happens while it waits. Once the box is answered, the save must notice that its
// session is over and write nothing.
TEST_P(SessionWindowsTest, ACardWhoseBoxIsUpClosesWithTheSessionAndStoresNothing) {
    enum class Box { Locked, ChangedElsewhere, NameCleaned };
    const struct {
        Box box;
        SessionEvent event;
        const char* text;
    } table[] = {
        {Box::Locked, SessionEvent::LogOff, "was not stored. Try again?"},
        {Box::Locked, SessionEvent::DatabaseSwitched, "was not stored. Try again?"},
        {Box::ChangedElsewhere, SessionEvent::LogOff, "changed or deleted since the card opened"},
        {Box::ChangedElsewhere, SessionEvent::DatabaseSwitched,
         "changed or deleted since the card opened"},
        // The box's only answer goes on to the write, which must not come.
        {Box::NameCleaned, SessionEvent::LogOff, "it is stored without it"},
        {Box::NameCleaned, SessionEvent::DatabaseSwitched, "it is stored without it"},
    };
    const QStringList otherBefore = DatabaseContent(other);
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "box " << int(row.box) << ", event " << int(row.event));
        logIn(QStringLiteral("boss"), QStringLiteral("boss-pw"));
        clickNode(node(1));
        QPointer<QWidget> shown = open(SessionWindow::Card);
        ASSERT_TRUE(shown);
        auto* card = static_cast<F_LinkCard*>(shown.data());
        boxes().clear();
        // Each setup provokes one box: a row locked by another session, a row changed and
        // committed since the card was opened, or a name the card has to clean.
        if (row.box == Box::Locked)
            happen(SessionEvent::RowLocked);
        if (row.box == Box::ChangedElsewhere)
            exec(QStringLiteral("UPDATE T_LINKS SET NOTE='theirs' WHERE LINK_ID=3"));
        card->LINK_NOTE->setPlainText(QStringLiteral("typed on the card"));
        // U+202E is the invisible right-to-left override character. The card takes it out of the
        // name and says so, which raises the box this case needs.
        if (row.box == Box::NameCleaned)
            card->LINK_NAME->setText(QStringLiteral("link 3") + QChar(0x202E));
        // Read after the setup, so the note "theirs" committed by the ChangedElsewhere case
        // belongs to the starting state and is not reported as stored by the card.
        const QStringList before = DatabaseContent(main());
        // Has to be registered before the click below, which does not return until its box has
        // been answered.
        boxes().whileNextBoxUp([&] { happen(row.event); });
        card->Butt_OK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(boxes().texts().join('\n').contains(QString::fromLatin1(row.text)))
            << boxes().texts().join('\n').toStdString();
        EXPECT_TRUE(!shown || IsUnloaded(shown) || !shown->isVisible()) << "the card closed";
        EXPECT_EQ(LoadedDocCardForm(Qt::LeftToRight), nullptr);
        lockHolder.reset();
        EXPECT_EQ(changes(before, DatabaseContent(main())), QStringList{}) << "nothing stored";
        EXPECT_EQ(changes(otherBefore, DatabaseContent(other)), QStringList{})
            << "the other database is untouched";
        if (row.event == SessionEvent::DatabaseSwitched)
            switchTo(main());
        // Clears the note left by the ChangedElsewhere case, so that the next card opens on the
        // same row content as the first.
        exec(QStringLiteral("UPDATE T_LINKS SET NOTE=NULL WHERE LINK_ID=3"));
        boxes().clear();
    }
}

// Options switching the running program to a database of an older build
// brings it to this build's schema as a start does; one a newer build
// brought further is refused with the start's box, left as it is, and the
// program stays on its own database.
TEST_P(SessionWindowsTest, ADatabaseSwitchedToIsUpgradedOrRefusedAsAtAStart) {
    // Reads the globals that name the current database, so the checks follow what the program uses
    // and not what the dialog's box shows.
    const auto inUse = [this] { return isServer() ? gSqlDatabaseName : gDbPath; };
    const QString mainName = inUse();
    const QString otherName = isServer() ? other.params().database : other.path();

    // An older build's: an index of a later version missing, the version behind.
    other.execAll({QStringLiteral("DROP INDEX idxLinksPath"),
                   QStringLiteral("UPDATE T_SCHEMA SET SCHEMA_VERSION=1")});
    // The switch itself has to run the upgrade: afterwards the version is the current one, the
    // dropped index is back, and no box has asked about it.
    switchTo(other);
    EXPECT_EQ(boxes().texts(), QStringList{});
    EXPECT_EQ(inUse(), otherName);
    EXPECT_EQ(other.rows(QStringLiteral("SELECT SCHEMA_VERSION FROM T_SCHEMA")),
              QStringList{QString::number(CurrentSchemaVersion())});
    EXPECT_TRUE(IndexExists(gDbPath, QStringLiteral("T_LINKS"), QStringLiteral("idxLinksPath")));
    switchTo(main());
    ASSERT_EQ(inUse(), mainName);

    // A newer build's.
    other.exec(
        QStringLiteral("UPDATE T_SCHEMA SET SCHEMA_VERSION=%1").arg(CurrentSchemaVersion() + 1));
    // Taken after the version was raised, so the comparison below shows only what the refused
    // switch might have written.
    const QStringList otherBefore = DatabaseContent(other);
    boxes().clear();
    switchTo(other);
    EXPECT_TRUE(boxes().texts().join('\n').contains(
        QStringLiteral("was brought to schema version %1 by a newer version of the program")
            .arg(CurrentSchemaVersion() + 1)))
        << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(inUse(), mainName) << "the program stays on its database";
    EXPECT_EQ(changes(otherBefore, DatabaseContent(other)), QStringList{});
    ASSERT_TRUE(node(1));
    // Both databases have a folder 1, so finding the node proves little; its text tells "Shared
    // place" from the "B folder" of the refused database.
    EXPECT_EQ(node(1)->Text(), "Shared place") << "the tree still shows its folders";
}

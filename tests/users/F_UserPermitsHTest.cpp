/*
 * Drives the users and permits manager through its toolbar, tree, user card and role lists, and
 * compares what it shows with the rows in T_USERS and T_UserPermits. SetUp fills the tables and
 * sets the current user, whose rights decide whether the form can edit, so tests that need another
 * user or other rows change them before open(). The helpers then act on the form by node key: "R"
 * is the root and "U" plus the user id is a user. Message boxes are answered in advance through
 * boxes(), and the texts shown are checked afterwards. Tests in which the window deletes itself
 * release it from the fixture first.
 */
#include "UsersDbTest.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/F_UserPermitsH.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/Splitter.h"
#include "app/widgets/TreeCtl.h"

#include "platform/crypto/PasswordHash.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Rows come out in list order, so comparing the result checks the order as well as the contents.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Selects rows whose text matches exactly and leaves the others as they are. If none matches,
// nothing is selected and the button clicked next has nothing to move.
void select(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            list->item(i)->setSelected(true);
}

} // namespace

// The manager over a users table with two users, "ann" holding the
// Administrator role; the current user is "ann" unless a test says otherwise.
class UserPermitsFormTest : public UsersDbTest {
protected:
    void SetUp() override {
        UsersDbTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so this one
        // has to stop by itself before it writes to a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        insertUser(1, "ann", Variant::null(), "ann@example.org");
        // This user gets no e-mail address, which userField() later reports as "<null>".
        insertUser(2, "ben", Variant::null());
        insertPermit(1, "ann");
        logInAs("ann");
    }
    void TearDown() override {
        // The form goes first and the database fixture last, so no window outlives the data it
        // works on.
        form.reset();
        F_ACTIVEX::Unload();
        UsersDbTest::TearDown();
    }

    // Makes a user current without a password check: it sets the name and loads the permits, but
    // leaves gLoggedIn and gUserRole alone. Call it before open(), as the tests for restricted and
    // unrestricted editing do.
    void logInAs(const QString& name) {
        gUserName = name;
        gPermits().LoadUserAddedPermits(name);
    }

    // The fixture owns the form, so the reference is good only until the next open(), a reset or
    // TearDown(). Events are processed once to let the window show and lay itself out before its
    // sizes are read.
    F_UserPermitsH& open() {
        form = std::make_unique<F_UserPermitsH>();
        form->show();
        QCoreApplication::processEvents();
        return *form;
    }

    // Lists the nodes as "key=text" in index order, counting from 1; the root is included, so two
    // users give three entries.
    QStringList userNodes() const {
        QStringList out;
        TreeCtl* tree = form->tvUsers;
        for (int i = 1; i <= tree->Count(); ++i)
            out << tree->Node(i)->Key() + "=" + tree->Node(i)->Text();
        return out;
    }

    // NodeClick() is called by hand after the selection moves, because it stands in for the mouse
    // click that fills the card and the role lists.
    void click(const QString& key) {
        NodePtr node = form->tvUsers->Node(key);
        form->tvUsers->SetSelectedItem(node);
        form->NodeClick(node);
    }

    // Renames the node by typing into the tree's editor, as the user does.
    void rename(const QString& key, const QString& text) {
        // The edit command works on the selected node, so the node is clicked first.
        click(key);
        form->ToolButton(F_UserPermitsH::btnEditName)->trigger();
        QLineEdit* editor = form->tvUsers->view()->viewport()->findChild<QLineEdit*>();
        // ASSERT leaves only this helper, not the test that called it; the test goes on and its
        // own checks then fail too.
        ASSERT_NE(editor, nullptr);
        // With the old text selected, typing replaces it instead of adding to it. An empty name
        // needs the Delete key, because keyClicks() with an empty string sends nothing and would
        // leave the old name.
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        // Return commits the edit, and it is this commit that makes the form store or refuse the
        // name.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The closed editor goes, so that the next rename finds the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the stored role ids as text, straight from the table, so a test sees what was saved
    // and not what the lists show. Sorting makes the order of insertion irrelevant: adding 2 and
    // then 1 still gives "1", "2".
    QStringList rolesOf(const QString& name) {
        return db().rows(QStringLiteral("SELECT PERMIT_ID FROM T_UserPermits WHERE UserName=? "
                                        "ORDER BY PERMIT_ID"),
                         {Variant(name)});
    }

    std::unique_ptr<F_UserPermitsH> form;
};
TALLYBOOK_DB_ENGINES(UserPermitsFormTest);

TEST_P(UserPermitsFormTest, LoadsTheToolbarTreeAndCard) {
    F_UserPermitsH& f = open();
    EXPECT_EQ(f.windowTitle(), "Users and Permits");
    // Toolbar buttons count from 1 and these arrays from 0, hence keys[i - 1]. The fourth entry is
    // the separator, with neither key nor tip.
    const char* keys[] = {"AddNewUser", "EditFoldName", "DelUser", "", "EXIT"};
    const char* tips[] = {"Open new item type folder", "Edit item type folder Name",
                          "Delete selected item type folder", "", "Close the window"};
    for (int i = 1; i <= 5; ++i) {
        ASSERT_NE(f.ToolButton(i), nullptr);
        EXPECT_EQ(f.ToolButton(i)->objectName(), keys[i - 1]);
        EXPECT_EQ(f.ToolButton(i)->toolTip(), tips[i - 1]);
        EXPECT_TRUE(f.ToolButton(i)->isEnabled());
    }
    EXPECT_TRUE(f.ToolButton(4)->isSeparator());
    EXPECT_EQ(userNodes(), (QStringList{"R=Users", "U1=ann", "U2=ben"}));
    // The root is selected at the start, yet no user is shown: the id stays 0 until a user node is
    // clicked.
    EXPECT_EQ(f.tvUsers->SelectedItem()->Key(), "R");
    EXPECT_EQ(f.VSplitter->SplitterPos(), 27);
    EXPECT_EQ(f.tabStrip->tabText(0), "User Card");
    EXPECT_EQ(f.tabStrip->tabText(1), "User Permits");
    EXPECT_TRUE(f.PageUserTab[0]->isVisible());
    EXPECT_FALSE(f.PageUserTab[1]->isVisible());
    EXPECT_EQ(f.UserPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.SelectedUserId(), 0) << "no card before a click";
    // The panes follow the form.
    const int before = f.tabUserCard->width();
    f.resize(f.width() + 150, f.height() + 60);
    QCoreApplication::processEvents();
    EXPECT_GT(f.tabUserCard->width(), before);
    EXPECT_GT(f.ListPermitsUsed->x(), f.BtnAddPermit->x());
    EXPECT_LT(f.BtnAddPermit->y(), f.BtnDelPermit->y()) << "--> above <--";
}

TEST_P(UserPermitsFormTest, TheCardShowsTheEmailButNeverTheStoredPassword) {
    C_Users setter;
    // SetUp() stored "ann" without a password. Loading her row before Save() makes this an update
    // of user 1, so only the password is new.
    ASSERT_TRUE(setter.LoadData(1));
    setter.PWD = "secret1";
    ASSERT_TRUE(setter.Save());
    F_UserPermitsH& f = open();
    click("U1");
    EXPECT_EQ(f.SelectedUserId(), 1);
    EXPECT_EQ(f.SelectedUserName(), "ann");
    EXPECT_EQ(f.UserEmail->text(), "ann@example.org");
    EXPECT_EQ(f.UserPwd->text(), "") << "the hash stays in the database";

    // An empty box keeps the password; the e-mail address is stored.
    f.UserEmail->setText("new@example.org");
    f.btnSaveUserCard->click();
    EXPECT_EQ(userField(1, "EMAIL"), "new@example.org");
    EXPECT_TRUE(gUsers().Login("ann", "secret1"));

    // A typed password replaces it, stored as a hash.
    f.UserPwd->setText("other2");
    // Saving also empties the password box again, as checked below, so the next save of this card
    // keeps the password unless a new one is typed.
    f.btnSaveUserCard->click();
    EXPECT_TRUE(crypto::IsPasswordHash(userField(1, "UserPwd")));
    EXPECT_FALSE(gUsers().Login("ann", "secret1"));
    EXPECT_TRUE(gUsers().Login("ann", "other2"));
    EXPECT_EQ(f.UserPwd->text(), "");

    // The root clears the shown user; "Save" then refuses with the class's message.
    click("R");
    EXPECT_EQ(f.SelectedUserId(), 0);
    f.btnSaveUserCard->click();
    EXPECT_EQ(boxes().texts(), QStringList{"There is no User Name provided, cancel"});
}

TEST_P(UserPermitsFormTest, AFailedSaveIsShown) {
    F_UserPermitsH& f = open();
    click("U2");
    // setText() cuts a text at the box's maximum length. Raising that to 200 lets all 90
    // characters through to the save, which is then the step that fails.
    f.UserEmail->setMaxLength(200);
    f.UserEmail->setText(QString(90, QLatin1Char('e')));
    f.btnSaveUserCard->click();
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().startsWith("The user card of ben was not saved: "))
        << boxes().lastText().toStdString();
    // The failed save leaves the row as it was, still without an address.
    EXPECT_EQ(userField(2, "EMAIL"), "<null>");
}

TEST_P(UserPermitsFormTest, TwoAddsGiveTheNextFreeDefaultNames) {
    F_UserPermitsH& f = open();
    // The answer must be given before the trigger, because the box comes up while trigger() is
    // still running.
    boxes().answer(vbCancel);
    f.ToolButton(F_UserPermitsH::btnAddNewUser)->trigger();
    EXPECT_EQ(userNodes().size(), 3) << "Cancel adds nothing";
    boxes().answer(vbOK);
    f.ToolButton(F_UserPermitsH::btnAddNewUser)->trigger();
    boxes().answer(vbOK);
    f.ToolButton(F_UserPermitsH::btnAddNewUser)->trigger();
    // The new ids follow the existing 1 and 2. "New User" is free for the first add; the second
    // finds it taken and gets "New User(1)".
    EXPECT_EQ(userNodes(),
              (QStringList{"R=Users", "U1=ann", "U2=ben", "U3=New User", "U4=New User(1)"}));
    // Three boxes, one for each trigger: the cancelled add asked as well.
    EXPECT_EQ(boxes().texts(), (QStringList(3, "נא לאשר הוספת משתמש חדש למערכת")));
    EXPECT_EQ(boxes().boxes().back().flags, vbOKCancel | vbExclamation);
    EXPECT_EQ(f.tvUsers->SelectedItem()->Key(), "R") << "the new node is not selected";
    EXPECT_EQ(db().rows("SELECT UserName FROM T_USERS WHERE USER_ID=4"),
              QStringList{"New User(1)"});
}

TEST_P(UserPermitsFormTest, RenameIsStoredOrRefusedWithTheNodeKeepingItsText) {
    // Role rows hold the user's name rather than the id, so a rename that missed them would leave
    // "benjamin" without roles. This row lets the last check see that.
    insertPermit(2, "ben");
    F_UserPermitsH& f = open();
    // "ann" is already user 1, so the edit is refused and the node must go back from the typed
    // text to the stored one.
    rename("U2", "ann");
    EXPECT_EQ(f.tvUsers->Node("U2")->Text(), "ben");
    EXPECT_EQ(boxes().texts(), QStringList{"user already exist, update cancelled"});
    EXPECT_EQ(userField(2, "UserName"), "ben");

    boxes().clear();
    // An emptied name is taken back without a box: a slip, not a request.
    rename("U2", "");
    EXPECT_EQ(f.tvUsers->Node("U2")->Text(), "ben");
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(userField(2, "UserName"), "ben");

    boxes().clear();
    rename("U2", "benjamin");
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(f.tvUsers->Node("U2")->Text(), "benjamin");
    EXPECT_EQ(f.SelectedUserName(), "benjamin");
    EXPECT_EQ(userField(2, "UserName"), "benjamin");
    EXPECT_EQ(rolesOf("benjamin"), QStringList{"2"}) << "the roles follow the name";
}

TEST_P(UserPermitsFormTest, HebrewRefusalForLanguageTwo) {
    // Set before the form opens; apart from the language, this is the same refused rename as in
    // the test above.
    gLanguage = 2;
    F_UserPermitsH& f = open();
    rename("U2", "ann");
    EXPECT_EQ(f.tvUsers->Node("U2")->Text(), "ben");
    EXPECT_EQ(boxes().texts(), QStringList{"שם המשתמש כבר קיים, פעולה בוטלה"});
}

TEST_P(UserPermitsFormTest, RolesMoveBetweenTheListsAndAreStored) {
    F_UserPermitsH& f = open();
    click("U2");
    f.tabStrip->setCurrentIndex(1);
    EXPECT_TRUE(f.PageUserTab[1]->isVisible());
    EXPECT_FALSE(f.PageUserTab[0]->isVisible());
    // The two lists share out all the roles: one the user does not hold stands in the first list,
    // one the user holds in the second. With no rows for "ben", both start out as not used.
    EXPECT_EQ(texts(f.ListPermitsNotUsed), (QStringList{"Administrator", "General User"}));
    EXPECT_TRUE(texts(f.ListPermitsUsed).isEmpty());

    f.BtnAddPermit->click();
    EXPECT_TRUE(rolesOf("ben").isEmpty()) << "nothing selected: nothing moves";

    // Each move is stored at once, without a save button. The rows for "ben" go from none to 2,
    // then to 1 and 2, and back to 1 when General User is taken away.
    select(f.ListPermitsNotUsed, "General User");
    f.BtnAddPermit->click();
    EXPECT_EQ(texts(f.ListPermitsUsed), QStringList{"General User"});
    EXPECT_EQ(rolesOf("ben"), QStringList{"2"});
    select(f.ListPermitsNotUsed, "Administrator");
    f.BtnAddPermit->click();
    EXPECT_EQ(rolesOf("ben"), (QStringList{"1", "2"}));

    select(f.ListPermitsUsed, "General User");
    f.BtnDelPermit->click();
    EXPECT_EQ(texts(f.ListPermitsNotUsed), QStringList{"General User"});
    EXPECT_EQ(rolesOf("ben"), QStringList{"1"});

    // Another user's lists come from that user's rows.
    click("U1");
    EXPECT_EQ(texts(f.ListPermitsUsed), QStringList{"Administrator"});
    EXPECT_EQ(texts(f.ListPermitsNotUsed), QStringList{"General User"});
    // The root empties both lists.
    click("R");
    EXPECT_TRUE(texts(f.ListPermitsUsed).isEmpty());
    EXPECT_TRUE(texts(f.ListPermitsNotUsed).isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty());
    // The current user's own rights wait for the next login.
    EXPECT_FALSE(gPermits().IsUserAdded("ben", 1));
}

TEST_P(UserPermitsFormTest, AFailedStoreReloadsTheListsFromTheDatabase) {
    // The database refuses every new Administrator row.
    if (db().isServer()) {
        // The server needs the function before the trigger that names it. The body is itself a
        // quoted string, so quotes inside it are doubled. Returning NEW lets rows for other roles
        // go in.
        db().exec(QStringLiteral("CREATE FUNCTION refuse_admin() RETURNS trigger LANGUAGE plpgsql "
                                 "AS 'BEGIN IF NEW.PERMIT_ID = 1 THEN RAISE EXCEPTION "
                                 "''refused''; END IF; RETURN NEW; END'"));
        db().exec(QStringLiteral("CREATE TRIGGER refuse_admin BEFORE INSERT ON T_UserPermits FOR "
                                 "EACH ROW EXECUTE FUNCTION refuse_admin()"));
    } else {
        // The file engine takes the condition in the trigger itself, and RAISE(ABORT) undoes the
        // insert and reports the text as an error.
        db().execOnFile(
            QStringLiteral("CREATE TRIGGER refuse_admin BEFORE INSERT ON T_UserPermits "
                           "WHEN NEW.PERMIT_ID = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    F_UserPermitsH& f = open();
    click("U2");
    f.tabStrip->setCurrentIndex(1);
    select(f.ListPermitsNotUsed, "Administrator");
    f.BtnAddPermit->click();
    ASSERT_EQ(boxes().boxes().size(), 1u) << "the database's refusal is shown";
    EXPECT_TRUE(rolesOf("ben").isEmpty());
    // The role is back on the left although the click had asked to move it: after a failed store
    // the lists show the stored rows, not the attempted change.
    EXPECT_EQ(texts(f.ListPermitsNotUsed), (QStringList{"Administrator", "General User"}));
    EXPECT_TRUE(texts(f.ListPermitsUsed).isEmpty());
}

TEST_P(UserPermitsFormTest, DeleteRemovesTheUserAndShowsTheNextOne) {
    // The name equals the root's text, so a delete that looked for its node by text could hit the
    // root; only the keys "R" and "U3" tell the two apart.
    insertUser(3, "Users", Variant::null());
    insertPermit(2, "Users");
    F_UserPermitsH& f = open();
    click("U3");
    boxes().answer(vbCancel);
    f.ToolButton(F_UserPermitsH::btnDelUser)->trigger();
    // Root and three users: the cancelled delete took nothing away.
    EXPECT_EQ(userNodes().size(), 4);
    EXPECT_EQ(boxes().boxes().back().flags, vbOKCancel | vbCritical);
    EXPECT_EQ(boxes().lastText(), "משתמש וכל הגדרותיו ימחקו, נא לאשר פעולה");

    // A user named like the root leaves the root in place.
    boxes().answer(vbOK);
    f.ToolButton(F_UserPermitsH::btnDelUser)->trigger();
    EXPECT_EQ(userNodes(), (QStringList{"R=Users", "U1=ann", "U2=ben"}));
    EXPECT_EQ(userField(3, "UserName"), "<no row>");
    // The role rows must go with the user; as they are tied to the name, a later user called
    // "Users" would otherwise inherit them.
    EXPECT_TRUE(rolesOf("Users").isEmpty());
    EXPECT_EQ(f.tvUsers->SelectedItem()->Key(), "U1");
    EXPECT_EQ(f.SelectedUserName(), "ann") << "the card shows the user now selected";
}

TEST_P(UserPermitsFormTest, ANonAdministratorOnlyLooksOnceAnAdministratorExists) {
    // "ann" holds the Administrator role from SetUp() and "ben" holds none, which is what makes
    // the form read-only for him.
    logInAs("ben");
    F_UserPermitsH& f = open();
    EXPECT_TRUE(f.IsReadOnly());
    // Add, rename, delete and the separator are off; the fifth button, which closes the window,
    // has to keep working.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(f.ToolButton(i)->isEnabled()) << i;
    EXPECT_TRUE(f.ToolButton(5)->isEnabled());
    // Hidden and off: a hidden button would still answer its key and a reader.
    for (QPushButton* button : {f.btnSaveUserCard, f.BtnAddPermit, f.BtnDelPermit}) {
        EXPECT_FALSE(button->isVisibleTo(&f)) << button->objectName().toStdString();
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    EXPECT_EQ(f.tvUsers->LabelEdit(), tvwManual);

    // Browsing still works; commands reached another way are refused.
    click("U1");
    EXPECT_EQ(f.UserEmail->text(), "ann@example.org");
    f.UserEmail->setText("x@example.org");
    // These calls go past the disabled buttons, so each method has to check the rights itself. No
    // answers are prepared for add and delete: the refusal comes before any confirmation, and the
    // exact list of three texts below proves that no other box appeared.
    f.SaveUserCard();
    f.CreateNewUser();
    f.DelSelectedUser();
    EXPECT_EQ(userField(1, "EMAIL"), "ann@example.org");
    EXPECT_EQ(userNodes().size(), 3);
    EXPECT_EQ(boxes().texts(),
              (QStringList{"Only an administrator may change a user's password or e-mail address.",
                           "Only an administrator may add a user.",
                           "Only an administrator may delete a user."}));

    f.ToolButton(F_UserPermitsH::btnExit)->trigger();
    EXPECT_FALSE(f.isVisible());
}

TEST_P(UserPermitsFormTest, EverybodyEditsWhileNoAdministratorExists) {
    // Removing the rows also takes the role from "ann", so no administrator is left. If the form
    // stayed read-only then, nobody could use it to appoint the first one.
    db().exec(QStringLiteral("DELETE FROM T_UserPermits"));
    logInAs("ben");
    F_UserPermitsH& f = open();
    EXPECT_FALSE(f.IsReadOnly());
    EXPECT_TRUE(f.ToolButton(1)->isEnabled());
    EXPECT_TRUE(f.btnSaveUserCard->isVisibleTo(&f));
    EXPECT_EQ(f.tvUsers->LabelEdit(), tvwAutomatic);
}

TEST_P(UserPermitsFormTest, LoadGivesTheOneLoadedManager) {
    // These managers come from Load() and not from the fixture's open(), so the form member stays
    // empty and the test deletes the second one itself.
    F_UserPermitsH* first = F_UserPermitsH::Load();
    EXPECT_EQ(F_UserPermitsH::Load(), first);
    first->ToolButton(F_UserPermitsH::btnExit)->trigger();
    F_UserPermitsH* second = F_UserPermitsH::Load();
    EXPECT_NE(second, first) << "a closed manager is loaded anew";
    delete second;
    // Deletions put off with deleteLater() wait for an event loop the test never enters, so they
    // are run here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(UserPermitsFormTest, EscClosesTheManager) {
    open();
    click("U1");
    QPointer<F_UserPermitsH> f = form.release(); // the window unloads itself
    f->tvUsers->view()->setFocus();
    // The key goes to the tree and not to the window, so this also shows that Esc pressed in a
    // child closes the manager.
    QTest::keyClick(f->tvUsers->view(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    // Closing only schedules the deletion. The QPointer turns null once the window is really gone,
    // while a plain pointer would be left dangling; had the fixture kept ownership, the form would
    // be deleted twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_P(UserPermitsFormTest, EscAsksOnlyWhileTheUserCardHoldsSomethingUnsaved) {
    // Each step runs with user "ann" on the card, and asks says whether Esc must then put the
    // question. Only text typed into the card and not saved counts; changes made in the tree are
    // stored at once and leave nothing to ask about.
    const struct {
        const char* what;
        std::function<void(F_UserPermitsH&)> step;
        bool asks;
    } cases[] = {
        {"a user added and renamed in the tree",
         [this](F_UserPermitsH& f) {
             // Confirms the add beforehand. The new user gets id 3, so the rename can address it
             // as "U3".
             boxes().answer(vbOK);
             f.ToolButton(F_UserPermitsH::btnAddNewUser)->trigger();
             rename("U3", "carl");
         },
         false},
        {"an address typed and saved",
         [](F_UserPermitsH& f) {
             f.UserEmail->setText("saved@example.org");
             f.btnSaveUserCard->click();
         },
         false},
        {"an address typed, not saved",
         [](F_UserPermitsH& f) { f.UserEmail->setText("typed@example.org"); }, true},
        {"a password typed, not saved", [](F_UserPermitsH& f) { f.UserPwd->setText("x1"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new form but the same database: "carl" and the saved address are still
        // there in the later cases. Those type a different address, so their card does differ from
        // the stored row.
        F_UserPermitsH& f = open();
        click("U1");
        c.step(f);
        // Boxes from the step itself are dropped, so only what Esc brings up is checked. The
        // answer No is prepared in every case and is simply not used when nothing is asked.
        boxes().clear();
        boxes().answer(vbNo);
        QTest::keyClick(f.tvUsers->view(), Qt::Key_Escape);
        EXPECT_EQ(boxes().texts().contains(QString::fromLatin1(EscapeCloser::kQuestion)), c.asks)
            << boxes().texts().join('/').toStdString();
        EXPECT_EQ(f.isVisible(), c.asks) << "No keeps the window; nothing to ask closes it";
        // Ownership is given up because a window closed by Esc is already due to delete itself. A
        // second deleteLater() on it does no harm, and for a window that No kept open it is the
        // one that removes it before the next case.
        form.release()->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

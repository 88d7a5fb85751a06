// Every command that writes what all users share, or what guards it, asks
// the rights of the user logged in at the moment it writes: a window opened
// by somebody else, before a "Log off" or a login, carries no rights along.
#include "RoadsDbTest.h"

#include "app/basis/clsDataObject.h"
#include "app/basis/frmAddDataObject.h"
#include "app/basis/frmBasisDesignList.h"
#include "app/basis/frmBasisListManage.h"
#include "app/basis/frmListDataObject.h"
#include "app/basis/frmUpdDataObject.h"
#include "app/basis/frm_BasisAddNewList.h"
#include "app/cards/frmAuthors.h"
#include "app/cards/frmManageCustomFields.h"
#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/T_FOLDER.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/F_dlgOkCancel.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/Module1.h"
#include "app/foundation/RegistrySettings.h"
#include "app/options/F_Options.h"
#include "app/options/IOptionsHost.h"
#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/F_UserPermitsH.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/TreeCtl.h"
#include "app/widgets/mPrinters.h"
#include "platform/ado/Transaction.h"
#include "platform/core/GlobalsReset.h"
#include "tests/basis/DialogDriver.h"
#include "tests/support/ProgramDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace DialogDriver;

// become() turns these into a logged-in state: Administrator is boss, General is clerk, and Guest
// is whatever a log-off leaves behind.
enum class Role { Administrator, General, Guest };

// The user the commands run for, and whether an administrator is stored.
struct Who {
    // Used for the trace of a failing case alone; become() looks at the role and the flag, so a
    // Who made on the spot may leave it empty.
    const char* name;
    Role role;
    // Decides whether freshDatabase() stores administrators. While none is stored, the shared rule
    // lets every role write, and just the folder commands still need an administrator.
    bool administratorStored;
};

// The positions count: other tests take kWho[0], the stored administrator, and kWho[4], the
// general user without one, so new entries belong at the end.
const Who kWho[] = {
    {"Administrator", Role::Administrator, true},
    {"General user", Role::General, true},
    {"guest", Role::Guest, true},
    // Before any administrator: the start gives full access in memory.
    {"Administrator, none stored", Role::Administrator, false},
    {"General user, no administrator", Role::General, false},
    {"guest, no administrator", Role::Guest, false},
};

// How the user came to be current while the windows are open.
enum class Moment { Fresh, AfterLogOff, AfterLogin, RoleTakenAway };

// Crossed with the six users of kWho, these four moments give 24 cases, each on its own database.
const struct {
    Moment moment;
    const char* name;
} kMoments[] = {
    {Moment::Fresh, "opened by the user"},
    {Moment::AfterLogOff, "opened by another, then Log off"},
    {Moment::AfterLogin, "opened by another, then Log in as the user"},
    {Moment::RoleTakenAway, "opened by the user, then boss's role taken away elsewhere"},
};

class OptionsHost : public IOptionsHost {
public:
    QWidget* OwnerWindow() override { return nullptr; }
    // Made on demand: the test's clean-up deletes every top-level widget.
    TreeCtl* MainFolderTree() override {
        // The tree has no parent, so closeWindows() deletes it between cases. The QPointer is then
        // null and the next call makes a new tree instead of handing out a dead pointer.
        if (!tree)
            tree = new TreeCtl;
        return tree;
    }
    QPointer<TreeCtl> tree;
};

// A case runs in a fixed order: freshDatabase() builds and seeds m_case, arrive() settles the
// current user and opens the windows, then commands are run through the window members, and
// stored() taken before and after tells whether one of them wrote.
class UserRightsTest : public RoadsDbTest {
protected:
    void TearDown() override {
        // The windows go before the database they work on, and the base class clears up last.
        closeAll();
        m_case.reset();
        RoadsDbTest::TearDown();
    }

    // A database of the case's own: what one case stores is no other's start.
    void freshDatabase(int n, bool administratorStored) {
        // The order matters: windows of the previous case close while their database still exists,
        // then the database goes, and the globals are reset before the new settings are made,
        // since a reset after them would undo them.
        closeAll();
        m_case.reset();
        globals::resetAll();
        LOAD_DEFALT();
        gLanguage = 1;
        gDbKind = isServer() ? 2 : 1;
        // An empty list keeps the case independent of the printers of the machine it runs on.
        SetPrinterNamesSource([] { return QStringList{}; });
        m_case = std::make_unique<EngineDatabase>();
        CreateUpgradedDatabase(*m_case, GetParam(),
                               home().path(QStringLiteral("case%1.db").arg(n)));
        UseAsMainDatabase(*m_case);
        // A failed ASSERT leaves just this helper, not the test, so callers check
        // HasFatalFailure() before they go on.
        ASSERT_TRUE(ConnectAsTheProgram());
        // The users table as the program makes it on its first use.
        C_Users made;
        // The commands count on these rows: user 3 temp is changed, renamed and deleted, user 2
        // clerk holds permit 2 (the general user), and profession 1, author 1 and folder 7 are
        // there to be edited or removed. temp has no role at all.
        QStringList seed{
            QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName) VALUES (1, 'boss')"),
            QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName) VALUES (2, 'clerk')"),
            QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName) VALUES (3, 'temp')"),
            QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (2, 'clerk')"),
            QStringLiteral("INSERT INTO t_profession (prof_id, prof_name, license, salary) "
                           "VALUES (1, 'Baker', 1, 100)"),
            QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (1, 'Ann')"),
            QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) VALUES "
                           "(7, Null, 'Old')"),
        };
        // Two administrators, because RoleTakenAway deletes boss's row. With root's row left, an
        // administrator is still stored and boss must be refused; without it the case would slip
        // into the rule that lets everybody write while there is no administrator.
        if (administratorStored)
            seed << QStringLiteral(
                        "INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, 'boss')")
                 << QStringLiteral(
                        "INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, 'root')");
        m_case->execAll(seed);
        boxes().clear();
    }

    // What the main window does after a successful login.
    static void logIn(const QString& name) {
        // The name comes first and the role last: the permits are loaded for that name, and
        // applying the role brings the open windows in line with them.
        gUserName = name;
        gPermits().LoadUserAddedPermits(name);
        ApplyCurrentUserRole();
    }
    // The start without a stored administrator and without a login.
    static void fullAccess(const QString& name) {
        gUserName = name;
        gLoggedIn = -1;
        // Permit 1 is the number the seed stores for administrators. Here boss gets it through the
        // permit array, with no row in T_UserPermits to back it.
        gPermits().ArrPermitsSetPermit(Variant(1), Variant(name), Variant(QString()));
        ApplyCurrentUserRole();
    }
    static void become(const Who& who) {
        switch (who.role) {
        case Role::Administrator:
            who.administratorStored ? logIn(QStringLiteral("boss"))
                                    : fullAccess(QStringLiteral("boss"));
            break;
        case Role::General:
            logIn(QStringLiteral("clerk"));
            break;
        case Role::Guest:
            LogOffCurrentUser();
            break;
        }
    }
    // Somebody of the other side opens the windows.
    static void becomeOpener(const Who& who) {
        // The opener has the opposite rights of the user under test, so a window that kept its
        // opener's rights would show up either as a write that should be refused or as a refusal
        // that should not be. An administrator's windows are opened by clerk, those of the others
        // by boss.
        if (who.role != Role::Administrator)
            become({"", Role::Administrator, who.administratorStored});
        else
            logIn(QStringLiteral("clerk"));
    }
    // Needs freshDatabase() first. Apart from Fresh and RoleTakenAway, the user changes after the
    // windows are open. For the general user, AfterLogOff means boss opens, logs off and clerk
    // logs in; AfterLogin means clerk follows boss with no log-off between.
    void arrive(const Who& who, Moment moment) {
        // The role is deleted directly in the database, so the program's own copy of the permits
        // still calls boss an administrator. For clerk and the guest the delete changes nothing
        // that counts, as root's row stays, and where no administrator is stored it finds no row.
        if (moment == Moment::Fresh || moment == Moment::RoleTakenAway) {
            become(who);
            openWindows();
            // Another session's administrator takes the role away.
            if (moment == Moment::RoleTakenAway)
                m_case->exec(QStringLiteral("DELETE FROM T_UserPermits WHERE UserName='boss'"));
            return;
        }
        becomeOpener(who);
        openWindows();
        if (moment == Moment::AfterLogOff) {
            LogOffCurrentUser();
            if (who.role != Role::Guest)
                become(who);
        } else if (who.role == Role::Guest) {
            // Logged off, then the login dialog cancelled: the guest stays.
            LogOffCurrentUser();
            ApplyCurrentUserRole();
        } else {
            become(who);
        }
    }

    // Opens every window the commands work in and prepares the two designers, so that a command
    // later needs just its last click. The ASSERTs leave this helper alone.
    void openWindows() {
        users = new F_UserPermitsH;
        users->show();
        options = F_Options::Load(2, &m_host);

        UseDataObjectDialogs();
        listWindow = frmListDataObject::Load();
        listWindow->show();
        listWindow->Init(QStringLiteral("t_profession"), QStringLiteral("prof_id"));

        newListDesigner = new frm_BasisAddNewList;
        // A key field (role 1) and a name field (role 2) of length 30 give the new list its two
        // columns; with the names typed below, the create command has a whole design to store as
        // t_colors.
        for (const auto& d : {design("colorId", 2, 0, 1), design("colorName", 1, 30, 2)})
            ASSERT_TRUE(newListDesigner->AddField(d));
        newListDesigner->txt_list_name->setText(QStringLiteral("colors"));
        newListDesigner->txt_table_name->setText(QStringLiteral("t_colors"));

        dataObject = std::make_shared<clsDataObject>();
        dataObject->Init(QStringLiteral("t_profession"), clsDataObject::modeDesign);
        // The argument is queued under the form's name and so must be in place before the form is
        // constructed. It carries a bare pointer; the dataObject member keeps the object alive for
        // as long as the designer may use it.
        QueueOpenArg(std::make_shared<clsOpenArgItem>(
            clsOpenArgItem{QStringLiteral("frmBasisDesignList"), QStringLiteral("objDataObject"),
                           Variant(static_cast<QObject*>(dataObject.get())), false}));
        listDesigner = new frmBasisDesignList;
        // One additional field, so that an allowed design change has something to write.
        ASSERT_TRUE(listDesigner->AddField(design("bonus", 2, 0, 0)));

        customFields = new frmManageCustomFields;
        authors = new frmAuthors;
        // Lets events queued while the windows opened run now, not in the middle of the first
        // command.
        QCoreApplication::processEvents();
    }

    void closeAll() {
        // May run more than once and before any window was opened: freshDatabase() and TearDown()
        // both call it, and the window pointers are null then. The data object goes last because
        // the list designer was given a bare pointer to it.
        deleteDialogs();
        if (options)
            options->close();
        closeWindows();
        dataObject.reset();
    }

    void clickUser(const QString& key) {
        // The keys are U and the USER_ID: U2 is clerk, U3 is temp.
        NodePtr node = users->tvUsers->Node(key);
        ASSERT_TRUE(node) << key.toStdString();
        users->tvUsers->SetSelectedItem(node);
        // Selecting the node from code is followed by a direct call of the click handler, which
        // together stand for a mouse click.
        users->NodeClick(node);
    }
    void selectRole(QListWidget* list, const QString& role) {
        users->tabStrip->setCurrentIndex(1);
        // Sets the state of each item, so an earlier selection is dropped and just the named role
        // stays selected.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(list->item(i)->text() == role);
    }
    void selectCustomField(const QString& field) {
        ListItem* item = customFields->lvDataFields->FindItem(field);
        ASSERT_NE(item, nullptr);
        customFields->lvDataFields->setSelectedItem(item);
        // Called by hand after the selection, so that the editor shows the field before a command
        // changes or saves it.
        customFields->ShowField(item);
    }
    // Works a data object dialog: types, presses Ok, and cancels it when
    // the Ok was refused, so that the list window's wait ends.
    template <class Dialog> static void typeAndOk(const QString& field, const QString& text) {
        // Call this before the command that opens the dialog. It only leaves a callback behind;
        // the command then waits in the dialog, and the callback works it from within that wait.
        whenOpen<Dialog>([field, text](Dialog* d) {
            ASSERT_TRUE(d);
            type(*d, field, text);
            d->btnOk->click();
            if (d->isVisible())
                d->btnCancel->click();
        });
    }

    // The author Ann renamed in the authors' window.
    void renameAnn() {
        // Setting the text makes the list widget report a changed item, as an edit in place would.
        // That is the whole command; no button follows. value(0) gives null when Ann is not
        // listed, which the ASSERT catches.
        QListWidgetItem* ann = authors->lstAuthors->findItems("Ann", Qt::MatchExactly).value(0);
        ASSERT_TRUE(ann);
        ann->setText(QStringLiteral("Bob"));
    }
    // The list window's first row changed in its dialog.
    void renameBaker() {
        ListItem* item = listWindow->lvDataObjectList->ListItems().Find("L1");
        ASSERT_TRUE(item);
        listWindow->lvDataObjectList->setSelectedItem(item);
        // Arranged before EditSelectedObject(), which does not return until the dialog is closed.
        typeAndOk<frmUpdDataObject>(QStringLiteral("prof_name"), QStringLiteral("Master baker"));
        listWindow->EditSelectedObject();
    }

    struct Command {
        // The whole text of the box, compared word for word; it also names the command in the
        // trace.
        const char* refusal;
        bool folder; // the role's folder right, not the shared rule
        std::function<void()> run;
    };

    // In an order where each allowed command still finds what it works on.
    std::vector<Command> commands() {
        // The functions read the window members when they run, so openWindows() must have been
        // called. Each command meets what the earlier ones left: temp gets a password, then a new
        // name, and is then deleted; Baker is edited before the list that holds him is deleted.
        return {
            {"Only an administrator may add a user.", false,
             [this] {
                 // The answer is queued before the call, because the question is asked and
                 // answered inside it. A refused command must not get as far as the question.
                 boxes().answer(vbOK);
                 users->CreateNewUser();
             }},
            {"Only an administrator may change a user's password or e-mail address.", false,
             [this] {
                 clickUser(QStringLiteral("U3"));
                 users->UserPwd->setText(QStringLiteral("secret"));
                 users->UserEmail->setText(QStringLiteral("temp@example.org"));
                 users->SaveUserCard();
             }},
            {"Only an administrator may rename a user.", false,
             [this] {
                 clickUser(QStringLiteral("U3"));
                 int cancel = 0;
                 QString name = QStringLiteral("renamed");
                 // Sent by hand in place of an edit of the node's label: the first argument lets
                 // the handler turn the new name down, the second carries the name.
                 emit users->tvUsers->AfterLabelEdit(&cancel, &name);
             }},
            {"Only an administrator may delete a user.", false,
             [this] {
                 clickUser(QStringLiteral("U3"));
                 boxes().answer(vbOK);
                 users->DelSelectedUser();
             }},
            {"Only an administrator may change the security options.", false,
             [this] {
                 // Both options are flipped rather than set, so there is a change to store
                 // whatever an earlier case left in the settings.
                 options->CheckLoginOnStart->setChecked(!options->CheckLoginOnStart->isChecked());
                 options->CheckExplorerRestrict->setChecked(
                     !options->CheckExplorerRestrict->isChecked());
                 options->ApplyOptions();
             }},
            {"Only an administrator may add to a shared list.", false,
             [this] {
                 typeAndOk<frmAddDataObject>(QStringLiteral("prof_name"), QStringLiteral("Cook"));
                 listWindow->AddObject();
             }},
            {"Only an administrator may change a shared list.", false, [this] { renameBaker(); }},
            {"Only an administrator may create a list.", false,
             [this] { newListDesigner->cmdCreateList_Click(); }},
            {"Only an administrator may change a list's design.", false,
             [this] { listDesigner->cmdCreateList_Click(); }},
            {"Only an administrator may add a custom field.", false,
             [this] {
                 customFields->NewField();
                 customFields->txtFieldName->setText(QStringLiteral("extra"));
                 customFields->SaveField();
             }},
            {"Only an administrator may move a custom field.", false,
             [this] {
                 selectCustomField(QStringLiteral("teudat_z"));
                 customFields->MoveField(1);
             }},
            {"Only an administrator may change a custom field.", false,
             [this] {
                 selectCustomField(QStringLiteral("teudat_z"));
                 customFields->txtLabel->setText(QStringLiteral("changed"));
                 customFields->SaveField();
             }},
            {"Only an administrator may remove a custom field.", false,
             [this] {
                 selectCustomField(QStringLiteral("teudat_z"));
                 boxes().answer(vbOK);
                 customFields->RemoveField();
             }},
            {"Only an administrator may add an author.", false, [this] { authors->AddAuthor(); }},
            {"Only an administrator may rename an author.", false, [this] { renameAnn(); }},
            {"Only an administrator may delete an author.", false,
             [this] {
                 authors->lstAuthors->setCurrentRow(0);
                 authors->DeleteSelected();
             }},
            {"Current user have no rights to add folder", true,
             [] {
                 FOLDER folder;
                 folder.FOLDER_NAME = QStringLiteral("New");
                 // Runs below any window, so the refusal here comes from the record function
                 // itself. The same holds for the folder delete that follows.
                 InsertFolderRecord(folder);
             }},
            {"Current user have no rights to delete folder", true,
             [this] {
                 boxes().answer(vbOK);
                 cFoldTree folders;
                 folders.Del(Variant(int32_t(7)), true);
             }},
            {"Only an administrator may delete a list.", false,
             [] {
                 // The delete asks through a dialog that holds up the call, so the click is queued
                 // first and runs in the dialog's event loop. When the command is refused no such
                 // dialog is loaded, and the timer, run by the next processEvents(), finds nothing
                 // to click.
                 QTimer::singleShot(0, [] {
                     if (auto* box = qobject_cast<F_dlgOkCancel*>(LoadedForm("F_dlgOkCancel")))
                         box->cmdOk->click();
                 });
                 frmBasisListManage::ShowManager()->cmdDeleteClick(QStringLiteral("t_profession"),
                                                                   QStringLiteral("prof_id"));
             }},
            {"Only an administrator may take a role away.", false,
             [this] {
                 clickUser(QStringLiteral("U2"));
                 // General User is the role stored for clerk as permit 2, hence it is looked for
                 // among the used roles.
                 selectRole(users->ListPermitsUsed, QStringLiteral("General User"));
                 users->DelPermit();
             }},
            // Last: it makes the general user an administrator.
            {"Only an administrator may give a role.", false,
             [this] {
                 clickUser(QStringLiteral("U2"));
                 // Where no administrator is stored, this row makes one, and from then on the
                 // shared rule would refuse the very users whom the expectations still allow.
                 selectRole(users->ListPermitsNotUsed, QStringLiteral("Administrator"));
                 users->AddPermit();
             }},
        };
    }

    // Everything the commands write.
    QStringList stored() {
        // Used both ways: a refused command must leave it equal and an allowed one must change it.
        // A new command therefore needs its effect to be visible here, or the allowed case fails.
        QStringList out;
        // Each query has a fixed order, so two readings of unchanged data compare equal.
        for (const char* sql : {
                 "SELECT USER_ID, UserName, UserPwd, EMAIL FROM T_USERS ORDER BY USER_ID",
                 "SELECT PERMIT_ID, UserName FROM T_UserPermits ORDER BY PERMIT_ID, UserName",
                 "SELECT auId, auName FROM T_AUTHORS ORDER BY auId",
                 "SELECT FOLDER_ID, FOLDER_NAME FROM T_FOLDERS ORDER BY FOLDER_ID",
                 "SELECT [TABLE], [FIELD], LabelTxt20, ORDNO FROM t_field_defs ORDER BY "
                 "[TABLE], [FIELD]",
                 "SELECT [TABLE] FROM t_table_defs ORDER BY [TABLE]",
             })
            out << m_case->rows(QString::fromLatin1(sql)).join(u';');
        // The names of the tables show a list created or deleted, the columns of T_LINKS a custom
        // field added or removed.
        const QStringList tables = m_case->tables();
        out << tables.join(u',') << m_case->columns(QStringLiteral("T_LINKS")).join(u',');
        // The list delete takes the professions away.
        if (tables.contains(QStringLiteral("t_profession"), Qt::CaseInsensitive))
            out << m_case->columns(QStringLiteral("t_profession")).join(u',')
                << m_case
                       ->rows(QStringLiteral("SELECT prof_id, prof_name FROM t_profession "
                                             "ORDER BY prof_id"))
                       .join(u';');
        // These two options are kept in the program's settings and not in a table, so no query
        // above would show a change to them.
        out << QStringLiteral("login on start %1, explorer restricted %2")
                   .arg(RegGetLoginOnStart())
                   .arg(RegGetRestrExplorer());
        return out;
    }

    // Apart from the database of the base class, and replaced for every case.
    std::unique_ptr<EngineDatabase> m_case;
    OptionsHost m_host;
    // The windows are deleted from outside by closeAll(); as QPointers these members turn null by
    // themselves and never point at a deleted window.
    QPointer<F_UserPermitsH> users;
    QPointer<F_Options> options;
    QPointer<frmListDataObject> listWindow;
    QPointer<frm_BasisAddNewList> newListDesigner;
    QPointer<frmBasisDesignList> listDesigner;
    QPointer<frmManageCustomFields> customFields;
    QPointer<frmAuthors> authors;
    std::shared_ptr<clsDataObject> dataObject;
};
TALLYBOOK_DB_ENGINES(UserRightsTest);

TEST_P(UserRightsTest, EachRoleIsRefusedOrAllowedEveryWriteWhateverOpenedTheWindow) {
    int n = 0;
    for (const Who& who : kWho) {
        for (const auto& m : kMoments) {
            SCOPED_TRACE(std::string(who.name) + ", " + m.name);
            // n runs from 1 to 24, which gives each case its own file name, case1.db to case24.db.
            freshDatabase(++n, who.administratorStored);
            if (HasFatalFailure())
                return;
            arrive(who, m.moment);
            // A role taken away counts at the next command, whatever the
            // windows still show.
            const bool demoted = m.moment == Moment::RoleTakenAway && who.administratorStored;
            // Worked cases: boss with his row deleted and root's left is refused everything. boss
            // with none stored has no row to lose and may do everything. clerk with none stored
            // may do everything but the two folder commands.
            const bool administrator = who.role == Role::Administrator && !demoted;
            const bool shared = administrator || !who.administratorStored;
            // The windows left open follow the user now logged in.
            if (!demoted) {
                EXPECT_EQ(users->IsReadOnly(), !shared);
                // Asks whether the button is hidden within its window, so the answer does not
                // depend on the window being on the screen.
                EXPECT_EQ(users->btnSaveUserCard->isVisibleTo(users), shared);
                EXPECT_EQ(options->CheckLoginOnStart->isEnabled(), shared);
            }
            for (const Command& c : commands()) {
                SCOPED_TRACE(c.refusal);
                const bool allowed = c.folder ? administrator : shared;
                boxes().clear();
                // Taken anew for each command, since the allowed ones before it have already
                // changed the data.
                const QStringList before = stored();
                c.run();
                // Runs what the command left queued, such as the unused click of a refused list
                // delete, before it can meet the next command's dialog.
                QCoreApplication::processEvents();
                const QString refusal = QString::fromUtf8(c.refusal);
                if (allowed) {
                    // An allowed command may show other boxes, its questions for instance, so just
                    // the refusal is ruled out.
                    EXPECT_FALSE(boxes().texts().contains(refusal));
                    EXPECT_NE(stored(), before) << boxes().texts().join(u'\n').toStdString();
                } else {
                    // The refusal must be the one and only box: a question asked first would also
                    // fail here.
                    EXPECT_EQ(boxes().texts(), QStringList{refusal});
                    EXPECT_EQ(stored(), before);
                }
            }
        }
    }
}

// Logs the user off while a question is open, then hands the box on.
class LogOffOnQuestion : public ui::Presenter {
public:
    explicit LogOffOnQuestion(std::unique_ptr<ui::Presenter> next) : next(std::move(next)) {}
    int showMessage(const ui::MessageRequest& request) override {
        // A box with OK alone asks nothing and passes through as it is, the refusal itself among
        // them. Any other set of buttons counts as a question, and the user is gone before its
        // answer is given.
        if (request.buttons() != vbOKOnly)
            LogOffCurrentUser();
        return next->showMessage(request);
    }
    QString showInput(const ui::InputRequest& request) override { return next->showInput(request); }
    // Open to the test, which takes the wrapped presenter back out when the case is over.
    std::unique_ptr<ui::Presenter> next;
};

// Each command starts with an administrator's rights and reaches its write without them, so a
// check made just before the question would let the write through.
TEST_P(UserRightsTest, AQuestionAnsweredAfterALogOffCountsForTheGuest) {
    freshDatabase(0, true);
    ASSERT_FALSE(HasFatalFailure());
    become(kWho[0]);
    openWindows();
    const struct {
        const char* refusal;
        std::function<void()> run;
    } cases[] = {
        {"Only an administrator may add a user.", [this] { users->CreateNewUser(); }},
        {"Only an administrator may delete a user.",
         [this] {
             clickUser(QStringLiteral("U3"));
             users->DelSelectedUser();
         }},
        {"Only an administrator may remove a custom field.",
         [this] {
             selectCustomField(QStringLiteral("teudat_z"));
             customFields->RemoveField();
         }},
        {"Current user have no rights to delete folder",
         [] { cFoldTree().Del(Variant(int32_t(7)), true); }},
        {"Only an administrator may delete an author.",
         [this] {
             // An author in use is deleted only after a question.
             m_case->exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, "
                                         "AuthorId) VALUES (1, 7, 'one', '/tmp/one', 1)"));
             // The link added above does not disturb the comparison, because stored() reads the
             // columns of T_LINKS and not its rows.
             authors->lstAuthors->setCurrentRow(0);
             authors->DeleteSelected();
         }},
        {"Only an administrator may delete a list.",
         [] {
             QTimer::singleShot(0, [] {
                 // This question is a form of the program's own and not a message box, so the
                 // presenter hook does not see it; the timer logs off and then clicks Ok.
                 LogOffCurrentUser();
                 if (auto* box = qobject_cast<F_dlgOkCancel*>(LoadedForm("F_dlgOkCancel")))
                     box->cmdOk->click();
             });
             frmBasisListManage::ShowManager()->cmdDeleteClick(QStringLiteral("t_profession"),
                                                               QStringLiteral("prof_id"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The case before left the guest behind, so boss logs in again; the windows stay open from
        // case to case.
        become(kWho[0]);
        boxes().clear();
        boxes().answer(vbOK);
        const QStringList before = stored();
        // Setting a null presenter hands back the installed one, which the hook then owns and
        // passes the boxes on to.
        auto* hook = new LogOffOnQuestion(ui::setPresenter(nullptr));
        ui::setPresenter(std::unique_ptr<ui::Presenter>(hook));
        c.run();
        QCoreApplication::processEvents();
        // The inner presenter is moved out of the hook before the hook is replaced and destroyed.
        // The hook pointer is dead after this line.
        ui::setPresenter(std::move(hook->next));
        // The last box, because the question came before it.
        EXPECT_EQ(boxes().lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(stored(), before);
    }
}

// A role table that cannot be read is no proof that nobody is administrator.
TEST_P(UserRightsTest, UnreadableRolesRefuseTheWrite) {
    freshDatabase(0, false);
    ASSERT_FALSE(HasFatalFailure());
    // The general user while no administrator is stored, who would otherwise be allowed to add an
    // author; the dropped table alone must turn that into a refusal.
    become(kWho[4]);
    m_case->exec(QStringLiteral("DROP TABLE T_UserPermits"));
    // Reads the authors directly, since stored() also queries the table that was just dropped.
    const QStringList before = m_case->rows(QStringLiteral("SELECT auId, auName FROM T_AUTHORS"));
    frmAuthors window;
    boxes().clear();
    window.AddAuthor();
    EXPECT_EQ(boxes().texts(), QStringList{"Only an administrator may add an author."});
    EXPECT_EQ(m_case->rows(QStringLiteral("SELECT auId, auName FROM T_AUTHORS")), before);
}

} // namespace

// Another session holds the row or table a write needs: after the wait the
// write offers Retry and Cancel. Cancel stores nothing and keeps what was
// typed; Retry, once the lock is let go, stores all of it.
TEST_P(UserRightsTest, AWriteThatMeetsAHeldLockOffersToTryAgain) {
    struct Row {
        const char* what; // named in the box
        const char* lock; // the other session's uncommitted change
        std::function<void()> run;
        const char* query; // what the write stores
        const char* storedAfterRetry;
    };
    // For an existing row it is enough that the other session has changed that row. A new row
    // meets no row lock on the server, so the whole table is locked there in a mode that keeps
    // inserts out; in the file any open write holds up all other writers.
    const Row table[] = {
        {"the user card", "UPDATE T_USERS SET EMAIL='theirs' WHERE USER_ID=3",
         [this] {
             clickUser(QStringLiteral("U3"));
             users->UserEmail->setText(QStringLiteral("temp@example.org"));
             users->SaveUserCard();
         },
         "SELECT EMAIL FROM T_USERS WHERE USER_ID=3", "temp@example.org"},
        {"the user's new name", "UPDATE T_USERS SET EMAIL='theirs' WHERE USER_ID=3",
         [this] {
             clickUser(QStringLiteral("U3"));
             int cancel = 0;
             QString name = QStringLiteral("renamed");
             emit users->tvUsers->AfterLabelEdit(&cancel, &name);
         },
         "SELECT UserName FROM T_USERS WHERE USER_ID=3", "renamed"},
        {"the folder's new name", "UPDATE T_FOLDERS SET Description='theirs' WHERE FOLDER_ID=7",
         [] {
             FOLDER folder;
             folder.FOLDER_ID = Variant(int32_t(7));
             folder.FOLDER_NAME = QStringLiteral("Renamed");
             UpdateName(folder);
         },
         "SELECT FOLDER_NAME FROM T_FOLDERS WHERE FOLDER_ID=7", "Renamed"},
        {"the author's new name", "UPDATE T_AUTHORS SET auName='Ann' WHERE auId=1",
         [this] { renameAnn(); }, "SELECT auName FROM T_AUTHORS WHERE auId=1", "Bob"},
        {"the row", "UPDATE t_profession SET salary=200 WHERE prof_id=1", [this] { renameBaker(); },
         "SELECT prof_name FROM t_profession WHERE prof_id=1", "Master baker"},
        {"the new row",
         isServer() ? "LOCK TABLE t_profession IN SHARE MODE"
                    : "UPDATE t_profession SET salary=200 WHERE prof_id=1",
         [this] {
             typeAndOk<frmAddDataObject>(QStringLiteral("prof_name"), QStringLiteral("Cook"));
             listWindow->AddObject();
         },
         "SELECT prof_name FROM t_profession WHERE prof_name='Cook'", "Cook"},
    };
    int n = 0;
    for (const Row& row : table) {
        // Six writes, each cancelled and then retried on a database of its own, make twelve cases.
        for (const bool retry : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (retry ? ", Retry" : ", Cancel"));
            freshDatabase(++n, true);
            ASSERT_FALSE(HasFatalFailure());
            become({"", Role::Administrator, true});
            openWindows();
            // Read before the other session starts its change, as the state that a cancelled write
            // has to leave.
            const QStringList before = stored();
            ado::Connection holder = m_case->connect();
            // Held in an optional so that it can be ended at a chosen moment. It is never
            // committed, so ending it takes back the holder's change, and a value such as 'theirs'
            // appears in no expected result.
            std::optional<ado::Transaction> lock(std::in_place, holder);
            holder.Execute(QString::fromLatin1(row.lock));
            if (retry) {
                // The lock is let go while the box is still up, so the attempt that follows Retry
                // finds the row free.
                boxes().whileNextBoxUp([&] { lock.reset(); });
                boxes().answer(vbRetry);
            } else {
                boxes().answer(vbCancel);
            }
            row.run();
            // After Cancel the lock is still held and has to end before the results are read;
            // after Retry it is already gone and this does nothing.
            lock.reset();
            EXPECT_EQ(boxes().texts().filter(QStringLiteral("was not stored. Try again?")),
                      QStringList{QStringLiteral("Another user or window is changing the same "
                                                 "data right now, so %1 was not stored. Try "
                                                 "again?")
                                      .arg(QString::fromLatin1(row.what))})
                << boxes().texts().join('\n').toStdString();
            // No second box: neither an error beside the offer nor another offer after a Retry
            // that should have succeeded.
            EXPECT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
            if (retry) {
                EXPECT_EQ(m_case->rows(QString::fromLatin1(row.query)),
                          QStringList{QString::fromLatin1(row.storedAfterRetry)});
            } else {
                EXPECT_EQ(stored(), before) << "nothing stored";
                if (QStringLiteral("the user card") == row.what) {
                    // The address is still in the box after Cancel, so the user can save it again
                    // without typing it anew.
                    EXPECT_EQ(users->UserEmail->text(), "temp@example.org") << "the typing stays";
                }
            }
            closeAll();
        }
    }
}

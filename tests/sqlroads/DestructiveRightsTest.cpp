// Every command that drops, deletes or stores what all users share checks
// the user's right itself: a general user and a guest are refused once an
// administrator exists, whatever window they reached the command from.
#include "RoadsDbTest.h"

#include "app/basis/clsDataObject.h"
#include "app/basis/frmBasisDesignList.h"
#include "app/basis/frmBasisListManage.h"
#include "app/basis/frm_BasisAddNewList.h"
#include "app/cards/frmAuthors.h"
#include "app/cards/frmManageCustomFields.h"
#include "app/foundation/Module1.h"
#include "app/users/C_Permits.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

namespace {

// Runs each command under a chosen user. becomeUser switches the user, openWindows prepares the
// windows with changes ready to be stored, and commands() lists the actions that work on them. The
// rows come from RoadsDbTest, whose state() tells whether a command changed anything.
class DestructiveRightsTest : public RoadsDbTest {
public:
    // The role is applied last, after the name is set and its permits are loaded; applied earlier
    // it would not rest on this user's permits.
    void becomeUser(const QString& name) {
        LogOffCurrentUser();
        gUserName = name;
        gPermits().LoadUserAddedPermits(name);
        ApplyCurrentUserRole();
    }

protected:
    void SetUp() override {
        RoadsDbTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // asked for here, or the inserts would run without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests use boss, with permit 1, as the administrator and clerk, with permit 2, as the
        // general user.
        exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, 'boss')"));
        exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (2, 'clerk')"));
    }

    struct Command {
        const char* what; // how the refusal names it
        std::function<void()> run;
    };

    // Each command as the user meets it; the windows are opened by the
    // administrator before the user changes, as after a "Log off".
    std::vector<Command> commands() {
        // Two texts occur twice because the same right is checked on two roads: in the list
        // manager and again in the designer that is already open. The lambdas that capture this
        // read the window pointers when they run, so they reach the windows opened last.
        return {
            {"create a list",
             [] { frmBasisListManage::ShowManager()->cmdDesignClick(QString(), QString()); }},
            {"change a list's design",
             [] {
                 // A table and its key column ask for a change of that list; the two empty strings
                 // above ask for a new one.
                 frmBasisListManage::ShowManager()->cmdDesignClick(QStringLiteral("t_profession"),
                                                                   QStringLiteral("prof_id"));
             }},
            {"delete a list",
             [] {
                 frmBasisListManage::ShowManager()->cmdDeleteClick(QStringLiteral("t_profession"),
                                                                   QStringLiteral("prof_id"));
             }},
            {"create a list", [this] { newListDesigner->cmdCreateList_Click(); }},
            {"change a list's design", [this] { listDesigner->cmdCreateList_Click(); }},
            {"add a custom field",
             [this] {
                 customFields->NewField();
                 customFields->txtFieldName->setText(QStringLiteral("extra"));
                 customFields->SaveField();
             }},
            {"change a custom field",
             [this] {
                 selectCustomField(QStringLiteral("teudat_z"));
                 customFields->txtLabel->setText(QStringLiteral("changed"));
                 customFields->SaveField();
             }},
            {"remove a custom field",
             [this] {
                 selectCustomField(QStringLiteral("teudat_z"));
                 customFields->RemoveField();
             }},
            {"move a custom field",
             [this] {
                 selectCustomField(QStringLiteral("teudat_z"));
                 customFields->MoveField(1);
             }},
            {"rename an author",
             [this] {
                 authors->lstAuthors->item(0)->setText(QStringLiteral("Bob"));
                 // Lets anything the edited item has queued run before the caller looks at the
                 // boxes and the database.
                 QCoreApplication::processEvents();
             }},
            {"delete an author",
             [this] {
                 authors->lstAuthors->setCurrentRow(0);
                 authors->DeleteSelected();
             }},
        };
    }

    // The designers and managers, opened while the administrator works.
    void openWindows() {
        newListDesigner = new frm_BasisAddNewList;
        // The first field is a number in role 1, the second a text of at most 30 characters in
        // role 2; with the names below the list is complete enough for the administrator's test to
        // create it.
        for (const auto& d : {design("colorId", 2, 0, 1), design("colorName", 1, 30, 2)})
            ASSERT_TRUE(newListDesigner->AddField(d));
        newListDesigner->txt_list_name->setText(QStringLiteral("colors"));
        newListDesigner->txt_table_name->setText(QStringLiteral("t_colors"));

        dataObject = std::make_shared<clsDataObject>();
        dataObject->Init(QStringLiteral("t_profession"), clsDataObject::modeDesign);
        // The queued argument is made from a bare pointer, so the dataObject member keeps the
        // object alive while the designer is open. It is queued before the designer is
        // constructed.
        QueueOpenArg(std::make_shared<clsOpenArgItem>(
            clsOpenArgItem{QStringLiteral("frmBasisDesignList"), QStringLiteral("objDataObject"),
                           Variant(static_cast<QObject*>(dataObject.get())), false}));
        listDesigner = new frmBasisDesignList;
        // The added field gives the designer a pending change that its create command would store.
        ASSERT_TRUE(listDesigner->AddField(design("bonus", 2, 0, 0)));

        customFields = new frmManageCustomFields;
        authors = new frmAuthors;
    }

    void selectCustomField(const QString& field) {
        ListItem* item = customFields->lvDataFields->FindItem(field);
        // A failed assertion leaves only this helper; the command that called it goes on.
        ASSERT_NE(item, nullptr);
        customFields->lvDataFields->setSelectedItem(item);
        customFields->ShowField(item);
    }

    // These pointers hold only from openWindows to the next closeWindows, which deletes the
    // windows without resetting them.
    frm_BasisAddNewList* newListDesigner = nullptr;
    frmBasisDesignList* listDesigner = nullptr;
    frmManageCustomFields* customFields = nullptr;
    frmAuthors* authors = nullptr;
    std::shared_ptr<clsDataObject> dataObject;
};
TALLYBOOK_DB_ENGINES(DestructiveRightsTest);

TEST_P(DestructiveRightsTest, AGeneralUserAndAGuestAreRefusedByEveryCommand) {
    // One snapshot, taken before any command, serves both users, so a change that slips through
    // shows up in every later comparison too.
    const QStringList before = state();
    const struct {
        const char* who;
        std::function<void(DestructiveRightsTest&)> become;
    } users[] = {
        {"general user", [](DestructiveRightsTest& t) { t.becomeUser(QStringLiteral("clerk")); }},
        {"guest after log off", [](DestructiveRightsTest&) { LogOffCurrentUser(); }},
    };
    for (const auto& user : users) {
        // Each round starts as the administrator again, since the round before ended as another
        // user and the windows must be opened with full rights.
        becomeUser(QStringLiteral("boss"));
        openWindows();
        user.become(*this);
        for (const Command& c : commands()) {
            SCOPED_TRACE(std::string(user.who) + ": " + c.what);
            boxes().clear();
            c.run();
            // Comparing the whole list demands exactly one box: a second message, or a question
            // asked before the refusal, fails as well.
            EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Only an administrator may %1.")
                                                       .arg(QString::fromUtf8(c.what))});
            EXPECT_EQ(state(), before);
        }
        closeWindows();
    }
}

// The counterpart to the refusals: with the same windows, boss deletes the single author and
// creates t_colors, so the commands do work when the right is there. Other messages may appear as
// long as none mentions an administrator.
TEST_P(DestructiveRightsTest, TheAdministratorIsNotRefused) {
    becomeUser(QStringLiteral("boss"));
    openWindows();
    authors->lstAuthors->setCurrentRow(0);
    authors->DeleteSelected();
    EXPECT_TRUE(rows(QStringLiteral("SELECT auId FROM T_AUTHORS")).isEmpty());
    newListDesigner->cmdCreateList_Click();
    EXPECT_TRUE(db().tables().contains(QStringLiteral("t_colors"), Qt::CaseInsensitive));
    EXPECT_TRUE(boxes().texts().filter(QStringLiteral("administrator")).isEmpty())
        << boxes().texts().join(u'\n').toStdString();
}

} // namespace

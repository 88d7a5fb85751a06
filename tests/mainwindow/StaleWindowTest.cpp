// A window acts on what it loaded only while that still holds: the card, the
// scan window and Redirect Links, each with something changed behind it
// while open, on both engines. Either the right row changes, or the window
// refuses with a box and nothing changes anywhere in the database.
#include "ScanEntryFixture.h"

#include "DatabaseContent.h"

#include "app/doccard/F_LinkCard.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/F_RELOCATION.h"
#include "app/docmodel/LINK.h"
#include "app/docmodel/LinkListStore.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/scan/F_SCAN.h"
#include "app/users/CurrentUser.h"
#include "app/users/UserRights.h"
#include "app/widgets/ListItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

// Which window run() opens before the event. Card opens on linkId, OthersCard on carl's link, and
// NewDocumentCard on a link that has no row yet.
enum class Window { Card, OthersCard, NewDocumentCard, Scan, Redirect };

// What changes after the window is open and before the user acts. UserBoxSetFromOutside writes
// through the open card, so it needs one of the card windows.
enum class Event {
    RowDeleted,
    RowDeletedAndANewOneAdded,
    RenamedByTheWatcher,
    FolderRenamedByTheWatcher,
    MovedToAnotherFolder,
    FolderDeleted,
    AnotherUserLoggedIn,
    // The same user stays logged in: the card stays open.
    RoleTakenAway,
    GuestAfterLogOff,
    UserBoxSetFromOutside,
    Nothing,
};

// What the user does last. The Ok actions dereference the open card, Save the scan window and
// Redirect the Redirect Links window, without a null check, so a case must pair its action with a
// window that opens the matching form.
enum class Action {
    OkWithTheNoteEdited,
    OkWithThePathEdited,
    OkWithOnlyATopicAdded,
    OkWithTheSharedBoxTicked,
    Save,
    Redirect,
};

// What the case ends with: a box holding `box` and the database as it was
// before the action, or no box and `stored` read by `query`.
struct Expected {
    const char* box = nullptr;
    // Run after a refusal as well as after a success. The query and the rows may hold %id, %new,
    // %carl, %docs, %other and %dir, which run() fills in; an empty stored list means that the
    // query must find no row.
    const char* query = nullptr;
    QStringList stored;
};

// One line of the table: open the window, let the event happen, act, compare. The name goes into
// the trace, so a failure inside run() tells which case it belongs to.
struct Case {
    const char* name;
    Window window;
    Event event;
    Action action;
    Expected expected;
    // The answer to the box that offers to reload the card.
    int reloadAnswer = 0;
};

// Other steps build on this path: the folder rename turns it into /srv/done/old.txt and Redirect
// Links into /srv/archive/old.txt, because both replace the leading /srv/docs.
constexpr const char* kOldPath = "/srv/docs/old.txt";

// Holds what one case shares between its steps: the folders, the link under test and the scan
// folder. Both the table test and the reload test go through run(), and the members keep their
// values after it returns, so a test can go on with the same link and card.
class StaleWindowTest : public ScanEntryFixture {
protected:
    void SetUp() override {
        ScanEntryFixture::SetUp();
        // When the fixture is not ready there may be no database to insert into, so the set-up
        // stops here.
        if (!ready())
            return;
        // Budget is the topic that OkWithOnlyATopicAdded looks up by its exact name, so it has to
        // exist before a card is opened.
        exec("INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (1, 'Budget')");
        exec("INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (2, 'Tax')");
    }

    // A link stored by the program, as an intake stores it.
    int32_t store(int32_t folder, const QString& name, const QString& path, const QString& owner,
                  const Variant& machine = Variant()) {
        // The same links object serves each call, so its fields are cleared first; otherwise a
        // value of the link stored before could end up in this one.
        links->ClearFields();
        links->FOLDER_ID = Variant(folder);
        links->Name = Variant(name);
        links->path = Variant(path);
        links->User = Variant(owner);
        // Without a machine the link belongs to this computer. Passing a name makes it another
        // computer's link, which the shared box case needs.
        links->MACHINE = HasValue(machine) ? machine : GetMachineName();
        links->IsShared = Variant(int16_t(0));
        // EXPECT rather than ASSERT, since a googletest ASSERT returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(links->Add(false));
        return links->LINK_ID.toInt();
    }

    // Asks for the form loaded for left-to-right text, and gives null when that is no F_LinkCard.
    // Callers therefore assert the result before they use it.
    F_LinkCard* card() { return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight)); }

    // Clears away what the case before left open. It must run while w still exists, because the
    // scan window is reached through it; that is why the tests call it before w.reset().
    void closeWindows() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.get() && top->isVisible() && !qobject_cast<F_MAIN*>(top))
                top->close();
        // Deleting a null pointer does nothing, so this also holds when no scan window was opened.
        if (w)
            delete w->ScanWindow();
        // Objects given to deleteLater go when an event loop delivers the deletion. No loop is
        // sure to run here, so the pending deletions are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A rename the watcher follows, on a connection of its own.
    void followRename(const PathRename& rename) {
        // Expecting at least one moved link proves that the event really took place; without that,
        // a rename that matched nothing would leave a case testing an unchanged link.
        ado::Connection cn = LinkListDbTest::db().connect();
        EXPECT_GT(LinkListStore::FollowRename(
                      cn, rename, false,
                      {GetMachineName(), Variant(gUserName), gWindowsUserName, gComputerName})
                      .moved,
                  0);
    }

    // The name and the role are set before the notification, so that whoever reacts to it reads
    // the new user. Role 1 is the administrator in these cases, 2 an ordinary user, and an empty
    // name with role 0 a guest.
    void logIn(const QString& name, int16_t role) {
        gUserName = name;
        gUserRole = role;
        UserRights::CurrentUserChanged();
    }

    void run(const Case& c);

    // Folders of the case, fresh each time: the keys never come back.
    int32_t docs = 0;
    // The folder that MovedToAnotherFolder moves the link to.
    int32_t other = 0;
    // The key of ann's link, the one most cases watch. It stays set after run(), so the reload
    // test can query the same row.
    int32_t linkId = 0;
    QString scanDir;
    // Each run takes two numbers, so the first case has folders 10 and 11 and the second 12 and
    // 13. Folder rows of earlier cases can therefore stay in the table without clashing.
    int nextFolder = 10;
};

// Plays one case from a fresh window to the comparison. The order matters: the rows are stored
// before start(), the window loads them, the event changes them behind it, and only then is the
// database recorded and the action taken. An ASSERT that fails here leaves just this function, so
// callers check HasFatalFailure.
void StaleWindowTest::run(const Case& c) {
    SCOPED_TRACE(c.name);
    closeWindows();
    w.reset();
    // Each case on links of its own; the keys go on counting.
    exec("DELETE FROM T_LINK_INDEX");
    // With the table emptied, the two links stored below are the only ones; the refused scan
    // relies on that when it expects a count of 2.
    exec("DELETE FROM T_LINKS");
    logIn(QStringLiteral("ann"), 1);
    docs = nextFolder++;
    other = nextFolder++;
    scanDir = scanFolder(docs, QStringLiteral("Docs%1").arg(docs));
    addFolderRow(other, QStringLiteral("Other%1").arg(other));
    // For the shared box case the link is given to the machine "elsewhere", so the card shows a
    // link of another computer; otherwise it is a link of this one.
    linkId =
        store(docs, QStringLiteral("Old"), QString::fromLatin1(kOldPath), QStringLiteral("ann"),
              c.action == Action::OkWithTheSharedBoxTicked ? Variant(QStringLiteral("elsewhere"))
                                                           : Variant());
    // Another user's private link under the same path, for Redirect Links.
    const int32_t carls = store(docs, QStringLiteral("Carl's"),
                                QStringLiteral("/srv/docs/carl.txt"), QStringLiteral("carl"));
    start();
    // The start logs the system's user in; the case's user is ann.
    logIn(QStringLiteral("ann"), 1);
    // Shows the folder's links in the pane, where paneRow() finds them for the card cases.
    clickNode(node(docs));

    // The window, opened on what is there now.
    QPointer<F_LinkCard> openCard;
    // QPointer turns null when its window is destroyed. A window that closes behind the test is
    // then seen as gone instead of leaving a dangling pointer.
    QPointer<F_SCAN> scan;
    QPointer<F_RELOCATION> redirect;
    switch (c.window) {
    case Window::Card:
    case Window::OthersCard: {
        // Pane rows are keyed by L and the link's key, so link 7 is the row L7.
        const QString key =
            QStringLiteral("L%1").arg(c.window == Window::OthersCard ? carls : linkId);
        ASSERT_TRUE(paneRow(key));
        w->O_LinkList().ShowLvItemCard(paneRow(key), w.get());
        openCard = card();
        ASSERT_TRUE(openCard);
        break;
    }
    case Window::NewDocumentCard: {
        // The fields are filled in the main window's own list object, and the null LINK_ID marks a
        // document not stored yet. With no key to go by, the case later finds its row by the path
        // /srv/docs/new.txt.
        cLinkList& list = w->O_LinkList();
        list.ClearFields();
        list.LINK_ID = Variant::null();
        list.FOLDER_ID = Variant(docs);
        list.path = Variant(QStringLiteral("/srv/docs/new.txt"));
        list.Name = Variant(QStringLiteral("new"));
        list.User = Variant(gUserName);
        list.MACHINE = GetMachineName();
        list.ShowLinkCard(w.get());
        openCard = card();
        ASSERT_TRUE(openCard);
        break;
    }
    case Window::Scan:
        w->ScanSingleImageWithInterface();
        scan = w->ScanWindow();
        ASSERT_TRUE(scan);
        // One scripted page is enough: once it is scanned the save button must be enabled, or the
        // later Save would test nothing.
        twain->feed(ScriptedTwain::PageSpec{}, 1);
        scan->ScanTbr_ButtonClick(QStringLiteral("scan"));
        ASSERT_TRUE(scan->ToolbarButton(QStringLiteral("save"))->isEnabled());
        break;
    case Window::Redirect:
        redirect = F_RELOCATION::Load(w.get(), &w->O_LinkList());
        ASSERT_TRUE(redirect);
        // The paths are filled in now, but nothing is redirected until Redirect is pressed after
        // the event. The user who counts is therefore the one logged in by then.
        redirect->PathOld->setText(QStringLiteral("/srv/docs"));
        redirect->PathNew->setText(QStringLiteral("/srv/archive"));
        break;
    }

    // What happens behind it.
    const Variant id(linkId);
    int32_t newLink = 0;
    // These changes go to the store, the database or the global user and not through the open
    // window, apart from the User box, which is set on the card itself.
    switch (c.event) {
    case Event::RowDeleted:
        LinkListStore::DeleteLinks({QString::number(linkId)});
        break;
    case Event::RowDeletedAndANewOneAdded:
        LinkListStore::DeleteLinks({QString::number(linkId)});
        // The new link lies in the same folder with the same owner, so a card that wrote to the
        // wrong row would not be stopped by rights. If the key were handed out again, %id and %new
        // would name one row and the case could not tell them apart.
        newLink = store(docs, QStringLiteral("Brand new"), QStringLiteral("/srv/docs/new.txt"),
                        QStringLiteral("ann"));
        EXPECT_NE(newLink, linkId) << "a deleted link's key is never handed out again";
        break;
    case Event::RenamedByTheWatcher:
        // A file rename names the whole path and leaves out the folder flag.
        followRename({QString::fromLatin1(kOldPath), QStringLiteral("/srv/docs/old-signed.txt")});
        break;
    case Event::FolderRenamedByTheWatcher:
        followRename({QStringLiteral("/srv/docs/"), QStringLiteral("/srv/done/"), true});
        break;
    case Event::MovedToAnotherFolder:
        LinkListStore::MoveLinks({QString::number(linkId)}, Variant(other));
        break;
    case Event::FolderDeleted:
        // Removes the folder's row alone. Its two links stay in T_LINKS, as the expected count of
        // 2 shows.
        exec("DELETE FROM T_FOLDERS WHERE FOLDER_ID=?", {Variant(docs)});
        break;
    case Event::AnotherUserLoggedIn:
        logIn(QStringLiteral("bob"), 2);
        break;
    case Event::RoleTakenAway:
        // The name stays the same and only the role drops from 1 to 2, which sets this apart from
        // AnotherUserLoggedIn.
        logIn(gUserName, 2);
        ASSERT_TRUE(openCard) << "the card stays open for the same user";
        break;
    case Event::GuestAfterLogOff:
        logIn(QString(), 0);
        break;
    case Event::UserBoxSetFromOutside:
        // As any accessibility client of the desktop can.
        openCard->LINK_USER->setText(QStringLiteral("mallory"));
        break;
    case Event::Nothing:
        break;
    }

    // The user acts.
    boxes().clear();
    // An answer is queued only when the case expects the reload question. One queued in vain would
    // be caught by the check of pending answers at the end.
    if (c.reloadAnswer)
        boxes().answer(c.reloadAnswer);
    // Recorded after the event and before the action, so what the event changed counts as the
    // starting point and a difference can only come from the action.
    const QStringList before = DatabaseContent(LinkListDbTest::db());
    switch (c.action) {
    case Action::OkWithTheNoteEdited:
        // Only the note differs from what was loaded. The path, folder and name on the card may be
        // out of date by now, and the expected rows show that they are not written back.
        openCard->LINK_NOTE->setPlainText(QStringLiteral("edited on the card"));
        openCard->Butt_OK->click();
        break;
    case Action::OkWithThePathEdited:
        // Here the user and the watcher have both changed the path, so the card cannot store one
        // without losing the other and has to refuse.
        openCard->LINK_PATH->setText(QStringLiteral("/srv/docs/typed.txt"));
        openCard->Butt_OK->click();
        break;
    case Action::OkWithOnlyATopicAdded: {
        // Nothing on the card but the topic list changes. This shows that the link and the user's
        // rights are checked even when the link's own fields have no edit to store.
        QListWidget& all = *openCard->List_ALL_KEYS;
        const auto found = all.findItems(QStringLiteral("Budget"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        all.setCurrentItem(found.first());
        found.first()->setSelected(true);
        openCard->BtnAddKey->click();
        openCard->Butt_OK->click();
        break;
    }
    case Action::OkWithTheSharedBoxTicked:
        EXPECT_FALSE(openCard->IsShared->isEnabled())
            << "the box follows the rights of the user logged in now";
        // A box set past its disabled state, as an accessibility client can.
        openCard->IsShared->setChecked(true);
        // In Qt setChecked() changes the state without sending clicked, so the signal is sent by
        // hand for code that listens to it.
        Q_EMIT openCard->IsShared->clicked(true);
        openCard->Butt_OK->click();
        break;
    case Action::Save:
        scan->ScanTbr_ButtonClick(QStringLiteral("save"));
        break;
    case Action::Redirect:
        redirect->Butt_OK_Click();
        break;
    }
    // Windows closed by the action may still wait for their deletion; it is delivered before the
    // results are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Takes the text by value and gives back the filled copy. With docs at 10, "%docs|Old" becomes
    // "10|Old". %new becomes 0 in cases that add no link.
    const auto substitute = [&](QString text) {
        return text.replace(QLatin1String("%id"), QString::number(linkId))
            .replace(QLatin1String("%new"), QString::number(newLink))
            .replace(QLatin1String("%carl"), QString::number(carls))
            .replace(QLatin1String("%docs"), QString::number(docs))
            .replace(QLatin1String("%other"), QString::number(other))
            .replace(QLatin1String("%dir"), scanDir);
    };
    if (c.expected.box) {
        // ASSERT, because lastText() means nothing for the case when no box came up.
        ASSERT_FALSE(boxes().texts().isEmpty()) << "the refusal is said";
        EXPECT_TRUE(boxes().lastText().contains(QString::fromLatin1(c.expected.box)))
            << boxes().lastText().toStdString();
        EXPECT_EQ(DatabaseContent(LinkListDbTest::db()), before) << "nothing changed anywhere";
    } else {
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    }
    // Checked after a refusal too, which states in plain rows what must still be there, next to
    // the comparison of the whole database.
    if (c.expected.query) {
        QStringList want;
        for (const QString& row : c.expected.stored)
            want << substitute(row);
        EXPECT_EQ(rows(substitute(QString::fromLatin1(c.expected.query))), want);
    }
    // An answer left over means that the question it was meant for did not come up.
    EXPECT_EQ(boxes().pendingAnswers(), 0);
}

TEST_P(StaleWindowTest, AWindowActsOnlyOnWhatItLoadedAndTheUserOfNowMayChange) {
    // The columns come back joined by a bar with NULL as <null>, so an untouched link of folder 10
    // reads 10|Old|/srv/docs/old.txt|<null>|ann.
    const char* const link =
        "SELECT FOLDER_ID, NAME, PATH, NOTE, UserName FROM T_LINKS WHERE LINK_ID=%id";
    const char* const gone = "This link was changed or deleted since the card opened";
    const char* const others = "Only an administrator may change the private links";
    // Each entry gives the window, the event, the action and the expected end. A null box means
    // that the action must go through silently, while a text is the part of the refusal that has
    // to appear.
    const Case cases[] = {
        // A deleted link's card stores nothing, and nothing into a new link.
        {"card, link deleted, OK",
         Window::Card,
         Event::RowDeleted,
         Action::OkWithTheNoteEdited,
         {gone, link, {}}},
        {"card, link deleted and a new one added, OK",
         Window::Card,
         Event::RowDeletedAndANewOneAdded,
         Action::OkWithTheNoteEdited,
         {gone,
          "SELECT NAME, PATH, NOTE FROM T_LINKS WHERE LINK_ID=%new",
          {"Brand new|/srv/docs/new.txt|<null>"}}},
        // What the watcher followed stays; the card writes only what its user changed.
        {"card, renamed by the watcher, OK with the note edited",
         Window::Card,
         Event::RenamedByTheWatcher,
         Action::OkWithTheNoteEdited,
         {nullptr, link, {"%docs|Old|/srv/docs/old-signed.txt|edited on the card|ann"}}},
        {"card, its folder renamed by the watcher, OK with the note edited",
         Window::Card,
         Event::FolderRenamedByTheWatcher,
         Action::OkWithTheNoteEdited,
         {nullptr, link, {"%docs|Old|/srv/done/old.txt|edited on the card|ann"}}},
        {"card, moved to another folder, OK with the note edited",
         Window::Card,
         Event::MovedToAnotherFolder,
         Action::OkWithTheNoteEdited,
         {nullptr, link, {"%other|Old|/srv/docs/old.txt|edited on the card|ann"}}},
        {"card, renamed by the watcher, OK with the path edited: kept as it is",
         Window::Card,
         Event::RenamedByTheWatcher,
         Action::OkWithThePathEdited,
         {gone, link, {"%docs|Old|/srv/docs/old-signed.txt|<null>|ann"}},
         vbNo},
        // Topics and sharing are asked of the link and the user of now.
        {"card, link deleted, OK with only a topic added",
         Window::Card,
         Event::RowDeleted,
         Action::OkWithOnlyATopicAdded,
         {gone, "SELECT LINK_ID FROM T_LINK_INDEX", {}}},
        {"card, link deleted and a new one added, OK with only a topic added",
         Window::Card,
         Event::RowDeletedAndANewOneAdded,
         Action::OkWithOnlyATopicAdded,
         {gone, "SELECT LINK_ID FROM T_LINK_INDEX", {}}},
        {"card of another user's private link, role taken away, OK with only a topic added",
         Window::OthersCard,
         Event::RoleTakenAway,
         Action::OkWithOnlyATopicAdded,
         {others, "SELECT LINK_ID FROM T_LINK_INDEX", {}}},
        {"card of another user's private link, role taken away, OK with the note edited",
         Window::OthersCard,
         Event::RoleTakenAway,
         Action::OkWithTheNoteEdited,
         {others,
          "SELECT NAME, NOTE, UserName FROM T_LINKS WHERE LINK_ID=%carl",
          {"Carl's|<null>|carl"}}},
        {"card of another computer's link, role taken away, shared box ticked",
         Window::Card,
         Event::RoleTakenAway,
         Action::OkWithTheSharedBoxTicked,
         {"Only an administrator may share",
          "SELECT SHARED FROM T_LINKS WHERE LINK_ID=%id",
          {"False"}}},
        // The owner is the user logged in, whatever the box says.
        {"card, the User box set from outside, OK with the note edited",
         Window::Card,
         Event::UserBoxSetFromOutside,
         Action::OkWithTheNoteEdited,
         {nullptr, link, {"%docs|Old|/srv/docs/old.txt|edited on the card|ann"}}},
        {"new document's card, the User box set from outside, OK",
         Window::NewDocumentCard,
         Event::UserBoxSetFromOutside,
         Action::OkWithTheNoteEdited,
         {nullptr, "SELECT UserName FROM T_LINKS WHERE PATH='/srv/docs/new.txt'", {"ann"}}},
        // A scan is filed in a folder that is there, for the user of now.
        {"scan window, its folder deleted, Save",
         Window::Scan,
         Event::FolderDeleted,
         Action::Save,
         {"folder this link was to be stored in was deleted",
          "SELECT COUNT(*) FROM T_LINKS",
          {"2"}}},
        {"scan window, another user logged in, Save",
         Window::Scan,
         Event::AnotherUserLoggedIn,
         Action::Save,
         {nullptr,
          "SELECT FOLDER_ID, UserName FROM T_LINKS WHERE LINK_ID NOT IN (%id, %carl)",
          {"%docs|bob"}}},
        // Redirect Links changes only what the user of now may change.
        {"Redirect Links, another user logged in, Redirect",
         Window::Redirect,
         Event::AnotherUserLoggedIn,
         Action::Redirect,
         {others,
          "SELECT PATH FROM T_LINKS ORDER BY LINK_ID",
          {"/srv/docs/old.txt", "/srv/docs/carl.txt"}}},
        {"Redirect Links, a guest after log off, Redirect",
         Window::Redirect,
         Event::GuestAfterLogOff,
         Action::Redirect,
         {others,
          "SELECT PATH FROM T_LINKS ORDER BY LINK_ID",
          {"/srv/docs/old.txt", "/srv/docs/carl.txt"}}},
        {"Redirect Links, an administrator, Redirect",
         Window::Redirect,
         Event::Nothing,
         Action::Redirect,
         {nullptr,
          "SELECT PATH FROM T_LINKS ORDER BY LINK_ID",
          {"/srv/archive/old.txt", "/srv/archive/carl.txt"}}},
        {"Redirect Links, a link deleted, Redirect",
         Window::Redirect,
         Event::RowDeleted,
         Action::Redirect,
         {nullptr, "SELECT PATH FROM T_LINKS ORDER BY LINK_ID", {"/srv/archive/carl.txt"}}},
    };
    for (const Case& c : cases) {
        run(c);
        // Without this check the loop would go on after a failed ASSERT and bury the first failure
        // under later ones.
        if (HasFatalFailure())
            return;
    }
}

TEST_P(StaleWindowTest, ACardWhoseLinkChangedOffersToShowItAsItIsNow) {
    // The same clash of paths as in the table, but answered with vbYes, so the card loads the link
    // again instead of keeping what was typed.
    Case c{"card, renamed by the watcher, OK with the path edited, reloaded",
           Window::Card,
           Event::RenamedByTheWatcher,
           Action::OkWithThePathEdited,
           {"This link was changed or deleted since the card opened",
            "SELECT PATH FROM T_LINKS WHERE LINK_ID=%id",
            {"/srv/docs/old-signed.txt"}},
           vbYes};
    run(c);
    // run() closes windows only when it begins, so the card it opened is still there. Its own
    // pointer was local, hence the new lookup.
    F_LinkCard* reloaded = card();
    ASSERT_TRUE(reloaded) << "the card stays open";
    // The watcher's path replaces /srv/docs/typed.txt, the one typed before the refusal.
    EXPECT_EQ(reloaded->LINK_PATH->text(), QStringLiteral("/srv/docs/old-signed.txt"));
    // Edited again on what is there now, it stores.
    reloaded->LINK_NOTE->setPlainText(QStringLiteral("second try"));
    // Drops the refusal left from run(), so that the next check sees only boxes of the second OK.
    boxes().clear();
    reloaded->Butt_OK->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(rows("SELECT PATH, NOTE FROM T_LINKS WHERE LINK_ID=?", {Variant(linkId)}),
              QStringList{"/srv/docs/old-signed.txt|second try"});
}

// A folder deleted while a window was about to put a link into it: every
// road says so in a box and stores nothing anywhere, so no link is left in
// a folder the tree no longer shows.
TEST_P(StaleWindowTest, ALinkGoesIntoAFolderDeletedMeanwhileByNoRoad) {
    // The ways a link can get into a folder: chosen on its card, pasted, dropped, scanned, or
    // moved from another folder.
    enum class Road { CardFolder, Paste, Drop, Scan, Move };
    const struct {
        const char* name;
        Road road;
    } cases[] = {
        {"the card's folder changed", Road::CardFolder},
        {"paste", Road::Paste},
        {"drop", Road::Drop},
        {"scan", Road::Scan},
        {"links moved to the folder", Road::Move},
    };
    // Both files are made once, ahead of the loop; the paste and the drop use the same one.
    const QString pasted = file(QStringLiteral("in/pasted.txt"));
    const QString scanned = file(QStringLiteral("scan-work/page.bmp"), "page");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closeWindows();
        w.reset();
        exec("DELETE FROM T_LINKS");
        docs = nextFolder++;
        // The folder that gets deleted. docs stays, so the existing link keeps a folder that is
        // there, and only the new destination is missing.
        const int32_t target = nextFolder++;
        scanDir = scanFolder(docs, QStringLiteral("Docs%1").arg(docs));
        addFolderRow(target, QStringLiteral("Target%1").arg(target));
        linkId = store(docs, QStringLiteral("Old"), QString::fromLatin1(kOldPath),
                       QStringLiteral("ann"));
        start();
        logIn(QStringLiteral("ann"), 1);
        // Paste and drop go to the folder selected in the tree, so the target is selected for
        // them. The other roads need docs, whose pane shows the link to open or select, or simply
        // start from there.
        clickNode(node(c.road == Road::Paste || c.road == Road::Drop ? target : docs));
        QPointer<F_LinkCard> openCard;
        if (c.road == Road::CardFolder) {
            ASSERT_TRUE(paneRow(QStringLiteral("L%1").arg(linkId)));
            w->O_LinkList().ShowLvItemCard(paneRow(QStringLiteral("L%1").arg(linkId)), w.get());
            openCard = card();
            ASSERT_TRUE(openCard);
            // Chosen in the card's folder chooser.
            openCard->DropFolderChooser();
            // The choice is made while the folder still exists, and the card keeps it until OK is
            // clicked after the deletion.
            const NodePtr chosen = openCard->tvFoldChose->Find(FolderNodeKey(target));
            ASSERT_TRUE(chosen);
            openCard->tvFoldChose_NodeClick(chosen);
            openCard->LiftFolderChooser();
        }
        if (c.road == Road::Move)
            selectRows({QStringLiteral("L%1").arg(linkId)});

        // Deleted in another window or program.
        exec("DELETE FROM T_FOLDERS WHERE FOLDER_ID=?", {Variant(target)});
        boxes().clear();
        // Taken once the folder is gone, so its deletion is not counted as a change made by the
        // road.
        const QStringList before = DatabaseContent(LinkListDbTest::db());
        const QString scanTarget = scanDir + QStringLiteral("/00000009.bmp");
        switch (c.road) {
        case Road::CardFolder:
            openCard->Butt_OK->click();
            break;
        case Road::Paste:
            pasteFiles({pasted});
            break;
        case Road::Drop:
            dropFiles({pasted});
            break;
        case Road::Scan: {
            // The scan road skips the scan window and hands over the work file together with a
            // link that names the deleted folder and the path where the page would be filed.
            LINK link;
            link.FOLDER_ID = Variant(target);
            link.path = Variant(scanTarget);
            EXPECT_FALSE(w->AddScannedImage(Variant(scanned), link));
            break;
        }
        case Road::Move:
            EXPECT_FALSE(w->O_LinkList().MoveSelectedToFolderUseSql(Variant(target)));
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(boxes().texts().isEmpty()) << "the refusal is said";
        EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("deleted meanwhile")))
            << boxes().lastText().toStdString();
        EXPECT_EQ(DatabaseContent(LinkListDbTest::db()), before) << "nothing changed anywhere";
        // Matters for the scan road, which alone uses this path: a refused page must not stay
        // behind in the scan folder. For the other roads it holds anyway.
        EXPECT_FALSE(QFile::exists(scanTarget)) << "no scan is left that no link names";
    }
}

// Tests written with TEST_P run only through an instantiation of their suite, so a new fixture of
// this kind needs such a line too.
LINK_LIST_ENGINES(StaleWindowTest);

} // namespace

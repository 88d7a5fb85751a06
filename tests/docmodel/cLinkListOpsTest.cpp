/*
 * Tests the operations a link list offers on its selected rows (delete, move, load, save, card,
 * explore, export) against a real database. A test adds link rows, loads them into the list with
 * show(), selects rows by their "L<id>" key, queues message box answers, and runs the command. It
 * then compares three views that have to agree: the stored tables, the list's rows and the
 * recorded boxes. Answers have to be queued before the command that asks, and rows have to be
 * loaded before they are selected. Several tests also set global state such as the computer name,
 * the user, the delete option or the launcher, which the commands read.
 */
#include "RaisedError.h"
#include "RecordingLauncher.h"
#include "XlsxReader.h"
#include "cLinkListTest.h"

#include "app/cards/FieldCollection.h"
#include "app/docmodel/DocCardForms.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/C_Permits.h"
#include "app/users/CurrentUser.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <functional>

namespace {

// A folder of three links with two topic rows on the first, and a head with
// two pages; every row shown in the list.
class LinkListOpsTest : public LinkListDbTest {
protected:
    void SetUp() override {
        // A skip or fatal failure in the base returns from the base function alone, so its outcome
        // is tested here before the list control and the database are used.
        LinkListDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ctl->setMultiSelect(true);
        // Links compare their machine with this name. The tests below store it as "THISPC" and
        // "thispc" and expect both to count as this computer.
        gComputerName = Variant("THISPC");
        // Links are moved only into a folder that is there.
        addFolders();
        exec(
            QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (7, 'Archive')"));
    }
    void TearDown() override {
        // The option is a global and would otherwise stay on for whichever test runs next in the
        // same process.
        gDeleteFileWithLink = false;
        LinkListDbTest::TearDown();
    }

    // Adds one link and returns its id. An empty path becomes one made from the name, so link("a")
    // stores /srv/a.doc, which is enough for tests that do not touch files. A non-null head makes
    // the link a page of that head.
    int32_t link(const QString& name, const QString& path = QString(), int32_t folder = 1,
                 const Variant& machine = Variant::null(), const Variant& head = Variant::null()) {
        LinkRow r;
        r.folder = folder;
        r.name = name;
        r.path = path.isEmpty() ? QStringLiteral("/srv/") + name + QStringLiteral(".doc") : path;
        r.machine = machine;
        r.headPage = head;
        return addLink(r);
    }
    void topic(int32_t linkId, int32_t keyId) {
        exec(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)"),
             {Variant(linkId), Variant(keyId)});
    }
    void show(int32_t folder = 1) { links->LoadListByFolder(Variant(folder)); }
    // Adds to the present selection and does not clear it, so a caller that loops has to clear
    // first. The row is used without a check and therefore has to be in the list already.
    void select(const QList<int32_t>& ids) {
        for (int32_t id : ids)
            row(QStringLiteral("L%1").arg(id))->setSelected(true);
    }
    QStringList keys(const QList<int32_t>& ids) const {
        QStringList out;
        for (int32_t id : ids)
            out << QStringLiteral("L%1").arg(id);
        return out;
    }
    // Sorts as text, not by number: "L10" comes before "L9". It is meant for checks where the
    // order of the rows does not matter, and the expected keys have to stand in that same text
    // order.
    QStringList sortedKeys() const {
        QStringList k = listKeys();
        k.sort();
        return k;
    }
    // id|folder|head of every link.
    QStringList storedLinks() {
        // The id order makes the result comparable with links in the order they were added. A null
        // column comes out as <null>, so a plain document 3 in folder 1 reads 3|1|<null>.
        return rows(QStringLiteral("SELECT LINK_ID, FOLDER_ID, HeadPage FROM T_LINKS ORDER BY "
                                   "LINK_ID"));
    }
    QStringList topics() {
        return rows(QStringLiteral("SELECT LINK_ID, KEY_ID FROM T_LINK_INDEX ORDER BY LINK_ID, "
                                   "KEY_ID"));
    }
    // Creates docs/<name> under the test's home folder, along with the folder itself, and returns
    // the full path. The content is 8 bytes long, a size the export test relies on. The file is
    // closed when f goes out of scope, so the content is on disk for the caller.
    QString file(const QString& name) {
        const QString p = home().path(QStringLiteral("docs/") + name);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("content\n");
        return p;
    }
};

TEST_P(LinkListOpsTest, DeleteAsksFirstAndChangesNothingWithoutYes) {
    const int32_t a = link("a");
    const int32_t b = link("b");
    topic(a, 3);
    show();
    const QStringList before = storedLinks();

    EXPECT_FALSE(links->DeleteSelectedUseSql());
    EXPECT_TRUE(boxes().boxes().empty()) << "no question without a selection";

    // The question names the one link, or tells how many go.
    const struct {
        QList<int32_t> chosen;
        QString what;
    } cases[] = {{{a, b}, "2 links will be deleted."}, {{b}, "\"b\" will be deleted."}};
    for (const auto& c : cases) {
        // select() only adds rows, so without this the second case would still hold a and b and
        // the question would speak of 2 links instead of naming "b".
        ctl->lvObj().clearSelection();
        select(c.chosen);
        boxes().clear();
        // The answer has to be waiting before the command runs, because the question is asked
        // inside the call.
        boxes().answer(vbCancel);
        EXPECT_FALSE(links->DeleteSelectedUseSql());
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().boxes()[0].text, LangText(89) + "\n\n" + c.what);
        EXPECT_EQ(boxes().boxes()[0].buttons(), vbOKCancel);
        EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
    }
    // Checked after both cancelled rounds: the links, the topic row and the visible rows are as
    // they were before the first question.
    EXPECT_EQ(storedLinks(), before);
    EXPECT_EQ(topics(), QStringList{QStringLiteral("%1|3").arg(a)});
    EXPECT_EQ(ctl->ListItems().Count(), 2);
}

TEST_P(LinkListOpsTest, DeleteTakesTheSelectedLinksWithTheirTopics) {
    const int32_t a = link("a");
    const int32_t b = link("b");
    const int32_t c = link("c");
    topic(a, 3);
    topic(a, 4);
    // Link c shares topic 3 with link a. Its row has to survive, which shows that topic rows are
    // removed by link and not by topic.
    topic(c, 3);
    show();
    select({a, b});
    boxes().answer(vbOK);

    EXPECT_TRUE(links->DeleteSelectedUseSql());
    EXPECT_EQ(storedLinks(), QStringList{QStringLiteral("%1|1|<null>").arg(c)});
    EXPECT_EQ(topics(), QStringList{QStringLiteral("%1|3").arg(c)});
    EXPECT_EQ(listKeys(), keys({c}));
}

TEST_P(LinkListOpsTest, DeletingAHeadLeavesItsPages) {
    const int32_t head = link("head");
    const int32_t p1 = link("p1", QString(), 1, Variant::null(), Variant(head));
    const int32_t p2 = link("p2", QString(), 1, Variant::null(), Variant(head));
    show();
    // Only the head is selected. The two pages refer to it through their head column and are not
    // part of the selection.
    select({head});
    boxes().answer(vbOK);

    EXPECT_TRUE(links->DeleteSelectedUseSql());
    // The pages keep their head's id; no list shows them any more.
    EXPECT_EQ(storedLinks(), (QStringList{QStringLiteral("%1|1|%2").arg(p1).arg(head),
                                          QStringLiteral("%1|1|%2").arg(p2).arg(head)}));
    EXPECT_EQ(ctl->ListItems().Count(), 0);
}

// Every selected row goes, but a file goes to the trash only if its link belongs to this computer
// or to none. Machine "thispc" matches without regard to case, and "0" counts as no computer. The
// file of OTHERPC stays, and so does the folder that a link points at. A link whose file does not
// exist is deleted without an error.
TEST_P(LinkListOpsTest, DeleteWithFilesTrashesOnlyThisComputersFiles) {
    const QString mine = file("mine.doc");
    const QString unowned = file("unowned.doc");
    const QString foreign = file("foreign.doc");
    const QString kept = file("kept.doc");
    const int32_t a = link("mine", mine, 1, Variant("thispc"));
    const int32_t b = link("unowned", unowned, 1, Variant("0"));
    const int32_t c = link("foreign", foreign, 1, Variant("OTHERPC"));
    const int32_t d = link("missing", home().path("docs/none.doc"), 1, Variant("THISPC"));
    const int32_t e = link("folder", home().path("docs"), 1, Variant("THISPC"));
    const int32_t f = link("kept", kept, 1, Variant("THISPC"));
    show();

    struct Case {
        const char* name;
        bool option;
        QList<int32_t> selected;
        QStringList gone;
    };
    // The cases share one loaded list and run in this order: the first takes the row of f and the
    // second the other five, which leaves the table empty at the end. No file is gone in the first
    // case, so kept.doc has to be there in both.
    const Case cases[] = {
        {"option off", false, {f}, {}},
        {"option on", true, {a, b, c, d, e}, {mine, unowned}},
    };
    for (const Case& cs : cases) {
        gDeleteFileWithLink = cs.option;
        select(cs.selected);
        boxes().clear();
        boxes().answer(vbOK);
        // The trash asks a second question only when there is something to trash, so the second
        // answer is queued only for that case.
        if (!cs.gone.isEmpty())
            boxes().answer(vbYes); // the trash's own confirmation
        EXPECT_TRUE(links->DeleteSelectedUseSql()) << cs.name;
        // No answer left over proves that each expected question was really asked; a skipped trash
        // question would leave one pending.
        EXPECT_EQ(boxes().pendingAnswers(), 0) << cs.name;
        if (!cs.gone.isEmpty()) {
            // The last box is the trash's question, and it has to give the number of files, here
            // 2, not the 5 selected links.
            EXPECT_TRUE(boxes().lastText().contains(QString::number(cs.gone.size())))
                << cs.name << ": " << boxes().lastText().toStdString();
        }
        for (const QString& p : {mine, unowned, foreign, kept})
            EXPECT_EQ(QFile::exists(p), !cs.gone.contains(p)) << cs.name << " " << p.toStdString();
    }
    // Link e points at this folder itself, so its survival shows that deleting a link does not
    // take a directory with its contents.
    EXPECT_TRUE(QDir(home().path("docs")).exists());
    EXPECT_TRUE(storedLinks().isEmpty());
}

TEST_P(LinkListOpsTest, AFailedDeleteChangesNothingAndTellsTheCaller) {
    const QString doc = file("a.doc");
    const int32_t a = link("a", doc, 1, Variant("THISPC"));
    topic(a, 3);
    show();
    select({a});
    // The list is loaded before the table is dropped, so the command has a valid selection and
    // fails only once it reaches the database.
    gDeleteFileWithLink = true;
    // The topic rows go first; the links' table is then not there.
    exec(QStringLiteral("DROP TABLE T_LINKS"));
    boxes().answer(vbOK);

    const RaisedError raised = raisedBy([&] { links->DeleteSelectedUseSql(); });
    EXPECT_NE(raised.number, 0);
    // The topic row is still there although its removal came before the failing statement, so the
    // delete works as a whole or not at all. The file is untouched too: files may go only after
    // the rows have gone.
    EXPECT_EQ(topics(), QStringList{QStringLiteral("%1|3").arg(a)});
    EXPECT_TRUE(QFile::exists(doc));
    EXPECT_EQ(listKeys(), keys({a}));
}

TEST_P(LinkListOpsTest, MoveNeedsATargetAndASelection) {
    const int32_t a = link("a");
    show();
    const QStringList before = storedLinks();
    using Move = bool (cLinkList::*)(const Variant&);
    // Both ways of moving have the same signature and must refuse the same input, so the checks
    // run through a member pointer.
    for (Move move :
         {&cLinkList::MoveSelectedToFolderUseSql, &cLinkList::MoveSelectedToFolderUseJet}) {
        EXPECT_FALSE((links.get()->*move)(Variant(int32_t(2)))) << "nothing selected";
        select({a});
        // An empty Variant and a null one are different values, and both mean that no target was
        // given.
        for (const Variant& target : {Variant(), Variant::null()})
            EXPECT_FALSE((links.get()->*move)(target));
        // Clears the selection so that the second way also starts with its "nothing selected"
        // check.
        row(QStringLiteral("L%1").arg(a))->setSelected(false);
    }
    EXPECT_EQ(storedLinks(), before);
    EXPECT_EQ(ctl->ListItems().Count(), 1);
}

TEST_P(LinkListOpsTest, MovedLinksChangeFolderAndMovedPagesBecomeDocuments) {
    using Move = bool (cLinkList::*)(const Variant&);
    const struct {
        const char* name;
        Move move;
    } ways[] = {{"statement", &cLinkList::MoveSelectedToFolderUseSql},
                {"row by row", &cLinkList::MoveSelectedToFolderUseJet}};
    for (const auto& way : ways) {
        // Both ways start from the same four links. The ids are taken anew in each round because
        // the database need not start counting again after a DELETE.
        exec(QStringLiteral("DELETE FROM T_LINKS"));
        const int32_t head = link("head");
        const int32_t page = link("page", QString(), 1, Variant::null(), Variant(head));
        const int32_t otherPage = link("other page", QString(), 1, Variant::null(), Variant(head));
        const int32_t stays = link("stays");
        show();
        ListItem* headRow = row(QStringLiteral("L%1").arg(head));
        // A page gets a row in the list only once its head's pages are loaded; without this there
        // would be no row for select() to find.
        links->LoadLinkPages(headRow);
        select({head, page});

        EXPECT_TRUE((links.get()->*way.move)(Variant(int32_t(7)))) << way.name;
        // The selected page loses its head and becomes a document of folder 7. The page that was
        // not selected stays in folder 1 and keeps the head's id, although the head itself has
        // moved.
        EXPECT_EQ(storedLinks(), (QStringList{QStringLiteral("%1|7|<null>").arg(head),
                                              QStringLiteral("%1|7|<null>").arg(page),
                                              QStringLiteral("%1|1|%2").arg(otherPage).arg(head),
                                              QStringLiteral("%1|1|<null>").arg(stays)}))
            << way.name;
        // Only the moved rows leave the list; the other page keeps its row even though its head's
        // row is gone.
        EXPECT_EQ(sortedKeys(), keys({otherPage, stays})) << way.name;
    }
}

// The list an administrator loaded stays open across a log-off: what it
// shows of another user's private links is no right to change them.
TEST_P(LinkListOpsTest, AnotherUsersPrivateLinkIsChangedOnlyByAnAdministrator) {
    const struct {
        const char* who;
        // Runs after the list is loaded and the link selected, so the command meets a user other
        // than the one who loaded the rows.
        std::function<void()> become;
        bool allowed;
    } users[] = {
        {"administrator", [] {}, true},
        {"general user",
         [] {
             // The role is worked out again after the name is set; changing the name by itself is
             // not the whole switch of user.
             LogOffCurrentUser();
             gUserName = QStringLiteral("ben");
             ApplyCurrentUserRole();
         },
         false},
        {"guest", [] { LogOffCurrentUser(); }, false},
    };
    const struct {
        const char* what;
        std::function<void(cLinkList&)> run;
    } commands[] = {
        {"delete",
         [this](cLinkList& l) {
             boxes().answer(vbOK);
             l.DeleteSelectedUseSql();
         }},
        {"move", [](cLinkList& l) { l.MoveSelectedToFolderUseSql(Variant(2)); }},
        {"move row by row", [](cLinkList& l) { l.MoveSelectedToFolderUseJet(Variant(2)); }},
        {"save",
         [](cLinkList& l) {
             // The assertion leaves only this lambda. The comparison in the loop still runs
             // afterwards and reports the unchanged row.
             ASSERT_TRUE(l.LoadLink(l.GetListItemID(l.lvFirstSelectedItem())));
             l.Name = Variant(QStringLiteral("renamed"));
             l.Save();
         }},
    };
    for (const auto& u : users) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(u.who) + ": " + c.what);
            exec(QStringLiteral("DELETE FROM T_LINKS"));
            LinkRow r;
            r.name = QStringLiteral("private");
            r.path = QStringLiteral("/srv/private.doc");
            r.user = Variant(QStringLiteral("zoe"));
            const int32_t id = addLink(r);
            gUserName = QStringLiteral("ann");
            // The permit and the role are set again in every round, because the round before may
            // have ended with ann logged off. The role has to be applied after the permit, and the
            // list loaded after both, so that zoe's private link is shown.
            gPermits().ArrPermitsSetPermit(Variant(1), Variant(gUserName), Variant(QString()));
            ApplyCurrentUserRole();
            show();
            select({id});
            u.become();
            // Empties the record of boxes so that the text checked below comes from this command.
            boxes().clear();
            // The three columns cover each command: a delete removes the row, a move changes the
            // folder and a save changes the name.
            const QStringList before =
                rows(QStringLiteral("SELECT LINK_ID, FOLDER_ID, NAME FROM T_LINKS"));
            c.run(*links);
            const QStringList after =
                rows(QStringLiteral("SELECT LINK_ID, FOLDER_ID, NAME FROM T_LINKS"));
            if (u.allowed) {
                EXPECT_NE(after, before);
            } else {
                EXPECT_EQ(after, before);
                EXPECT_EQ(boxes().lastText(),
                          "Only an administrator may change the private links of another user.");
            }
        }
    }
}

TEST_P(LinkListOpsTest, LoadLinkFillsTheRecordOrLeavesItAlone) {
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_ref VARCHAR(20) NULL"));
    LinkRow r;
    r.name = QStringLiteral("Contract");
    r.path = QStringLiteral("/srv/contract.doc");
    r.user = Variant("ann");
    r.machine = Variant("DESK7");
    r.shared = -1;
    r.dateOpen = Variant(QDateTime(QDate(2023, 11, 5), QTime(9, 30)));
    const int32_t id = addLink(r);
    exec(QStringLiteral("UPDATE T_LINKS SET NO=?, NOTE=?, SysUser=?, AuthorId=?, AuthorName=?, "
                        "cf_ref=? WHERE LINK_ID=?"),
         {Variant(int32_t(12)), Variant("signed"), Variant("ann.local"), Variant(int32_t(4)),
          Variant("Dana"), Variant("R-7"), Variant(id)});
    // A custom field is tied to its column by DataField; LoadLink puts the column's content into
    // Value.
    auto field = std::make_shared<clsField>();
    field->DataField = QStringLiteral("cf_ref");
    links->CustomFields = std::make_shared<FieldCollection>();
    links->CustomFields->Add(field, QStringLiteral("cf_ref"));

    // Joins the fields into one line so that a single comparison shows which one differs. A null
    // is written as <null>, and a boolean as its number, to fit the -1 expected for IsShared.
    const auto record = [&] {
        QStringList out;
        for (const Variant* v :
             {&links->LINK_ID, &links->FOLDER_ID, &links->HeadPage, &links->No, &links->Name,
              &links->path, &links->DATE_OPEN, &links->NOTE, &links->User, &links->SysUser,
              &links->MACHINE, &links->Kind, &links->IsShared, &links->AuthorId, &links->AuthorName,
              &field->Value})
            out << (v->isNull()      ? QStringLiteral("<null>")
                    : v->isBoolean() ? QString::number(v->toInt())
                                     : v->toString());
        return out.join(QLatin1Char('|')).toStdString();
    };
    // Marker values: the record is expected to show 99 and 0 in these places after the load as
    // well, so LoadLink does not clear them.
    links->HeadPage = Variant(int32_t(99));
    links->Kind = Variant(int32_t(0));

    EXPECT_FALSE(links->LoadLink(Variant()));
    EXPECT_FALSE(links->LoadLink(Variant::null()));
    const std::string untouched = record();
    // An id without a row still returns true and leaves the fields as they were. A true result
    // therefore does not prove that a link was found; only an empty or null id gives false.
    EXPECT_TRUE(links->LoadLink(Variant(int32_t(id + 50))));
    EXPECT_EQ(record(), untouched);

    EXPECT_TRUE(links->LoadLink(Variant(id)));
    // The date comes out day first with seconds: 5 November 2023, 9:30, reads 05-11-2023 09:30:00.
    EXPECT_EQ(record(), QStringLiteral("%1|1|99|12|Contract|/srv/contract.doc|05-11-2023 "
                                       "09:30:00|signed|ann|ann.local|DESK7|0|-1|4|Dana|R-7")
                            .arg(id)
                            .toStdString());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListOpsTest, LoadLinkPassesOverCustomFieldsTheTableLacks) {
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_ref VARCHAR(20) NULL"));
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_pages INT NULL"));
    const int32_t id = link("Contract");
    exec(QStringLiteral("UPDATE T_LINKS SET cf_ref='R-7', cf_pages=12 WHERE LINK_ID=?"),
         {Variant(id)});
    // A field between two readable ones whose column is gone keeps its
    // value; the fields around it take theirs.
    links->CustomFields = std::make_shared<FieldCollection>();
    std::vector<std::shared_ptr<clsField>> fields;
    // The missing column stands in the middle, so the test fails if the load stops at the first
    // field it cannot read. "before" marks a value that nobody has written over.
    for (const char* column : {"cf_ref", "cf_gone", "cf_pages"}) {
        auto field = std::make_shared<clsField>();
        field->DataField = QString::fromLatin1(column);
        field->Value = Variant("before");
        links->CustomFields->Add(field, field->DataField);
        fields.push_back(field);
    }

    EXPECT_TRUE(links->LoadLink(Variant(id)));
    QStringList values;
    for (const auto& field : fields)
        values << field->Value.toString();
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("R-7"), QStringLiteral("before"), QStringLiteral("12")}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListOpsTest, CardsShowThroughTheirDirectionsFactory) {
    const int32_t a = link("a");
    show();
    QWidget caller;

    // Without a registered card the link still loads and nothing breaks.
    links->ShowLvItemCard(nullptr, &caller);
    EXPECT_EQ(gCardLinkList, nullptr);
    links->ShowLvItemCard(row(QStringLiteral("L%1").arg(a)), &caller);
    EXPECT_EQ(links->Name.toString(), QStringLiteral("a"));
    EXPECT_EQ(gCardLinkList, links.get());
    EXPECT_EQ(gCardCallForm.data(), &caller);

    QList<Qt::LayoutDirection> made;
    // Records each call, so the test can tell a newly made card from one that is shown again. The
    // caller of the factory takes ownership of the form.
    const DocCardFactory factory = [&](Qt::LayoutDirection direction) {
        made << direction;
        auto form = std::make_unique<QWidget>();
        form->setObjectName(direction == Qt::RightToLeft ? "frm_DocCard_H" : "frm_DocCard_E");
        return form;
    };
    RegisterDocCardForm(Qt::LeftToRight, factory);
    RegisterDocCardForm(Qt::RightToLeft, factory);

    const struct {
        // Direction 2 asks for the left-to-right card and 1 for the right-to-left one. The setting
        // stays at 1 after the loop, so the later steps work on the right-to-left card.
        uint8_t uiDirection;
        Qt::LayoutDirection card;
    } cases[] = {{2, Qt::LeftToRight}, {1, Qt::RightToLeft}};
    for (const auto& c : cases) {
        gUiDirection = c.uiDirection;
        links->ShowLinkCard(&caller);
        QWidget* card = LoadedDocCardForm(c.card);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
        // The card is a window of its own and not a child of the calling form.
        EXPECT_EQ(card->parentWidget(), nullptr);
        card->hide();
        links->ShowLinkCard(nullptr);
        EXPECT_EQ(LoadedDocCardForm(c.card), card) << "a loaded card is shown again";
        EXPECT_TRUE(card->isVisible());
    }
    // Four calls to ShowLinkCard made only two forms, one for each direction.
    EXPECT_EQ(made, (QList<Qt::LayoutDirection>{Qt::LeftToRight, Qt::RightToLeft}));

    // A card that unloaded itself is made again.
    delete LoadedDocCardForm(Qt::RightToLeft);
    links->ShowLinkCard(&caller);
    EXPECT_EQ(made.size(), 3);

    // So is one that is unloading: the event loop is about to delete it.
    QWidget* closing = LoadedDocCardForm(Qt::RightToLeft);
    // From here on the form no longer counts as loaded, although the object lives until its
    // deferred delete is handled.
    UnloadForm(closing);
    EXPECT_EQ(LoadedDocCardForm(Qt::RightToLeft), nullptr);
    links->ShowLinkCard(&caller);
    EXPECT_EQ(made.size(), 4);
    QWidget* fresh = LoadedDocCardForm(Qt::RightToLeft);
    ASSERT_NE(fresh, nullptr);
    // This comparison means something because the closing form still exists, so the new one cannot
    // have been given its address.
    EXPECT_NE(fresh, closing);
    // Carries out the pending delete now. The end of the old form must not clear the entry that
    // already belongs to the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LoadedDocCardForm(Qt::RightToLeft), fresh);
    EXPECT_TRUE(fresh->isVisible());

    // A list that goes away leaves no card pointing at it.
    EXPECT_EQ(gCardLinkList, links.get());
    links.reset();
    EXPECT_EQ(gCardLinkList, nullptr);
}

// Checks which folder is opened for a stored path. A link of this computer, of none or of "0"
// opens the path's own folder. For another computer the folder is looked up below the share root:
// <home>/docs/a.doc on PC7 opens <home>/net/PC7<home>/docs/. The closing slash is part of the
// expected address.
TEST_P(LinkListOpsTest, ExploreOpensTheFolderTheLinkOpensFrom) {
    const QString root = home().path("net");
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), root));
    const QString folder = home().path("docs");
    QDir().mkpath(folder);
    auto launcher = std::make_unique<RecordingLauncher>(home().path("apps"), home().path("cfg"));
    // The reference is taken before the pointer is moved into the desktop, which owns the launcher
    // from then on. It has to go unused once the previous launcher is put back.
    RecordingLauncher& shell = *launcher;
    auto previous = desktop::setLauncher(std::move(launcher));

    const QString stored = folder + QStringLiteral("/a.doc");
    struct Case {
        const char* name;
        Variant machine;
        QString opened;
    };
    const Case cases[] = {
        {"this computer", Variant("thispc"), folder + "/"},
        {"another computer", Variant("PC7"), root + "/PC7" + folder + "/"},
        {"no computer", Variant::null(), folder + "/"},
        {"computer 0", Variant("0"), folder + "/"},
    };
    for (const Case& c : cases) {
        const int32_t id = link(QString::fromLatin1(c.name), stored, 1, c.machine);
        // Drops the address of the case before, so that the list compared below holds one entry.
        shell.opened.clear();
        // No row is given, so the link is chosen by its id alone.
        links->ExploreLinkPath(nullptr, Variant(id));
        EXPECT_EQ(shell.opened, QList<QUrl>{QUrl::fromLocalFile(c.opened)}) << c.name;
        EXPECT_EQ(links->LINK_ID.toInt(), id) << "the link is loaded";
    }
    EXPECT_TRUE(boxes().texts().isEmpty());
    desktop::setLauncher(std::move(previous));
}

TEST_P(LinkListOpsTest, ExportWritesTheRowsInListOrder) {
    links->ExportToExcell(0, QStringLiteral("Inbox"));
    EXPECT_TRUE(launches().openedFiles().isEmpty()) << "an empty list starts nothing";
    EXPECT_TRUE(boxes().texts().isEmpty());

    const QString root = home().path("net");
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), root));
    const QString mine = file("mine.doc"); // 8 bytes
    const QString foreignStored = home().path("elsewhere/plan.doc");
    // Builds the place where PC7's file is reached from here: the share root, the computer's name
    // and then the full stored path.
    QDir().mkpath(root + "/PC7" + QFileInfo(foreignStored).path());
    {
        QFile f(root + "/PC7" + foreignStored);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("twelve bytes");
    }
    const int32_t a = link("Mine", mine, 1, Variant("THISPC"));
    const int32_t b = link("Plan", foreignStored, 1, Variant("PC7"));
    const int32_t c = link("Gone", home().path("gone.doc"), 1, Variant("THISPC"));
    // Texts beyond ASCII come out as the list shows them.
    const QString wide = QStringLiteral("\u00dcbersicht \u8a08\u753b");
    const QString widePath = home().path(QStringLiteral("Gr\u00f6\u00dfe/") + wide + ".doc");
    const int32_t d = link(wide, widePath, 1, Variant("THISPC"));
    show();
    // The links were added as Mine, Plan, Gone and the wide name. Sorting by name gives another
    // order, so the export cannot pass by writing the rows in the order of their ids.
    ctl->setSortKey(0);
    ctl->setSorted(true); // by name: Gone, Mine, Plan, \u00dcbersicht
    QCoreApplication::processEvents();

    links->ExportToExcell(0, QStringLiteral("Inbox"));
    ASSERT_EQ(launches().openedFiles().size(), 1);
    const XlsxReader r(launches().openedFiles().value(0));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Tallybook Link List")});
    EXPECT_EQ(r.orientation(), QStringLiteral("landscape"));
    // Row 1 holds the title in column B with A left empty, row 2 the headings, and the links start
    // in row 3.
    EXPECT_EQ(r.rowTexts(1), (QStringList{QString(), "Tallybook Report for folder: Inbox"}));
    EXPECT_EQ(r.rowTexts(2), (QStringList{"No", "Name", "Full Path", "File size"}));
    for (const char* ref : {"A2", "B2", "C2", "D2"}) {
        EXPECT_TRUE(r.cell(ref)->bold) << ref;
        EXPECT_EQ(r.cell(ref)->fontColor, QStringLiteral("8080FF")) << ref;
    }
    // The links have no number of their own: the list and the export show 000.
    const auto number = [](int32_t) { return cLinkList::NumberText(Variant::null()); };
    // A file that is not there is exported with size 0 and does not stop the export.
    EXPECT_EQ(r.rowTexts(3), (QStringList{number(c), "Gone", home().path("gone.doc"), "0"}));
    EXPECT_EQ(r.rowTexts(4), (QStringList{number(a), "Mine", mine, "8"}));
    // The path is written as stored, while the size of 12 comes from the copy below the share
    // root; the stored path does not exist on this computer.
    EXPECT_EQ(r.rowTexts(5), (QStringList{number(b), "Plan", foreignStored, "12"}));
    EXPECT_EQ(r.rowTexts(6), (QStringList{number(d), wide, widePath, "0"}));
    EXPECT_EQ(r.lastRow(), 6);
    // The size is a number in the sheet and not text, so it can be summed and sorted there.
    EXPECT_TRUE(r.cell("D5")->isNumber);
    // Widths follow the texts: the title in B, paths in C, short numbers in A and D.
    EXPECT_GT(r.column(2).width, r.column(1).width);
    EXPECT_GT(r.column(3).width, r.column(4).width);
    EXPECT_GT(r.column(1).width, 0);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// The TEST_P bodies above take a parameter and run only through an instantiation of this fixture.
LINK_LIST_ENGINES(LinkListOpsTest);

} // namespace

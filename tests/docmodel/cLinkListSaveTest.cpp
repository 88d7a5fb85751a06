/*
 * Runs cLinkList's Add, AddLinks, Save and Validate and checks each outcome in up to three places:
 * the rows of T_LINKS, the rows of the list control, and the message boxes shown. The fields of
 * the shared links object are the record: a test fills them, changes what its case needs, then
 * calls the method, which may write the stored id, number or defaults back into those same fields.
 * Some tests hold a second connection, a second thread or a second list to play another program
 * working on the same folder. The tests are parameterized by database engine, and isServer() marks
 * the places where the engines number rows differently.
 */
#include "cLinkListTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/LinkListStore.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/SystemHelpers.h"
#include "platform/ado/Transaction.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>
#include <future>
#include <string_view>
#include <thread>

namespace {

// Fixture with folders ready and helpers to fill the record, read the table back and build custom
// fields. A test calls fillRecord first and then overrides single fields, since filling starts by
// clearing.
class LinkListSaveTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so this one
        // still goes on and has to ask before it touches the database.
        if (ready())
            addFolders();
    }
    // A record ready to be added to folder 1.
    void fillRecord(const QString& name, const QString& path) {
        // Clearing also empties the values of custom fields, so a test sets those, LINK_ID and
        // HeadPage after this call, not before it.
        links->ClearFields();
        links->FOLDER_ID = Variant(int32_t(1));
        links->Name = Variant(name);
        links->path = Variant(path);
        // Save stores this number as it stands, while Add may replace it: with a row numbered 012
        // in the list, Add stores 13 and not 5.
        links->No = Variant(int32_t(5));
        links->DATE_OPEN = Variant(QDateTime(QDate(2024, 5, 1), QTime(8, 15)));
        links->User = Variant("ann");
        links->SysUser = Variant("ann.local");
        links->MACHINE = Variant("DESK7");
        links->IsShared = Variant(int16_t(0));
    }
    // Reads the whole table in id order, one string a row with its cells joined by a bar and a
    // null written as <null>, so one comparison also proves that no extra row was stored.
    QStringList stored(const QString& columns = QStringLiteral("LINK_ID, NAME, PATH")) {
        return rows(QStringLiteral("SELECT ") + columns +
                    QStringLiteral(" FROM T_LINKS ORDER BY LINK_ID"));
    }
    // Returns a shared pointer so that a test can keep hold of the field and change its value
    // after the collection has it. The column need not exist in the table.
    std::shared_ptr<clsField> customField(const QString& column, int32_t type, const Variant& value,
                                          bool required = false) {
        auto f = std::make_shared<clsField>();
        f->DataField = column;
        f->FieldType = type;
        f->Value = value;
        f->Required = required ? vbTrue : vbFalse;
        return f;
    }
};

TEST_P(LinkListSaveTest, AddRefusesARecordWithoutPathOrFolder) {
    struct Case {
        const char* name;
        Variant path;
        Variant folder;
        int text;
        int icon;
    };
    // Each case leaves out one of the two values and keeps the other valid, so the message can
    // come from that one alone. An empty string and a null must count alike as missing.
    const Case cases[] = {
        {"empty path", Variant(QString()), Variant(int32_t(1)), 113, vbExclamation},
        {"null path", Variant::null(), Variant(int32_t(1)), 113, vbExclamation},
        {"no folder", Variant("/a.doc"), Variant::null(), 115, vbCritical},
        {"blank folder", Variant("/a.doc"), Variant(QString()), 115, vbCritical},
    };
    for (const Case& c : cases) {
        fillRecord(QStringLiteral("x"), QString());
        links->path = c.path;
        links->FOLDER_ID = c.folder;
        boxes().clear();
        EXPECT_FALSE(links->Add(true)) << c.name;
        // Checked fatally because the next lines index the first box. The boxes are cleared for
        // each case, so the count is that of this Add only.
        ASSERT_EQ(boxes().boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes().boxes()[0].text, LangText(c.text)) << c.name;
        EXPECT_EQ(boxes().boxes()[0].icon(), c.icon) << c.name;
    }
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(ctl->ListItems().Count(), 0);
}

TEST_P(LinkListSaveTest, AddStoresTheRecordAndAppendsItsRow) {
    // Rows already shown decide the stored number, whatever folder they are of.
    ctl->Add(Variant(), QStringLiteral("L500"), QStringLiteral("shown"))->setSubItems(1, "012");
    // The empty name is replaced by the default one, and the upper-case extension still has to
    // find the icon "doc".
    fillRecord(QString(), QStringLiteral("/srv/Minutes.DOC"));
    // A null computer is filled in with this one's name, both in the row and in the record.
    links->MACHINE = Variant::null();
    // An empty note is stored as null, not as an empty string.
    links->NOTE = Variant(QString());

    ASSERT_TRUE(links->Add(true));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    const int32_t id = links->LINK_ID.toInt();
    EXPECT_EQ(links->Name.toString(), QStringLiteral("New Link"));
    EXPECT_EQ(links->MACHINE.toString(), GetMachineName().toString());
    // The number is 13 because the largest one shown is 012; the 5 in the record is not used. The
    // shown row L500 has no counterpart in the table, so the number can only come from the list.
    EXPECT_EQ(stored(QStringLiteral("LINK_ID, FOLDER_ID, NO, NAME, PATH, UserName, SysUser, "
                                    "MACHINE, NOTE, HeadPage")),
              QStringList{QStringLiteral("%1|1|13|New Link|/srv/Minutes.DOC|ann|ann.local|%2|"
                                         "<null>|<null>")
                              .arg(id)
                              .arg(GetMachineName().toString())});
    ListItem* added = row(QStringLiteral("L%1").arg(id));
    ASSERT_NE(added, nullptr);
    // Positions count from 1, so the new row stands after the one already shown.
    EXPECT_EQ(added->Index(), 2);
    EXPECT_EQ(added->Text(), QStringLiteral("New Link"));
    EXPECT_EQ(added->SubItems(1), QStringLiteral("013")) << "the number stored";
    // Add writes the number back, so the record, the table and the list agree on 13.
    EXPECT_EQ(links->No.toInt(), 13);
    EXPECT_EQ(added->SubItems(3), QStringLiteral("01-05-2024"));
    EXPECT_EQ(added->SmallIcon().toString(), QStringLiteral("doc"));
}

TEST_P(LinkListSaveTest, NewIdsFollowTheLargestOfTheTableAndNeverComeBack) {
    fillRecord(QStringLiteral("first"), QStringLiteral("/a.doc"));
    // With false, Add stores the link but leaves the list control alone, as the count of rows
    // below confirms.
    ASSERT_TRUE(links->Add(false));
    EXPECT_EQ(links->LINK_ID.toInt(), 1);
    EXPECT_EQ(ctl->ListItems().Count(), 0);
    // A window may still hold the deleted link's id: a new link never gets it.
    exec(QStringLiteral("DELETE FROM T_LINKS"));
    fillRecord(QStringLiteral("after the delete"), QStringLiteral("/a.doc"));
    ASSERT_TRUE(links->Add(false));
    // The table is empty again here, so the largest id present would give 1 once more; the 2 shows
    // that ids already given out are remembered.
    EXPECT_EQ(links->LINK_ID.toInt(), 2);
    if (isServer())
        return; // the server numbers its rows itself
    // A row written behind the store's back, and in another folder: the next id must follow the
    // largest of the whole table, 41, and not the last one the store gave out or the largest of
    // folder 1.
    exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) "
                        "VALUES (41, 9, 'elsewhere', '/b.doc')"));
    fillRecord(QStringLiteral("second"), QStringLiteral("/c.doc"));
    ASSERT_TRUE(links->Add(false));
    EXPECT_EQ(links->LINK_ID.toInt(), 42);
    EXPECT_EQ(stored().last(), QStringLiteral("42|second|/c.doc"));
}

TEST_P(LinkListSaveTest, NothingIsAddedBeforeAnyConnection) {
    // Zero stands for no database chosen. Add has to give up quietly, with no box and no id, while
    // the fixture's own connection can still read the table to show it is empty.
    gDbKind = 0;
    fillRecord(QStringLiteral("x"), QStringLiteral("/x.doc"));
    EXPECT_FALSE(links->Add(true));
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(links->LINK_ID.isNull());
}

TEST_P(LinkListSaveTest, APageGoesDirectlyUnderItsHead) {
    LinkRow head;
    head.name = QStringLiteral("a head");
    head.path = QStringLiteral("/scan/1.tif");
    const int32_t headId = addLink(head);
    // Copies of the head share its folder, so all three rows belong to the list loaded below.
    LinkRow old = head;
    old.name = QStringLiteral("b old page");
    old.path = QStringLiteral("/scan/2.tif");
    old.headPage = Variant(headId);
    addLink(old);
    LinkRow next = head;
    next.name = QStringLiteral("c next");
    next.path = QStringLiteral("/scan/x.doc");
    addLink(next);
    links->LoadListByFolder(Variant(int32_t(1)));
    // Opens the head so that its old page is already shown; the new page then has to go between
    // the two.
    links->LoadLinkPages(row(QStringLiteral("L%1").arg(headId)));
    // In a sorted list the control places rows by itself, and by name "new page" would come last,
    // after "c next". Add has to switch sorting off for the row to stay under its head.
    ctl->setSorted(true);

    fillRecord(QStringLiteral("new page"), QStringLiteral("/scan/3.gif"));
    links->HeadPage = Variant(headId);
    ASSERT_TRUE(links->Add(true));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();

    EXPECT_FALSE(ctl->Sorted());
    const int at = row(QStringLiteral("L%1").arg(headId))->Index();
    // One past the head's position is the row directly beneath it, and the old page is pushed to
    // the place after that.
    ListItem* page = ctl->ListItems().Item(Variant(int32_t(at + 1)));
    EXPECT_EQ(page->Key(), QStringLiteral("L%1").arg(links->LINK_ID.toInt()));
    // A page shows no number of its own, unlike a head or a single link.
    EXPECT_EQ(page->SubItems(1), QString());
    EXPECT_EQ(page->SmallIcon().toString(), QStringLiteral("img"));
    EXPECT_EQ(ctl->GetIndent(at + 1), 1);
    EXPECT_EQ(ctl->GetItemState(at), 2);
    EXPECT_EQ(ctl->ListItems().Item(Variant(int32_t(at + 2)))->Text(),
              QStringLiteral("b old page"));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT HeadPage FROM T_LINKS WHERE LINK_ID=?"), {links->LINK_ID}),
        QStringList{QString::number(headId)});
}

TEST_P(LinkListSaveTest, APageOfAHeadTheListDoesNotShowIsStoredOnceAndAddSaysSo) {
    LinkRow head;
    head.folder = 2;
    head.name = QStringLiteral("head elsewhere");
    head.path = QStringLiteral("/scan/1.tif");
    const int32_t headId = addLink(head);
    // The list shows folder 1 while the head and its page are in folder 2, so Add finds no head
    // row to put the page under.
    links->LoadListByFolder(Variant(int32_t(1)));

    fillRecord(QStringLiteral("page"), QStringLiteral("/scan/2.tif"));
    links->FOLDER_ID = Variant(int32_t(2));
    links->HeadPage = Variant(headId);
    EXPECT_TRUE(links->Add(true)) << "the row was stored: a second OK must not store it again";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // Exactly two rows: the head from the setup and one page that still names it, although nothing
    // could be shown.
    EXPECT_EQ(stored(QStringLiteral("NAME, HeadPage")),
              QStringList({QStringLiteral("head elsewhere|<null>"),
                           QStringLiteral("page|%1").arg(headId)}));
    EXPECT_EQ(ctl->ListItems().Count(), 0) << "folder 1 shows neither";
}

TEST_P(LinkListSaveTest, DuplicateTestFindsPathsWithApostrophes) {
    // Switches the duplicate test on; without this the same path may be added to a folder twice.
    links->AddSameLinkToSameFolder = false;
    fillRecord(QStringLiteral("O'Neil"), QStringLiteral("/people/O'Neil.doc"));
    ASSERT_TRUE(links->Add(false));
    // A different name with the same path: the path decides, and the apostrophe in it must reach
    // the query as plain text for the first link to be found.
    fillRecord(QStringLiteral("again"), QStringLiteral("/people/O'Neil.doc"));
    EXPECT_FALSE(links->Add(false));
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Link Addition Duplication")});
    EXPECT_EQ(stored().size(), 1);
    // Another computer's copy of the path is another document.
    fillRecord(QStringLiteral("there"), QStringLiteral("/people/O'Neil.doc"));
    links->MACHINE = Variant("OTHERPC");
    EXPECT_TRUE(links->Add(false));
}

TEST_P(LinkListSaveTest, TheDuplicateTestHoldsWhileAnotherProgramAddsTheSameFile) {
    links->AddSameLinkToSameFolder = false;
    fillRecord(QStringLiteral("minutes"), QStringLiteral("/srv/minutes.doc"));
    // Another program adds the same file to the folder and has not committed
    // yet when this one adds it.
    ado::Connection other = connectAgain();
    // Tells the main thread that the other program's row is written but not committed. Without it,
    // Add could run first and there would be no duplicate to find.
    std::promise<void> holding;
    std::thread otherProgram([&] {
        ado::Transaction transaction(other);
        // Add has to wait for this same folder lock. If it did not, it would look for duplicates
        // before the commit, see none and store a second row.
        LinkListStore::LockFolderForNewLinks(other, Variant(int32_t(1)));
        ado::Params values{Variant(int32_t(1)), Variant("minutes"), Variant("/srv/minutes.doc"),
                           Variant("DESK7")};
        QString sql = QStringLiteral("INSERT INTO T_LINKS (FOLDER_ID, NAME, PATH, MACHINE) "
                                     "VALUES (?, ?, ?, ?)");
        // Without a server the insert must bring its own id; 900 is far from those the test's own
        // adds get.
        if (!isServer()) {
            sql = QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, MACHINE) "
                                 "VALUES (900, ?, ?, ?, ?)");
        }
        other.Execute(sql, values);
        holding.set_value();
        // Keeps the transaction open long enough for Add to start and meet the lock; a commit
        // right after the signal could hide a missing wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        transaction.Commit();
    });
    holding.get_future().wait();
    const bool added = links->Add(false);
    // Joined before anything is checked, because destroying a thread that is still joinable ends
    // the whole process.
    otherProgram.join();
    EXPECT_FALSE(added);
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Link Addition Duplication")});
    EXPECT_EQ(stored(QStringLiteral("NAME, PATH")),
              QStringList{QStringLiteral("minutes|/srv/minutes.doc")});
}

// Two programs file a file into one folder at the same instant, each list
// showing the same largest number: the second waits for the first and takes
// the number after its.
TEST_P(LinkListSaveTest, TwoProgramsAddingAtOnceNeverShareANumber) {
    // Gives this list 12 as its largest number, so it would choose 13, the very number the other
    // program is about to store.
    ctl->Add(Variant(), QStringLiteral("L500"), QStringLiteral("shown"))->setSubItems(1, "012");
    // The duplicate test is not switched on here, so the second link to the same path is accepted
    // and only its number is in question.
    fillRecord(QStringLiteral("scan"), QStringLiteral("/srv/scan.pdf"));
    ado::Connection other = connectAgain();
    std::promise<void> holding;
    std::thread otherProgram([&] {
        ado::Transaction transaction(other);
        LinkListStore::LockFolderForNewLinks(other, Variant(int32_t(1)));
        QString sql = QStringLiteral("INSERT INTO T_LINKS (FOLDER_ID, NO, NAME, PATH, MACHINE) "
                                     "VALUES (?, 13, ?, ?, ?)");
        if (!isServer()) {
            sql = QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NO, NAME, PATH, "
                                 "MACHINE) VALUES (900, ?, 13, ?, ?, ?)");
        }
        other.Execute(sql, {Variant(int32_t(1)), Variant("scan"), Variant("/srv/scan.pdf"),
                            Variant("DESK7")});
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        transaction.Commit();
    });
    holding.get_future().wait();
    const bool added = links->Add(false);
    otherProgram.join();
    EXPECT_TRUE(added);
    // 13 is the other program's. This Add, let through after the commit, must see it and take 14
    // although its own list still ends at 12.
    EXPECT_EQ(rows(QStringLiteral("SELECT NO FROM T_LINKS ORDER BY NO")),
              (QStringList{QStringLiteral("13"), QStringLiteral("14")}));
}

TEST_P(LinkListSaveTest, AValueItsColumnRefusesFailsTheWholeStoreNamingTheField) {
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_pages INT NULL"));
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_ref VARCHAR(20) NULL"));
    LinkRow r;
    r.name = QStringLiteral("kept");
    r.path = QStringLiteral("/kept.doc");
    const int32_t id = addLink(r);
    links->CustomFields = std::make_shared<FieldCollection>();
    // A whole number the column cannot hold, before a field that fits.
    auto pages = customField(QStringLiteral("cf_pages"), 2, Variant());
    auto ref = customField(QStringLiteral("cf_ref"), 1, Variant());
    links->CustomFields->Add(pages);
    links->CustomFields->Add(ref);
    // The same bad value goes through both ways of storing, since a new row and a changed row must
    // fail in the same manner.
    const struct {
        const char* road;
        std::function<bool()> store;
    } roads[] = {
        {"add", [&] { return links->Add(false); }},
        {"save",
         [&] {
             // Set here and not before the loop, because fillRecord clears the record at the start
             // of each round.
             links->LINK_ID = Variant(id);
             return links->Save();
         }},
    };
    for (const auto& road : roads) {
        fillRecord(QStringLiteral("changed"), QStringLiteral("/changed.doc"));
        // A 32-bit INT ends at 2147483647, so this value does not fit. It is set after fillRecord,
        // which would have emptied it.
        pages->Value = Variant(99999999999.0);
        ref->Value = Variant("R-1");
        boxes().clear();
        EXPECT_FALSE(road.store()) << road.road;
        const QStringList shown = boxes().texts();
        ASSERT_EQ(shown.size(), 1) << road.road << shown.join('\n').toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("cf_pages"))) << shown[0].toStdString();
        // Neither the name nor cf_ref may change, though both values were good: the record is
        // stored whole or not at all, and a failed add leaves no second row.
        EXPECT_EQ(stored(QStringLiteral("NAME, cf_pages, cf_ref")),
                  QStringList{QStringLiteral("kept|<null>|<null>")})
            << road.road;
    }
}

TEST_P(LinkListSaveTest, CustomFieldsAreWrittenAndValidated) {
    links->CustomFields = std::make_shared<FieldCollection>();
    // An empty collection is valid; having no collection is an error, as
    // ValidateWithoutFieldsReportsTheError shows.
    EXPECT_TRUE(links->Validate());
    auto author = customField(QStringLiteral("doc_author"), 1, Variant(QString()), true);
    author->MaxLength = 20;
    // The table has no such column, yet the Add below succeeds: the field is passed over and its
    // value is stored nowhere.
    links->CustomFields->Add(customField(QStringLiteral("nosuch"), 1, Variant("lost")));
    links->CustomFields->Add(author);
    // Required and empty like the author, but of type 0: Validate does not complain about it, and
    // it is stored as null.
    links->CustomFields->Add(customField(QStringLiteral("teudat_z"), 0, Variant(QString()), true));
    links->lastValidationErrorMessage = QStringLiteral("before");

    EXPECT_FALSE(links->Validate());
    EXPECT_EQ(
        links->lastValidationErrorMessage,
        QStringLiteral("doc_author value is not valid \r\nYou must provide valid doc_author"));
    author->Value = Variant("Dana");
    EXPECT_TRUE(links->Validate());
    // A passing Validate leaves the last message in place, so callers must go by the returned
    // value and not by whether the text is empty.
    EXPECT_EQ(
        links->lastValidationErrorMessage,
        QStringLiteral("doc_author value is not valid \r\nYou must provide valid doc_author"));

    fillRecord(QStringLiteral("with fields"), QStringLiteral("/f.doc"));
    EXPECT_EQ(author->Value, Variant::null()); // cleared with the record
    author->Value = Variant("Dana");
    ASSERT_TRUE(links->Add(false));
    EXPECT_EQ(stored(QStringLiteral("doc_author, teudat_z")),
              QStringList{QStringLiteral("Dana|<null>")});
    EXPECT_EQ(links->GetCustomFieldValue(QStringLiteral("doc_author")), Variant("Dana"));
}

// No collection has been set on the record at all, so Validate fails with a box instead of
// passing.
TEST_P(LinkListSaveTest, ValidateWithoutFieldsReportsTheError) {
    EXPECT_FALSE(links->Validate());
    EXPECT_EQ(boxes().texts().size(), 1);
}

TEST_P(LinkListSaveTest, SaveRewritesTheRowAndRefreshesItsListRow) {
    const QString dir = home().path(QStringLiteral("docs"));
    QDir().mkpath(dir);
    // Only the file's existence matters. The temporary object closes it at the end of the
    // statement and leaves it on disk, empty.
    QFile(dir + QStringLiteral("/kept.xls")).open(QIODevice::WriteOnly);
    LinkRow head;
    head.name = QStringLiteral("head");
    head.path = QStringLiteral("/h.doc");
    const int32_t headId = addLink(head);
    LinkRow page = head;
    page.name = QStringLiteral("page");
    page.headPage = Variant(headId);
    const int32_t pageId = addLink(page);
    links->LoadListByFolder(Variant(int32_t(1)));

    struct Case {
        const char* name;
        QString path;
        const char* icon;
    };
    // Save picks the icon from what the path leads to: the extension for a file that exists, and
    // fixed icons for a folder, a web address or nothing at all. So gone.doc gets "STOP" and not
    // "doc".
    const Case cases[] = {
        {"existing file", dir + QStringLiteral("/kept.xls"), "xls"},
        {"existing folder", dir, "FoldOpen"},
        {"web address", QStringLiteral("www.example.com"), "URL"},
        {"missing file", dir + QStringLiteral("/gone.doc"), "STOP"},
    };
    for (const Case& c : cases) {
        fillRecord(QStringLiteral("renamed"), c.path);
        links->LINK_ID = Variant(headId);
        // Save keeps the number it is given, 77, and the list shows it padded to three digits.
        links->No = Variant(int32_t(77));
        ASSERT_TRUE(links->Save()) << c.name;
        // Looked up again by its key in each round, which also proves that the row is still listed
        // under the same id after each save.
        ListItem* r = row(QStringLiteral("L%1").arg(headId));
        EXPECT_EQ(r->Text(), QStringLiteral("renamed")) << c.name;
        EXPECT_EQ(r->SubItems(1), QStringLiteral("077")) << c.name;
        EXPECT_EQ(r->SubItems(2), c.path) << c.name;
        EXPECT_EQ(r->SmallIcon().toString(), QString::fromLatin1(c.icon)) << c.name;
    }
    // A page not shown in the list is stored and stays a page.
    fillRecord(QStringLiteral("page renamed"), QStringLiteral("/p.doc"));
    links->LINK_ID = Variant(pageId);
    // The record no longer knows its head, but the stored row must keep it: Save does not write
    // this null over the link to the head.
    links->HeadPage = Variant::null();
    EXPECT_TRUE(links->Save());
    EXPECT_EQ(stored(QStringLiteral("LINK_ID, NAME, HeadPage, NO")),
              (QStringList{QStringLiteral("%1|renamed|<null>|77").arg(headId),
                           QStringLiteral("%1|page renamed|%2|5").arg(pageId).arg(headId)}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListSaveTest, SaveRefusesIncompleteRecordsAndVanishedLinks) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop blank a different field of the record in each case.
        Variant cLinkList::*field;
        int text;
        int icon;
    };
    const Case cases[] = {
        {"no path", &cLinkList::path, 113, vbExclamation},
        {"no id", &cLinkList::LINK_ID, 155, vbExclamation},
        {"no name", &cLinkList::Name, 114, vbExclamation},
        {"no folder", &cLinkList::FOLDER_ID, 115, vbCritical},
    };
    for (const Case& c : cases) {
        fillRecord(QStringLiteral("x"), QStringLiteral("/x.doc"));
        // An id is given so that the blanked field is the only thing missing. No row has this id,
        // so the message must come from the check of the record and not from the search for its
        // row.
        links->LINK_ID = Variant(int32_t(3));
        (*links).*(c.field) = Variant(QString());
        boxes().clear();
        EXPECT_FALSE(links->Save()) << c.name;
        ASSERT_EQ(boxes().boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes().boxes()[0].text, LangText(c.text)) << c.name;
        EXPECT_EQ(boxes().boxes()[0].icon(), c.icon) << c.name;
    }
    boxes().clear();
    fillRecord(QStringLiteral("x"), QStringLiteral("/x.doc"));
    // A complete record whose row does not exist: Save returns false without a box, and must not
    // insert the row in its place.
    links->LINK_ID = Variant(int32_t(4711));
    EXPECT_FALSE(links->Save());
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// A folder deleted while the record was being edited: the save says so in
// the words every road uses and leaves the row as it was.
TEST_P(LinkListSaveTest, SaveIntoAFolderDeletedMeanwhileSaysSoAndStoresNothing) {
    LinkRow r;
    r.name = QStringLiteral("kept");
    r.path = QStringLiteral("/kept.doc");
    const int32_t id = addLink(r);
    const QStringList before = stored(QStringLiteral("LINK_ID, FOLDER_ID, NAME, PATH"));
    fillRecord(QStringLiteral("moved"), QStringLiteral("/moved.doc"));
    links->LINK_ID = Variant(id);
    // The save would move the link to folder 2, which is deleted only after the record is filled,
    // as if another window had done it in between.
    links->FOLDER_ID = Variant(int32_t(2));
    exec(QStringLiteral("DELETE FROM T_FOLDERS WHERE FOLDER_ID=2"));
    boxes().clear();
    EXPECT_FALSE(links->Save());
    ASSERT_EQ(boxes().boxes().size(), 1u) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(boxes().boxes()[0].text, cLinkList::FolderGoneText());
    EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
    EXPECT_EQ(stored(QStringLiteral("LINK_ID, FOLDER_ID, NAME, PATH")), before);
}

TEST_P(LinkListSaveTest, AFailingSaveSaysWhyAndStoresNothing) {
    LinkRow r;
    r.name = QStringLiteral("kept");
    r.path = QStringLiteral("/kept.doc");
    const int32_t id = addLink(r);
    struct Case {
        const char* name;
        // Run after fillRecord, which would otherwise overwrite the long name.
        std::function<void()> setUp;
        const char* number;
    };
    // The order matters: the dropped column stays gone for the rest of the test, so the case that
    // needs the whole table comes first.
    const Case cases[] = {
        {"a name longer than its column", [&] { links->Name = Variant(QString(300, 'n')); },
         "(-2147217887)"},
        {"a column gone from the table",
         [&] { exec(QStringLiteral("ALTER TABLE T_LINKS DROP COLUMN AuthorName")); }, "(3265)"},
    };
    for (const Case& c : cases) {
        fillRecord(QStringLiteral("changed"), QStringLiteral("/changed.doc"));
        links->LINK_ID = Variant(id);
        c.setUp();
        boxes().clear();
        EXPECT_FALSE(links->Save()) << c.name;
        const QStringList shown = boxes().texts();
        ASSERT_EQ(shown.size(), 1) << c.name << shown.join('\n').toStdString();
        // The box says what went wrong, without the engine's code or our
        // method's name.
        EXPECT_FALSE(shown[0].trimmed().isEmpty()) << c.name;
        EXPECT_FALSE(shown[0].contains(QString::fromLatin1(c.number)) ||
                     shown[0].contains(QStringLiteral("Save")))
            << shown[0].toStdString();
        // The default columns do not include the dropped one, so this read still works after the
        // second case.
        EXPECT_EQ(stored(), QStringList{QStringLiteral("%1|kept|/kept.doc").arg(id)}) << c.name;
    }
}

// Two programs show one folder and add links to it in turn, through the
// card and as a batch: after its own add, each program's list shows what the
// folder holds, every row with the number stored for it, its own new link
// and those the other added meanwhile included.
TEST_P(LinkListSaveTest, TwoProgramsAddingInTurnEachListTheStoredNumbersAndRows) {
    // The list points to the control without owning it. Members are destroyed in reverse order, so
    // the second program's list goes before its control.
    struct Program {
        std::unique_ptr<lvPwCtl> view;
        std::shared_ptr<cLinkList> list;
    };
    Program programs[2];
    // Moving the owner does not move the control, so links still points to the same one. The
    // fixture's ctl is empty until the last line gives it back.
    programs[0] = {std::move(ctl), links};
    programs[1].view = std::make_unique<lvPwCtl>();
    programs[1].view->setView(ListViewCtl::lvwReport);
    for (const char* title : {"Link Name", "Line No:", "PATH", "DATE", "User", "Computer Name"})
        programs[1].view->ColumnHeaders().Add(Variant(), QString(), QString::fromLatin1(title),
                                              1500);
    programs[1].list = std::make_shared<cLinkList>();
    programs[1].list->lvLinks = programs[1].view.get();
    // The number is the second column, which is sub-item 1 of a row; the shown rows are read from
    // there too.
    programs[1].list->lvClm_NO = 1;
    for (Program& p : programs)
        p.list->LoadListByFolder(Variant(int32_t(1)));

    // Builds the same text from the table as shownRows builds from a control, so the two lists can
    // be compared directly: number 13 of link 7 named file1 becomes "013|L7|file1". The padding
    // makes sorting by text agree with sorting by number up to 999.
    const auto storedRows = [&] {
        QStringList out;
        for (const QString& row :
             rows(QStringLiteral("SELECT LINK_ID, NO, NAME FROM T_LINKS WHERE FOLDER_ID=1"))) {
            const QStringList cells = row.split(QLatin1Char('|'));
            out << QStringLiteral("%1|L%2|%3")
                       .arg(cells[1].toInt(), 3, 10, QLatin1Char('0'))
                       .arg(cells[0], cells[2]);
        }
        out.sort();
        return out;
    };
    const auto shownRows = [](lvPwCtl& view) {
        QStringList out;
        for (int i = 1; i <= view.ListItems().Count(); ++i) {
            ListItem* item = view.ListItems().Item(Variant(int32_t(i)));
            out << item->SubItems(1) + QLatin1Char('|') + item->Key() + QLatin1Char('|') +
                       item->Text();
        }
        // Sorted like the stored rows, so the comparison is about which rows and numbers are shown
        // and not about their order on the screen.
        out.sort();
        return out;
    };
    const auto byCard = [](cLinkList& list, const QString& name) {
        list.ClearFields();
        list.FOLDER_ID = Variant(int32_t(1));
        list.Name = Variant(name);
        list.path = Variant(QStringLiteral("/srv/") + name + QStringLiteral(".pdf"));
        list.DATE_OPEN = Variant(QDateTime(QDate(2024, 5, 1), QTime(8, 15)));
        list.User = Variant("ann");
        list.MACHINE = Variant("DESK7");
        list.IsShared = Variant(int16_t(0));
        // Proposes a number from this list's own rows, which may be out of date: when program 1
        // adds file3, its list does not show file1 and file2 yet. Add then has to store the next
        // free number and not this one.
        list.No = Variant(list.MaxNO() + 1);
        return list.Add(true);
    };
    // Sets no number, name or path on the record: the name and path come with the batch entry, and
    // the batch finds the number itself.
    const auto asBatch = [](cLinkList& list, const QString& name) {
        list.ClearFields();
        list.FOLDER_ID = Variant(int32_t(1));
        list.DATE_OPEN = Variant(QDate(2024, 5, 1));
        list.User = Variant("ann");
        list.MACHINE = Variant("DESK7");
        list.IsShared = Variant(int16_t(0));
        const LinkBatchReport report =
            list.AddLinks({{QStringLiteral("/srv/") + name + QStringLiteral(".pdf"), name, {}}});
        return report.added == 1;
    };
    // The turns mix both ways of adding, with the same program twice in a row as well as changes
    // from one to the other, so a list is tried both up to date and behind.
    const struct {
        int program;
        const char* road;
        std::function<bool(cLinkList&, const QString&)> add;
        const char* name;
    } turns[] = {
        {0, "card", byCard, "file1"},   {0, "batch", asBatch, "file2"},
        {1, "card", byCard, "file3"},   {0, "card", byCard, "file4"},
        {1, "batch", asBatch, "file5"}, {0, "batch", asBatch, "file6"},
        {1, "card", byCard, "file7"},   {1, "card", byCard, "file8"},
    };
    for (const auto& turn : turns) {
        Program& p = programs[turn.program];
        ASSERT_TRUE(turn.add(*p.list, QString::fromLatin1(turn.name))) << turn.name;
        const QStringList stored = storedRows();
        // Only the program that has just added is compared; the other may lag behind until its own
        // next turn.
        EXPECT_EQ(shownRows(*p.view), stored)
            << "program " << turn.program << " after adding " << turn.name << " by " << turn.road;
        // The last entry has the largest number, so this demands that the new link was numbered
        // after everything already in the folder.
        ASSERT_TRUE(stored.last().endsWith(QLatin1Char('|') + QString::fromLatin1(turn.name)));
        // Compared as text, since comparing the two character pointers would not be reliable. A
        // batch is left out because this check is about the single record that the card keeps.
        if (std::string_view(turn.road) == "card") {
            EXPECT_EQ(cLinkList::NumberText(p.list->No), stored.last().section('|', 0, 0))
                << "the record holds the stored number";
        }
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // Returns the control to the fixture before the local programs are destroyed; otherwise links
    // would be left pointing to a control that no longer exists.
    ctl = std::move(programs[0].view);
}

// TEST_P only describes the tests; they run once they are instantiated with the engines, which is
// done here for the whole fixture.
LINK_LIST_ENGINES(LinkListSaveTest);

} // namespace

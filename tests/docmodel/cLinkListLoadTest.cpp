/*
 * Checks how links are read from a folder, filtered by user and shown in a list control, and how
 * icons, number texts and path lookups follow from the stored values. The database tests store
 * rows first, then set the globals for role, user or database path, and only then load, because a
 * load acts on the globals as they stand. Rows reach the list by two roads, LoadListByFolder or
 * ReadFolderRows followed by FillList, and several tests hold the two to the same result. Failures
 * would show as message boxes, so an empty box list is part of many expectations. The helper tests
 * near the middle fill a control by hand and use no database.
 */
#include "cLinkListTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/FolderTreeStore.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"

#include <QColor>
#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace {

// Takes the list by value, so the caller's own order survives. Used on both sides of a comparison
// where only the set of rows matters; tests about order compare the lists directly.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

class LinkListLoadTest : public LinkListDbTest {
protected:
    // Reads the names in list order. Items are numbered from 1, so the loop runs up to and
    // including Count().
    QStringList listNames() const {
        QStringList out;
        for (int i = 1; i <= ctl->ListItems().Count(); ++i)
            out << ctl->ListItems().Item(Variant(int32_t(i)))->Text();
        return out;
    }
};

// One user and the names that user must see in folder 1. The same set decides which path lookups
// must succeed.
struct VisibilityCase {
    const char* name;
    int16_t role;
    const char* user;
    QStringList visible;
};

// The list and the path lookup must apply one visibility rule: role 1 sees everything, while role
// 2 sees links of its own, links without an owner and shared ones. A link hidden from the list
// must also not be found by its path.
TEST_P(LinkListLoadTest, EachUserSeesOwnUnownedAndSharedLinks) {
    struct Link {
        const char* name;
        Variant user;
        int16_t shared;
    };
    // One link for each way of being owned. A null user and the user "0" both count as no owner,
    // and a shared value of -1 opens bob's link to everyone, while his link with 0 stays his own.
    const Link stored[] = {
        {"own", Variant("ann"), 0},  {"nobody", Variant::null(), 0},
        {"zero", Variant("0"), 0},   {"shared", Variant("bob"), -1},
        {"bobs", Variant("bob"), 0}, {"oneils", Variant("O'Neil"), 0},
    };
    // Maps each link's name to the id the database gave it. It supplies the expected lookup
    // results and the head id for the page below.
    QHash<QString, int32_t> ids;
    for (const Link& l : stored) {
        LinkRow r;
        r.name = QString::fromLatin1(l.name);
        // Each path holds an apostrophe, so the lookup is tried with the quote character inside
        // the value it searches for.
        r.path = QStringLiteral("/docs/%1's file.doc").arg(r.name);
        r.user = l.user;
        r.shared = l.shared;
        ids[r.name] = addLink(r);
    }
    // Has the same path as "nobody" but lies in folder 2. It must stay out of folder 1's list, and
    // the lookup must still answer with the id of the link in folder 1.
    LinkRow elsewhere;
    elsewhere.folder = 2;
    elsewhere.name = QStringLiteral("other folder");
    elsewhere.path = QStringLiteral("/docs/nobody's file.doc");
    addLink(elsewhere);
    // A page of "own". A folder's list shows heads and single links only, so this row is absent
    // from each expected set, even the administrator's.
    LinkRow page;
    page.name = QStringLiteral("a page");
    page.path = QStringLiteral("/docs/page.doc");
    page.headPage = Variant(ids.value(QStringLiteral("own")));
    addLink(page);

    const QStringList all{"own", "nobody", "zero", "shared", "bobs", "oneils"};
    const VisibilityCase cases[] = {
        {"administrator", 1, "ann", all},
        {"general user without a name", 2, "", {"nobody", "zero", "shared"}},
        {"general user ann", 2, "ann", {"own", "nobody", "zero", "shared"}},
        {"general user with an apostrophe", 2, "O'Neil", {"nobody", "zero", "shared", "oneils"}},
    };
    // Role and name are set before the load, and the lookups run after it under the same user.
    for (const VisibilityCase& c : cases) {
        gUserRole = c.role;
        gUserName = QString::fromUtf8(c.user);
        links->LoadListByFolder(Variant(int32_t(1)));
        EXPECT_EQ(sorted(listNames()), sorted(c.visible)) << c.name;
        for (const QString& name : all) {
            const QString path = QStringLiteral("/docs/%1's file.doc").arg(name);
            // A hidden link is expected as 0, the lookup's answer for nothing found. For ann,
            // "shared" must give its id but "bobs" must give 0, although both belong to bob.
            const int32_t expected = c.visible.contains(name) ? ids.value(name) : 0;
            EXPECT_EQ(links->IsExistInVisibleScope(Variant(path), QStringLiteral("'")), expected)
                << c.name << " " << name.toStdString();
        }
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// Follows one full and one nearly empty link through every column of the list, and checks that a
// load leaves no row selected or highlighted.
TEST_P(LinkListLoadTest, RowsCarryTheLinkAndNothingIsSelected) {
    LinkRow r;
    r.name = QStringLiteral("Budget");
    r.path = QStringLiteral("/srv/files/budget.XLS");
    r.user = Variant("ann");
    r.machine = Variant("DESK7");
    // A leap day with a time of day: the list must show it as 29-02-2024, day first and without
    // the time.
    r.dateOpen = Variant(QDateTime(QDate(2024, 2, 29), QTime(17, 45)));
    const int32_t id = addLink(r);
    LinkRow bare;
    bare.name = QStringLiteral("Bare");
    bare.path = QStringLiteral("/srv/files/notes");
    const int32_t bareId = addLink(bare);

    links->LoadListByFolder(Variant(int32_t(1)));
    // The fields of a row are key, name, number, path, date, user, machine and icon. No number was
    // stored, so both rows show the text for null, "000". The bare link keeps its empty date, user
    // and machine as empty fields, hence the four bars before its icon.
    EXPECT_EQ(sorted(listRows()),
              sorted({QStringLiteral("L%1|Budget|%2|/srv/files/budget.XLS|29-02-2024|ann|DESK7|xls")
                          .arg(id)
                          .arg(cLinkList::NumberText(Variant::null())),
                      QStringLiteral("L%1|Bare|%2|/srv/files/notes||||Link")
                          .arg(bareId)
                          .arg(cLinkList::NumberText(Variant::null()))}));
    EXPECT_EQ(ctl->SelectedItem(), nullptr);
    EXPECT_EQ(ctl->DropHighlight(), nullptr);
}

// The database part gives plain records without any list control; the view
// part fills a list from them without the database.
TEST_P(LinkListLoadTest, RecordsAreReadWithoutAListAndFillOneWithoutTheDatabase) {
    // The head belongs to ann, so she sees it, while its only page belongs to bob. That lets the
    // reads below tell apart a head having pages from the user being allowed to see them.
    LinkRow head;
    head.name = QStringLiteral("Scan");
    head.path = QStringLiteral("/scans/0001.tif");
    head.user = Variant("ann");
    head.machine = Variant("DESK7");
    head.dateOpen = Variant(QDateTime(QDate(2024, 2, 29), QTime(17, 45)));
    const int32_t headId = addLink(head);
    LinkRow page;
    page.name = QStringLiteral("Scan page 2");
    page.path = QStringLiteral("/scans/0002.tif");
    page.user = Variant("bob");
    page.headPage = Variant(headId);
    const int32_t pageId = addLink(page);
    // Belongs to bob and is not shared, so with role 2 and the name ann it must be missing from
    // the records.
    LinkRow hidden;
    hidden.name = QStringLiteral("Bob's own");
    hidden.path = QStringLiteral("/docs/bob.doc");
    hidden.user = Variant("bob");
    addLink(hidden);
    gUserRole = 2;
    gUserName = QStringLiteral("ann");

    cLinkList reader; // bound to no list
    const std::vector<LinkRecord> records = reader.ReadFolderRows(Variant(int32_t(1)));
    ASSERT_EQ(records.size(), 1u) << "neither the page nor another user's link";
    const LinkRecord& r = records.front();
    EXPECT_EQ(r.linkId.toInt(), headId);
    EXPECT_EQ(r.name.toString(), "Scan");
    EXPECT_EQ(r.path.toString(), "/scans/0001.tif");
    EXPECT_EQ(r.dateOpen.toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(17, 45)));
    EXPECT_EQ(r.userName.toString(), "ann");
    EXPECT_EQ(r.machine.toString(), "DESK7");
    // The head is reported although its only page is bob's: having pages does not depend on who
    // may see them. ReadPageRows, below, does filter by user and gives ann nothing.
    const std::vector<Variant> heads = reader.ReadMultipageHeads(Variant(int32_t(1)));
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads.front().toInt(), headId);
    EXPECT_TRUE(reader.ReadPageRows(Variant(headId)).empty()) << "bob's page is not ann's";
    // Role 1 lifts the owner filter, so the same call that was empty for ann now returns bob's
    // page. The role has to go back to 2 before the list is loaded for comparison.
    gUserRole = 1;
    const std::vector<LinkRecord> pages = reader.ReadPageRows(Variant(headId));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front().linkId.toInt(), pageId);
    // An empty Variant stands for no folder and gives no records, even for the administrator.
    EXPECT_TRUE(reader.ReadFolderRows(Variant()).empty());

    // The load shows what the records hold; filling from them again, with the
    // database gone, gives the same rows.
    gUserRole = 2;
    links->LoadListByFolder(Variant(int32_t(1)));
    const QStringList loaded = listRows();
    ASSERT_EQ(loaded.size(), 1);
    // A row that belongs to no record. FillList must clear it away, or the comparison with the
    // loaded rows fails.
    ctl->Add(Variant(), QStringLiteral("L99"), QStringLiteral("left over"));
    // From here on gDbPath names a file under "missing", so the rows compared below have to come
    // from the records already in memory.
    gDbPath = home().path(QStringLiteral("missing/nothing.db"));
    links->FillList(records);
    EXPECT_EQ(listRows(), loaded);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// Both an empty Variant and a null one mean no folder. The list must end up empty in either case,
// not keep what it showed before.
TEST_P(LinkListLoadTest, NoFolderEmptiesTheListWithoutTouchingTheDatabase) {
    for (const Variant& folder : {Variant(), Variant::null()}) {
        // Added anew in each pass, so that a count of 0 proves the list was cleared and was not
        // merely empty from the pass before.
        ctl->Add(Variant(), QStringLiteral("L99"), QStringLiteral("left over"));
        gDbPath = home().path(QStringLiteral("missing/nothing.db"));
        // Path and provider are both made unusable, so an attempt to connect would have nothing
        // valid to work with. The empty box list then shows that no failure was reported.
        gOleDbProvider = QStringLiteral("no such provider");
        links->LoadListByFolder(folder);
        EXPECT_EQ(ctl->ListItems().Count(), 0);
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    }
}

// The heads of a folder that have pages anywhere, whoever owns the pages or
// which computer they are on, are marked; a head the user cannot see or that
// is in another folder is passed over without a message.
TEST_P(LinkListLoadTest, HeadsWithPagesAreMarkedWhoeverOwnsThePages) {
    struct Link {
        const char* name;
        int32_t folder;
        const char* user;
        int16_t shared;
        const char* head; // the head's name for a page
        const char* machine;
    };
    // Heads stand before their pages, because a page looks up its head's id while the rows are
    // being stored. The rows pair heads and pages across owners, computers and folders.
    const Link stored[] = {
        {"scan", 1, "ann", 0, nullptr, nullptr},
        {"scan p2", 1, "bob", 0, "scan", "OTHER-PC"},
        {"scan p3", 1, "bob", 0, "scan", nullptr},
        {"bobs scan", 1, "bob", 0, nullptr, nullptr},
        {"bobs scan p2", 1, "ann", 0, "bobs scan", nullptr},
        {"shared scan", 1, "bob", -1, nullptr, nullptr},
        {"shared scan p2", 1, "bob", 0, "shared scan", nullptr},
        {"single", 1, nullptr, 0, nullptr, nullptr},
        {"head elsewhere", 2, nullptr, 0, nullptr, nullptr},
        {"page here", 1, nullptr, 0, "head elsewhere", nullptr},
        {"head here", 1, nullptr, 0, nullptr, nullptr},
        {"page elsewhere", 2, nullptr, 0, "head here", nullptr},
        {"plain", 3, nullptr, 0, nullptr, nullptr},
    };
    QHash<QString, int32_t> ids;
    for (const Link& l : stored) {
        LinkRow r;
        r.folder = l.folder;
        r.name = QString::fromLatin1(l.name);
        r.path = QStringLiteral("/scans/%1.tif").arg(r.name);
        r.user = l.user ? Variant(l.user) : Variant::null();
        r.shared = l.shared;
        r.machine = l.machine ? Variant(l.machine) : Variant::null();
        // value() gives 0 for a name not stored yet, so a page listed before its head would
        // silently point at link 0.
        if (l.head)
            r.headPage = Variant(ids.value(QString::fromLatin1(l.head)));
        ids[r.name] = addLink(r);
    }
    // A page whose head is gone marks nothing.
    LinkRow orphan;
    // Lies in folder 1 like the others, but no link has the id 9999. As a page it is not listed
    // either, so it must change neither set.
    orphan.name = QStringLiteral("orphan page");
    orphan.path = QStringLiteral("/scans/orphan.tif");
    orphan.headPage = Variant(int32_t(9999));
    addLink(orphan);

    // "shown" is what the user may see in the folder, and "marked" is the part of it that has
    // pages. For ann, "shared scan" is marked although its page is bob's; "single" is shown
    // unmarked; "bobs scan" has a page of her own but is hidden, so it is passed over.
    const struct {
        const char* name;
        int16_t role;
        const char* user;
        int32_t folder;
        QStringList shown;
        QStringList marked;
    } cases[] = {
        {"administrator",
         1,
         "",
         1,
         {"scan", "bobs scan", "shared scan", "single", "head here"},
         {"scan", "bobs scan", "shared scan", "head here"}},
        {"ann",
         2,
         "ann",
         1,
         {"scan", "shared scan", "single", "head here"},
         {"scan", "shared scan", "head here"}},
        {"a user without a name",
         2,
         "",
         1,
         {"shared scan", "single", "head here"},
         {"shared scan", "head here"}},
        {"the other folder", 1, "", 2, {"head elsewhere"}, {"head elsewhere"}},
        {"a folder without pages", 2, "ann", 3, {"plain"}, {}},
    };
    for (const auto& c : cases) {
        gUserRole = c.role;
        gUserName = QString::fromLatin1(c.user);
        links->LoadListByFolder(Variant(c.folder));
        EXPECT_EQ(sorted(listNames()), sorted(c.shown)) << c.name;
        QStringList marked;
        for (int i = 1; i <= ctl->ListItems().Count(); ++i) {
            ListItem* item = ctl->ListItems().Item(Variant(int32_t(i)));
            // A mark is made of two things that must agree: red text in the number column and item
            // state 1. An unmarked row must have state 0, so a mark left from an earlier load
            // would be noticed too.
            const bool red = item->ListSubItems(1).ForeColor() == QColor(255, 0, 0);
            EXPECT_EQ(ctl->GetItemState(item->Index()), red ? 1 : 0)
                << c.name << " " << item->Text().toStdString();
            if (red)
                marked << item->Text();
        }
        EXPECT_EQ(sorted(marked), sorted(c.marked)) << c.name;
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// A list sorted by the number column, as the main window's, shows the same
// rows, order and icons each time its folder is loaded, with another folder
// loaded between: the rows of one load never show through in the next.
TEST_P(LinkListLoadTest, ASortedListShowsTheSameRowsEachTimeItsFolderIsLoaded) {
    // The rows are stored in neither number nor folder order, so a correct result cannot come from
    // the order of storing. The name is taken from the last part of the path.
    const struct {
        int32_t folder;
        int32_t number;
        const char* path;
    } cases[] = {
        {1, 10, "/docs/ten.doc"},  {1, 9, "/docs/nine.XLS"}, {2, 5, "/other/five.msg"},
        {1, 100, "/docs/hundred"}, {1, 1, "/docs/one.tif"},  {2, 7, "/other/seven.bmp"},
    };
    for (const auto& l : cases) {
        LinkRow r;
        r.folder = l.folder;
        r.path = QString::fromLatin1(l.path);
        r.name = r.path.section('/', -1);
        // addLink takes no number through LinkRow here, so the number is written afterwards to the
        // id it returns.
        exec(QStringLiteral("UPDATE T_LINKS SET NO=? WHERE LINK_ID=?"),
             {Variant(l.number), Variant(addLink(r))});
    }
    // Subitem 1 is the number column. Sorting is switched on before the first load, so each load
    // fills a list that is already sorted.
    ctl->setSortKey(1);
    ctl->setSorted(true);
    // Handles waiting events before reading the rows, so work the control has put off is done by
    // then. The key is cut off each row, since the ids depend on the order of storing and are not
    // what is compared.
    const auto load = [&](int32_t folder) {
        links->LoadListByFolder(Variant(folder));
        QCoreApplication::processEvents();
        QStringList out;
        for (const QString& row : listRows())
            out << row.section('|', 1);
        return out;
    };
    // Numbers 1, 9, 10 and 100 must come in this order. Without padding, a comparison as text
    // would put "10" and "100" before "9"; with "009" and "010" it agrees with the numbers.
    const QStringList first = {
        "one.tif|001|/docs/one.tif||||img", "nine.XLS|009|/docs/nine.XLS||||xls",
        "ten.doc|010|/docs/ten.doc||||doc", "hundred|100|/docs/hundred||||Link"};
    EXPECT_EQ(load(1), first);
    EXPECT_EQ(load(2), QStringList({"five.msg|005|/other/five.msg||||msg",
                                    "seven.bmp|007|/other/seven.bmp||||img"}));
    // The second load of folder 1 comes after folder 2 used the same control, so any text, icon or
    // order left from folder 2 would make this differ from the first load.
    EXPECT_EQ(load(1), first);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// Each way of reading links must report a failed read in exactly one box that names the cause.
TEST_P(LinkListLoadTest, AListThatCannotBeReadSaysWhyInOneBox) {
    LinkRow head;
    head.name = QStringLiteral("scan");
    head.path = QStringLiteral("/scans/0001.tif");
    const int32_t headId = addLink(head);
    // Copies the head, then changes only the path and the head id, which turns the copy into its
    // page.
    LinkRow page = head;
    page.path = QStringLiteral("/scans/0002.tif");
    page.headPage = Variant(headId);
    addLink(page);
    // Loaded while the table is still whole, because the page read below needs a real head row
    // from the list.
    links->LoadListByFolder(Variant(int32_t(1)));
    ListItem* headRow = row(QStringLiteral("L%1").arg(headId));
    ASSERT_TRUE(headRow);
    // A table that lost a column the list reads.
    exec(QStringLiteral("ALTER TABLE T_LINKS DROP COLUMN MACHINE"));
    // The pages are read first: headRow points into the list, and a folder load replaces the
    // list's rows.
    const struct {
        const char* road;
        std::function<void()> read;
    } roads[] = {
        {"the pages of a head", [&] { links->LoadLinkPages(headRow); }},
        {"the folder", [&] { links->LoadListByFolder(Variant(int32_t(1))); }},
    };
    for (const auto& r : roads) {
        // Cleared for each road, so the count of 1 covers that road alone and a second box for the
        // same failure is caught.
        boxes().clear();
        r.read();
        ASSERT_EQ(boxes().texts().size(), 1) << r.road << boxes().texts().join('\n').toStdString();
        // Compared without regard to case, since database engines may spell a column's name in
        // different case in their messages.
        EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("MACHINE"), Qt::CaseInsensitive))
            << r.road << ": " << boxes().lastText().toStdString();
    }
}

// Tells whether the given folders hold a link that does not belong to this computer. Folder 1 gets
// a link from here, folder 2 one from another computer, and folder 3 one with no computer stored.
TEST_P(LinkListLoadTest, FoldersHoldingOtherComputersLinks) {
    const QString here = GetMachineName().toString();
    LinkRow mine;
    mine.name = QStringLiteral("mine");
    mine.path = QStringLiteral("/a.doc");
    mine.machine = Variant(here);
    addLink(mine);
    // Copies of "mine" that differ only in folder and machine, so the machine alone can decide the
    // answer.
    LinkRow foreign = mine;
    foreign.folder = 2;
    foreign.machine = Variant("OTHERPC");
    addLink(foreign);
    LinkRow unknown = mine;
    unknown.folder = 3;
    unknown.machine = Variant::null();
    addLink(unknown);

    struct Case {
        const char* name;
        int16_t role;
        std::vector<int32_t> folders;
        Variant result;
    };
    // The answer has three forms: an empty Variant when no folder is given, otherwise true or
    // false. The administrator gets false even for folders 2 and 3. For {1, 2} one foreign link is
    // enough for true, a null machine counts as foreign, and folder 7, which holds no links, gives
    // false.
    const Case cases[] = {
        {"no folders", 2, {}, Variant()},
        {"administrator", 1, {2, 3}, Variant(false)},
        {"only this computer's links", 2, {1}, Variant(false)},
        {"another computer's link", 2, {1, 2}, Variant(true)},
        {"a link without a computer", 2, {3}, Variant(true)},
        {"empty folder", 2, {7}, Variant(false)},
    };
    for (const Case& c : cases) {
        gUserRole = c.role;
        EXPECT_EQ(links->IsExistNotBelongLink(c.folders), c.result) << c.name;
    }
}

// File paths match by exact case, so two links differing only in case are kept apart. In a web
// address the scheme and host match in any case, but the rest of the path does not.
TEST_P(LinkListLoadTest, APathFindsOnlyTheLinkWithItsOwnCase) {
    // The administrator sees every link, so a result of 0 here can only come from the comparison
    // of paths.
    gUserRole = 1;
    QHash<QString, int32_t> ids;
    for (const char* path :
         {"/docs/Report.odt", "/docs/report.odt", "https://Example.org/Files/a.pdf"}) {
        LinkRow r;
        r.name = QStringLiteral("r");
        r.path = QString::fromLatin1(path);
        ids[r.path] = addLink(r);
    }
    const struct {
        const char* handed;
        const char* found; // "" for none
    } cases[] = {
        {"/docs/Report.odt", "/docs/Report.odt"},
        {"/docs/report.odt", "/docs/report.odt"},
        {"/docs/REPORT.odt", ""},
        {"HTTPS://example.ORG/Files/a.pdf", "https://Example.org/Files/a.pdf"},
        {"https://example.org/files/a.pdf", ""},
    };
    // An empty "found" is not a key of ids, so the expected value falls back to 0, the answer for
    // no link.
    for (const auto& c : cases)
        EXPECT_EQ(links->IsExistInVisibleScope(Variant(QString::fromLatin1(c.handed))),
                  ids.value(QString::fromLatin1(c.found), 0))
            << c.handed;
}

// An empty path and a null one must both give 0 straight away. gDbPath names a file under
// "missing", and no box may appear.
TEST_P(LinkListLoadTest, EmptyPathFindsNoLinkWithoutAQuery) {
    gDbPath = home().path(QStringLiteral("missing/nothing.db"));
    EXPECT_EQ(links->IsExistInVisibleScope(Variant(QString())), 0);
    EXPECT_EQ(links->IsExistInVisibleScope(Variant::null()), 0);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// A row written again keeps its place: a folder's links, a head's pages and
// the folders come in their keys' order on both engines.
TEST_P(LinkListLoadTest, RowsStoredOutOfKeyOrderAreListedByKey) {
    // Stored in a shuffled order and counted, so that a server reads the
    // whole table as it lies rather than through the folder's index.
    constexpr int32_t kLinks = 41;
    QStringList expected;
    for (int32_t i = 0; i < kLinks; ++i) {
        // 13 and 41 have no common factor, so this gives each id from 1 to 41 exactly once, in the
        // order 1, 14, 27, 40, 12 and so on. If kLinks became a multiple of 13, ids would repeat
        // and the inserts would collide.
        const int32_t id = i * 13 % kLinks + 1;
        // Every row gets the number 5, so the later sort by number has nothing but ties and must
        // fall back on key order.
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NO, NAME, PATH) "
                            "VALUES (?, 1, 5, ?, ?)"),
             {Variant(id), Variant(QStringLiteral("doc %1").arg(id)),
              Variant(QStringLiteral("/docs/%1.doc").arg(id))});
    }
    for (int32_t id = 1; id <= kLinks; ++id)
        expected << QStringLiteral("L%1").arg(id);
    exec(QStringLiteral("ANALYZE T_LINKS"));
    links->LoadListByFolder(Variant(int32_t(1)));
    EXPECT_EQ(listKeys(), expected) << "an unsorted list";
    // Rows of one number stay in key order when the list sorts by number.
    ctl->setSortKey(1);
    ctl->setSorted(true);
    links->LoadListByFolder(Variant(int32_t(1)));
    // Gives a sort that the control has put off the chance to run before the keys are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(listKeys(), expected) << "a list sorted by number";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// Updates the first link, the first page and the first folder after all were stored, and expects
// each still in first place. A read that relied on storage order instead of the key could list
// them last.
TEST_P(LinkListLoadTest, ARowWrittenAgainKeepsItsPlace) {
    std::vector<int32_t> links3, pages3;
    for (const char* name : {"a1", "a2", "a3"}) {
        LinkRow r;
        r.name = QString::fromLatin1(name);
        r.path = QStringLiteral("/docs/") + r.name;
        links3.push_back(addLink(r));
    }
    for (const char* name : {"p1", "p2", "p3"}) {
        LinkRow r;
        r.name = QString::fromLatin1(name);
        r.path = QStringLiteral("/scans/") + r.name;
        r.headPage = Variant(links3[0]);
        pages3.push_back(addLink(r));
    }
    for (const int32_t folder : {11, 12, 13})
        exec(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (?, ?)"),
             {Variant(folder), Variant(QStringLiteral("f%1").arg(folder))});
    // Written again through the columns the reads look up by: a server then
    // files the rows anew.
    exec(QStringLiteral("UPDATE T_LINKS SET FOLDER_ID=2 WHERE LINK_ID=?"), {Variant(links3[0])});
    // Back in its own folder: the row ends with the values it began with, and only its having been
    // rewritten could move it.
    exec(QStringLiteral("UPDATE T_LINKS SET FOLDER_ID=1 WHERE LINK_ID=?"), {Variant(links3[0])});
    exec(QStringLiteral("UPDATE T_LINKS SET HeadPage=Null WHERE LINK_ID=?"), {Variant(pages3[0])});
    exec(QStringLiteral("UPDATE T_LINKS SET HeadPage=? WHERE LINK_ID=?"),
         {Variant(links3[0]), Variant(pages3[0])});
    // Changes a column that is not the key, which is enough for the row to be written again.
    exec(QStringLiteral("UPDATE T_FOLDERS SET Description='again' WHERE FOLDER_ID=11"));

    const auto keys = [](std::initializer_list<int32_t> ids) {
        QStringList out;
        for (const int32_t id : ids)
            out << QStringLiteral("L%1").arg(id);
        return out;
    };
    links->LoadListByFolder(Variant(int32_t(1)));
    EXPECT_EQ(listKeys(), keys({links3[0], links3[1], links3[2]})) << "the folder's links";
    // Opens the pages of the first link in the list that is already loaded. They go directly below
    // their head, so the head's three pages stand between the first and the second link.
    links->LoadLinkPages(row(QStringLiteral("L%1").arg(links3[0])));
    EXPECT_EQ(listKeys(), keys({links3[0], pages3[0], pages3[1], pages3[2], links3[1], links3[2]}))
        << "the head's pages";
    std::vector<int32_t> folders;
    // Ids above 10 pick out the three folders stored here; whatever other folders the table holds
    // are left out of the comparison.
    for (const FolderRow& f : FolderTreeStore::Folders())
        if (f.id > 10)
            folders.push_back(f.id);
    EXPECT_EQ(folders, (std::vector<int32_t>{11, 12, 13})) << "the folders";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

LINK_LIST_ENGINES(LinkListLoadTest);

// ---- List helpers without a database ----------------------------------------------------

class LinkListRowsTest : public TallybookTest {
protected:
    // Binds links to a bare control by hand. The six columns give rows room for their subitems,
    // and lvClm_NO names subitem 1, where addRow puts the number that MaxNO reads.
    void SetUp() override {
        TallybookTest::SetUp();
        for (int i = 0; i < 6; ++i)
            ctl.ColumnHeaders().Add();
        links.lvLinks = &ctl;
        links.lvClm_NO = 1;
    }
    // The key serves as the row's text as well. Number and path go to subitems 1 and 2, the places
    // the number column and the path helpers are read from.
    void addRow(const QString& key, const QString& number, const QString& path = QString()) {
        ListItem* item = ctl.Add(Variant(), key, key);
        item->setSubItems(1, number);
        item->setSubItems(2, path);
    }
    // Declared before links, which holds a pointer to it, so that it is destroyed after links.
    lvPwCtl ctl;
    cLinkList links;
};

TEST_F(LinkListRowsTest, MaxNoReadsTheNumberColumnOfEveryRow) {
    struct Case {
        const char* name;
        QStringList numbers;
        int32_t max;
    };
    // The texts are read as numbers: "012" counts as 12, and "1234" beats "007". A page row's
    // empty number and a text such as "abc" add nothing, so a list with only those gives 0, like
    // an empty list.
    const Case cases[] = {
        {"empty list", {}, 0},
        {"numbers and a page row", {"005", "012", ""}, 12},
        {"no numbers", {"", "abc"}, 0},
        {"large id", {"1234", "007"}, 1234},
    };
    for (const Case& c : cases) {
        ctl.ListItems().Clear();
        // Starts again for each case, after the list was cleared, so the keys L1, L2 and so on
        // stay unique within the list.
        int n = 0;
        for (const QString& number : c.numbers)
            addRow(QStringLiteral("L%1").arg(++n), number);
        EXPECT_EQ(links.MaxNO(), c.max) << c.name;
    }
}

TEST_F(LinkListRowsTest, IconsByExtension) {
    struct Case {
        Variant path;
        const char* icon;
    };
    // Only the extension of the last path part counts, in any case and in full. So "/d.doc/readme"
    // has none, "docx" is not "doc", and a name ending in a dot gets the plain icon. Of the
    // picture types tried here, jpg is not among those shown as "img".
    const Case cases[] = {
        {Variant("/a/Report.Doc"), "doc"},
        {Variant("/a/b.DOC"), "doc"},
        {Variant("/a/sheet.xls"), "xls"},
        {Variant("/mail/m.msg"), "msg"},
        {Variant("/i/x.wmf"), "img"},
        {Variant("/i/x.BMP"), "img"},
        {Variant("/i/x.gif"), "img"},
        {Variant("/i/x.tif"), "img"},
        {Variant("/i/photo.jpg"), "Link"},
        {Variant("/d/file.pdf"), "Link"},
        {Variant("/d/no-extension"), "Link"},
        {Variant::null(), "Link"},
        {Variant("/d.doc/readme"), "Link"},
        {Variant("/a/b.dOc"), "doc"},
        {Variant("/a/b.docx"), "Link"},
        {Variant("/a/b."), "Link"},
        // Non-ASCII extensions are compared in upper case: a long s is an S.
        {Variant(QString::fromUtf8("/a/\xd0\xb4.\xd0\xb4\xd0\xbe\xd0\xba")), "Link"},
        {Variant(QString::fromUtf8("/a/b.xl\xc5\xbf")), "xls"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cLinkList::LinkIcon(c.path), QString::fromLatin1(c.icon))
            << c.path.toString().toStdString();
}

TEST_F(LinkListRowsTest, NumberColumnHasAtLeastThreeDigits) {
    struct Case {
        Variant number;
        const char* text;
    };
    // Fractions are rounded with halves away from zero: 2.5 gives "003" and -2.5 gives "-003". The
    // sign is not counted among the three digits, and -0.4 becomes "000" without one. Rounding can
    // add a digit, as 999.5 does, and large values are written in full, without an exponent, even
    // beyond 32 bits. Null reads as 0.
    const Case cases[] = {{Variant(int32_t(7)), "007"},
                          {Variant(int32_t(1234)), "1234"},
                          {Variant(int32_t(0)), "000"},
                          {Variant::null(), "000"},
                          {Variant("12"), "012"},
                          {Variant(2.5), "003"},
                          {Variant(-2.5), "-003"},
                          {Variant(int32_t(-1234)), "-1234"},
                          {Variant(-0.4), "000"},
                          {Variant(999.5), "1000"},
                          {Variant(1e15), "1000000000000000"},
                          {Variant(123456789012.0), "123456789012"}};
    for (const Case& c : cases)
        EXPECT_EQ(cLinkList::NumberText(c.number), QString::fromLatin1(c.text)) << c.text;
}

// The selection helpers answer for the first selected row in list order, and the hit helpers for
// the row under the stored mouse position. With no such row they give null, 0, false or an empty
// text.
TEST_F(LinkListRowsTest, SelectionAndHitHelpers) {
    addRow(QStringLiteral("L5"), QStringLiteral("005"), QStringLiteral("/a/five.doc"));
    addRow(QStringLiteral("L9"), QStringLiteral("009"), QStringLiteral("/a/nine.doc"));
    addRow(QStringLiteral("Lx"), QString(), QStringLiteral("/a/x.doc"));
    // Starts with a leftover entry, because PackSelectedToArr must empty the vector even when it
    // returns false.
    std::vector<QString> paths{QStringLiteral("stale")};

    EXPECT_EQ(links.lvFirstSelectedItem(), nullptr);
    EXPECT_EQ(links.lvFirstSelectedItemId(), 0);
    EXPECT_FALSE(links.PackSelectedToArr(paths));
    EXPECT_TRUE(paths.empty());

    // Needed before the rows are picked: otherwise selecting the second row could end the
    // selection of the third.
    ctl.setMultiSelect(true);
    ctl.ListItems().Item(Variant(int32_t(3)))->setSelected(true);
    EXPECT_EQ(links.lvFirstSelectedItemId(), 0); // the key holds no number
    // Picked after the third row but standing above it, so it is now the first selected one and
    // the id changes from 0 to 9. The packed paths follow list order too, not the order of
    // picking.
    ctl.ListItems().Item(Variant(int32_t(2)))->setSelected(true);
    EXPECT_EQ(links.lvFirstSelectedItemId(), 9);
    EXPECT_EQ(links.lvFirstSelectedSubItem(2), QStringLiteral("/a/nine.doc"));
    EXPECT_TRUE(links.PackSelectedToArr(paths));
    EXPECT_EQ(paths,
              (std::vector<QString>{QStringLiteral("/a/nine.doc"), QStringLiteral("/a/x.doc")}));

    // A position far outside the rows, so that no item lies under it.
    links.MsDnX = 1e6f;
    links.MsDnY = 1e6f;
    EXPECT_EQ(links.LastHit(), nullptr);
    EXPECT_EQ(links.LastHitSubItem(2), QString());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

} // namespace

// Texts in any script reach the list as they are stored, whether the rows come
// straight from the database or from records read before.
TEST_P(LinkListLoadTest, TextsInAnyScriptShowAlikeOnBothRoads) {
    // The upper-case ".DOC" after a Hebrew name still gets the doc icon, while the Cyrillic ".ДОК"
    // is a different extension and gets the plain one. The last path has no dot at all.
    const struct {
        const char* name;
        const char* path;
        const char* machine;
        const char* icon;
    } cases[] = {
        {"דוח שנתי", "/מסמכים/דוח.DOC", "מחשב", "doc"},
        {"Отчёт", "/документы/отчёт.ДОК", "ПК-1", "Link"},
        {"plain", "/docs/plain.xls", "PC", "xls"},
        {"no extension", "/docs/נתונים", "PC", "Link"},
    };
    QStringList expected;
    for (const auto& c : cases) {
        LinkRow r;
        r.name = QString::fromUtf8(c.name);
        r.path = QString::fromUtf8(c.path);
        r.machine = Variant(QString::fromUtf8(c.machine));
        const int32_t id = addLink(r);
        // The id is filled in first and the texts together in one call, so a text that itself held
        // a percent mark and digit would not be filled in again. The three bars after the path
        // enclose the empty date and user.
        expected << QStringLiteral("L%1|%2|%3|%4|||%5|%6")
                        .arg(id)
                        .arg(r.name, cLinkList::NumberText(Variant::null()), r.path,
                             r.machine.toString(), QString::fromUtf8(c.icon));
    }
    links->LoadListByFolder(Variant(int32_t(1)));
    EXPECT_EQ(sorted(listRows()), sorted(expected));
    // The second road: the records are read first and then replace the rows just loaded. The
    // expected rows stay the same.
    links->FillList(links->ReadFolderRows(Variant(int32_t(1))));
    EXPECT_EQ(sorted(listRows()), sorted(expected));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// Numbers the column holds in any form show alike on both roads: whole ones
// as they come, others (none, a fraction a file keeps; the server's column
// refuses one) from their values.
TEST_P(LinkListLoadTest, NumbersInAnyFormShowAlikeOnBothRoads) {
    const struct {
        Variant number;
        const char* text;
    } cases[] = {{Variant(int32_t(7)), "007"},
                 {Variant(int32_t(123456)), "123456"},
                 {Variant::null(), "000"},
                 {Variant(2.5), "003"}};
    QStringList expected;
    for (const auto& c : cases) {
        // Leaves out the 2.5 case on a server, where storing it would fail; there the remaining
        // three cases are compared.
        if (isServer() && c.number.kind() == Variant::Double)
            continue;
        LinkRow r;
        // The expected number text is part of the name, so each row can be told apart in a failure
        // message.
        r.name = QStringLiteral("n") + QString::fromLatin1(c.text);
        r.path = QStringLiteral("/docs/") + r.name;
        const int32_t id = addLink(r);
        // Written separately so that the value reaches the column in its own form, null and
        // fraction included.
        exec(QStringLiteral("UPDATE T_LINKS SET NO=? WHERE LINK_ID=?"), {c.number, Variant(id)});
        expected << QStringLiteral("L%1|%2|%3|%4||||Link").arg(id).arg(r.name, c.text, r.path);
    }
    links->LoadListByFolder(Variant(int32_t(1)));
    EXPECT_EQ(sorted(listRows()), sorted(expected));
    links->FillList(links->ReadFolderRows(Variant(int32_t(1))));
    EXPECT_EQ(sorted(listRows()), sorted(expected));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// A folder whose keys lie far apart: every visible row shows once, in key
// order, as the records' road lists them.
TEST_P(LinkListLoadTest, AFolderOfKeysFarApartShowsEveryRowInKeyOrder) {
    // Keys 1 to 60,001.
    std::vector<int32_t> ids{30002, 60001};
    // Adds 200 keys in steps of 300. Key 30001 is among them, so 30002 from the start list is its
    // direct neighbour, while 60001 lies 300 beyond the last one, 59701.
    for (int32_t id = 1; id <= 59701; id += 300)
        ids.push_back(id);
    // From here the index i rises with the key, so the patterns below are spread evenly over the
    // whole range of keys.
    std::sort(ids.begin(), ids.end());
    const char* const kinds[] = {"doc", "XLS", "pdf", "tif", "txt"};
    int shown = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Pages and links of folder 2 are strewn among the visible ones: index 4 goes to folder 2
        // and index 5 is a page. Of 202 rows, 18 are pages and 29 lie in folder 2, 2 of them both,
        // which leaves 157 to be shown.
        const bool page = i % 11 == 5;
        const int32_t folder = i % 7 == 4 ? 2 : 1;
        shown += !page && folder == 1;
        // Numbers fall as keys rise, from 202 for key 1 to 1 for key 60001, so a list ordered by
        // number would come out reversed. Every third row has no date, and days stop at 28 to be
        // valid in any month. Pages name link 1 as head, which is itself a visible link of folder
        // 1.
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NO, NAME, PATH, DATE_OPEN, "
                            "HeadPage) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {Variant(ids[i]), Variant(folder), Variant(int32_t(ids.size() - i)),
              Variant(QStringLiteral("Dokument %1 ä").arg(ids[i])),
              Variant(QStringLiteral("/docs/%1.%2").arg(ids[i]).arg(kinds[i % 5])),
              i % 3
                  ? Variant(QDateTime(QDate(2024, 1 + int(i % 12), 1 + int(i % 28)), QTime(9, 30)))
                  : Variant::null(),
              page ? Variant(int32_t(1)) : Variant::null()});
    }
    links->LoadListByFolder(Variant(int32_t(1)));
    const QStringList listed = listRows();
    ASSERT_EQ(listed.size(), shown);
    // The two neighbouring keys and the very last one: a read that skipped a row where keys touch
    // or at the end of the range would lose one of these.
    for (const char* key : {"L30001", "L30002", "L60001"})
        EXPECT_NE(row(QString::fromLatin1(key)), nullptr) << key;
    links->FillList(links->ReadFolderRows(Variant(int32_t(1))));
    // Compared without sorting, so the order of the rows has to agree as well as their content.
    EXPECT_EQ(listed, listRows());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

#include "cLinkListTest.h"

#include "app/widgets/ListItem.h"
#include "app/widgets/SlicedListFill.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <functional>

namespace {

// Links in two folders, half of them invoices; ann's private ones among
// them. The lists fill a few rows a slice, so that every load runs over many
// turns of the event loop, as a big folder's or search's does.
class LinkListSlicedFillTest : public LinkListDbTest {
protected:
    static constexpr int kLinks = 60;
    static constexpr int kSliceRows = 4;

    void SetUp() override {
        LinkListDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addFolders();
        for (int i = 0; i < kLinks; ++i) {
            LinkRow r;
            r.folder = i % 3 == 2 ? 2 : 1;
            r.name = QStringLiteral("%1 %2")
                         .arg(QLatin1String(i % 2 ? "invoice" : "letter"))
                         .arg(i, 3, 10, QLatin1Char('0'));
            r.path = QStringLiteral("/docs/%1.pdf").arg(i);
            r.user = i % 5 == 0 ? Variant("ann") : Variant::null();
            r.dateOpen = Variant(QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(9, 0)));
            addLink(r);
        }
        SlicedListFill::SetSliceRows(kSliceRows);
    }
    void TearDown() override {
        SlicedListFill::SetSliceRows(0);
        LinkListDbTest::TearDown();
    }

    bool filling() const { return ctl && SlicedListFill::Of(ctl->lvObj()); }
    // Runs the event loop until the list's fill is over, and once more for
    // what waits for the turn after its last row.
    void finish() {
        QDeadlineTimer deadline(60000);
        while (filling() && !deadline.hasExpired())
            QCoreApplication::processEvents();
        ASSERT_FALSE(filling());
        QCoreApplication::processEvents();
    }
    bool search(const char* text) {
        QString typed = QString::fromLatin1(text);
        return links->LoadListBySearchStr(typed, Variant(), true, false, QString(),
                                          Variant(QString()), Variant(QString()),
                                          QStringLiteral("\""), false);
    }
    // The rows a load lists read whole: no slice limit, and the first slice
    // brings a page of rows, more than the case holds.
    QStringList whole(const std::function<void()>& load) {
        SlicedListFill::SetSliceRows(0);
        load();
        const bool filled = !filling();
        SlicedListFill::SetSliceRows(kSliceRows);
        EXPECT_TRUE(filled);
        return listRows();
    }
    static QStringList sorted(QStringList rows) {
        rows.sort();
        return rows;
    }
};

// Every load filled in slices ends with the rows the whole read lists, and
// a search tells whether it found any from its first slice on.
TEST_P(LinkListSlicedFillTest, AListFilledInSlicesEndsWithTheRowsOfAWholeRead) {
    const struct {
        const char* name;
        std::function<void()> run;
        bool keyOrder; // a folder lists by key; a search in the engine's order
    } loads[] = {
        {"folder 1", [this] { links->LoadListByFolder(Variant(int32_t(1))); }, true},
        {"folder 2", [this] { links->LoadListByFolder(Variant(int32_t(2))); }, true},
        {"invoices", [this] { EXPECT_TRUE(search("invoice")); }, false},
        {"wildcard", [this] { EXPECT_TRUE(search("l*r 0")); }, false},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.name);
        const QStringList expected = whole(load.run);
        ASSERT_GT(expected.size(), 3 * kSliceRows);
        load.run();
        EXPECT_TRUE(filling());
        EXPECT_LT(ctl->ListItems().Count(), expected.size());
        finish();
        EXPECT_EQ(load.keyOrder ? listRows() : sorted(listRows()),
                  load.keyOrder ? expected : sorted(expected));
    }
    EXPECT_FALSE(search("nothing like this"));
    EXPECT_FALSE(filling());
    EXPECT_EQ(ctl->ListItems().Count(), 0);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// What needs every row of a folder (the count, the check) runs once, after
// the last row; never for a load another took the place of.
TEST_P(LinkListSlicedFillTest, AFolderTellsItIsListedOnceItsLastRowIsIn) {
    QList<int> listedAt;
    links->LoadListByFolder(Variant(int32_t(2)), false,
                            [&] { listedAt << -ctl->ListItems().Count(); });
    ASSERT_TRUE(filling());
    QCoreApplication::processEvents();
    links->LoadListByFolder(Variant(int32_t(1)), false,
                            [&] { listedAt << ctl->ListItems().Count(); });
    finish();
    const int rows = ctl->ListItems().Count();
    EXPECT_EQ(listedAt, QList<int>{rows});
    EXPECT_EQ(rows, kLinks - kLinks / 3);
}

// A second load while the first still fills: the first stops, and none of
// its rows is mixed into the second's, whether a folder or a search follows.
TEST_P(LinkListSlicedFillTest, ALoadDuringAFillShowsOnlyItsOwnRows) {
    const std::function<void()> invoices = [this] { search("invoice"); };
    const std::function<void()> letters = [this] { search("letter"); };
    const std::function<void()> folder2 = [this] { links->LoadListByFolder(Variant(int32_t(2))); };
    const struct {
        const char* name;
        const std::function<void()>& first;
        const std::function<void()>& second;
    } cases[] = {
        {"search after search", invoices, letters},
        {"folder after search", invoices, folder2},
        {"search after folder", folder2, invoices},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList expected = sorted(whole(c.second));
        c.first();
        ASSERT_TRUE(filling());
        QCoreApplication::processEvents();
        c.second();
        finish();
        EXPECT_EQ(sorted(listRows()), expected);
    }
    // A list cleared during a fill stays empty.
    invoices();
    ASSERT_TRUE(filling());
    ctl->ListItems().Clear();
    EXPECT_FALSE(filling());
    QCoreApplication::processEvents();
    EXPECT_EQ(ctl->ListItems().Count(), 0);
}

// A list that goes while it fills takes its read along: the database takes
// writes and the next list fills as ever.
TEST_P(LinkListSlicedFillTest, AListClosedDuringAFillEndsItsRead) {
    search("invoice");
    ASSERT_TRUE(filling());
    QCoreApplication::processEvents();
    links.reset();
    ctl.reset();
    QCoreApplication::processEvents();
    exec(QStringLiteral("UPDATE T_LINKS SET NAME = 'invoice 999' WHERE NAME = 'invoice 001'"));

    ctl = std::make_unique<lvPwCtl>();
    for (int i = 0; i < 6; ++i)
        ctl->ColumnHeaders().Add(Variant(), QString(), QStringLiteral("c%1").arg(i), 1500);
    links = std::make_shared<cLinkList>();
    links->lvLinks = ctl.get();
    search("invoice 999");
    finish();
    EXPECT_EQ(listKeys().size(), 1);
}

// A sort asked for during a fill orders every row once the last is in: the
// rows that came later are not left below the sorted ones.
TEST_P(LinkListSlicedFillTest, ASortDuringAFillOrdersEveryRowAtTheEnd) {
    links->LoadListByFolder(Variant(int32_t(1)));
    ASSERT_TRUE(filling());
    QCoreApplication::processEvents();
    // As a click on the name's header asks.
    ctl->setSortKey(0);
    ctl->setSortOrder(ListViewCtl::lvwDescending);
    ctl->setSorted(true);
    finish();
    EXPECT_TRUE(ctl->Sorted());
    QStringList names;
    for (int i = 1; i <= ctl->ListItems().Count(); ++i)
        names << ctl->ListItems().Item(Variant(int32_t(i)))->Text();
    QStringList descending = names;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EXPECT_EQ(names, descending);
    EXPECT_EQ(names.size(), kLinks - kLinks / 3);
}

// A change of user during a fill: the fill of the user before stops with
// the load the window makes again, and only what the next user may see is
// listed; the read already under way shows nothing more.
TEST_P(LinkListSlicedFillTest, AChangeOfUserDuringAFillListsOnlyTheNextUsersRows) {
    gUserRole = 2;
    gUserName = QStringLiteral("ann");
    const QStringList anns = sorted(whole([this] { search("*"); }));
    gUserName = QStringLiteral("bob");
    const QStringList bobs = sorted(whole([this] { search("*"); }));
    ASSERT_LT(bobs.size(), anns.size());
    gUserName = QStringLiteral("ann");
    search("*");
    ASSERT_TRUE(filling());
    QCoreApplication::processEvents();
    gUserName = QStringLiteral("bob");
    search("*");
    finish();
    EXPECT_EQ(sorted(listRows()), bobs);
}

LINK_LIST_ENGINES(LinkListSlicedFillTest);

} // namespace

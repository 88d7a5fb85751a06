/*
 * Sorts a two-column list by the dates shown in one of its columns and checks the row order, the
 * cell texts and the sort state left behind. Cell texts are read day first, put into the form
 * dd-MM-yyyy where they are written otherwise, and compared as dates and not as text. Cells that
 * hold no date keep their text and count as the earliest. The sorting function counts columns from
 * 1, while SortKey and the extra cells of a row count so that the second column is 1.
 */
#include "app/docmodel/SortListViewByDateColumn.h"
#include "app/docmodel/lvPwCtl.h"
#include "platform/core/AppError.h"
#include "tests/support/TallybookTest.h"

#include <QLocale>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A link list with a name column and a date column (column 2).
class DateSortFixture : public TallybookTest {
protected:
    // The base fixture is set up before any widget is made.
    void SetUp() override {
        TallybookTest::SetUp();
        list = std::make_unique<lvPwCtl>();
        list->resize(600, 300);
        list->setView(ListViewCtl::lvwReport);
        list->ColumnHeaders().Add(Variant(), "name", "Name", 3000);
        // The second header is column 2 for the sort, but its cells are reached as SubItems(1),
        // since the first column is the row's own text.
        list->ColumnHeaders().Add(Variant(), "date", "DATE", 1500);
        list->show();
    }

    // Rows as key=date text, in list order.
    void fill(const std::vector<std::pair<QString, QString>>& rows) {
        for (const auto& [key, date] : rows)
            list->Add(Variant(), key, key)->setSubItems(1, date);
    }

    // Each row as key=date text, in list order.
    QStringList rows() const {
        QStringList out;
        // Rows are numbered from 1. The number goes in as a Variant because Item also takes other
        // kinds of index.
        for (int i = 1; i <= list->ListItems().Count(); ++i) {
            ListItem* row = list->ListItems().Item(Variant(i));
            out << row->Key() + "=" + row->SubItems(1);
        }
        return out;
    }

    std::unique_ptr<lvPwCtl> list;
};

// An order of 1 puts the newest date first and 0 the oldest.
struct SortCase {
    const char* name;
    std::vector<std::pair<QString, QString>> given;
    int order;
    QStringList expected;
};

TEST_F(DateSortFixture, OrdersRowsByTheDateInTheColumn) {
    // Sorting these texts as text would put "15-12-2006" between "13-01-2007" and "25-01-2007"; by
    // date it is the oldest. A day that does not exist, such as 31-02-2007, is treated like any
    // unreadable text. Rows without a date stay in their given order among themselves, as b, c and
    // d show.
    const std::vector<SortCase> cases = {
        {"newest first",
         {{"a", "25-01-2007"}, {"b", "15-12-2006"}, {"c", "13-01-2007"}},
         1,
         {"a=25-01-2007", "c=13-01-2007", "b=15-12-2006"}},
        {"oldest first",
         {{"a", "25-01-2007"}, {"b", "15-12-2006"}, {"c", "13-01-2007"}},
         0,
         {"b=15-12-2006", "c=13-01-2007", "a=25-01-2007"}},
        {"other forms come back day first",
         {{"a", "2007-01-13"}, {"b", "25/01/2007"}, {"c", "15.12.2006 10:30"}},
         0,
         {"c=15-12-2006", "a=13-01-2007", "b=25-01-2007"}},
        {"dates before 1900 and after 2100",
         {{"a", "01-01-1950"}, {"b", "01-01-1850"}, {"c", "31-12-2150"}},
         0,
         {"b=01-01-1850", "a=01-01-1950", "c=31-12-2150"}},
        {"unreadable cells keep their text and count as earliest",
         {{"a", "13-01-2007"}, {"b", ""}, {"c", "unknown"}, {"d", "31-02-2007"}},
         1,
         {"a=13-01-2007", "b=", "c=unknown", "d=31-02-2007"}},
        {"unreadable cells first when oldest first",
         {{"a", "13-01-2007"}, {"b", ""}, {"c", "12-01-2007"}},
         0,
         {"b=", "c=12-01-2007", "a=13-01-2007"}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same list serves all cases, so the rows of the case before have to go first.
        list->ListItems().Clear();
        fill(c.given);
        SortListViewByDateColumn(*list, 2, Variant(static_cast<int16_t>(c.order)));
        EXPECT_EQ(rows(), c.expected);
        EXPECT_EQ(list->SortKey(), 1);
        EXPECT_TRUE(list->Sorted());
        EXPECT_EQ(list->SortOrder(), c.order);
    }
}

// Rows of a big load keep the cells they were made with: the sort writes no
// date again that is written as the list writes dates, in either order.
TEST_F(DateSortFixture, RowsWithDatesInTheListsFormKeepTheirCells) {
    // Holds one date twice and one empty cell, so equal and missing dates are covered as well.
    const QStringList days = {"25-01-2007", "15-12-2006", "13-01-2007", "", "15-12-2006"};
    // Keeps the address of each date cell's bytes as it was made. Comparing addresses and not
    // texts reveals a cell that was written again with the same date.
    std::vector<const char*> cells;
    for (int i = 0; i < days.size(); ++i) {
        const QByteArray key = QString("k%1").arg(i).toUtf8();
        const QByteArray day = days[i].toUtf8();
        // Keys run from k1 to k5, one above the index in days.
        ListItem* row =
            list->ListItems().AddUtf8(ListItem::numberKeyOf(QChar('k'), i + 1), {key, day});
        cells.push_back(row->cellUtf8(1).rest.data());
    }
    const auto kept = [&] {
        for (int i = 1; i <= list->ListItems().Count(); ++i) {
            ListItem* row = list->ListItems().Item(Variant(i));
            // Leads from a sorted row back to its creation index: key "k4" gives 4, less 1 is 3,
            // the place of its address in cells.
            const int made = int(row->Key().mid(1).toInt()) - 1;
            if (row->cellUtf8(1).rest.data() != cells[size_t(made)])
                return false;
        }
        return true;
    };
    // The second pass starts from the rows as the first one left them, so the cells have to
    // survive a reversal too.
    for (int order : {1, 0}) {
        SCOPED_TRACE(order);
        SortListViewByDateColumn(*list, 2, Variant(static_cast<int16_t>(order)));
        EXPECT_TRUE(kept());
    }
    // k2 and k5 share a date and come out in the order in which they were made.
    EXPECT_EQ(rows(), (QStringList{"k4=", "k2=15-12-2006", "k5=15-12-2006", "k3=13-01-2007",
                                   "k1=25-01-2007"}));
}

TEST_F(DateSortFixture, ReadsDayFirstWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Read month first, as in the United States, these would be 3 February and 1 December, and
    // "march" would come first. Day first they are 2 March and 12 January, which gives the
    // opposite order.
    fill({{"march", "02-03-2006"}, {"january", "12-01-2006"}});
    SortListViewByDateColumn(*list, 2, Variant(static_cast<int16_t>(0)));
    // The default locale is shared by the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(saved);
    EXPECT_EQ(rows(), (QStringList{"january=12-01-2006", "march=02-03-2006"}));
}

TEST_F(DateSortFixture, PageRowsArePlacedByTheirOwnDate) {
    fill({{"head", "10-01-2007"}});
    // The page is added as a child of the row "head", but its date is later than the others, so it
    // is sorted away from that row.
    list->AddChildItem(1, Variant(static_cast<int32_t>(1)), "page", "page")
        ->setSubItems(1, "20-01-2007");
    fill({{"other", "15-01-2007"}});
    SortListViewByDateColumn(*list, 2, Variant(static_cast<int16_t>(1)));
    EXPECT_EQ(rows(), (QStringList{"page=20-01-2007", "other=15-01-2007", "head=10-01-2007"}));
    // The indent moves along with the row: the page keeps 1 in its new first place, and the head
    // row keeps 0.
    EXPECT_EQ(list->GetIndent(1), 1);
    EXPECT_EQ(list->GetIndent(3), 0);
}

TEST_F(DateSortFixture, SortsTheFirstColumnToo) {
    // Here the dates are the rows' own texts and not extra cells, so the sort has to read and
    // rewrite them in another place.
    list->Add(Variant(), "x", "03-02-2005");
    list->Add(Variant(), "y", "2004-12-01");
    SortListViewByDateColumn(*list, 1, Variant(static_cast<int16_t>(0)));
    QStringList texts;
    for (int i = 1; i <= list->ListItems().Count(); ++i)
        texts << list->ListItems().Item(Variant(i))->Text();
    EXPECT_EQ(texts, (QStringList{"01-12-2004", "03-02-2005"}));
    EXPECT_EQ(list->SortKey(), 0);
}

TEST_F(DateSortFixture, AColumnTheListLacksChangesNothing) {
    fill({{"a", "13-01-2007"}, {"b", "12-01-2007"}});
    // The list has columns 1 and 2, so 0 and 3 lie just outside on either side.
    for (int16_t column : {int16_t{0}, int16_t{3}, int16_t{-1}}) {
        SCOPED_TRACE(column);
        try {
            SortListViewByDateColumn(*list, column, Variant(static_cast<int16_t>(0)));
            // Reached only when the call returns normally, which would let a missing error pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 35600);
        }
        // The column is checked before anything is touched, so neither the rows nor the Sorted
        // flag may have changed.
        EXPECT_EQ(rows(), (QStringList{"a=13-01-2007", "b=12-01-2007"}));
        EXPECT_FALSE(list->Sorted());
    }
}

} // namespace

#include "app/widgets/ListViewCtl.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/ImageList.h"
#include "tests/support/RaisedError.h"
#include "tests/widgets/QtPrinters.h"
#include "tests/widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <future>
#include <memory>
#include <utility>

namespace {

class ListViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        lv = std::make_unique<ListViewCtl>();
        lv->resize(600, 300);
        lv->ColumnHeaders().Add(Variant(), "name", "Name", 3000);
        lv->ColumnHeaders().Add(Variant(), "no", "No", 1500);
        lv->ColumnHeaders().Add(Variant(), "date", "Date", 1500);
        lv->show();
    }

    ListItem* add(const QString& key, const QString& text, const QString& sub1 = QString()) {
        ListItem* item = lv->ListItems().Add(Variant(), Variant(key), text);
        if (!sub1.isEmpty())
            item->setSubItems(1, sub1);
        return item;
    }

    QStringList texts(int column = 0) const {
        QStringList out;
        for (int i = 1; i <= lv->ListItems().Count(); ++i)
            out << lv->ListItems().Item(Variant(int32_t(i)))->cellText(column);
        return out;
    }

    // Centre of a cell, in pixels of the list's client area.
    QPoint cellCentre(ListItem* item, int column) const {
        return lv->itemRect(item).center() + lv->viewport()->pos() +
               QPoint(lv->visualRect(lv->indexOf(item, column)).center().x() -
                          lv->itemRect(item).center().x(),
                      0);
    }

    std::unique_ptr<ListViewCtl> lv;
};

} // namespace

TEST_F(ListViewFixture, RowsByPositionAndKey) {
    add("a", "first");
    add("c", "third");
    lv->ListItems().Add(Variant(int32_t(2)), Variant("b"), "second");
    EXPECT_EQ(texts(), QStringList({"first", "second", "third"}));
    EXPECT_EQ(lv->ListItems().Item(Variant("b"))->Index(), 2);
    EXPECT_EQ(lv->ListItems()(Variant(int32_t(3)))->Key(), "c");

    lv->ListItems().Remove(Variant(int32_t(1)));
    EXPECT_EQ(lv->ListItems().Item(Variant("b"))->Index(), 1);
    // A removed row's key is free again.
    EXPECT_EQ(lv->ListItems().Find("a"), nullptr);
    add("a", "again");
    EXPECT_EQ(lv->ListItems().Item(Variant("a"))->Text(), "again");

    ListItem* b = lv->ListItems().Item(Variant("b"));
    b->setKey("B2");
    EXPECT_EQ(lv->ListItems().Find("b"), nullptr);
    EXPECT_EQ(lv->ListItems().Item(Variant("B2")), b);

    lv->ListItems().Clear();
    EXPECT_EQ(lv->ListItems().Count(), 0);
    EXPECT_EQ(lv->ListItems().Find("B2"), nullptr);
}

// A list scrolled down and cleared shows the rows of its next load from the
// top, also when they come before the view has laid out the empty list.
TEST_F(ListViewFixture, AClearedListShowsItsNextRowsFromTheTop) {
    for (int i = 1; i <= 500; ++i)
        add(QStringLiteral("k%1").arg(i), QStringLiteral("Old %1").arg(i));
    QCoreApplication::processEvents();
    lv->scrollToBottom();
    ASSERT_GT(lv->verticalScrollBar()->value(), 0);

    lv->ListItems().Clear();
    for (int i = 1; i <= 300; ++i)
        lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', i), {"New " + QByteArray::number(i)});
    QCoreApplication::processEvents();

    EXPECT_EQ(lv->verticalScrollBar()->value(), 0);
    EXPECT_EQ(lv->indexAt(QPoint(1, 1)).row(), 0) << "the first row at the top";
}

TEST_F(ListViewFixture, ManyNumberKeysFindTheirRowsAndGoFreeWithAClear) {
    // More rows than a clear frees at once, so the rows it takes out go later.
    constexpr int kRows = 30000;
    const auto fill = [&] {
        // Rows made one by one, as a search's results are: a big load's
        // rows live in the list's blocks and go with them at once.
        for (int i = 1; i <= kRows; ++i)
            add(QStringLiteral("L%1").arg(i), QString::number(i));
    };
    fill();
    for (const int i : {1, 12345, kRows})
        EXPECT_EQ(lv->ListItems().Item(Variant(QStringLiteral("L%1").arg(i)))->Text(),
                  QString::number(i));
    EXPECT_EQ(raisedBy([&] { add("L7", "again"); }).number, 35602);
    ListItem* seven = lv->ListItems().Item(Variant("L7"));
    seven->setKey("L40000");
    EXPECT_EQ(lv->ListItems().Find("L7"), nullptr);
    EXPECT_EQ(lv->ListItems().Find("L40000"), seven);
    lv->ListItems().Remove(Variant("L40000"));
    EXPECT_EQ(lv->ListItems().Find("L40000"), nullptr);
    EXPECT_EQ(lv->ListItems().Count(), kRows - 1);

    lv->ListItems().Clear();
    EXPECT_EQ(lv->ListItems().Count(), 0);
    EXPECT_EQ(lv->ListItems().Find("L5"), nullptr);
    add("L5", "after");
    EXPECT_EQ(texts(), QStringList{"after"}) << "the keys of the rows cleared are free";
    QCoreApplication::processEvents();

    // A list that goes while cleared rows still wait frees them with it.
    lv->ListItems().Clear();
    fill();
    lv->ListItems().Clear();
    lv.reset();
}

TEST_F(ListViewFixture, NumberKeysInAnyOrderAreFoundOnceAndRefusedTwice) {
    // Rising keys with some out of order among them, also below the first.
    const int keys[] = {10, 20, 15, 30, 5, 40, 35, 50, 1, 60};
    for (const int k : keys)
        add(QStringLiteral("L%1").arg(k), QString::number(k));
    for (const int k : keys)
        EXPECT_EQ(lv->ListItems().Item(Variant(QStringLiteral("L%1").arg(k)))->Text(),
                  QString::number(k));
    for (const int k : {2, 25, 45, 70})
        EXPECT_EQ(lv->ListItems().Find(QStringLiteral("L%1").arg(k)), nullptr) << k;
    for (const int k : keys)
        EXPECT_EQ(raisedBy([&] { add(QStringLiteral("L%1").arg(k), "again"); }).number, 35602) << k;

    // A key given up is free again, wherever it was kept; a key moves both ways.
    for (const int k : {20, 15}) {
        const QString key = QStringLiteral("L%1").arg(k);
        lv->ListItems().Remove(Variant(key));
        EXPECT_EQ(lv->ListItems().Find(key), nullptr);
        add(key, "back");
        EXPECT_EQ(lv->ListItems().Item(Variant(key))->Text(), QStringLiteral("back"));
    }
    ListItem* thirty = lv->ListItems().Item(Variant("L30"));
    thirty->setKey("L33");
    EXPECT_EQ(lv->ListItems().Find("L30"), nullptr);
    EXPECT_EQ(raisedBy([&] { add("L33", "x"); }).number, 35602);
    thirty->setKey("L30");
    EXPECT_EQ(lv->ListItems().Find("L33"), nullptr);
    EXPECT_EQ(lv->ListItems().Find("L30"), thirty);
    EXPECT_EQ(raisedBy([&] { lv->ListItems().Item(Variant("L40"))->setKey("L30"); }).number, 35602);

    // The last key given up still bounds the run: keys below it and above it
    // are both found, and it can come back.
    lv->ListItems().Remove(Variant("L60"));
    add("L55", "below");
    add("L70", "above");
    EXPECT_EQ(lv->ListItems().Find("L60"), nullptr);
    add("L60", "back");
    for (const auto& [key, text] : {std::pair{"L55", "below"}, {"L60", "back"}, {"L70", "above"}})
        EXPECT_EQ(lv->ListItems().Item(Variant(key))->Text(), QString::fromUtf8(text)) << key;
}

TEST_F(ListViewFixture, CollectionErrors) {
    add("a", "first");
    add("b", "second");
    struct Case {
        const char* name;
        std::function<void()> call;
        long number;
    };
    const Case cases[] = {
        {"duplicate key on add", [&] { add("a", "x"); }, 35602},
        {"duplicate key on rename", [&] { lv->ListItems().Item(Variant("b"))->setKey("a"); },
         35602},
        {"unknown key", [&] { lv->ListItems().Item(Variant("zz")); }, 35601},
        {"position 0", [&] { lv->ListItems().Item(Variant(int32_t(0))); }, 35600},
        {"position past the end", [&] { lv->ListItems().Item(Variant(int32_t(3))); }, 35600},
        {"add past the end", [&] { lv->ListItems().Add(Variant(int32_t(4)), Variant(), "x"); },
         35600},
        {"sub-item past the columns",
         [&] { lv->ListItems().Item(Variant("a"))->setSubItems(3, "x"); }, 35600},
        {"sub-item 0", [&] { lv->ListItems().Item(Variant("a"))->SubItems(0); }, 35600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raisedBy(c.call).number, c.number) << c.name;
    EXPECT_EQ(texts(), QStringList({"first", "second"})) << "a failed call changes nothing";
}

TEST_F(ListViewFixture, AReorderMovesEveryRowOnceOrNone) {
    const QStringList start = {"a", "b", "c", "d", "e", "f"};
    for (const QString& text : start)
        add(text, text);
    struct Case {
        const char* name;
        std::vector<int> order;
        QStringList after; // empty: refused with 35600
    };
    const Case cases[] = {
        {"as they are", {0, 1, 2, 3, 4, 5}, start},
        {"two swapped, the rest in place", {1, 0, 2, 3, 4, 5}, {"b", "a", "c", "d", "e", "f"}},
        {"one cycle through all", {5, 0, 1, 2, 3, 4}, {"f", "a", "b", "c", "d", "e"}},
        {"cycles of two and three", {2, 0, 1, 4, 3, 5}, {"c", "a", "b", "e", "d", "f"}},
        {"reversed", {5, 4, 3, 2, 1, 0}, {"f", "e", "d", "c", "b", "a"}},
        {"a row short", {1, 0, 2, 3, 4}, {}},
        {"a row twice", {0, 0, 2, 3, 4, 5}, {}},
        {"past the end", {6, 1, 2, 3, 4, 5}, {}},
        {"before the start", {-1, 1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        // Back to the start, by the inverse of the order the rows are in.
        const QStringList now = texts();
        std::vector<int> back(size_t(start.size()));
        for (qsizetype i = 0; i < start.size(); ++i)
            back[size_t(i)] = int(now.indexOf(start[i]));
        lv->ListItems().Reorder(back);
        ASSERT_EQ(texts(), start) << c.name;
        ListItem* chosen = lv->ListItems().Item(Variant("c"));
        lv->setSelectedItem(chosen);
        if (c.after.isEmpty()) {
            EXPECT_EQ(raisedBy([&] { lv->ListItems().Reorder(c.order); }).number, 35600) << c.name;
            EXPECT_EQ(texts(), start) << c.name << ": no row moved";
        } else {
            lv->ListItems().Reorder(c.order);
            EXPECT_EQ(texts(), c.after) << c.name;
        }
        EXPECT_EQ(lv->SelectedItem(), chosen) << c.name;
        EXPECT_EQ(chosen->Index(), int(texts().indexOf("c")) + 1) << c.name;
        EXPECT_EQ(lv->ListItems().Item(Variant("e"))->Text(), "e") << c.name << ": keys follow";
    }
}

TEST_F(ListViewFixture, SortByColumnTextIgnoringCase) {
    add("1", "b", "2");
    add("2", "C", "10");
    add("3", "a", "1");
    add("4", "B", "3");
    EXPECT_EQ(texts(), QStringList({"b", "C", "a", "B"})) << "unsorted keeps insertion order";

    lv->setSortKey(0);
    lv->setSorted(true);
    EXPECT_EQ(texts(), QStringList({"a", "b", "B", "C"})) << "equal texts keep their order";

    lv->setSortOrder(ListViewCtl::lvwDescending);
    EXPECT_EQ(texts(), QStringList({"C", "b", "B", "a"}));

    lv->setSortOrder(ListViewCtl::lvwAscending);
    lv->setSortKey(1);
    EXPECT_EQ(texts(1), QStringList({"1", "10", "2", "3"})) << "numbers sort as text";

    // Rows added while sorted are filled first and sorted after the adds.
    ListItem* added = add("5", "d");
    added->setSubItems(1, "25");
    EXPECT_EQ(added->Index(), 5) << "not moved before the caller has filled it";
    QApplication::sendPostedEvents();
    EXPECT_EQ(texts(1), QStringList({"1", "10", "2", "25", "3"}));

    // Writing texts never moves rows: a routine can rewrite the sort column.
    lv->ListItems().Item(Variant(int32_t(1)))->setSubItems(1, "99");
    QApplication::sendPostedEvents();
    EXPECT_EQ(texts(1), QStringList({"99", "10", "2", "25", "3"}));

    lv->setSorted(false);
    add("6", "e", "0");
    EXPECT_EQ(texts(1).last(), "0") << "rows added while unsorted stay where added";
}

// Many rows with repeated texts in every letter case: the sort keeps rows
// with equal texts in their order both ways, a list in order already is left
// as it is, and the selected row stays selected wherever it moves.
TEST_F(ListViewFixture, SortOfManyRowsIsStableAndKeepsTheSelection) {
    const QStringList words = {"alpha", "Beta",  "BETA", "gamma", "Alpha",
                               "äpfel", "Äpfel", "10",   "9",     ""};
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        const QString text = words[(i * 7) % words.size()];
        add(QStringLiteral("k%1").arg(i), text, QString::number(i));
        expected << text + "|" + QString::number(i);
    }
    ListItem* chosen = lv->ListItems().Item(Variant(int32_t(42)));
    lv->setSelectedItem(chosen);
    const auto rows = [&] {
        QStringList out;
        for (int i = 0; i < lv->ListItems().Count(); ++i)
            out << texts(0)[i] + "|" + texts(1)[i];
        return out;
    };
    const auto byText = [](const QString& a, const QString& b) {
        return a.section('|', 0, 0).compare(b.section('|', 0, 0), Qt::CaseInsensitive) < 0;
    };
    lv->setSortKey(0);
    lv->setSorted(true);
    std::stable_sort(expected.begin(), expected.end(), byText);
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(lv->SelectedItem(), chosen);
    EXPECT_TRUE(chosen->Selected());

    lv->setSortOrder(ListViewCtl::lvwDescending);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QString& a, const QString& b) { return byText(b, a); });
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(lv->SelectedItem(), chosen);

    // Sorting again changes nothing.
    lv->setSortOrder(ListViewCtl::lvwDescending);
    EXPECT_EQ(rows(), expected);
}

// The sort compares the rows' UTF-8 bytes; its order is the texts' own
// case-insensitive order: signs and stops between 'Z' and 'a', prefixes,
// empty texts and texts beyond ASCII.
TEST(ListItemCompare, CellBytesCompareAsTheirTexts) {
    const QStringList texts = {
        "",   "a",  "A", "_", "[x",   "`",   "ab", "aB",  "abc",         "Z",           "z_",
        "za", "10", "9", "~", "é",    "É",   "ae", "aé",  "aÉb",         "ß",           "ss",
        "İ",  "i",  "ж", "Ж", "שלום", "a\b", "a📄", "a📄z", "Document 12", "document 120"};
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
            const int expected = a.compare(b, Qt::CaseInsensitive);
            const int got = ListItem::compareCellUtf8(ua, ub);
            EXPECT_EQ(got < 0, expected < 0) << a.toStdString() << " vs " << b.toStdString();
            EXPECT_EQ(got > 0, expected > 0) << a.toStdString() << " vs " << b.toStdString();
        }
}

// A list sorts both ways as the texts do, letter case ignored: an ASCII one
// on the bytes the rows keep, also texts alike in their first eight letters
// or sixteen, and lists whose every text starts alike (the sort then reads
// the bytes after that start); one with other letters on its texts folded once, also
// letters beyond the first plane (which sort by their UTF-16 units, before
// the last letters of the first) and folds that are not one to one.
TEST_F(ListViewFixture, SortMatchesTheTextOrder) {
    const QList<QStringList> lists = {
        {"b_", "B[", "a`", "A_", "", "a", "Z~", "z", "_x", "10", "9", "b", "Document 120",
         "document 12", "DOCUMENT 1", "document"},
        {"invoice 12", "INVOICE 1", "invoice 120", "invoice", "Invoice 9", "invoice 12x",
         "invoice 1234567890b", "INVOICE 1234567890A", "invoice 12345678", "invoice 1234567",
         "invoice_", "invoice 12345678z", "invoice 1234569", "INVOICE 1234560"},
        {"report march 2024 final 1", "Report March 2024 final 10", "report march 2024 final 2",
         "REPORT MARCH 2024 FINAL", "report march 2024 draft", "report march 2024", "report",
         "reports", "report march 2023 final", "report march 2024 final 1b", "report mar"},
        {"/srv/docs/folder 1/document 10.doc", "/srv/docs/folder 1/document 9.doc",
         "/SRV/docs/folder 10/Document 1.doc", "/srv/docs/folder 1/document 10.doc"},
        {"",       "a",         "A",          "_",           "é",          "É",  "aé",
         "aÉb",    "ß",         "ss",         "SS",          "ẞ",          "İ",  "i",
         "ı",      "I",         "ж",          "Ж",           "שלום",       "ς",  "σ",
         "Σ",      "a📄",        "a📄z",        "𐐀",           "𐐨",          "Ａ", "ａ",
         "\uFFFF", "Résumé 12", "résumé 120", "\U0001D400b", "\U0001D41Ab"},
    };
    const auto byText = [](const QString& a, const QString& b) {
        return a.section('|', 0, 0).compare(b.section('|', 0, 0), Qt::CaseInsensitive) < 0;
    };
    const auto rows = [&] {
        QStringList out;
        for (int i = 0; i < lv->ListItems().Count(); ++i)
            out << texts(0)[i] + "|" + texts(1)[i];
        return out;
    };
    for (const QStringList& words : lists) {
        SCOPED_TRACE(words.join(',').toStdString());
        lv->setSorted(false);
        lv->ListItems().Clear();
        QStringList expected;
        for (int i = 0; i < words.size() * 5; ++i) {
            const QString text = words[(i * 5) % words.size()];
            add(QStringLiteral("k%1").arg(i), text, QString::number(i));
            expected << text + "|" + QString::number(i);
        }
        lv->setSortOrder(ListViewCtl::lvwAscending);
        lv->setSortKey(0);
        lv->setSorted(true);
        std::stable_sort(expected.begin(), expected.end(), byText);
        EXPECT_EQ(rows(), expected);
        lv->setSortOrder(ListViewCtl::lvwDescending);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const QString& a, const QString& b) { return byText(b, a); });
        EXPECT_EQ(rows(), expected);
    }
}

// Rows of a big load are made packed, in the list's own blocks: they take
// new texts, leave one by one or all at once, and sort in place with the
// selected and current rows kept, as rows added one by one do. A text bigger
// than a block and a refused duplicate key change nothing around them.
TEST_F(ListViewFixture, RowsOfABigLoadLiveInTheListsBlocks) {
    lv->setMultiSelect(true);
    const QByteArray big(300 * 1024, 'x');
    const auto load = [&](int rows) {
        for (int i = 1; i <= rows; ++i) {
            const QByteArray name = "Doc " + QByteArray::number(i);
            // Numbers counting down, so the number column needs a real sort.
            const QByteArray number = QByteArray::number(rows + 1 - i).rightJustified(5, '0');
            const QByteArray third = i == 7 ? big : "d" + QByteArray::number(i % 3);
            lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', i), {name, number, third});
        }
    };
    constexpr int kRows = 20000;
    load(kRows);
    EXPECT_EQ(
        raisedBy([&] { lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', 5), {"dup"}); }).number,
        35602);
    ASSERT_EQ(lv->ListItems().Count(), kRows);
    ListItem* chosen = lv->ListItems().Item(Variant("L123"));
    ListItem* other = lv->ListItems().Item(Variant("L9000"));
    lv->setSelectedItem(chosen);
    other->setSelected(true);

    lv->setSortKey(1);
    lv->setSorted(true);
    QStringList numbers = texts(1);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "sorted by the number column";
    EXPECT_EQ(texts(0).first(), QStringLiteral("Doc %1").arg(kRows));
    EXPECT_EQ(chosen->Index(), kRows + 1 - 123);
    EXPECT_EQ(lv->SelectedItem(), chosen) << "the current row stays current";
    EXPECT_EQ(lv->SelectedItems(), (std::vector<ListItem*>{other, chosen}));
    EXPECT_EQ(lv->ListItems().Item(Variant("L7"))->cellUtf8(2).toByteArray(), big);

    // A new text goes beside the packed row; its neighbours keep theirs.
    chosen->setSubItems(2, QStringLiteral("changed ä"));
    chosen->setText(QStringLiteral("renamed"));
    EXPECT_EQ(chosen->Text(), "renamed");
    EXPECT_EQ(chosen->SubItems(1), QStringLiteral("%1").arg(kRows + 1 - 123, 5, 10, QChar('0')));
    EXPECT_EQ(chosen->SubItems(2), QStringLiteral("changed ä"));

    lv->ListItems().Remove(Variant("L7"));
    lv->ListItems().Remove(Variant("L123"));
    EXPECT_EQ(lv->ListItems().Find("L123"), nullptr);
    EXPECT_EQ(lv->ListItems().Count(), kRows - 2);
    EXPECT_EQ(lv->SelectedItems(), std::vector<ListItem*>{other});

    // Emptied and filled again, from the rows of a big load and one by one.
    lv->ListItems().Clear();
    EXPECT_EQ(lv->ListItems().Find("L9000"), nullptr);
    load(3);
    add("x", "added");
    EXPECT_EQ(texts(0), QStringList({"Doc 1", "Doc 2", "Doc 3", "added"}));
    EXPECT_EQ(lv->ListItems().Item(Variant("L2"))->Index(), 2);
}

// Paths of a big load keep their folders once for the whole list: each cell
// still reads, sorts and changes as the text it was given, through a clear
// and a second load into the same blocks.
TEST_F(ListViewFixture, PathsOfABigLoadShareTheirFoldersAndReadWhole) {
    const auto path = [](int i) -> QByteArray {
        switch (i % 4) {
        case 0:
            return "/home/user/documents/folder " + QByteArray::number(i % 7) + "/doc " +
                   QByteArray::number(i) + ".txt";
        case 1:
            return "/home/user/Dokumente/Übersicht/" + QByteArray::number(i) + " ä.pdf";
        case 2:
            return "/tmp/" + QByteArray::number(i); // a start too short to share
        default:
            return "no folder " + QByteArray::number(i);
        }
    };
    constexpr int kRows = 3000;
    const auto load = [&] {
        for (int i = 1; i <= kRows; ++i)
            lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', i),
                                    {"Doc " + QByteArray::number(i), path(i), path(i + 1)});
    };
    const auto expectWhole = [&](const char* when) {
        for (int i = 1; i <= kRows; ++i) {
            ListItem* row = lv->ListItems().Item(Variant("L" + QString::number(i)));
            ASSERT_EQ(row->SubItems(1), QString::fromUtf8(path(i))) << when << ", row " << i;
            ASSERT_EQ(row->cellUtf8(2).toByteArray(), path(i + 1)) << when << ", row " << i;
        }
    };
    load();
    expectWhole("loaded");

    lv->setSortKey(1);
    lv->setSorted(true);
    QStringList sorted = texts(1);
    QStringList expected;
    for (int i = 1; i <= kRows; ++i)
        expected << QString::fromUtf8(path(i));
    std::stable_sort(expected.begin(), expected.end(), ListItem::textLess);
    EXPECT_EQ(sorted, expected) << "sorted by the whole path";
    expectWhole("sorted");
    lv->setSorted(false);

    // A new text in one cell leaves the others' folders as they were.
    ListItem* row = lv->ListItems().Item(Variant("L8"));
    row->setText("renamed");
    row->setSubItems(2, "/elsewhere/entirely/new name.txt");
    EXPECT_EQ(row->SubItems(1), QString::fromUtf8(path(8)));
    EXPECT_EQ(row->SubItems(2), "/elsewhere/entirely/new name.txt");

    lv->ListItems().Clear();
    load();
    expectWhole("loaded again");
}

// Counts the paints of a widget and the width each was made at.
class PaintWidths : public QObject {
public:
    explicit PaintWidths(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<int> widths;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            widths.push_back(static_cast<QWidget*>(watched)->width());
        return false;
    }
};

void runEventLoopAFewTimes() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Paints what the widget's window has to paint now, not at the window's timer.
void paintWhatIsDue(QWidget* widget) {
    QEvent paint(QEvent::UpdateRequest);
    QApplication::sendEvent(widget->window(), &paint);
}

TEST_F(ListViewFixture, RowsAddedToAShownListArePaintedOnceWithTheirScrollBar) {
    add("old", "An earlier result");
    runEventLoopAFewTimes();
    const int emptyWidth = lv->viewport()->width();
    PaintWidths paints(lv->viewport());
    // A new load: the list emptied, then more rows than it shows.
    lv->ListItems().Clear();
    for (int i = 1; i <= 500; ++i)
        lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', i), {"Doc " + QByteArray::number(i)});
    // The rows are announced; an X11 window paints right after, before any timer.
    QCoreApplication::sendPostedEvents();
    lv->viewport()->repaint();
    runEventLoopAFewTimes();

    ASSERT_TRUE(lv->verticalScrollBar()->isVisible());
    EXPECT_LT(lv->viewport()->width(), emptyWidth);
    EXPECT_EQ(paints.widths, std::vector<int>{lv->viewport()->width()})
        << "painted once, beside the scroll bar the rows need";
}

// Rows appended to a shown list: painted when they come on screen (the list
// short, or scrolled to its end), while rows below a full screen leave what
// it shows unpainted, the scroll bar alone taking them in.
TEST_F(ListViewFixture, RowsAppendedArePaintedWhereTheyComeOnScreen) {
    struct Case {
        const char* name;
        int before;
        bool atEnd;
        bool painted;
    };
    const Case cases[] = {
        {"a short list", 3, false, true},
        {"a full screen at the top", 500, false, false},
        {"a full screen scrolled to its end", 500, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lv->ListItems().Clear();
        int next = 0;
        const auto append = [&](int rows) {
            for (int i = 0; i < rows; ++i, ++next)
                lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', next + 1),
                                        {"Doc " + QByteArray::number(next + 1)});
        };
        append(c.before);
        runEventLoopAFewTimes();
        if (c.atEnd)
            lv->scrollToBottom();
        runEventLoopAFewTimes();
        paintWhatIsDue(lv.get());
        const int top = lv->verticalScrollBar()->value();
        PaintWidths paints(lv->viewport());
        append(500);
        runEventLoopAFewTimes();
        paintWhatIsDue(lv.get());

        EXPECT_EQ(lv->model()->rowCount(), c.before + 500);
        EXPECT_EQ(lv->verticalScrollBar()->value(), top) << "the screen stays where it was";
        EXPECT_EQ(!paints.widths.empty(), c.painted);
        // Wherever it is scrolled to, the last row shows.
        lv->scrollToBottom();
        EXPECT_TRUE(lv->viewport()->rect().intersects(
            lv->visualRect(lv->model()->index(c.before + 499, 0))));
    }
}

TEST_F(ListViewFixture, AFillInManySlicesLaysOutItsRowsAFewTimes) {
    // Each time the view learns of new rows it lays out every row so far.
    int announcements = 0;
    QObject::connect(lv->model(), &QAbstractItemModel::rowsInserted, [&] { ++announcements; });
    constexpr int kRows = 6400;
    int next = 0;
    SlicedListFill::SetSliceRows(50);
    const auto resetSlices = qScopeGuard([] { SlicedListFill::SetSliceRows(0); });
    SlicedListFill::Start(*lv, [&] {
        if (next == kRows)
            return false;
        ++next;
        lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', next),
                                {"Doc " + QByteArray::number(next)});
        return true;
    });
    QCoreApplication::processEvents();
    EXPECT_GT(lv->model()->rowCount(), 0) << "the first slice shows at once";
    while (SlicedListFill::Of(*lv))
        QCoreApplication::processEvents();
    runEventLoopAFewTimes();

    EXPECT_EQ(lv->model()->rowCount(), kRows);
    // 128 slices; the rows shown double: 50, 100, 200 ... 6400.
    EXPECT_LE(announcements, 8);
}

// Between two slices the window does its own work first (lays out and paints
// the rows before, answers the window manager), as a timer of its own that
// is due at once stands for.
TEST_F(ListViewFixture, TheWindowsOwnWorkRunsBetweenSlices) {
    constexpr int kSliceRows = 50;
    SlicedListFill::SetSliceRows(kSliceRows);
    const auto resetSlices = qScopeGuard([] { SlicedListFill::SetSliceRows(0); });
    int next = 0;
    bool windowWorked = false;
    // A timer as the view's layout has, not a queued call.
    QTimer windowWork;
    windowWork.setSingleShot(true);
    QObject::connect(&windowWork, &QTimer::timeout, [&] { windowWorked = true; });
    std::vector<bool> workedBeforeSlice;
    SlicedListFill::Start(*lv, [&] {
        if (next == 4 * kSliceRows)
            return false;
        if (next % kSliceRows == 0) {
            workedBeforeSlice.push_back(windowWorked);
            windowWorked = false;
            windowWork.start(0);
        }
        ++next;
        lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', next),
                                {"Doc " + QByteArray::number(next)});
        return true;
    });
    while (SlicedListFill::Of(*lv))
        QCoreApplication::processEvents();
    EXPECT_EQ(workedBeforeSlice, (std::vector<bool>{false, true, true, true}));
}

// A list of many rows is sorted beside the window; it ends in the order a
// short list's sort gives, both ways, by text and by a ranking of the texts.
TEST_F(ListViewFixture, ABigListSortedBesideTheWindowEndsInTheTextOrder) {
    const QStringList words = {"invoice 12", "INVOICE 1", "Résumé 12", "invoice", "b_",
                               "document 9", "",          "äpfel",     "Äpfel",   "z"};
    constexpr int kRows = 30000;
    QStringList expected;
    for (int i = 0; i < kRows; ++i) {
        const QString text = words[(i * 7) % words.size()];
        add(QStringLiteral("k%1").arg(i), text, QString::number(i % 97));
        expected << text + "|" + QString::number(i % 97);
    }
    const auto rows = [&] {
        QStringList out;
        const QStringList names = texts(0), numbers = texts(1);
        for (int i = 0; i < names.size(); ++i)
            out << names[i] + "|" + numbers[i];
        return out;
    };
    const auto part = [](const QString& row, int n) { return row.section('|', n, n); };
    const auto byText = [&](const QString& a, const QString& b) {
        return part(a, 0).compare(part(b, 0), Qt::CaseInsensitive) < 0;
    };
    ASSERT_TRUE(lv->sortBy(0, ListViewCtl::lvwAscending));
    std::stable_sort(expected.begin(), expected.end(), byText);
    EXPECT_EQ(rows(), expected);
    ASSERT_TRUE(lv->sortBy(0, ListViewCtl::lvwDescending));
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QString& a, const QString& b) { return byText(b, a); });
    EXPECT_EQ(rows(), expected);

    // Ranked as numbers, the number column sorts 2 before 10.
    lv->setColumnRanking(1, [](QByteArrayView utf8) {
        return ListColumnSort::Rank{QString::fromUtf8(utf8).toLongLong(), QString()};
    });
    ASSERT_TRUE(lv->sortBy(1, ListViewCtl::lvwAscending));
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        return part(a, 1).toInt() < part(b, 1).toInt();
    });
    EXPECT_EQ(rows(), expected);
}

// The progress window of a big sort gives it up: the rows stay as they were,
// whole; the list keeps the order they are in, or, when they were in none,
// waits for the next sort rather than sorting at each row added.
TEST_F(ListViewFixture, AGivenUpSortLeavesTheListWhole) {
    constexpr int kRows = 25000;
    for (int i = 0; i < kRows; ++i)
        add(QStringLiteral("k%1").arg(i), QStringLiteral("name %1").arg(kRows - i),
            QString::number(i));
    std::promise<void> givenUp;
    const auto unhook = qScopeGuard([] { ListViewCtl::SetSortStepHook({}); });
    const auto giveUp = [&] {
        // The sort waits on its thread until its progress window was given up.
        givenUp = std::promise<void>();
        ListViewCtl::SetSortStepHook(
            [cancelled = givenUp.get_future().share()] { cancelled.wait(); });
        QTimer* look = new QTimer(lv.get());
        QObject::connect(look, &QTimer::timeout, [&givenUp, look] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (!progress || progress->objectName() != "ListSortProgress" ||
                    !progress->isVisible())
                    continue;
                progress->findChild<QPushButton*>()->click();
                givenUp.set_value();
                look->deleteLater();
                return;
            }
        });
        look->start(10);
    };
    const QStringList before = texts(0);
    giveUp();
    EXPECT_FALSE(lv->sortBy(0, ListViewCtl::lvwAscending));
    EXPECT_EQ(texts(0), before);
    EXPECT_EQ(lv->ListItems().Count(), kRows);
    EXPECT_TRUE(lv->Sorted()) << "still wanted";

    // A row added meanwhile stays where it came; the next sort puts it in place.
    ListViewCtl::SetSortStepHook({});
    add("late", "name 0", "late");
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(0).last(), "name 0");
    ASSERT_TRUE(lv->sortBy(0, ListViewCtl::lvwAscending));
    EXPECT_EQ(texts(0).first(), "name 0");
    const QStringList sorted = texts(0);

    // Given up over a sorted list, the list keeps its order, key and way.
    giveUp();
    EXPECT_FALSE(lv->sortBy(1, ListViewCtl::lvwDescending));
    EXPECT_EQ(texts(0), sorted);
    EXPECT_EQ(lv->SortKey(), 0);
    EXPECT_EQ(lv->SortOrder(), ListViewCtl::lvwAscending);
    EXPECT_TRUE(lv->Sorted());
}

// A row whose text changes while a big sort runs is sorted by its new text:
// the sort starts again on the rows as they are.
TEST_F(ListViewFixture, ARowChangedDuringABigSortIsSortedByItsNewText) {
    constexpr int kRows = 25000;
    for (int i = 0; i < kRows; ++i)
        add(QStringLiteral("k%1").arg(i), QStringLiteral("name %1").arg(kRows - i));
    ListItem* renamed = lv->ListItems().Item(Variant(int32_t(1)));
    bool once = false;
    ListViewCtl::SetSortStepHook([&] {
        if (std::exchange(once, true))
            return;
        std::promise<void> done;
        QMetaObject::invokeMethod(
            lv.get(),
            [&] {
                renamed->setText("aaa first");
                done.set_value();
            },
            Qt::QueuedConnection);
        done.get_future().wait();
    });
    const auto unhook = qScopeGuard([] { ListViewCtl::SetSortStepHook({}); });
    ASSERT_TRUE(lv->sortBy(0, ListViewCtl::lvwAscending));
    EXPECT_EQ(lv->ListItems().Item(Variant(int32_t(1))), renamed);
    const QStringList names = texts(0);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
}

// A sorted list filled in slices is sorted once, by the texts its rows end
// with: a row whose text changes after its slice came sorts by its new text,
// and so does a row removed or put in the middle meanwhile.
TEST_F(ListViewFixture, AListFilledInSlicesIsSortedByTheTextsItsRowsEndWith) {
    constexpr int kRows = 25000;
    enum class Meanwhile { Nothing, TextChanged, RowRemoved, RowInserted };
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::TextChanged,
                                      Meanwhile::RowRemoved, Meanwhile::RowInserted}) {
        lv->ListItems().Clear();
        lv->setSortKey(0);
        lv->setSortOrder(ListViewCtl::lvwAscending);
        lv->setSorted(true);
        SlicedListFill::SetSliceRows(1000);
        const auto resetSlices = qScopeGuard([] { SlicedListFill::SetSliceRows(0); });
        int next = 0;
        SlicedListFill::Start(*lv, [&]() -> SlicedListFill::Step {
            if (next == kRows)
                return false;
            if (next == kRows / 2) {
                // Rows of the first slices were copied for the sort by now.
                ::ListItems& rows = lv->ListItems();
                if (meanwhile == Meanwhile::TextChanged)
                    rows.Item(Variant(int32_t(10)))->setText("aaa changed");
                else if (meanwhile == Meanwhile::RowRemoved)
                    rows.Remove(Variant(int32_t(1)));
                else if (meanwhile == Meanwhile::RowInserted)
                    rows.Add(Variant(int32_t(5)), Variant("inserted"), "aaa inserted");
            }
            ++next;
            lv->ListItems().AddUtf8(ListItem::numberKeyOf(u'L', next),
                                    {"name " + QByteArray::number(kRows - next)});
            return true;
        });
        while (SlicedListFill::Of(*lv))
            QCoreApplication::processEvents();
        runEventLoopAFewTimes();

        const QStringList names = texts(0);
        const int count = kRows + (meanwhile == Meanwhile::RowRemoved    ? -1
                                   : meanwhile == Meanwhile::RowInserted ? 1
                                                                         : 0);
        ASSERT_EQ(names.size(), count) << int(meanwhile);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                                   [](const QString& a, const QString& b) {
                                       return a.compare(b, Qt::CaseInsensitive) < 0;
                                   }))
            << int(meanwhile);
        if (meanwhile == Meanwhile::TextChanged || meanwhile == Meanwhile::RowInserted) {
            EXPECT_TRUE(names.first().startsWith("aaa")) << int(meanwhile);
        }
        EXPECT_TRUE(lv->Sorted());
    }
}

TEST_F(ListViewFixture, SelectionAndDropHighlight) {
    ListItem* a = add("a", "first");
    ListItem* b = add("b", "second");
    EXPECT_EQ(lv->SelectedItem(), nullptr);
    lv->setSelectedItem(b);
    EXPECT_EQ(lv->SelectedItem(), b);
    EXPECT_TRUE(b->Selected());
    lv->setSelectedItem(a);
    EXPECT_FALSE(b->Selected()) << "single selection moves";

    lv->setMultiSelect(true);
    lv->setSelectedItem(b);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    lv->setSelectedItem(nullptr);
    EXPECT_EQ(lv->SelectedItem(), nullptr);

    lv->setDropHighlight(b);
    EXPECT_EQ(lv->DropHighlight(), b);
    lv->ListItems().Remove(Variant("b"));
    EXPECT_EQ(lv->DropHighlight(), nullptr) << "a removed row is no longer highlighted";
}

TEST_F(ListViewFixture, HitTestInTwips) {
    ListItem* a = add("a", "first", "1");
    ListItem* b = add("b", "second", "2");
    const QPoint onA = cellCentre(a, 0);
    const QPoint onB1 = cellCentre(b, 1);
    auto tw = [](int px) { return ListViewCtl::toTwips(px); };
    EXPECT_EQ(lv->HitTest(tw(onA.x()), tw(onA.y())), a);
    EXPECT_EQ(lv->HitTest(tw(onB1.x()), tw(onB1.y())), b) << "a sub-item hits its row";
    EXPECT_EQ(lv->HitTest(tw(onA.x()), tw(280)), nullptr) << "below the rows";
    EXPECT_EQ(lv->HitTest(tw(590), tw(onA.y())), nullptr) << "right of the columns";
    EXPECT_EQ(lv->HitTestPixels(onB1).flags, LVHT_ONITEMLABEL);
}

TEST_F(ListViewFixture, MouseEventsInOrderWithTwips) {
    ListItem* a = add("a", "first");
    QStringList seen;
    QObject::connect(lv.get(), &ListViewCtl::MouseDown,
                     [&](int16_t button, int16_t, float x, float) {
                         seen << QString("MouseDown %1 %2").arg(button).arg(x);
                     });
    QObject::connect(lv.get(), &ListViewCtl::ItemClick,
                     [&](ListItem* item) { seen << "ItemClick " + item->Key(); });
    QObject::connect(lv.get(), &ListViewCtl::Click, [&] { seen << "Click"; });
    QObject::connect(lv.get(), &ListViewCtl::MouseUp, [&](int16_t button, int16_t, float, float) {
        seen << QString("MouseUp %1").arg(button);
    });
    const QPoint onA = cellCentre(a, 0);
    widget_events::click(lv->viewport(), onA - lv->viewport()->pos());
    EXPECT_EQ(seen, QStringList({QString("MouseDown 1 %1").arg(onA.x() * 15), "ItemClick a",
                                 "Click", "MouseUp 1"}));

    seen.clear();
    widget_events::click(lv->viewport(), QPoint(5, 250), Qt::RightButton);
    EXPECT_EQ(seen, QStringList({QString("MouseDown 2 %1").arg((5 + lv->viewport()->x()) * 15),
                                 "MouseUp 2"}))
        << "a right click raises no Click";
}

TEST_F(ListViewFixture, LabelEditCancelKeepsText) {
    ListItem* a = add("a", "first");
    lv->setLabelEdit(ListViewCtl::lvwManual);
    lv->setSelectedItem(a);
    int16_t cancelBefore = 0;
    int16_t cancelAfter = 0;
    QString offered;
    QObject::connect(lv.get(), &ListViewCtl::BeforeLabelEdit,
                     [&](int16_t* cancel) { *cancel = cancelBefore; });
    QObject::connect(lv.get(), &ListViewCtl::AfterLabelEdit, [&](int16_t* cancel, QString* text) {
        offered = *text;
        *cancel = cancelAfter;
    });
    auto editTo = [&](const QString& text) {
        lv->StartLabelEdit();
        auto* editor = lv->viewport()->findChild<QLineEdit*>();
        if (!editor)
            return false;
        editor->setText(text);
        widget_events::key(editor, Qt::Key_Return, "\r");
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };

    cancelBefore = -1;
    EXPECT_FALSE(editTo("x")) << "a cancelled start opens no editor";
    cancelBefore = 0;
    cancelAfter = -1;
    ASSERT_TRUE(editTo("renamed"));
    EXPECT_EQ(offered, "renamed");
    EXPECT_EQ(a->Text(), "first") << "a cancelled edit keeps the old text";
    cancelAfter = 0;
    ASSERT_TRUE(editTo("renamed"));
    EXPECT_EQ(a->Text(), "renamed");
}

TEST_F(ListViewFixture, AnEmptiedNameIsTakenBackWithoutAnEvent) {
    ListItem* a = add("a", "first");
    lv->setSelectedItem(a);
    int events = 0;
    QObject::connect(lv.get(), &ListViewCtl::AfterLabelEdit, [&](int16_t*, QString*) { ++events; });
    for (const QString& typed : {QString(), QString("   ")}) {
        lv->StartLabelEdit();
        auto* editor = lv->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        editor->setText(typed);
        widget_events::key(editor, Qt::Key_Return, "\r");
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(events, 0) << "\"" << typed.toStdString() << "\"";
        EXPECT_EQ(a->Text(), "first");
    }
}

TEST_F(ListViewFixture, TheKeysOfALabelEditAreNotTheListsKeys) {
    ListItem* a = add("a", "first");
    lv->setSelectedItem(a);
    QStringList seen;
    QObject::connect(lv.get(), &ListViewCtl::KeyDown,
                     [&](int16_t* code, int16_t) { seen << QString("down %1").arg(*code); });
    QObject::connect(lv.get(), &ListViewCtl::KeyPress,
                     [&](int16_t* ascii) { seen << QString("press %1").arg(*ascii); });
    QObject::connect(lv.get(), &ListViewCtl::KeyUp,
                     [&](int16_t* code, int16_t) { seen << QString("up %1").arg(*code); });
    lv->StartLabelEdit();
    auto* editor = lv->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // As typed: the editor passes Enter on to its parents.
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(seen, QStringList{}) << "the Enter that ends an edit would run the row";
    EXPECT_EQ(a->Text(), "x");
    widget_events::key(lv.get(), Qt::Key_Return, "\r");
    EXPECT_EQ(seen, (QStringList{"down 13", "press 13", "up 13"})) << "after the edit: the list's";
}

TEST_F(ListViewFixture, KeyDownCancelStopsTheKey) {
    ListItem* a = add("a", "first");
    ListItem* b = add("b", "second");
    lv->setSelectedItem(a);
    int16_t seenCode = 0;
    bool cancel = true;
    QObject::connect(lv.get(), &ListViewCtl::KeyDown, [&](int16_t* code, int16_t) {
        seenCode = *code;
        if (cancel)
            *code = 0;
    });
    widget_events::key(lv.get(), Qt::Key_Down);
    EXPECT_EQ(seenCode, 40);
    EXPECT_EQ(lv->SelectedItem(), a) << "a cancelled key does not move";
    cancel = false;
    widget_events::key(lv.get(), Qt::Key_Down);
    EXPECT_EQ(lv->SelectedItem(), b);
}

TEST_F(ListViewFixture, KeyPressGivesCharacterCodes) {
    struct Case {
        const char* name;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        QString expected; // KeyDown code/shift, then KeyPress code
    };
    const Case cases[] = {
        {"letter", Qt::Key_A, "a", Qt::NoModifier, "65/0 97"},
        {"Ctrl+C without text", Qt::Key_C, "", Qt::ControlModifier, "67/2 3"},
        {"Ctrl+V with text", Qt::Key_V, "\x16", Qt::ControlModifier, "86/2 22"},
        {"Hebrew letter", Qt::Key_unknown, QString(QChar(0x05D0)), Qt::NoModifier, "1488"},
        {"Delete", Qt::Key_Delete, "", Qt::NoModifier, "46/0"},
        {"F2", Qt::Key_F2, "", Qt::NoModifier, "113/0"},
    };
    QStringList seen;
    QObject::connect(lv.get(), &ListViewCtl::KeyDown, [&](int16_t* code, int16_t shift) {
        seen << QString("%1/%2").arg(*code).arg(shift);
    });
    QObject::connect(lv.get(), &ListViewCtl::KeyPress,
                     [&](int16_t* ascii) { seen << QString::number(*ascii); });
    for (const auto& c : cases) {
        seen.clear();
        widget_events::key(lv.get(), c.key, c.text, c.modifiers);
        EXPECT_EQ(seen.join(' '), c.expected) << c.name;
    }
}

TEST_F(ListViewFixture, CheckBoxesReportUserClicks) {
    ImageList icons; // the box then sits after the icon, not at the cell's edge
    icons.Add(QIcon());
    lv->setSmallIcons(&icons);
    ListItem* a = add("a", "first");
    lv->setCheckboxes(true);
    QStringList seen;
    QObject::connect(lv.get(), &ListViewCtl::ItemCheck, [&](ListItem* item) {
        seen << QString("%1 %2").arg(item->Key()).arg(item->Checked());
    });
    a->setChecked(true);
    EXPECT_TRUE(seen.isEmpty()) << "a change from code is no click";

    const QRect cell = lv->visualRect(lv->indexOf(a, 0));
    QStyleOptionViewItem opt;
    opt.initFrom(lv.get());
    opt.rect = lv->rowParts(a, cell).label;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        lv->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, lv.get());
    widget_events::click(lv->viewport(), box.center());
    EXPECT_EQ(seen, QStringList({"a 0"}));
    EXPECT_FALSE(a->Checked());
    lv->setCheckboxes(false);
    EXPECT_FALSE(lv->model()->data(lv->indexOf(a), Qt::CheckStateRole).isValid())
        << "no box without check boxes";
    lv->setSmallIcons(nullptr);
}

TEST_F(ListViewFixture, SubItemsColorsAndIcons) {
    ImageList icons;
    icons.Add(QIcon(), "doc");
    lv->setSmallIcons(&icons);
    ListItem* a = lv->ListItems().Add(Variant(), Variant("a"), "first", Variant(), Variant("doc"));
    a->setSubItems(2, "01-02-2007");
    a->ListSubItems(2).setForeColor(Qt::red);
    a->ListSubItems(1).setBold(true);
    EXPECT_EQ(a->SubItems(1), "");
    EXPECT_EQ(a->SubItems(2), "01-02-2007");
    EXPECT_EQ(a->ListSubItems(2).ForeColor(), QColor(Qt::red));
    EXPECT_TRUE(a->ListSubItems(1).Bold());
    EXPECT_FALSE(a->ListSubItems(2).Bold());
    EXPECT_EQ(a->SmallIcon().toString(), "doc");
    lv->ColumnHeaders().Item(Variant("date"))->setTag(Variant("DATE"));
    EXPECT_EQ(lv->ColumnHeaders().Item(Variant(int32_t(3)))->Tag().toString(), "DATE");
    EXPECT_EQ(lv->ColumnHeaders().Item(Variant(int32_t(2)))->Width(), 1500);
    lv->ColumnHeaders().Item(Variant("no"))->setPosition(1);
    EXPECT_EQ(lv->ColumnHeaders().Item(Variant("no"))->Position(), 1);
    EXPECT_EQ(lv->ColumnHeaders().Item(Variant("name"))->Position(), 2);
    lv->grab(); // paints every part without failing
}

// Cells are packed in one buffer: a cell rewritten, added past the end or
// written all at once must leave its neighbours as they were, whatever the
// texts' lengths (a length of 128 bytes or more takes two bytes) and scripts.
TEST_F(ListViewFixture, CellTextsKeepTheirNeighbours) {
    const QString longText(300, u'x');
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    const QString cyrillicLong = QString::fromUtf8("\xd0\x96").repeated(100);
    const QString astral = QString::fromUtf8("a\xf0\x9f\x93\x84z");
    ListItem* a = add("a", "first");
    a->setCellTexts({QStringView(longText), QStringView(hebrew), QStringView()});
    EXPECT_EQ(texts(0), QStringList{longText});
    EXPECT_EQ(a->SubItems(1), hebrew);
    EXPECT_EQ(a->SubItems(2), "");
    a->setSubItems(1, cyrillicLong);
    a->setSubItems(2, astral);
    EXPECT_EQ(a->Text(), longText);
    EXPECT_EQ(a->SubItems(1), cyrillicLong);
    EXPECT_EQ(a->SubItems(2), astral);
    a->setText("short");
    EXPECT_EQ(a->Text(), "short");
    EXPECT_EQ(a->SubItems(1), cyrillicLong);
    a->setCellTexts({QStringView(hebrew)});
    EXPECT_EQ(a->Text(), hebrew);
    EXPECT_EQ(a->SubItems(1), "");
    EXPECT_EQ(a->SubItems(2), "");

    ListItem* b = add("b", QString());
    b->setSubItems(2, longText); // the cells before it are empty
    EXPECT_EQ(b->Text(), "");
    EXPECT_EQ(b->SubItems(1), "");
    EXPECT_EQ(b->SubItems(2), longText);

    // A row made in the list's arena, its cells right after it, rewritten
    // there and given a state image and an indent.
    const QByteArray longUtf8 = cyrillicLong.toUtf8();
    ListItem* c = lv->ListItems().AddUtf8(0, {QByteArrayView(longUtf8), "c1", ""});
    EXPECT_EQ(c->Text(), cyrillicLong);
    c->setSubItems(1, longText);
    c->setIndentAndState(2, 1);
    EXPECT_EQ(c->Text(), cyrillicLong);
    EXPECT_EQ(c->SubItems(1), longText);
    EXPECT_EQ(c->Indent(), 2);
    EXPECT_EQ(c->StateImage(), 1);
    EXPECT_EQ(a->StateImage(), 0);
}

TEST_F(ListViewFixture, ANarrowColumnKeepsItsWidthWhateverTheFont) {
    // A large font makes the header's own minimum wider than the column.
    QFont large = lv->font();
    large.setPixelSize(40);
    lv->setFont(large);
    lv->header()->setFont(large);
    ColumnHeader* no = lv->ColumnHeaders().Item(Variant("no"));
    for (int twips : {300, 150, 1500}) {
        no->setWidth(twips);
        EXPECT_EQ(no->Width(), twips);
    }
}

// Tabbed into, a list of rows gets a chosen row for the arrows and Enter to
// act on, also after it was filled anew; the pointer chooses for itself.
TEST_F(ListViewFixture, TabbingIntoAListGivesItAChosenRow) {
    const auto fill = [&] {
        lv->ListItems().Clear();
        add("a", "first");
        add("b", "second");
    };
    const auto focusIn = [&](Qt::FocusReason reason) {
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(lv.get(), &in);
    };
    fill();
    lv->setSelectedItem(lv->ListItems().Item(Variant("b")));
    fill(); // a folder listed again: no row is current
    ASSERT_EQ(lv->SelectedItem(), nullptr);
    focusIn(Qt::MouseFocusReason);
    EXPECT_EQ(lv->SelectedItem(), nullptr) << "the click chooses its own row";
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        fill();
        focusIn(reason);
        ASSERT_NE(lv->SelectedItem(), nullptr) << reason;
        EXPECT_EQ(lv->SelectedItem()->Key(), "a");
        EXPECT_EQ(lv->currentIndex().row(), 0);
    }
    // The current cell is in the first column shown, as the arrows expect.
    ColumnHeader* no = lv->ColumnHeaders().Item(Variant("no"));
    no->setPosition(1);
    fill();
    focusIn(Qt::TabFocusReason);
    EXPECT_EQ(lv->currentIndex().column(), no->SubItemIndex());
    EXPECT_EQ(lv->SelectedItem()->Key(), "a");
    // A row already chosen stays the one.
    lv->setSelectedItem(lv->ListItems().Item(Variant("b")));
    focusIn(Qt::TabFocusReason);
    EXPECT_EQ(lv->SelectedItem()->Key(), "b");
    EXPECT_EQ(lv->SelectedCount(), 1);
    // An empty list has nothing to choose.
    lv->ListItems().Clear();
    focusIn(Qt::TabFocusReason);
    EXPECT_EQ(lv->SelectedItem(), nullptr);
}

TEST_F(ListViewFixture, ADateColumnLeavesItsCellsRoomForEveryDateAtAnyFontSize) {
    // The cell's text is cut with "..." once it is wider than its room by a
    // part of a pixel, as fonts measure in fractions.
    ImageList icons(QSize(16, 16));
    lv->setSmallIcons(&icons);
    ::ColumnHeaders& columns = lv->ColumnHeaders();
    ColumnHeader* first = columns.Item(Variant(int32_t(1)));
    const int margins =
        2 * (lv->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lv.get()) + 1);
    for (const qreal points : {7.5, 8.0, 8.25, 9.0, 9.75, 10.5, 11.0, 12.0, 13.5}) {
        QFont font = lv->font();
        font.setPointSizeF(points);
        lv->setFont(font);
        first->setWidth(300);
        first->WidenToFit("00-00-0000 00:00");
        const QFontMetricsF metrics(lv->font());
        const int room = lv->columnWidth(0) - (ListViewCtl::IconSize + 2) - margins;
        for (char digit = '0'; digit <= '9'; ++digit) {
            const QString date = QString("00-00-0000 00:00").replace('0', QLatin1Char(digit));
            EXPECT_GE(room, metrics.horizontalAdvance(date))
                << points << " points: " << date.toStdString() << " is cut";
        }
    }
}

TEST_F(ListViewFixture, AColumnWidensToShowItsTitleAndItsWidestCell) {
    ::ColumnHeaders& columns = lv->ColumnHeaders();
    ColumnHeader* title = columns.Add(Variant(), "title", "Computer Name", 300);
    ColumnHeader* date = columns.Add(Variant(), "when", "D", 300);
    ColumnHeader* wide = columns.Add(Variant(), "wide", "W", 6000);
    ColumnHeader* hidden = columns.Add(Variant(), "hidden", "Hidden", 0);
    for (ColumnHeader* c : {title, wide, hidden})
        c->WidenToFit();
    date->WidenToFit("00-00-0000 00:00");
    const auto shown = [&](ColumnHeader* c, const QFont& font, const QString& text) {
        return lv->columnWidth(c->SubItemIndex()) >= QFontMetrics(font).horizontalAdvance(text);
    };
    EXPECT_TRUE(shown(title, lv->header()->font(), "Computer Name"));
    EXPECT_TRUE(shown(date, lv->font(), "00-00-0000 00:00"));
    EXPECT_EQ(wide->Width(), 6000) << "a wide column is never narrowed";
    EXPECT_EQ(hidden->Width(), 0) << "a hidden column stays hidden";
    // The first column's text stands after its icon.
    ImageList icons(QSize(16, 16));
    lv->setSmallIcons(&icons);
    ColumnHeader* first = columns.Item(Variant(int32_t(1)));
    first->setWidth(300);
    first->WidenToFit("00-00-0000 00:00");
    EXPECT_GE(lv->columnWidth(0),
              QFontMetrics(lv->font()).horizontalAdvance("00-00-0000 00:00") + 16);
    lv->setSmallIcons(nullptr);
}

TEST_F(ListViewFixture, LeftToRightTextKeepsItsOrderInARightToLeftList) {
    lv->setView(ListViewCtl::lvwReport);
    lv->setLayoutDirection(Qt::RightToLeft);
    ListItem* row = add("a", "Report");
    const auto shown = [&](const QString& text) {
        row->setSubItems(1, text);
        return lv->viewport()->grab().toImage();
    };
    // Paths, with or without right-to-left names in them, and Latin text.
    for (const QString& text :
         {QString("/tmp/ux/docs"), QString::fromUtf8("/\u05d3\u05d5\u05d7/ux/a.txt"),
          QString("https://example.org/a"), QString("Report 2024.")}) {
        const QImage plain = shown(text);
        EXPECT_TRUE(plain == shown(QChar(0x2066) + text + QChar(0x2069)))
            << text.toStdString() << ": drawn out of its order";
        shown(text);
        EXPECT_EQ(row->cellText(1), text) << "only what is drawn is isolated";
    }
}

TEST_F(ListViewFixture, DropRaisesWithTheData) {
    lv->setOLEDropMode(ListViewCtl::ccOLEDropManual);
    QStringList dropped;
    QObject::connect(lv.get(), &ListViewCtl::OLEDragDrop,
                     [&](const QMimeData* data, int32_t*, int16_t, int16_t, float, float) {
                         for (const QUrl& url : data->urls())
                             dropped << url.toLocalFile();
                     });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    widget_events::drop(lv->viewport(), data);
    EXPECT_EQ(dropped, QStringList({"/tmp/a.txt"}));
}
